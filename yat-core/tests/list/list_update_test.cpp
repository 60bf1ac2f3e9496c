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

// The ids the diff runs on are the adapter's, with and without sections, with every
// fixed item or none, and for an empty list (whose placeholder shows).
YAT_CORE_TEST(ListUpdate, DiffIdsAreTheAdapterItemIds) {
    struct Case {
        const char* name;
        Ids ids, keys;
        bool fixed_items;
    };
    const Case cases[] = {
        {"sections and fixed items", {10, 11, 12}, {1, 2, 1}, true},
        {"sections alone", {10, 11, 12}, {1, 1, 2}, false},
        {"fixed items alone", {10, 11, 12}, {}, true},
        {"empty with fixed items", {}, {}, true},
    };
    for (const Case& c : cases) {
        auto data = std::make_shared<VectorRows>();
        data->ids = c.ids;
        data->keys = c.keys;
        auto m = testing::model_over(data);
        if (c.fixed_items) {
            m.insets.top = 4.0;
            m.insets.bottom = 4.0;
            m.header = testing::fixed_builder();
            m.footer = testing::fixed_builder();
            m.empty = testing::fixed_builder();
        }
        auto model = std::make_shared<ListModel>(std::move(m));
        auto adapter = build_list_adapter(list_node, model, create_visible_rows(list_node, model));
        Ids from_adapter;
        for (std::uint64_t v = 0; v < adapter.item_count(); ++v) from_adapter.push_back(adapter.item_id(v));
        const RowSnapshot snapshot{data->ids, c.keys.empty() ? std::nullopt
                                                              : std::optional(std::span<const std::uint64_t>(data->keys))};
        EXPECT_EQ(visible_item_ids(snapshot, FixedItemFlags::of(*model)), from_adapter) << c.name;
    }
    self.data->ids = {10, 11, 12};
    self.data->keys = {1, 2, 1};
    auto m = testing::model_over(self.data);
    m.insets.top = 4.0;
    m.footer = testing::fixed_builder();
    self.use(std::move(m));
    const Ids ids = visible_item_ids({self.data->ids, self.data->keys}, FixedItemFlags::of(*self.model));
    EXPECT_EQ(ids.front(), 0x5DA75C0FF5E70001u);
    EXPECT_EQ(ids.back(), 0x5DA75C0FF5E70004u);
    EXPECT_EQ(ids[1], section_id(1, 0));
    EXPECT_EQ(ids[5], section_id(1, 1));
}

// A list keeps what it showed between updates. When the native list changed in
// between without it (a reload, a move the user made), the next update starts from
// the rows it is given, not from the record; a repeat an update brings in reloads,
// and the next update away from it reloads again (the native list holds it).
YAT_CORE_TEST(ListUpdate, AKeptRecordOutOfStepStillGivesTheRightSteps) {
    auto m = testing::model_over(self.data);
    m.empty = testing::fixed_builder();
    self.use(std::move(m));
    ShownRows shown;
    const Ids first{10, 11, 12, 13};
    self.data->ids = {10, 11, 12, 13, 14};
    EXPECT_EQ(update_list_rows(list_node, {first}, {self.data->ids}, shown), RowUpdate::Applied);
    EXPECT_EQ(self.applied.back(), std::vector{lc::insert(4)});

    // The user moved 14 to the top; the record still holds the order before.
    const Ids moved{14, 10, 11, 12, 13};
    self.data->ids = {14, 10, 11, 13};
    EXPECT_EQ(update_list_rows(list_node, {moved}, {self.data->ids}, shown), RowUpdate::Applied);
    EXPECT_EQ(self.applied.back(), std::vector{lc::erase(3)});

    const Ids before_repeat = self.data->ids;
    self.data->ids = {14, 10, 11, 13, 10};
    EXPECT_EQ(update_list_rows(list_node, {before_repeat}, {self.data->ids}, shown), RowUpdate::Reloaded);
    const Ids with_repeat = self.data->ids;
    self.data->ids = {14, 10, 11, 13, 15};
    EXPECT_EQ(update_list_rows(list_node, {with_repeat}, {self.data->ids}, shown), RowUpdate::Reloaded);
    EXPECT_EQ(self.reloads, 2);
    const Ids after_repeat = self.data->ids;
    self.data->ids = {14, 10, 13, 15};
    EXPECT_EQ(update_list_rows(list_node, {after_repeat}, {self.data->ids}, shown), RowUpdate::Applied);
    EXPECT_EQ(self.applied.back(), std::vector{lc::erase(2)});
}

}  // namespace
}  // namespace yat::core
