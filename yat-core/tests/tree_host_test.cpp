/*
 * Checks the list of tree operations and the host that records calls to them. The first tests pin
 * the number, name and group of chosen operations, and which of them have a default answer. The
 * others drive RecordingTreeHost alone or around a second one: a call is logged, its hook runs,
 * and the answer comes from a scripted function, an inner host or an empty default. No real tree
 * or backend takes part.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "yat/core/testing/recording_tree_host.hpp"
#include "yat/core/tree/tree_host.hpp"

namespace yat::core {
namespace {

using testing::RecordingTreeHost;

TEST(TreeHost, OperationsAreNumberedInInterfaceOrder) {
    struct Case {
        TreeOp op;
        std::size_t index;
        std::string_view name;
        std::string_view group;
    };
    // Mostly rows at the edges of groups, such as 10 and 11, or 60 and 61. An operation inserted
    // or moved earlier in the interface shifts the indices after it and fails here.
    const Case cases[] = {
        {TreeOp::create_node, 0, "create_node", "structure"},
        {TreeOp::contains, 10, "contains", "structure"},
        {TreeOp::prefers_dark, 11, "prefers_dark", "appearance"},
        {TreeOp::add_event_handler, 16, "add_event_handler", "events"},
        {TreeOp::mark_tweaked, 60, "mark_tweaked", "events"},
        {TreeOp::mark_needs_layout, 61, "mark_needs_layout", "layout"},
        {TreeOp::main_root, 99, "main_root", "windows"},
        {TreeOp::supports, 121, "supports", "services"},
        {TreeOp::primary_input_kind, 152, "primary_input_kind", "input"},
        {TreeOp::list_model, 164, "list_model", "lists"},
        {TreeOp::tree_model, 177, "tree_model", "outlines"},
        {TreeOp::context_menu_provider_for, 182, "context_menu_provider_for", "transfer"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<std::size_t>(c.op), c.index) << c.name;
        EXPECT_EQ(tree_op_name(c.op), c.name);
        EXPECT_EQ(tree_op_group(c.op), c.group) << c.name;
    }
    // The last row above has index 182, so one more operation, index 183, follows it.
    EXPECT_EQ(tree_op_count, 184u);
}

TEST(TreeHost, OnlyReservedAndIgnoredOperationsHaveDefaults) {
    std::vector<std::string_view> with_default;
    for (std::size_t i = 0; i < tree_op_count; ++i)
        if (tree_op_has_default(static_cast<TreeOp>(i))) with_default.push_back(tree_op_name(static_cast<TreeOp>(i)));
    // In interface order, since the loop walks the indices upwards. An operation that gains or
    // loses a default changes this list.
    const std::vector<std::string_view> expected{
        "reserved_structure_a", "reserved_structure_b", "reserved_structure_c", "reserved_element_a",
        "native_route",         "set_system_back_enabled", "reserved_image_a", "reserved_image_b",
        "set_extra_menu",       "reserved_window_a",    "reserved_service_a",   "reserved_service_b",
        "reserved_service_c",   "run_now_default",      "reserved_service_d",   "reserved_service_e",
        "reserved_list_a",      "reserved_list_b",      "reserved_list_c",      "reserved_list_d"};
    EXPECT_EQ(with_default, expected);
}

TEST(TreeHost, DefaultsAnswerTheirFixedValues) {
    RecordingTreeHost host;  // no inner host: defaults answer
    EXPECT_EQ(host.reserved_structure_a(), 0u);
    EXPECT_TRUE(host.reserved_structure_b());
    EXPECT_TRUE(host.reserved_structure_c().empty());
    EXPECT_EQ(host.reserved_element_a(), 0u);
    EXPECT_FALSE(host.native_route());
    EXPECT_EQ(host.reserved_list_d(), 0u);
    // Starts empty so that a callback that never ran differs from one that answered false. The
    // check follows at once, so the answer must come before run_now_default() returns.
    std::optional<bool> answered;
    host.run_now_default(1, 2, 3, [&](bool value) { answered = value; });
    EXPECT_EQ(answered, false);
}

TEST(RecordingTreeHost, HandsOutFreshIdsScriptedOnesFirst) {
    RecordingTreeHost host;
    // A scripted id is used up first and does not advance the counter. The fresh ids then start at
    // {1, 2}, because {1, 1} is the main root.
    host.script_ids({NodeId{7, 40}});
    auto create = [&] { return host.create_node("yat.layout", {}, nullptr, {}, false, false, ScopeKey{}); };
    EXPECT_EQ(create(), (NodeId{7, 40}));
    EXPECT_EQ(create(), (NodeId{1, 2}));
    EXPECT_EQ(create(), (NodeId{1, 3}));
    EXPECT_EQ(host.main_root(), (NodeId{1, 1}));
    EXPECT_FALSE(host.first_child(NodeId{1, 2}).has_value());  // empty answers
    EXPECT_EQ(host.count(TreeOp::create_node), 3u);
}

TEST(RecordingTreeHost, AnswersHooksAndLog) {
    RecordingTreeHost host;
    host.answers.kind = [](NodeId) { return std::optional<std::string>("yat.button"); };
    int before_calls = 0;
    host.before(TreeOp::kind, [&] { ++before_calls; });
    // A hook that throws makes the operation itself throw. The call is logged all the same, which
    // is why three calls are expected below.
    host.before(TreeOp::quit, [] { throw std::runtime_error("quit refused"); });

    EXPECT_EQ(host.kind(NodeId{1, 5}), "yat.button");
    EXPECT_EQ(before_calls, 1);
    EXPECT_THROW(host.quit(), std::runtime_error);
    host.set_value_and_text(NodeId{1, 5}, 2.5, "hi");

    ASSERT_EQ(host.calls().size(), 3u);
    // The id prints as one number with the first field in the upper 32 bits: 1 * 4294967296 + 5 =
    // 4294967301.
    EXPECT_EQ(host.calls()[0].args, "NodeId(4294967301)");
    EXPECT_EQ(host.calls()[2].args, "NodeId(4294967301), 2.5, \"hi\"");
    // Gaps are allowed: quit was called between these two. Order is not free, so the next check
    // fails from kind on, as kind came before quit.
    EXPECT_TRUE(host.expect_sequence({TreeOp::kind, TreeOp::set_value_and_text}));
    EXPECT_NONFATAL_FAILURE(host.expect_sequence({TreeOp::quit, TreeOp::kind}), "missing from kind on");
}

TEST(RecordingTreeHost, ForwardsToTheInnerHost) {
    auto inner = std::make_unique<RecordingTreeHost>();
    // Taken before the move. The outer host owns the inner one afterwards, so this pointer is good
    // only while outer lives.
    auto* inner_host = inner.get();
    inner_host->answers.child_count = [](NodeId) { return std::size_t{4}; };
    RecordingTreeHost outer(std::move(inner));
    EXPECT_EQ(outer.child_count(NodeId{1, 1}), 4u);
    EXPECT_EQ(inner_host->count(TreeOp::child_count), 1u);
    EXPECT_EQ(outer.count(TreeOp::child_count), 1u);
}

}  // namespace
}  // namespace yat::core
