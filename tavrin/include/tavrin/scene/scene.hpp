// The `Scene`: the planner's application state, one record of reactive signals
// that every view reads and the few state-changing operations write.
//
// A plain record of handles, freely copied (copies share the signals). The
// signals belong to `owner`, the scope current when the scene was built, and go
// away with it. UI thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavrin/model/document.hpp"
#include "tavrin/model/orders.hpp"
#include "tavrin/store/planner_store.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/signal.hpp"

namespace tavrin {

// (server url, user name) -> password: the in-memory password cache.
using PasswordCache = std::map<std::pair<std::string, std::string>, std::string>;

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
};

}  // namespace tavrin
