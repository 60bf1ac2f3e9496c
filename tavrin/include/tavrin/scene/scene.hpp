// The `Scene`: the planner's application state, one record of reactive signals
// that every view reads and the few state-changing operations write.
//
// A plain record of handles, freely copied (copies share the signals). The
// signals belong to `owner`, the scope current when the scene was built, and go
// away with it. UI thread only.
//
// Every change of a document is one `edit` or `create_item`, which is one store
// transaction; `documents` then holds what was committed. A refused write sets
// `notice` to the localized "edit_failed" text and changes nothing else. A note's
// text is the exception: typed into, it is held (`held`) and written a little
// after the key's frame, every key typed by then in one write, and before any
// other store operation of the scene's and when the scene goes; `documents` shows
// it at once, as the store will keep it. The reads
// an operation makes for itself are untracked, so calling one from an effect does
// not subscribe the effect; `visible_items` reads tracked.
//
// The trap: the item list of a view is a memo, built once per change of the
// documents, the view, the search, the date, the order or the language, and shared
// by every reader; a reader that serves one row looks it up by row or by id, and
// never rebuilds the list or reads its documents. The smart views' counts, the
// sidebar's tags and lists, the parent choices and the tasks' steps are memos too.
// Each follows an edit by the documents `put_document` wrote (`changes`), so an
// edit costs what it changed, not what is stored; a write of `documents` made
// otherwise is followed by a rebuild from the whole map.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrin/model/document.hpp"
#include "tavrin/model/orders.hpp"
#include "tavrin/scene/document_changes.hpp"
#include "tavrin/store/planner_store.hpp"
#include "yat/base/secret_text.hpp"
#include "yat/reactive/memo.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/signal.hpp"

namespace tavrin {

// (server url, user name) -> password: the in-memory password cache. Shared, so
// copying the cache (a signal's value is copied) copies no password; the last
// holder wipes it.
using PasswordCache = std::map<std::pair<std::string, std::string>, std::shared_ptr<const yat::SecretText>>;

// The ids of the selected view's documents in list order, with a lookup by id.
// Immutable once built; readers share one copy. The documents themselves stay in
// `Scene::documents`: a change of a listed document that keeps the order leaves
// the rows as they were.
//
// A row holds its id as a number (`Id`) into the id texts that every list of the
// scene's memo shares (`Texts`): a list built from another keeps the numbers of
// the rows it kept, so copying ten thousand rows copies forty kilobytes and no
// text, and the item list tells kept rows from changed ones by number. A text,
// once numbered, stays for the life of the texts: a session numbers each listed
// item once however often it is listed. UI thread only, texts included.
class VisibleItems {
public:
    using Id = std::uint32_t;
    class Texts;

    // The ids in list order, numbered in `texts`; no id twice, as no document is
    // listed twice.
    VisibleItems(std::shared_ptr<Texts> texts, const std::vector<std::string_view>& ids);
    // `from` with the rows `removed` (rows of `from`, ascending) taken out and the ids
    // `inserted` put in at their rows of the result (ascending, none repeated). A
    // change out of order or past the rows is a Panic.
    VisibleItems(const VisibleItems& from, std::span<const std::size_t> removed,
                 std::span<const std::pair<std::size_t, std::string>> inserted);
    VisibleItems(const VisibleItems&) = delete;
    VisibleItems& operator=(const VisibleItems&) = delete;

    const std::vector<Id>& ids() const noexcept { return ids_; }
    std::size_t size() const noexcept { return ids_.size(); }
    bool empty() const noexcept { return ids_.empty(); }
    // The id at a row; none past the end.
    const std::string* id_at(std::uint64_t row) const noexcept;
    // The row of the document with this id; none when it is not listed. A scan of
    // the numbers: a few microseconds for ten thousand rows, less than keeping an
    // index in step would cost each change.
    std::optional<std::size_t> row_of(std::string_view id) const;
    // `row_of` of each id, in one pass over the rows however many ids are asked.
    std::vector<std::optional<std::size_t>> rows_of(std::span<const std::string_view> ids) const;

    // The same ids in the same order.
    bool operator==(const VisibleItems& other) const;

private:
    std::shared_ptr<Texts> texts_;
    std::vector<Id> ids_;
};

// Numbers each id text once and keeps it; numbers are never reused.
class VisibleItems::Texts {
public:
    Texts();
    ~Texts();
    Texts(const Texts&) = delete;
    Texts& operator=(const Texts&) = delete;

    // The number of `text`, numbering it when it is new.
    Id number(std::string_view text);
    // The numbers of texts none of which is repeated, in their order. The first
    // texts a table numbers are new to it and are numbered without a look-up: a
    // start lists every id once, and its table of texts by number waits for the
    // first `find` or `number`.
    std::vector<Id> number_distinct(const std::vector<std::string_view>& texts);
    // The number of `text`; none when it was never numbered.
    std::optional<Id> find(std::string_view text) const;
    // The text of a number this table gave.
    const std::string& text(Id id) const;

private:
    struct Table;
    std::unique_ptr<Table> table_;
};

struct HeldEdit;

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
    // What `put_document` wrote, beside `documents`; null: nothing is recorded and
    // every memo rebuilds from the whole map.
    std::shared_ptr<DocumentChanges> changes;
    // The note's text typed and not yet written; null: every edit is written at once.
    std::shared_ptr<HeldEdit> held;
    yat::reactive::Memo<std::shared_ptr<const VisibleItems>> listed;  // behind `visible_items`
    std::shared_ptr<const VisibleItems::Texts> listed_texts;          // where `listed` numbers its ids
    yat::reactive::Memo<std::vector<std::size_t>> smart_view_counts;  // by sidebar position
    yat::reactive::Memo<std::vector<std::string>> tags;               // behind `sidebar_tag_names`
    // The lists, groups and steps among `documents`, trash included: the few
    // documents the sidebar's lists, the parent choices and the steps are made
    // from, so those pass over them alone and not over every task and note.
    yat::reactive::Memo<std::shared_ptr<const Documents>> lists_groups_steps;
    yat::reactive::Memo<std::vector<ListEntry>> lists;                // behind `sidebar_lists`, in its order
    yat::reactive::Memo<std::vector<ParentChoice>> list_choices;      // behind `kind_choices` of lists
    yat::reactive::Memo<std::vector<ParentChoice>> group_choices;     // and of groups
    // Behind `item_steps`: the live steps of each task, by the task's id.
    yat::reactive::Memo<std::shared_ptr<const TextMap<std::vector<std::string>>>> steps;

    // Puts a committed document into `documents` when the entry is missing or
    // differs; an equal entry is left unwritten, so views do not recompute.
    void put_document(Document document) const;

    // ---- Operations --------------------------------------------------------------------
    // Writes one field; answers whether the edit was committed. A note's text is
    // held: the answer is whether the store will take it, and `documents` has it.
    bool edit(std::string_view id, std::string_view field, std::string value) const;
    // Writes the held text, if any; a refusal then sets `notice` and puts the
    // stored document back into `documents`. Answers whether nothing held was lost.
    bool write_held_edit() const;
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
    // The rows of the selected view for the item list, read tracked; never null.
    std::shared_ptr<const VisibleItems> visible_items() const;
};

// The scene's memos over its signals (`listed` to `steps`), under the
// current owner; `build_scene` makes them once the signals exist.
void create_scene_memos(Scene& scene);

// Loads the documents and servers of an opened store into a new scene under the
// current owner; the first failed load's error otherwise.
[[nodiscard]] StoreResult<Scene> build_scene(PlannerStore store);

// The parent a new item created in `view` gets: the view's id when it names a list
// outside the trash, else empty (a group gives none).
std::string parent_for_view(const Documents& documents, std::string_view view);

}  // namespace tavrin
