/*
 * Runs the single-row list operations (swipe, delete, reorder) and the calls that configure and
 * steer a list, against a host that counts tree operations. The fixture's model has callbacks that
 * write into the fixture's own fields. A test installs the model with use(), calls an operation on
 * list_node, then compares the result, the recorded callback arguments and the number of reloads.
 * The callbacks read those fields when they run, so a test can change an answer after the model is
 * installed.
 */
#include <gtest/gtest.h>

#include "list_fixture.hpp"
#include "yat/core/list/list_operations.hpp"
#include "yat/core/list/list_registry.hpp"
#include "yat/core/list/visible_rows.hpp"
#include "yat/core/testing/core_test.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;
using testing::VectorRows;
using Ids = std::vector<std::uint64_t>;
using Move = std::pair<std::uint64_t, std::uint64_t>;

using testing::list_node;

// A list with every row operation, recording what the application was asked to do.
class ListOperations : public CoreTest {
public:
    // Four rows without section keys: 0 to 3 are the valid indexes and 4 is the first one out of
    // bounds.
    std::shared_ptr<VectorRows> data = std::make_shared<VectorRows>(VectorRows{{10, 11, 12, 13}, {}});
    std::shared_ptr<ListModel> model;
    std::vector<Move> moves;
    std::optional<std::uint64_t> target_answer;
    std::vector<Move> proposals;
    Ids deleted;
    bool delete_allowed = true;
    std::vector<std::string> pressed;

    // The callbacks capture `this`, so the model must not be called once the fixture is gone.
    // Sections come from model_over, which checks for keys once: set them before calling this.
    ListModel full_model() {
        auto m = testing::model_over(data);
        m.reorder = RowReorder{[this](std::uint64_t from, std::uint64_t to) {
                                   proposals.emplace_back(from, to);
                                   return target_answer ? target_answer : std::optional(to);
                               },
                               [this](std::uint64_t from, std::uint64_t to) { moves.emplace_back(from, to); }};
        m.delete_rows = RowDelete{[this](std::uint64_t) { return delete_allowed; },
                                  [this](std::uint64_t row) { deleted.push_back(row); }};
        m.swipe = RowSwipe{[](std::uint64_t row, std::uint8_t edge) {
                               return std::vector<SwipeAction>{{"Flag " + std::to_string(row) + "/" +
                                                                std::to_string(edge)},
                                                               {"Archive"}};
                           },
                           [this](std::uint64_t row, std::uint8_t, std::uint64_t index) {
                               pressed.push_back(std::to_string(row) + ":" + std::to_string(index));
                           }};
        return m;
    }
    void use(ListModel m) {
        model = std::make_shared<ListModel>(std::move(m));
        if (needs_visible_rows(*model)) rows = create_visible_rows(list_node, model);
        host->answers.list_model = [this](NodeId) { return model; };
    }
    // The registry does not keep a mapping alive, so the fixture owns it for the length of the
    // test.
    std::shared_ptr<VisibleRows> rows;
};

YAT_CORE_TEST(ListOperations, RefusalsNameTheirReason) {
    using Result = std::optional<std::string>;
    // Success becomes an empty optional, so a call that unexpectedly succeeds fails the comparison
    // instead of having a missing error read from it.
    auto error_of = [](const auto& r) -> Result { return r ? Result{} : Result{r.error()}; };
    // Without a model.
    EXPECT_EQ(error_of(swipe_list_row(list_node, 0, 0, 0, {})), "no list at this node");
    EXPECT_EQ(error_of(delete_list_row(list_node, 0)), "no list at this node");
    EXPECT_EQ(error_of(reorder_list_row(list_node, 0, 0)), "no list at this node");
    // Without the capabilities.
    self.use(testing::model_over(self.data));
    EXPECT_EQ(error_of(swipe_list_row(list_node, 0, 0, 0, {})), "list has no swipe actions");
    EXPECT_EQ(error_of(delete_list_row(list_node, 0)), "list is not deletable");
    EXPECT_EQ(error_of(reorder_list_row(list_node, 0, 0)), "list is not reorderable");
    // With them.
    self.use(self.full_model());
    EXPECT_EQ(error_of(swipe_list_row(list_node, 4, 0, 0, {})), "row index out of bounds");
    EXPECT_EQ(error_of(delete_list_row(list_node, 4)), "row index out of bounds");
    // The requested target is checked against the row count, unlike the target callback's answer,
    // which is brought back to the last row.
    EXPECT_EQ(error_of(reorder_list_row(list_node, 0, 4)), "row index out of bounds");
    EXPECT_EQ(error_of(swipe_list_row(list_node, 1, 1, 2, {})), "no such action in this row's offer");
    // The expected label must match in case too, and a mismatch stops the press.
    EXPECT_EQ(error_of(swipe_list_row(list_node, 1, 1, 1, "archive")),
              "the offer holds Archive, expected archive — not pressed");
    self.delete_allowed = false;
    EXPECT_EQ(error_of(delete_list_row(list_node, 1)), "delete denied by the guard");
    self.target_answer = std::nullopt;
    self.proposals.clear();
    EXPECT_TRUE(self.pressed.empty());
    EXPECT_TRUE(self.deleted.empty());
    EXPECT_TRUE(self.moves.empty());
    EXPECT_EQ(self.host->count(TreeOp::list_reload), 0u);
}

YAT_CORE_TEST(ListOperations, OperationsActLikeTheUser) {
    self.use(self.full_model());
    EXPECT_EQ(swipe_list_row(list_node, 2, 1, 0, "Flag 2/1"), "Flag 2/1");
    EXPECT_EQ(self.pressed, std::vector<std::string>{"2:0"});
    EXPECT_EQ(self.host->count(TreeOp::list_reload), 0u);  // a swipe does not reload

    EXPECT_TRUE(delete_list_row(list_node, 3));
    // The recorder leaves the data alone, so the list still has four rows in the steps below.
    EXPECT_EQ(self.deleted, Ids{3});
    EXPECT_EQ(self.host->count(TreeOp::list_reload), 1u);

    EXPECT_EQ(reorder_list_row(list_node, 0, 0), 0u);  // no move, still a reload
    EXPECT_TRUE(self.moves.empty());
    EXPECT_EQ(self.host->count(TreeOp::list_reload), 2u);

    self.target_answer = 99;  // beyond the last row: lands on it
    EXPECT_EQ(reorder_list_row(list_node, 1, 2), 3u);
    // The move callback hears the settled target 3, not the requested 2 or the answered 99.
    EXPECT_EQ(self.moves, (std::vector<Move>{{1, 3}}));
}

YAT_CORE_TEST(ListOperations, SectionedReorderStaysInItsSection) {
    // Rows 0 and 1 form one section, rows 2 and 3 the other. The keys are set before full_model(),
    // which would otherwise give a model without sections.
    self.data->keys = {1, 1, 2, 2};
    self.use(self.full_model());
    // Row 0 towards row 3 (section 2): the target hears the nearest row of section 1.
    EXPECT_EQ(reorder_list_row(list_node, 0, 3), 1u);
    EXPECT_EQ(self.proposals.back(), (Move{0, 1}));
    // Row 2 opens the other section. An answer outside the section is refused, whereas the request
    // above was pulled back to row 1.
    self.target_answer = 2;
    auto refused = reorder_list_row(list_node, 0, 1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "reorder would leave the row's section");
    // Holds the first reorder alone: the refused one did not get as far as the move callback.
    EXPECT_EQ(self.moves, (std::vector<Move>{{0, 1}}));

    // Deleting works for sectioned lists too.
    EXPECT_TRUE(delete_list_row(list_node, 2));
}

YAT_CORE_TEST(ListOperations, ARegisteredHandlerAnswersFirst) {
    auto handler = std::make_shared<const std::function<std::expected<std::uint64_t, std::string>(
        std::uint64_t, std::uint64_t)>>([](std::uint64_t from, std::uint64_t to) { return from * 10 + to; });
    EXPECT_EQ(register_reorder_handler(list_node, handler), nullptr);
    EXPECT_EQ(reorder_list_row(list_node, 2, 3), 23u);  // no model at all
    EXPECT_EQ(self.host->count(TreeOp::list_model), 0u);
}

YAT_CORE_TEST(ListOperations, ListPieceCallsReachTheTree) {
    std::shared_ptr<ListModel> configured;  // the tree's list entry holds the model
    self.host->answers.list_configure = [&](NodeId, std::shared_ptr<ListModel> m) { configured = m; };
    configure_list(list_node, testing::model_over(self.data));
    reload_list(list_node);
    set_list_mode(list_node, true);
    select_list_row(list_node, true);
    reveal_list_row(list_node, 5, true, false);
    set_selected_rows(list_node, {1, 2});
    // Selecting a row and revealing one both arrive as list_reveal_row, hence the pair.
    EXPECT_TRUE(self.host->expect_sequence({TreeOp::list_configure, TreeOp::list_reload, TreeOp::list_set_mode,
                                       TreeOp::list_reveal_row, TreeOp::list_reveal_row, TreeOp::list_set_selection}));
    EXPECT_EQ(list_model_for(list_node), configured);
    // The equality above would also hold for two null pointers; this rules that out.
    EXPECT_NE(configured, nullptr);
}

}  // namespace
}  // namespace yat::core
