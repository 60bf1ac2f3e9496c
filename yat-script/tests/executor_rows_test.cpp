// Row, tree, undo and drop steps: each row a step as a client writes it, the reply
// line and what the models and handlers saw. A refused step leaves them untouched.

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "executor_fixture.hpp"
#include "yat/core/list/list_operations.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/outline/outline_operations.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::script::testing {
namespace {

// Three rows that reorder, delete (the guard refuses row 2) and offer swipe
// actions: trailing Delete and Archive, leading Pin. Every handler call is logged.
struct Rows {
    // The size of this vector is the row count, so rows 0 to 2 exist and the steps naming row 3 or
    // row 5 are out of bounds. The handlers below never change it, which keeps the row numbers
    // stable from one step to the next.
    std::vector<std::uint64_t> ids{10, 11, 12};
    // Holds one line per apply call, in call order. Guards and offers write nothing here, so an
    // empty vector after a step means that no change was carried out.
    std::vector<std::string> calls;
};

// Builds the model around a shared Rows: the closures that need it copy the pointer, so the rows
// live as long as a model that still refers to them. Passing false for deletable leaves
// delete_rows unset, and that absence is what the "fixed" list answers with "list is not
// deletable".
core::ListModel list_over(const std::shared_ptr<Rows>& rows, bool deletable = true) {
    core::ListModel m;
    m.row_count = [rows] { return rows->ids.size(); };
    m.row_id = [rows](std::uint64_t row) { return rows->ids[row]; };
    m.build_row = [](std::uint64_t, NodeId) {
        return core::ListCell{reactive::create_child_scope(), std::make_shared<core::CellContent>()};
    };
    // The target accepts any proposed position unchanged, so a reorder from 0 to 2 reaches apply
    // as exactly 0 and 2. The step from row 5 ends with a bounds refusal and no logged move,
    // although this target would have agreed to it.
    m.reorder = core::RowReorder{
        .target = [](std::uint64_t, std::uint64_t proposed) { return std::optional(proposed); },
        .apply = [rows](std::uint64_t from, std::uint64_t to) {
            rows->calls.push_back(fmt::format("move {}->{}", from, to));
        }};
    // The guard returns true to permit a delete: row 1 passes and is logged, row 2 is denied. Row
    // 3 would satisfy the guard too, since 3 is not 2, yet the step is refused for its bounds.
    if (deletable)
        m.delete_rows = core::RowDelete{
            .guard = [](std::uint64_t row) { return row != 2; },
            .apply = [rows](std::uint64_t row) { rows->calls.push_back(fmt::format("delete {}", row)); }};
    // What a row offers depends on the edge alone, not on the row. Any edge other than 0 gets the
    // two-action offer, so index 1 is valid there and index 2 is not.
    m.swipe = core::RowSwipe{
        .actions = [](std::uint64_t, std::uint8_t edge) {
            return edge == 0 ? std::vector<core::SwipeAction>{{"Pin"}}
                             : std::vector<core::SwipeAction>{{"Delete"}, {"Archive"}};
        },
        .apply = [rows](std::uint64_t row, std::uint8_t edge, std::uint64_t index) {
            // The line reads row, edge, index. A swipe step with neither edge nor action logs
            // "swipe 1 1 0" for row 1: the trailing edge is the default, and so is the first
            // action. With "leading" the middle number becomes 0.
            rows->calls.push_back(fmt::format("swipe {} {} {}", row, edge, index));
        }};
    return m;
}

YAT_LOOP_TEST(ExecutorTest, ListRowStepsGoThroughTheListsGuards) {
    self.start();
    auto rows = std::make_shared<Rows>();
    core::configure_list(self.element("yat.list", "tasks"), list_over(rows));
    core::configure_list(self.element("yat.list", "fixed"), list_over(rows, false));
    // The expected calls sit beside the expected reply because the two can go wrong separately: a
    // step could answer with a refusal and still have reached a handler. Refused steps therefore
    // list no calls.
    const struct {
        const char* step;
        std::string reply;
        std::vector<std::string> calls;
    } cases[] = {
        {R"({"op":"reorder","id":"tasks","from":5,"to":1})",
         failure_line(R"(reorder \"tasks\" 5->1: row index out of bounds)", false), {}},
        {R"({"op":"reorder","id":"tasks","from":0,"to":2})", ok_line, {"move 0->2"}},
        {R"({"op":"delete_row","id":"tasks","row":3})",
         failure_line(R"(delete_row \"tasks\" 3: row index out of bounds)", false), {}},
        {R"({"op":"delete_row","id":"tasks","row":2})",
         failure_line(R"(delete_row \"tasks\" 2: delete denied by the guard)", false), {}},
        {R"({"op":"delete_row","id":"fixed","row":0})",
         failure_line(R"(delete_row \"fixed\" 0: list is not deletable)", false), {}},
        {R"({"op":"delete_row","id":"tasks","row":1})", ok_line, {"delete 1"}},
        {R"({"op":"swipe_row","id":"tasks","row":1})", ok_line, {"swipe 1 1 0"}},
        {R"({"op":"swipe_row","id":"tasks","row":1,"edge":"leading"})", ok_line, {"swipe 1 0 0"}},
        {R"({"op":"swipe_row","id":"tasks","row":1,"edge":"Leading"})",
         failure_line(R"(swipe_row \"tasks\": edge \"Leading\" (leading|trailing))", false), {}},
        // The list's own refusal text is the reason, as the list writes it.
        {R"({"op":"swipe_row","id":"tasks","row":0,"label":"Archive"})",
         failure_line(R"(swipe_row \"tasks\" 0: the offer holds Delete, expected Archive — not pressed)", false), {}},
        // The label wins over the key.
        {R"({"op":"swipe_row","id":"tasks","row":0,"action":1,"label":"Archive","key":"nothing"})", ok_line,
         {"swipe 0 1 1"}},
        {R"({"op":"swipe_row","id":"tasks","row":0,"action":2})",
         failure_line(R"(swipe_row \"tasks\" 0: no such action in this row's offer)", false), {}},
        {R"({"op":"reorder","id":"gone","from":0,"to":1})", failure_line(R"(no element \"gone\")", true), {}},
    };
    // The log is emptied before each step, so the comparison covers that step's calls and nothing
    // left by the one before. The step text is attached to both checks to show which row of the
    // table failed.
    for (const auto& c : cases) {
        rows->calls.clear();
        EXPECT_EQ(self.reply_line(c.step), c.reply) << c.step;
        EXPECT_EQ(rows->calls, c.calls) << c.step;
    }
}

// An outline whose rows "a" (1) and "b" (2) are known by key; the guard refuses
// moves under "b" and every request reaching it is logged.
YAT_LOOP_TEST(ExecutorTest, TreeStepsFindRowsByKeyAndAskTheMoveGuard) {
    self.start();
    auto seen = std::make_shared<std::vector<std::string>>();
    core::OutlineModel m;
    // This model reports no children anywhere, so "a" and "b" cannot be found by walking the tree.
    // The steps have to go through row_for_key, which keeps the test on key lookup.
    m.child_count = [](std::optional<std::uint64_t>) { return std::uint64_t{0}; };
    m.child_at = [](std::optional<std::uint64_t>, std::uint64_t) { return std::optional<std::uint64_t>(); };
    m.has_children = [](std::uint64_t) { return 0u; };
    m.unselectable = [](std::uint64_t) { return 0u; };
    m.expanded = [](std::uint64_t) { return 0u; };
    // An empty result marks an unknown key. The reply then says which name was at fault: "no row"
    // for the moved or expanded row, "no parent row" for the destination.
    m.row_for_key = [](std::string_view key) -> std::optional<std::uint64_t> {
        if (key == "a") return 1;
        if (key == "b") return 2;
        return std::nullopt;
    };
    // True means refuse here, the opposite of the delete guard in list_over. An empty parent does
    // not equal 2, so a move to the top level passes. Moving "a" under "b" arrives with parent 2
    // and is denied.
    m.move_guard = [seen](const core::OutlineMoveRequest& r) {
        // Logging comes before the verdict, so a denied move leaves a guard line without a move
        // line. The last two numbers carry the index: a step with index 3 logs "1 3", one without
        // an index logs "0 0".
        seen->push_back(fmt::format("guard {} {} {} {}", r.item, r.parent ? std::to_string(*r.parent) : "top",
                                    r.first, r.second));
        return r.parent == 2u;
    };
    // Returns false, and the allowed moves still answer with ok_line; the step's reply does not
    // depend on this value being true.
    m.move_apply = [seen](const core::OutlineMoveRequest& r) {
        seen->push_back(fmt::format("move {}", r.item));
        return false;
    };
    core::outline_configure(self.element("yat.tree", "outline"), std::move(m));
    // Gets no outline model, so expand and tree_move on it are refused before a row key matters.
    self.element("yat.list", "plain");

    // Events and calls are separate columns because the two ops leave different traces: expand
    // sends an OutlineExpanded event and does not ask the guard, while tree_move goes through
    // guard and apply and sends no event.
    const struct {
        const char* step;
        std::string reply;
        std::vector<std::string> events, calls;
    } cases[] = {
        {R"({"op":"expand","id":"outline","row":"a"})", ok_line, {"@outline OutlineExpanded(1 true)"}, {}},
        {R"({"op":"expand","id":"outline","row":"b","expanded":false})", ok_line, {"@outline OutlineExpanded(2 false)"},
         {}},
        {R"({"op":"expand","id":"outline","row":"zz"})",
         failure_line(R"(expand \"outline\": no row \"zz\")", true), {}, {}},
        {R"({"op":"expand","id":"plain","row":"a"})",
         failure_line(R"(expand \"plain\": no tree at this node)", false), {}, {}},
        {R"({"op":"tree_move","id":"outline","row":"b","parent":"a","index":3})", ok_line, {},
         {"guard 2 1 1 3", "move 2"}},
        {R"({"op":"tree_move","id":"outline","row":"a"})", ok_line, {}, {"guard 1 top 0 0", "move 1"}},
        {R"({"op":"tree_move","id":"outline","row":"a","parent":"nope"})",
         failure_line(R"(tree_move \"outline\": no parent row \"nope\")", true), {}, {}},
        {R"({"op":"tree_move","id":"outline","row":"x"})",
         failure_line(R"(tree_move \"outline\": no row \"x\")", true), {}, {}},
        {R"({"op":"tree_move","id":"outline","row":"a","parent":"b"})",
         failure_line(R"(tree_move \"outline\" \"a\": move denied by the guard)", false), {}, {"guard 1 2 0 0"}},
        {R"({"op":"tree_move","id":"plain","row":"a"})",
         failure_line(R"(tree_move \"plain\": no tree at this node)", false), {}, {}},
    };
    for (const auto& c : cases) {
        // Both records are reset, since a stale event or guard line would be counted against the
        // next step.
        self.clear_events();
        seen->clear();
        EXPECT_EQ(self.reply_line(c.step), c.reply) << c.step;
        EXPECT_EQ(self.events(true), c.events) << c.step;
        EXPECT_EQ(*seen, c.calls) << c.step;
    }
}

YAT_LOOP_TEST(ExecutorTest, UndoAndRedoNeedAnInstalledHandler) {
    self.start();
    // Has to run before a handler is set below, because it checks the refusal given while none is
    // installed.
    EXPECT_EQ(self.reply_line(R"({"op":"undo"})"), failure_line("no undo stack installed", false));
    std::vector<int> calls;
    // One handler serves both ops and tells them apart by its argument: undo passes 0 and redo
    // passes 1, which the final comparison checks together with their order.
    core::set_undo_handler(std::make_shared<const std::function<void(std::uint8_t)>>(
        [&calls](std::uint8_t redo) { calls.push_back(redo); }));
    EXPECT_EQ(self.reply_line(R"({"op":"undo"})"), ok_line);
    EXPECT_EQ(self.reply_line(R"({"op":"redo"})"), ok_line);
    EXPECT_EQ(calls, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace yat::script::testing
