/*
 * Runs one table of try_ calls against a tree that is free, borrowed and gone, and expects an
 * answer from the free one alone. The other tests look closer at single calls: the order of the
 * theme's questions, the moment at which queued events go out, and how a piece operation is found
 * by the node's kind and the operation's name. The fixture's host records the calls it gets and
 * takes scripted answers, so the tests compare what was asked as well as what came back.
 */
#include <gtest/gtest.h>

#include "yat/core/automation/element_lookup.hpp"
#include "yat/core/automation/piece_operations.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/tree_access/try_tree.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;

class TryTree : public CoreTest {};

// No node is created under this id here; it only keys the handlers and serves as an argument.
constexpr NodeId node{9, 1};

// Each accessor, and whether it answered.
const std::pair<const char*, std::function<bool()>> accessors[] = {
    {"main_root", [] { return try_main_root().has_value(); }},
    {"prefers_dark", [] { return try_prefers_dark().has_value(); }},
    {"reduce_motion", [] { return try_reduce_motion().has_value(); }},
    {"text_scale", [] { return try_text_scale().has_value(); }},
    {"theme_from_host", [] { return try_theme_from_host().has_value(); }},
    {"relayout_all", [] { return try_relayout_all(); }},
    {"list_bind_cell", [] { return try_list_bind_cell(node, 1, 1, CellKind::Row, 5).has_value(); }},
    {"list_cell_height", [] { return try_list_cell_height(node, 1).has_value(); }},
    {"list_set_cell_width", [] { return try_list_set_cell_width(node, 1, 2.0); }},
    {"list_release_cell", [] { return try_list_release_cell(node, 1); }},
    {"list_remove_cell", [] { return try_list_remove_cell(node, 1); }},
    {"tree_bind_cell", [] { return try_tree_bind_cell(node, 1, 1).has_value(); }},
    {"tree_cell_height", [] { return try_tree_cell_height(node, 1).has_value(); }},
    {"tree_set_cell_width", [] { return try_tree_set_cell_width(node, 1, 2.0); }},
    {"tree_set_cell_size", [] { return try_tree_set_cell_size(node, 1, 2.0, 3.0); }},
    {"tree_release_cell", [] { return try_tree_release_cell(node, 1); }},
};

YAT_CORE_TEST(TryTree, ABusyOrMissingTreeAnswersNone) {
    int delivered = 0;
    attach_event_handler(node, [&](NodeId, NativeEvent) { ++delivered; });
    // The calls succeed on a free tree, so the later refusals come from the borrow or the missing
    // tree and not from the arguments.
    for (const auto& [name, call] : accessors) EXPECT_TRUE(call()) << name;
    const auto calls = self.host->calls().size();

    // The tree stays borrowed until this lambda returns, and that return lets the waiting event
    // out without a turn of the loop.
    with_tree([&](TreeHost&) {
        post_event(node, ev::Pressed{});  // waits for the holder
        for (const auto& [name, call] : accessors) EXPECT_FALSE(call()) << name << " while borrowed";
        EXPECT_EQ(delivered, 0) << "nothing dispatched by the accessors";
        // An unchanged count shows that a refused accessor gives up before it reaches the host.
        EXPECT_EQ(self.host->calls().size(), calls) << "nothing called";
    });
    EXPECT_EQ(delivered, 1);

    uninstall_tree();
    self.host = nullptr;
    for (const auto& [name, call] : accessors) EXPECT_FALSE(call()) << name << " without a tree";
    EXPECT_FALSE(tree_installed());
}

YAT_CORE_TEST(TryTree, ThemeAsksTheSixteenSlotsAfterTheDarkFlag) {
    self.host->answers.prefers_dark = [] { return true; };
    // Sixteenths are exact in binary floating point, so slot 15 can be compared with 0.9375 by
    // plain equality.
    self.host->answers.semantic_color = [](std::uint8_t slot) { return spec::Rgba{slot / 16.0, 0, 0, 1}; };
    self.host->clear_calls();  // installing the tree read the platform's look already
    auto theme = try_theme_from_host();
    ASSERT_TRUE(theme);
    EXPECT_TRUE(theme->dark);
    EXPECT_EQ(theme->palette[15].red, 15 / 16.0);
    // Seventeen calls in all: the flag once, then one colour per slot.
    std::vector<TreeOp> expected{TreeOp::prefers_dark};
    expected.insert(expected.end(), 16, TreeOp::semantic_color);
    EXPECT_EQ(self.host->ops(), expected);
    std::vector<std::string> slots;
    for (const auto& call : self.host->calls())
        if (call.op == TreeOp::semantic_color) slots.push_back(call.args);
    EXPECT_EQ(slots.front(), "0");
    EXPECT_EQ(slots.back(), "15");
}

YAT_CORE_TEST(TryTree, EventsPostedDuringTheCallAreDispatchedAfterIt) {
    int delivered = 0;
    attach_event_handler(node, [&](NodeId, NativeEvent) { ++delivered; });
    // The hook runs inside the accessor, while the tree is in use, so the event has to queue.
    self.host->before(TreeOp::reduce_motion, [&] {
        post_event(node, ev::Pressed{});
        EXPECT_EQ(delivered, 0);
    });
    // An empty optional does not equal false, so this also proves that the host answered.
    EXPECT_EQ(try_reduce_motion(), false);
    EXPECT_EQ(delivered, 1);
}

YAT_CORE_TEST(TryTree, PieceOperationsAnswerForTheirKindOnly) {
    self.host->answers.kind = [](NodeId n) -> std::optional<std::string> {
        if (n == node) return "yat.webview";
        return std::nullopt;
    };
    const std::vector<std::string> args{"1+2"};
    std::vector<std::expected<std::string, std::string>> answers;
    auto completion = [&answers](std::expected<std::string, std::string> answer) { answers.push_back(answer); };
    EXPECT_FALSE(invoke_piece_op(node, "yat.webview.eval", args, completion)) << "nothing registered";
    EXPECT_TRUE(answers.empty()) << "the completion is dropped uncalled";

    std::vector<std::string> seen;
    register_piece_operation("yat.webview", "yat.webview.eval",
                             std::make_shared<const PieceOperation::element_type>(
                                 [&](NodeId, std::span<const std::string> a, PieceCompletion done) {
                                     // The span only borrows the caller's strings, so they are
                                     // copied for the check after the call.
                                     seen.assign(a.begin(), a.end());
                                     // The completion may be empty, as in the call further down
                                     // that passes none.
                                     if (done) done("3");
                                 }));
    EXPECT_TRUE(invoke_piece_op(node, "yat.webview.eval", args, completion));
    EXPECT_EQ(seen, args);
    EXPECT_EQ(answers, (std::vector<std::expected<std::string, std::string>>{"3"})) << "the completion reaches it";
    EXPECT_TRUE(invoke_piece_op(node, "yat.webview.eval", args)) << "an operation without completion";
    // The host names no kind for this id, so the lookup has nothing to match.
    EXPECT_FALSE(invoke_piece_op(NodeId{10, 1}, "yat.webview.eval", args)) << "a gone node";
    EXPECT_FALSE(invoke_piece_op(node, "yat.webview.Eval", args)) << "names compare exactly";
}

}  // namespace
}  // namespace yat::core
