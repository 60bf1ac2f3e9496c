/*
 * Checks the mapping between visible indexes, which count section headers and fixed items, and the
 * application's row indexes. A test fills VectorRows, wraps it in a model and creates the mapping,
 * then queries it by visible index or by row. The mapping is built at a query, not at creation,
 * and is kept until the row count changes or its dirty flag is set; the key_calls counter makes
 * those builds observable. Events and selections from the native list go through the same mapping,
 * which turns their indexes into row indexes or drops them.
 */
#include <gtest/gtest.h>

#include "list_fixture.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/list/list_registry.hpp"
#include "yat/core/list/visible_rows.hpp"
#include "yat/core/testing/core_test.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;
using testing::VectorRows;

class VisibleRowsTest : public CoreTest {};

using testing::list_node;

VisibleEntry row_entry(std::uint64_t r) { return {EntryKind::Row, FixedItem::TopSpacer, r}; }
// A header carries the index of the first data row of its section. TopSpacer merely fills the item
// field for entries that are not fixed items.
VisibleEntry header_entry(std::uint64_t r) { return {EntryKind::SectionHeader, FixedItem::TopSpacer, r}; }
VisibleEntry fixed_entry(FixedItem item) { return {EntryKind::Fixed, item, 0}; }

// Dereferencing is sound because v stays below visible_count; from that index on entry_at returns
// an empty optional.
std::vector<VisibleEntry> all_entries(VisibleRows& rows) {
    std::vector<VisibleEntry> out;
    for (std::uint64_t v = 0; v < visible_count(rows); ++v) out.push_back(*entry_at(rows, v));
    return out;
}

// Callers must hold on to the result: the registry lets go of a mapping once its last owner does.
std::shared_ptr<VisibleRows> mapped(ListModel model) {
    return create_visible_rows(list_node, std::make_shared<ListModel>(std::move(model)));
}

YAT_CORE_TEST(VisibleRowsTest, FixedItemsStandAroundTheRows) {
    struct Case {
        const char* name;
        bool top, header, empty, footer;
        std::size_t rows;
        std::vector<VisibleEntry> entries;
        // Visible index where the rows begin, counted even when there are none. The placeholder
        // stands ahead of that point and the footer behind it: header and placeholder give 2,
        // spacer and footer give 1.
        std::uint64_t first_row;
    };
    const Case cases[] = {
        {"header and empty, no rows", false, true, true, false, 0,
         {fixed_entry(FixedItem::Header), fixed_entry(FixedItem::EmptyState)}, 2},
        {"header and empty, one row", false, true, true, false, 1, {fixed_entry(FixedItem::Header), row_entry(0)}, 1},
        {"spacer and footer, no rows", true, false, false, true, 0,
         {fixed_entry(FixedItem::TopSpacer), fixed_entry(FixedItem::Footer)}, 1},
    };
    for (const auto& c : cases) {
        auto data = std::make_shared<VectorRows>();
        data->ids.assign(c.rows, 42);
        auto model = testing::model_over(data);
        if (c.top) model.insets.top = 8.0;
        if (c.header) model.header = testing::fixed_builder();
        if (c.empty) model.empty = testing::fixed_builder();
        if (c.footer) model.footer = testing::fixed_builder();
        ASSERT_TRUE(needs_visible_rows(model)) << c.name;
        auto rows = mapped(std::move(model));
        EXPECT_EQ(all_entries(*rows), c.entries) << c.name;
        EXPECT_EQ(first_row_index(*rows), c.first_row) << c.name;
        EXPECT_EQ(entry_at(*rows, c.entries.size()), std::nullopt) << c.name;
    }
    EXPECT_FALSE(needs_visible_rows(testing::model_over(std::make_shared<VectorRows>())));
}

YAT_CORE_TEST(VisibleRowsTest, SectionsStartWhereTheKeyChanges) {
    constexpr std::uint64_t a = 0xA, b = 0xB;
    // Key a returns after b, so the four rows fall into three sections, and three headers plus
    // four rows make seven entries.
    auto data = std::make_shared<VectorRows>(VectorRows{{10, 11, 12, 13}, {a, a, b, a}});
    auto rows = mapped(testing::model_over(data));
    EXPECT_EQ(all_entries(*rows),
              (std::vector<VisibleEntry>{header_entry(0), row_entry(0), row_entry(1), header_entry(2), row_entry(2),
                                         header_entry(3), row_entry(3)}));
    EXPECT_EQ(data->key_calls, 4);  // once per row, however often it is asked

    // The recurring key starts a section of its own, with its own id.
    EXPECT_EQ(section_id_at(*rows, 0), section_id(a, 0));
    EXPECT_EQ(section_id_at(*rows, 3), section_id(b, 0));
    EXPECT_EQ(section_id_at(*rows, 5), section_id(a, 1));
    EXPECT_NE(section_id(a, 0), section_id(a, 1));
    // The checks above use section_id on both sides and would survive a change of its formula;
    // these literal values pin the resulting bits.
    EXPECT_EQ(section_id(0, 0), 0xD1B54A32D192ED03ull);
    EXPECT_EQ(section_id(1, 0), (1ull << 29) ^ 0xD1B54A32D192ED03ull);
    EXPECT_EQ(section_id_at(*rows, 1), std::nullopt);  // a row, even inside a section

    // The first two numbers are the visible bounds of the section's rows, both inclusive and
    // without the header. Headers themselves and indexes past the end have no range.
    EXPECT_EQ(section_range_of(*rows, 2), (SectionRange{1, 2, 1}));
    EXPECT_EQ(section_range_of(*rows, 6), (SectionRange{6, 6, 3}));
    EXPECT_EQ(section_range_of(*rows, 3), std::nullopt);
    EXPECT_EQ(section_range_of(*rows, 7), std::nullopt);
    EXPECT_EQ(visible_index_of_row(*rows, 3), 6u);
    EXPECT_EQ(visible_index_of_row(*rows, 4), std::nullopt);
}

YAT_CORE_TEST(VisibleRowsTest, RebuiltOnlyWhenTheCountChangesOrSomethingMarkedIt) {
    auto data = std::make_shared<VectorRows>(VectorRows{{1, 2}, {5, 5}});
    auto rows = mapped(testing::model_over(data));
    EXPECT_EQ(visible_count(*rows), 3u);
    EXPECT_EQ(visible_count(*rows), 3u);
    EXPECT_EQ(data->key_calls, 2);

    data->ids.push_back(3);  // count changed: rebuilt at the next query
    data->keys.push_back(6);
    EXPECT_EQ(visible_count(*rows), 5u);
    // Two calls from the first build and three from the second: a rebuild asks for the key of each
    // row again, not just the new one's.
    EXPECT_EQ(data->key_calls, 5);

    data->keys = {6, 5, 5};  // same count: stale until marked
    EXPECT_EQ(section_id_at(*rows, 0), section_id(5, 0));
    rows->dirty = true;
    EXPECT_EQ(section_id_at(*rows, 0), section_id(6, 0));
}

// Without sections a count change moves only the end of the rows: the mapping it
// leaves is the one a fresh build gives, through growing, shrinking, emptying
// (the placeholder shows) and filling again.
YAT_CORE_TEST(VisibleRowsTest, ACountChangeGivesWhatAFreshBuildGives) {
    auto data = std::make_shared<VectorRows>();
    auto model = testing::model_over(data);
    model.insets.top = 8.0;
    model.insets.bottom = 8.0;
    model.header = testing::fixed_builder();
    model.footer = testing::fixed_builder();
    model.empty = testing::fixed_builder();
    // Taken before the model is moved into the mapping on the next line.
    const FixedItemFlags flags = FixedItemFlags::of(model);
    auto rows = mapped(std::move(model));
    // The repeated 3 covers a mapping that was marked dirty although its count did not change.
    for (std::size_t n : {2, 5, 1, 0, 3, 3, 7}) {
        data->ids.assign(n, 42);
        rows->dirty = true;
        const VisibleMapping fresh = build_visible_mapping(n, nullptr, flags);
        EXPECT_EQ(all_entries(*rows), fresh.entries) << n << " rows";
        for (std::uint64_t r = 0; r < n; ++r) EXPECT_EQ(visible_index_of_row(*rows, r), fresh.row_positions[r]) << n;
        EXPECT_EQ(visible_index_of_row(*rows, n), std::nullopt) << n << " rows";
    }
}

YAT_CORE_TEST(VisibleRowsTest, RowEventsCarryRowIndexes) {
    auto data = std::make_shared<VectorRows>(VectorRows{{1, 2}, {}});
    auto model = testing::model_over(data);
    model.header = testing::fixed_builder();  // [Header, row 0, row 1]
    auto rows = mapped(std::move(model));

    struct Case {
        const char* name;
        NativeEvent in;
        std::optional<NativeEvent> out;
    };
    // The header shifts rows by one, so visible index 2 is row 1 and index 3 is past the end. An
    // empty `out` means the event is dropped, which differs from Selected{-1}, an event that
    // passes unchanged. A multiple selection is filtered rather than dropped: {0, 1, 2, 9} loses
    // the header and the 9, leaving rows 0 and 1.
    const Case cases[] = {
        {"no selection passes", ev::Selected{-1}, ev::Selected{-1}},
        {"selected row", ev::Selected{2}, ev::Selected{1}},
        {"selected header dropped", ev::Selected{0}, std::nullopt},
        {"selected beyond the end dropped", ev::Selected{3}, std::nullopt},
        {"activated row", ev::Activated{1}, ev::Activated{0}},
        {"activated negative dropped", ev::Activated{~std::uint64_t{0}}, std::nullopt},
        {"selection keeps rows only", ev::ListSelection{{0, 1, 2, 9}}, ev::ListSelection{{0, 1}}},
        {"selection may become empty", ev::ListSelection{{0}}, ev::ListSelection{{}}},
        {"other kinds pass", ev::Pressed{}, ev::Pressed{}},
    };
    for (const auto& c : cases) EXPECT_EQ(translate_row_event(list_node, c.in), c.out) << c.name;
    EXPECT_EQ(translate_row_event(NodeId{8, 1}, ev::Selected{0}), NativeEvent(ev::Selected{0})) << "unmapped node";
}

YAT_CORE_TEST(VisibleRowsTest, SelectedDataIndicesSkipWhatIsNoRow) {
    constexpr std::uint64_t a = 0xA, b = 0xB;
    auto data = std::make_shared<VectorRows>(VectorRows{{10, 11, 12}, {a, a, b}});
    auto rows = mapped(testing::model_over(data));  // [header, row 0, row 1, header, row 2]
    const std::int64_t selection[] = {4, -1, 0, 2, 5, 1};
    EXPECT_EQ(selected_data_indices(*rows, selection), (std::vector<std::uint64_t>{2, 1, 0}))
        << "selection order; no selection, headers and indexes beyond the list skipped";
    data->ids.push_back(13);
    data->keys.push_back(b);
    // Index 5 was beyond the list a moment ago and is row 3 now. The dirty flag is not set here:
    // the changed count is enough to refresh the mapping.
    const std::int64_t grown[] = {5};
    EXPECT_EQ(selected_data_indices(*rows, grown), std::vector<std::uint64_t>{3}) << "refreshed first";
}

TEST(RowIdentities, RowsSectionsAndFixedItems) {
    // Written by hand, with the placeholder beside rows, a mix a built mapping does not give: each
    // entry gets its identity on its own.
    const std::vector<VisibleEntry> entries{fixed_entry(FixedItem::TopSpacer), fixed_entry(FixedItem::Header),
                                            header_entry(0), row_entry(0), row_entry(1), header_entry(2), row_entry(2),
                                            fixed_entry(FixedItem::EmptyState)};
    // Ids for rows 0 and 1 and a single section, so row 2 and the second header find no match.
    const std::uint64_t row_ids[] = {100, 101};
    const VisibleSection sections[] = {{2, 0xE1}};
    EXPECT_EQ(row_identities(entries, row_ids, sections),
              (std::vector<std::uint64_t>{0x5da75c0ff5e70001, 0x5da75c0ff5e70002, 0xE1, 100, 101, 0, 0,
                                          0x5da75c0ff5e70003}))
        << "rows and sections beyond their lists take 0";
}

YAT_CORE_TEST(VisibleRowsTest, RegistryForgetsListsThatWent) {
    for (std::uint32_t i = 0; i < 5; ++i) {
        auto data = std::make_shared<VectorRows>();
        auto model = testing::model_over(data);
        model.header = testing::fixed_builder();
        auto rows = create_visible_rows(NodeId{100 + i, 1}, std::make_shared<ListModel>(std::move(model)));
        EXPECT_EQ(visible_rows_of(NodeId{100 + i, 1}), rows);
    }  // every mapping and model dropped with its list
    EXPECT_EQ(visible_rows_of(NodeId{100, 1}), nullptr);
    auto model = std::make_shared<ListModel>(testing::model_over(std::make_shared<VectorRows>()));
    register_list_model(list_node, model);
    // The five lists from the loop no longer count, though nothing removed them explicitly.
    EXPECT_EQ(list_registry_size(), 1u);
    EXPECT_EQ(list_model_for(list_node), model);
}

YAT_CORE_TEST(VisibleRowsTest, AKeyThatQueriesItsOwnListIsABorrowConflict) {
    auto data = std::make_shared<VectorRows>(VectorRows{{1}, {}});
    auto model = testing::model_over(data);
    // Declared ahead of the key callback, which captures it by reference and dereferences it when
    // called. It is still null while the mapping is being created, so this relies on keys not
    // being asked for until the first query.
    std::shared_ptr<VisibleRows> rows;
    model.sections = RowSections{[&](std::uint64_t) { return visible_count(*rows); }, {}};
    rows = create_visible_rows(list_node, std::make_shared<ListModel>(std::move(model)));
    EXPECT_THROW(visible_count(*rows), Panic);
    // The failed build leaves the mapping marked, so it does not pass for a finished one.
    EXPECT_TRUE(rows->dirty);
}

}  // namespace
}  // namespace yat::core
