/*
 * Keeps the backend's shared records: the event sink, the stack of covers, remembered texts,
 * navigation targets, inspector hosts and two sets of waiting nodes. Window size and teardown
 * aside, the functions take a read or write guard on a single field and hand back copies or flags,
 * so no reference into the record reaches a caller. A replaced sink or an erased text is moved out
 * under the guard and destroyed after it. The node sets pair an add that reports whether the set
 * was empty with a take that empties it.
 */
#include "state/backend_state.hpp"

#include <algorithm>
#include <utility>

namespace yat::winui {

// An empty sink is stored as a null pointer, which is how a caller of event_sink() sees that none
// is installed. The allocation happens before the guard is taken, so the guard covers only a
// pointer exchange.
void install_event_sink(core::EventSink sink) {
    std::shared_ptr<const core::EventSink> fresh;
    if (sink) fresh = std::make_shared<const core::EventSink>(std::move(sink));
    std::shared_ptr<const core::EventSink> previous;
    {
        auto slot = backend_state().event_sink.write();
        previous = std::exchange(*slot, std::move(fresh));
    }
    // `previous` goes here, after the field is free: its captures may reach back.
}

// Returns another owner rather than a reference: a caller can go on using the sink it got even if
// install_event_sink replaces it meanwhile.
std::shared_ptr<const core::EventSink> event_sink() { return *backend_state().event_sink.read(); }

void store_main_window_size(WindowSize size) { backend_state().main_window_size = size; }
WindowSize main_window_size() { return backend_state().main_window_size; }

// The back of the vector is the top of the stack. Duplicates are not checked, so one handle can
// have several entries.
void push_cover(NativeHandle cover, std::uint64_t node) {
    backend_state().covers.write()->push_back({cover, node});
}
// Drops one entry, the oldest with this handle. With (7,1), (9,2), (7,3) as handle and node,
// removing 7 leaves (9,2), (7,3), and the top node is still 3. An unknown handle changes nothing.
void remove_cover(NativeHandle cover) {
    auto covers = backend_state().covers.write();
    auto first = std::find_if(covers->begin(), covers->end(), [cover](const CoverEntry& e) { return e.cover == cover; });
    if (first != covers->end()) covers->erase(first);
}
// Drops every entry with this handle: of (7,1), (9,2), (7,3), forgetting 7 leaves (9,2), and the
// top node becomes 2.
void forget_cover(NativeHandle cover) {
    std::erase_if(*backend_state().covers.write(), [cover](const CoverEntry& e) { return e.cover == cover; });
}
std::optional<std::uint64_t> top_cover_node() {
    auto covers = backend_state().covers.read();
    if (covers->empty()) return std::nullopt;
    return covers->back().node;
}

void remember_programmatic_text(std::uint64_t field_node, std::string text) {
    backend_state().programmatic_texts.write()->insert_or_assign(field_node, std::move(text));
}
// A match keeps the entry, so the same text reported twice is recognised twice; a different text
// ends the wait. After remembering "ab", the calls "ab", "ab", "abc", "ab" give true, true, false,
// false, as "abc" erased the entry.
bool take_pending_text(std::uint64_t field_node, std::string_view text) {
    std::string forgotten;  // released after the field is let go
    auto texts = backend_state().programmatic_texts.write();
    auto found = texts->find(field_node);
    if (found == texts->end()) return false;
    if (found->second == text) return true;
    forgotten = std::move(found->second);
    texts->erase(found);
    return false;
}

namespace {
// The string is declared before the guard because locals are destroyed in reverse order; swapping
// the two would free it while the field is still held.
void erase_text(Guarded<std::unordered_map<std::uint64_t, std::string>>& field, std::uint64_t node) {
    std::string forgotten;  // released after the field is let go
    auto texts = field.write();
    if (auto found = texts->find(node); found != texts->end()) {
        forgotten = std::move(found->second);
        texts->erase(found);
    }
}
}  // namespace

void forget_programmatic_text(std::uint64_t field_node) { erase_text(backend_state().programmatic_texts, field_node); }

void remember_label_text(std::uint64_t label_node, std::string text) {
    backend_state().selectable_label_texts.write()->insert_or_assign(label_node, std::move(text));
}
std::optional<std::string> label_text_of(std::uint64_t label_node) {
    auto texts = backend_state().selectable_label_texts.read();
    auto found = texts->find(label_node);
    if (found == texts->end()) return std::nullopt;
    return found->second;
}

void forget_label_text(std::uint64_t label_node) { erase_text(backend_state().selectable_label_texts, label_node); }

void set_nav_selection_target(std::uint64_t nav_node, std::uint64_t target) {
    backend_state().nav_selection_targets.write()->insert_or_assign(nav_node, target);
}
std::optional<std::uint64_t> nav_selection_target(std::uint64_t nav_node) {
    auto targets = backend_state().nav_selection_targets.read();
    auto found = targets->find(nav_node);
    if (found == targets->end()) return std::nullopt;
    return found->second;
}
void set_nav_area_targets(std::uint64_t nav_node, std::int32_t area, std::vector<std::uint64_t> targets) {
    backend_state().nav_area_targets.write()->insert_or_assign(NavArea{nav_node, area}, std::move(targets));
}
// An unknown pair and a pair stored with no targets both give an empty vector, so callers cannot
// tell them apart.
std::vector<std::uint64_t> nav_area_targets(std::uint64_t nav_node, std::int32_t area) {
    auto targets = backend_state().nav_area_targets.read();
    auto found = targets->find(NavArea{nav_node, area});
    if (found == targets->end()) return {};
    return found->second;
}
void set_inspector_hosts(std::uint64_t inspector_node, std::uint64_t main_host, std::uint64_t pane_host) {
    backend_state().inspectors.write()->insert_or_assign(inspector_node, InspectorHosts{main_host, pane_host});
}
// Any pane number other than 1 selects the main host; nullopt means only that the inspector was
// not registered.
std::optional<std::uint64_t> inspector_host(std::uint64_t inspector_node, std::int32_t pane) {
    auto inspectors = backend_state().inspectors.read();
    auto found = inspectors->find(inspector_node);
    if (found == inspectors->end()) return std::nullopt;
    return pane == 1 ? found->second.pane_host : found->second.main_host;
}

namespace {
// Reports whether the set was empty before the insert, so one caller per batch gets true. From
// empty, adding 5, 5, 9 gives true, false, false.
bool add_to(Guarded<std::set<std::uint64_t>>& field, std::uint64_t node) {
    auto nodes = field.write();
    const bool was_empty = nodes->empty();
    nodes->insert(node);
    return was_empty;
}
// Copying and clearing happen under one write guard, so no node can slip in between and be lost.
// The nodes come out in ascending order, without duplicates.
std::vector<std::uint64_t> take_all(Guarded<std::set<std::uint64_t>>& field) {
    auto nodes = field.write();
    std::vector<std::uint64_t> taken(nodes->begin(), nodes->end());
    nodes->clear();
    return taken;
}
}  // namespace

bool add_pending_relayout(std::uint64_t node) { return add_to(backend_state().pending_relayout_nodes, node); }
std::vector<std::uint64_t> take_pending_relayout() { return take_all(backend_state().pending_relayout_nodes); }
bool add_loaded_node(std::uint64_t node) { return add_to(backend_state().loaded_nodes, node); }
std::vector<std::uint64_t> take_loaded_nodes() { return take_all(backend_state().loaded_nodes); }

void destroy_backend_state() noexcept { BackendStateRecord::destroy(); }

}  // namespace yat::winui
