#include <gtest/gtest.h>

#include "list_fixture.hpp"
#include "yat/core/list/list_adapter.hpp"
#include "yat/core/list/list_update.hpp"
#include "yat/core/testing/core_test.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;
using testing::VectorRows;
namespace lc = list_change;
using Ids = std::vector<std::uint64_t>;

using testing::list_node;

// A list entry as the tree keeps it: the model, its realised cells, and what the
// native list was sent.
class ListUpdate : public CoreTest {
public:
    std::shared_ptr<VectorRows> data = std::make_shared<VectorRows>();
    std::shared_ptr<ListModel> model;
    std::vector<LiveCell> cells;
    std::vector<std::vector<RowChange>> applied;
    int reloads = 0;
    std::vector<std::uint64_t> laid_out;

    void use(ListModel m) {
        model = std::make_shared<ListModel>(std::move(m));
        if (needs_visible_rows(*model)) rows = create_visible_rows(list_node, model);
        host->answers.list_model = [this](NodeId) { return model; };
        host->answers.list_live_cells = [this](NodeId) { return cells; };
        host->answers.list_apply_rows = [this](NodeId, std::vector<RowChange> c) {
            applied.push_back(c);
            if (rows) rows->dirty = true;
        };
        host->answers.list_reload = [this](NodeId) { ++reloads; };
        host->answers.list_layout_cell = [this](NodeId, std::uint64_t handle) { laid_out.push_back(handle); };
    }
    // A realised cell showing the item `id`.
    void realised(std::uint64_t handle, std::uint64_t id, CellKind kind = CellKind::Row) {
        cells.push_back({std::make_shared<CellContent>([this](std::uint64_t r) { data->rebound.push_back(r); }),
                         handle, id, kind});
    }
    std::shared_ptr<VisibleRows> rows;
};

YAT_CORE_TEST(ListUpdate, NoListModelSendsNothing) {
    const Ids ids{1};
    EXPECT_EQ(update_list_rows(list_node, {ids}, {{}}), RowUpdate::Unchanged);
    EXPECT_EQ(self.host->count(TreeOp::list_reload), 0u);
    EXPECT_EQ(self.host->count(TreeOp::list_live_cells), 0u);
}

YAT_CORE_TEST(ListUpdate, UnchangedRowsStillRebindTheirCells) {
    self.data->ids = {10, 11, 12};
    self.use(testing::model_over(self.data));
    self.realised(900, 12);
    self.realised(901, 77);  // an item that is gone: left alone
    EXPECT_EQ(update_list_rows(list_node, {self.data->ids}, {self.data->ids}), RowUpdate::Unchanged);
    EXPECT_TRUE(self.applied.empty());
    EXPECT_EQ(self.data->rebound, Ids{2});
    EXPECT_EQ(self.laid_out, Ids{900});
}

YAT_CORE_TEST(ListUpdate, StepsAreAppliedThenCellsFollowTheirRows) {
    self.use(testing::model_over(self.data));
    const Ids before{10, 11, 12};
    self.data->ids = {12, 10, 11};
    self.realised(900, 12);
    self.realised(901, 10);
    EXPECT_EQ(update_list_rows(list_node, {before}, {self.data->ids}), RowUpdate::Applied);
    ASSERT_EQ(self.applied.size(), 1u);
    EXPECT_EQ(self.applied[0], std::vector{lc::move(2, 0)});
    EXPECT_EQ(self.data->rebound, (Ids{0, 1}));
    EXPECT_TRUE(self.host->expect_sequence({TreeOp::list_apply_rows, TreeOp::list_live_cells, TreeOp::list_layout_cell}));
}

YAT_CORE_TEST(ListUpdate, NoShortListOfStepsReloadsWithoutRebinding) {
    auto m = testing::model_over(self.data);
    m.empty = testing::fixed_builder();
    self.use(std::move(m));
    self.realised(900, 10);
    self.data->ids = {10};
    // The placeholder's id gives way to the row's: nothing survives.
    EXPECT_EQ(update_list_rows(list_node, {{}}, {self.data->ids}), RowUpdate::Reloaded);
    EXPECT_EQ(self.reloads, 1);
    EXPECT_TRUE(self.data->rebound.empty());
    EXPECT_EQ(self.host->count(TreeOp::list_live_cells), 0u);
}

YAT_CORE_TEST(ListUpdate, RegroupedSectionsReplaceTheirHeaders) {
    self.data->ids = {10, 11};
    self.data->keys = {1, 1};
    self.use(testing::model_over(self.data));
    const Ids before_keys = self.data->keys;
    self.data->keys = {1, 2};
    self.realised(900, section_id(1, 0), CellKind::SectionHeader);
    self.realised(901, 11);
    EXPECT_EQ(update_list_rows(list_node, {self.data->ids, before_keys}, {self.data->ids, self.data->keys}), RowUpdate::Applied);
    // [S1, 10, 11] → [S1, 10, S2, 11]: one new header.
    ASSERT_EQ(self.applied.size(), 1u);
    EXPECT_EQ(self.applied[0], std::vector{lc::insert(2)});
    EXPECT_EQ(self.data->rebound, (Ids{0, 1}));  // header of section 1 at row 0; row 11 is row 1
}

YAT_CORE_TEST(ListUpdate, DiffIdsAreTheAdapterItemIds) {
    self.data->ids = {10, 11, 12};
    self.data->keys = {1, 2, 1};
    auto m = testing::model_over(self.data);
    m.insets.top = 4.0;
    m.footer = testing::fixed_builder();
    self.use(std::move(m));
    auto adapter = build_list_adapter(list_node, self.model, self.rows);
    Ids from_adapter;
    for (std::uint64_t v = 0; v < adapter.item_count(); ++v) from_adapter.push_back(adapter.item_id(v));
    EXPECT_EQ(visible_item_ids({self.data->ids, self.data->keys}, FixedItemFlags::of(*self.model)), from_adapter);
    EXPECT_EQ(from_adapter.front(), 0x5DA75C0FF5E70001u);
    EXPECT_EQ(from_adapter.back(), 0x5DA75C0FF5E70004u);
    EXPECT_EQ(from_adapter[1], section_id(1, 0));
    EXPECT_EQ(from_adapter[5], section_id(1, 1));
}

}  // namespace
}  // namespace yat::core
