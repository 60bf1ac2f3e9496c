/*
 * Checks the adapter that translates between a native list's item positions and the model's row
 * numbers. Section headers, spacers, a header, a footer and an empty state all take up positions,
 * so most tests note the resulting layout in brackets and count from there. Each test fills the
 * shared VectorRows, builds a model over it, and gets its adapter from adapter_for. It then calls
 * the adapter as a native list would and looks at the model callbacks, the posted events or the
 * operations that reached the tree host.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "list_fixture.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/list/list_adapter.hpp"
#include "yat/core/list/visible_rows.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;
using testing::VectorRows;
using Ids = std::vector<std::uint64_t>;

using testing::list_node;
constexpr NodeId cell_node{30, 1};

class ListAdapterTest : public CoreTest {
public:
    std::shared_ptr<VectorRows> data = std::make_shared<VectorRows>();
    std::shared_ptr<ListModel> model;
    std::shared_ptr<VisibleRows> rows;

    // Keeps the model and the visible rows in the fixture, so that a test can inspect them after
    // the adapter is built. On a fresh fixture, rows stays null when the model needs no position
    // mapping.
    ListAdapter adapter_for(ListModel m) {
        model = std::make_shared<ListModel>(std::move(m));
        if (needs_visible_rows(*model)) rows = create_visible_rows(list_node, model);
        return build_list_adapter(list_node, model, rows);
    }
};

YAT_CORE_TEST(ListAdapterTest, ReorderStaysInsideTheMovedRowsSection) {
    self.data->ids = {10, 11, 12, 13};
    self.data->keys = {1, 1, 2, 2};  // [H, r0, r1, H, r2, r3]
    auto m = testing::model_over(self.data);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> asked, applied;
    std::optional<std::uint64_t> answer;
    // The first callback proposes a destination and may refuse with an empty answer; the second
    // carries out the move. Both are given row numbers, not list positions.
    m.reorder = RowReorder{[&](std::uint64_t from, std::uint64_t to) {
                               asked.emplace_back(from, to);
                               return answer;
                           },
                           [&](std::uint64_t from, std::uint64_t to) { applied.emplace_back(from, to); }};
    // Deleting is enabled here so that the missing can_delete further down is due to the sections
    // and not to the model.
    m.delete_rows = RowDelete{[](std::uint64_t) { return true; }, [](std::uint64_t) {}};
    auto a = self.adapter_for(std::move(m));

    answer = 1;
    // Position 1 is row 0 and position 5 is row 3, in the other section. The target is pulled back
    // to row 1, the last of the moved row's section, and the model's answer of row 1 is translated
    // back to position 2.
    EXPECT_EQ(a.reorder_target(1, 5), 2u);  // row 0 towards section 2: the model sees row 1
    EXPECT_EQ(asked.back(), (std::pair<std::uint64_t, std::uint64_t>{0, 1}));
    answer = 2;
    EXPECT_EQ(a.reorder_target(1, 5), std::nullopt);  // an answer in another section
    EXPECT_EQ(a.reorder_target(0, 1), std::nullopt);  // a header moves nowhere
    // Cleared first, so that the check after reorder_apply shows that applying a move sets it.
    self.rows->dirty = false;
    // Position 2 is row 1, and position 4 is row 2 in the next section, so the destination is
    // pulled back to row 1. The model is told even though the row ends where it began.
    a.reorder_apply(2, 4);
    EXPECT_EQ(applied.back(), (std::pair<std::uint64_t, std::uint64_t>{1, 1}));
    EXPECT_TRUE(self.rows->dirty);

    EXPECT_FALSE(a.can_delete) << "no deleting in a sectioned list";
    EXPECT_TRUE(a.is_section_header(3));
    EXPECT_FALSE(a.is_section_header(4));
    EXPECT_FALSE(a.is_fixed_item) << "no fixed items";
}

// The lists of headers and fixed items a native list takes at once agree with
// the entry-by-entry answers, fixed items at either end included.
YAT_CORE_TEST(ListAdapterTest, HeadersAndFixedItemsAreListedAsEachAnswers) {
    struct Case {
        const char* name;
        Ids ids, keys;
        bool insets, header, empty, footer;
        Ids headers, fixed;
    };
    const Case cases[] = {
        // [TopSpacer, Header, H, r0, r1, H, r2, r3, Footer, BottomSpacer]
        {"every kind", {10, 11, 12, 13}, {1, 1, 2, 2}, true, true, false, true, {2, 5}, {0, 1, 8, 9}},
        // [H, r0, H, r1, Footer]
        {"a footer after sections", {10, 11}, {1, 2}, false, false, false, true, {0, 2}, {4}},
        // [Header, EmptyState, Footer]
        {"no rows", {}, {}, false, true, true, true, {}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        self.data->ids = c.ids;
        self.data->keys = c.keys;
        auto m = testing::model_over(self.data);
        // Non-zero insets are what add the spacer items at both ends.
        if (c.insets) m.insets.top = m.insets.bottom = 4.0;
        if (c.header) m.header = testing::fixed_builder();
        if (c.empty) m.empty = testing::fixed_builder();
        if (c.footer) m.footer = testing::fixed_builder();
        auto a = self.adapter_for(std::move(m));
        const std::uint64_t count = a.item_count();
        Ids headers, fixed;
        for (std::uint64_t v = 0; v < count; ++v) {
            // The adapter leaves this callback empty when the list has no sections, so it is
            // tested before the call. The fixed-item callback is called without a test because
            // every case here has at least one fixed item.
            if (a.is_section_header && a.is_section_header(v)) headers.push_back(v);
            if (a.is_fixed_item(v)) fixed.push_back(v);
        }
        EXPECT_EQ(headers, c.headers) << c.name;
        EXPECT_EQ(fixed, c.fixed) << c.name;
        EXPECT_EQ(a.section_headers ? a.section_headers() : Ids{}, c.headers) << c.name;
        EXPECT_EQ(a.fixed_items(), c.fixed) << c.name;
    }
}

YAT_CORE_TEST(ListAdapterTest, VisibleRowReportsAreDeduplicated) {
    self.data->ids = {10, 11, 12};
    auto m = testing::model_over(self.data);
    m.header = testing::fixed_builder();  // [Header, r0, r1, r2]
    m.report_visible_rows = true;
    m.report_reset = true;
    auto a = self.adapter_for(std::move(m));
    std::vector<NativeEvent> posted;
    attach_event_handler(list_node, [&](NodeId, NativeEvent e) { posted.push_back(e); });

    // Positions 0 to 2 are the header, r0 and r1. The event carries rows as a range that excludes
    // its end, hence 0 to 2.
    a.on_visible_range(0, 2, 10.0);
    a.on_visible_range(0, 2, 10.0);  // same rows, same distance
    EXPECT_EQ(posted, (std::vector<NativeEvent>{ev::VisibleRows{10.0, 0, 2}}));
    a.on_visible_range(0, 2, 12.5);
    a.on_visible_range(0, 2, -3.0);  // counts as 0
    // NaN counts as 0 too, which repeats the report just before it, so nothing is posted.
    a.on_visible_range(0, 2, std::nan(""));
    a.on_reset();
    a.on_visible_range(0, 2, 0.0);  // after a reset the same rows post again
    // Position 3 is the third row, reported as 2 to 3 without a distance. The repeated call is
    // dropped.
    a.on_visible_index(3);
    a.on_visible_index(3);
    EXPECT_EQ(posted, (std::vector<NativeEvent>{ev::VisibleRows{10.0, 0, 2}, ev::VisibleRows{12.5, 0, 2},
                                                ev::VisibleRows{0.0, 0, 2}, ev::ListNotice{},
                                                ev::VisibleRows{0.0, 0, 2}, ev::VisibleRows{std::nullopt, 2, 3}}));
}

YAT_CORE_TEST(ListAdapterTest, UnmappedReportsClampToTheRows) {
    self.data->ids = {10, 11};
    auto m = testing::model_over(self.data);
    m.report_visible_rows = true;
    auto a = self.adapter_for(std::move(m));
    // This model did not ask for reset reports and has no extra items, so both callbacks are left
    // empty.
    EXPECT_FALSE(a.on_reset);
    EXPECT_FALSE(a.is_fixed_item);
    std::vector<NativeEvent> posted;
    attach_event_handler(list_node, [&](NodeId, NativeEvent e) { posted.push_back(e); });
    a.on_visible_range(1, 0, 1.0);  // last below first: just the first
    // The end is clamped to the last row, which makes this the same report as the one before. That
    // is why a single event is expected for two calls.
    a.on_visible_range(1, 9, 1.0);
    EXPECT_EQ(posted, (std::vector<NativeEvent>{ev::VisibleRows{1.0, 1, 2}}));
}

YAT_CORE_TEST(ListAdapterTest, CellsAreBuiltOnceThenRebound) {
    self.data->ids = {10, 11};
    auto m = testing::model_over(self.data);
    m.insets.top = 6.0;  // [TopSpacer, r0, r1]
    auto a = self.adapter_for(std::move(m));
    // Stands in for the content the host holds for a cell. While it is null, binding reports a
    // fresh cell; once registration stores something here, later binds hand it back.
    std::shared_ptr<CellContent> kept;
    std::vector<std::string> log;
    self.host->answers.list_bind_cell = [&](NodeId, std::uint64_t, NativeHandle, CellKind kind, std::uint64_t id) {
        log.push_back("bind " + std::to_string(int(kind)) + " " + std::to_string(id));
        return BoundCell{kept, cell_node};
    };
    self.host->answers.list_register_cell = [&](NodeId, std::uint64_t, NodeId cell, ScopeKey, std::shared_ptr<CellContent> c,
                                           CellKind, std::uint64_t) {
        EXPECT_EQ(cell, cell_node);
        kept = c;
    };
    self.host->answers.list_layout_cell = [&](NodeId, std::uint64_t cell) { log.push_back("layout " + std::to_string(cell)); };
    self.host->answers.list_detach_cell = [&](NodeId, std::uint64_t cell) { log.push_back("detach " + std::to_string(cell)); };

    // The spacer takes position 0, so position 1 is row 0 with id 10.
    a.realize_cell(1, 500);  // fresh: built and registered
    // The measured variant also detaches the cell after layout, which is why "detach 500" appears
    // once, at the end of the log.
    a.realize_cell_measured(2, 500);  // kept: rebound
    EXPECT_EQ(self.data->built, Ids{0});
    EXPECT_EQ(self.data->rebound, Ids{1});
    EXPECT_EQ(log, (std::vector<std::string>{"bind 5 10", "layout 500", "bind 5 11", "layout 500", "detach 500"}));

    // A spacer gets an empty cell whose rebind does nothing.
    kept = nullptr;
    a.realize_cell(0, 501);
    ASSERT_TRUE(kept);
    // A row number past the end of the data shows that the argument is ignored.
    kept->rebind(3);
    EXPECT_EQ(self.data->built, Ids{0});
    EXPECT_EQ(self.data->rebound, Ids{1});
}

YAT_CORE_TEST(ListAdapterTest, BusyOrAbsentTreeSkipsTheWork) {
    self.data->ids = {10};
    auto a = self.adapter_for(testing::model_over(self.data));
    self.host->answers.list_cell_height = [](NodeId, std::uint64_t) { return 44.0; };
    EXPECT_EQ(a.cell_value(1), 44.0);

    // From inside a tree operation (the native list driven by the tree).
    with_tree([&](TreeHost&) {
        // The tree is already in use here, so these calls must return without touching the host,
        // and a height read gives 0 instead of 44.
        a.realize_cell(0, 1);
        a.cell_unbound(1);
        a.set_cell_value(1, 300.0);
        EXPECT_EQ(a.cell_value(1), 0.0);
        a.cell_dropped(1);  // waits for the tree
    });
    EXPECT_EQ(self.host->count(TreeOp::list_bind_cell), 0u);
    EXPECT_EQ(self.host->count(TreeOp::list_release_cell), 0u);
    EXPECT_EQ(self.host->count(TreeOp::list_set_cell_width), 0u);
    // Dropping a cell is the exception: its removal is postponed until the tree is free, not
    // skipped, and it runs once.
    EXPECT_EQ(self.host->count(TreeOp::list_remove_cell), 1u);
    EXPECT_TRUE(self.data->built.empty());

    uninstall_tree();
    // The fixture's host pointer is cleared together with the tree, so nothing uses it from here
    // on.
    self.host = nullptr;
    // With no tree installed the same calls do nothing, and the height again reads as 0.
    a.realize_cell(0, 1);
    EXPECT_EQ(a.cell_value(1), 0.0);
    a.cell_dropped(1);
    EXPECT_TRUE(self.data->built.empty());
}

}  // namespace
}  // namespace yat::core
