// The `Scene`: the planner's application state, one record of reactive signals
// that every view reads and the few state-changing operations write.
//
// A plain record of handles, freely copied (copies share the signals). The
// signals belong to `owner`, the scope current when the scene was built, and go
// away with it. UI thread only.
//
// Every change of a document is one `edit` or `create_item`, which is one store
// transaction; `documents` then holds what was committed. A refused write sets
// `notice` to the localized "edit_failed" text and changes nothing else. The reads
// an operation makes for itself are untracked, so calling one from an effect does
// not subscribe the effect; `visible_items` reads tracked.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrin/model/document.hpp"
#include "tavrin/model/orders.hpp"
#include "tavrin/store/planner_store.hpp"
#include "yat/base/secret_text.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/signal.hpp"

namespace tavrin {

// (server url, user name) -> password: the in-memory password cache. Shared, so
// copying the cache (a signal's value is copied) copies no password; the last
// holder wipes it.
using PasswordCache = std::map<std::pair<std::string, std::string>, std::shared_ptr<const yat::SecretText>>;

struct Scene {
    template <class T>
    using Signal = yat::reactive::Signal<T>;

    yat::reactive::ScopeKey owner;
    Signal<std::shared_ptr<PlannerStore>> store;
    Signal<Documents> documents;                   // every stored document, trashed ones included
    Signal<std::optional<std::string>> view;       // the selected view's key
    Signal<std::optional<std::string>> selected;   // the selected item's id
    Signal<std::string> search;
    Signal<std::string> notice;                    // the last failure notice; empty: none
    Signal<std::string> today;                     // "YYYY-MM-DD", written once per change of date
    Signal<std::vector<Server>> servers;           // ordered by url
    Signal<bool> syncing;                          // a pass or a connection check runs
    Signal<PasswordCache> passwords;
    Signal<bool> pending_sync;                     // local edits committed since the last pass started
    Signal<std::string> sync_status;
    Signal<SortOrder> sort;

    // Puts a committed document into `documents` when the entry is missing or
    // differs; an equal entry is left unwritten, so views do not recompute.
    void put_document(Document document) const;

    // ---- Operations --------------------------------------------------------------------
    // Writes one field; answers whether the edit was committed.
    bool edit(std::string_view id, std::string_view field, std::string value) const;
    // A new document with its title, its parent (empty: none) and the field of the
    // selected view; answers its id, or none when the store refused.
    std::optional<std::string> create_item(Kind kind, std::string title, std::string_view parent) const;
    // Creates an item where the user is looking, then shows and selects it;
    // answers whether the store created it.
    bool new_item_in_view(Kind kind, std::string title) const;
    // Flips "done": "0" when it is exactly "1", else "1".
    void toggle_done(Document document) const;
    // Selecting another view clears the selected item and the search first.
    void select_view(std::optional<std::string> key) const;

    // ---- Reads -------------------------------------------------------------------------
    // The rows of the selected view for the item list, read tracked.
    std::vector<Document> visible_items() const;
};

// Loads the documents and servers of an opened store into a new scene under the
// current owner; the first failed load's error otherwise.
[[nodiscard]] StoreResult<Scene> build_scene(PlannerStore store);

// The parent a new item created in `view` gets: the view's id when it names a list
// outside the trash, else empty (a group gives none).
std::string parent_for_view(const Documents& documents, std::string_view view);

}  // namespace tavrin
