/*
 * Carries out list requests addressed to a node. Display requests are passed to the tree host
 * through `with_tree`; swipe, delete and reorder fetch the node's model from the host and run the
 * model's own callables. Those three check model, capability and bounds before calling anything
 * that changes data, and report a refusal as an error string. Delete and reorder then reload the
 * list, so the native side shows the changed rows.
 */
#include "yat/core/list/list_operations.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "yat/core/dispatch/dispatch_handoffs.hpp"
#include "yat/core/list/list_registry.hpp"
#include "yat/core/list/visible_rows.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {

// Registry and host get the same shared model. A registration holds its model weakly, so it counts
// only while another owner keeps the model alive.
void configure_list(NodeId node, ListModel model) {
    auto shared = std::make_shared<ListModel>(std::move(model));
    register_list_model(node, shared);
    with_tree([&](TreeHost& tree) { tree.list_configure(node, shared); });
}

void reload_list(NodeId node) {
    with_tree([&](TreeHost& tree) { tree.list_reload(node); });
}

void set_list_mode(NodeId node, bool mode) {
    with_tree([&](TreeHost& tree) { tree.list_set_mode(node, mode); });
}

void select_list_row(NodeId node, bool animated) {
    with_tree([&](TreeHost& tree) { tree.list_reveal_row(node, std::nullopt, 0, animated); });
}

void reveal_list_row(NodeId node, std::uint64_t row, bool flag, bool animated) {
    with_tree([&](TreeHost& tree) { tree.list_reveal_row(node, row, flag ? 1 : 0, animated); });
}

void set_selected_rows(NodeId node, std::vector<std::uint64_t> rows) {
    with_tree([&](TreeHost& tree) { tree.list_set_selection(node, std::move(rows)); });
}

namespace {

std::shared_ptr<ListModel> model_of(NodeId node) {
    return with_tree([&](TreeHost& tree) { return tree.list_model(node); });
}

const std::string no_list = "no list at this node";
const std::string out_of_bounds = "row index out of bounds";

}  // namespace

std::expected<std::string, std::string> swipe_list_row(NodeId node, std::uint64_t row, std::uint8_t edge,
                                                        std::uint64_t index,
                                                        std::optional<std::string> expected_title) {
    auto model = model_of(node);
    if (!model) return std::unexpected(no_list);
    if (!model->swipe) return std::unexpected("list has no swipe actions");
    if (row >= model->row_count()) return std::unexpected(out_of_bounds);
    // The offer is asked for anew here, so `index` counts within the present offer;
    // `expected_title` lets a caller refuse when another action has taken that place.
    auto actions = model->swipe->actions(row, edge);
    if (index >= actions.size()) return std::unexpected("no such action in this row's offer");
    std::string title = std::move(actions[index].title);
    if (expected_title && *expected_title != title)
        return std::unexpected(fmt::format("the offer holds {}, expected {} — not pressed", title, *expected_title));
    model->swipe->apply(row, edge, index);
    return title;
}

std::expected<void, std::string> delete_list_row(NodeId node, std::uint64_t row) {
    auto model = model_of(node);
    if (!model) return std::unexpected(no_list);
    if (!model->delete_rows) return std::unexpected("list is not deletable");
    if (row >= model->row_count()) return std::unexpected(out_of_bounds);
    if (!model->delete_rows->guard(row)) return std::unexpected("delete denied by the guard");
    model->delete_rows->apply(row);
    reload_list(node);
    return {};
}

std::expected<std::uint64_t, std::string> reorder_list_row(NodeId node, std::uint64_t from, std::uint64_t to) {
    // A registered handler answers alone: no bounds check, section clamp or reload from below is
    // applied to its result.
    if (auto handler = list_handler_for(node)) return (*handler)(from, to);
    auto model = model_of(node);
    if (!model) return std::unexpected(no_list);
    if (!model->reorder) return std::unexpected("list is not reorderable");
    const std::uint64_t n = model->row_count();
    if (from >= n || to >= n) return std::unexpected(out_of_bounds);

    // In a sectioned list the proposal stays inside the moved row's section.
    std::optional<SectionRange> range;
    std::uint64_t proposed = to;
    if (auto rows = visible_rows_of(node)) {
        if (auto v = visible_index_of_row(*rows, from)) range = section_range_of(*rows, *v);
        if (range) {
            // With visible entries A, r0, r1, r2, B, r3, r4, moving row 1 to row 4 has range 1 to
            // 3 and offset 1: visible 6 is clamped to 3, so row 2 is proposed.
            const std::uint64_t v = visible_index_of_row(*rows, to).value_or(0);
            proposed = std::clamp(v, range->start, range->end) - range->offset;
        }
    }
    auto target = model->reorder->target(from, proposed);
    if (!target) return std::unexpected("reorder denied by the guard");
    // The model may answer with any row, so its target is capped here and checked against the
    // section again below. `n - 1` cannot wrap, as `from < n` has passed.
    const std::uint64_t landing = std::min(*target, n - 1);
    if (range && (landing + range->offset < range->start || landing + range->offset > range->end))
        return std::unexpected("reorder would leave the row's section");
    if (landing != from) model->reorder->apply(from, landing);
    reload_list(node);
    return landing;
}

namespace handoff {

bool map_list_rows(std::uint64_t target, NativeEvent& event) {
    // The event is moved into the translation, so after a false return the caller must drop it,
    // not read it.
    auto translated = translate_row_event(CoreEvent{target, {}}.target_node(), std::move(event));
    if (!translated) return false;
    event = std::move(*translated);
    return true;
}

}  // namespace handoff

}  // namespace yat::core
