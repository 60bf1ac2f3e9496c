// The native list over the XAML stand-in: virtualisation and recycling,
// selection, realised cells and their sizes, keys, taps, row actions,
// reveals, settling, the pinned header, drag reordering and release.
#include <algorithm>
#include <map>
#include <cmath>
#include <optional>
#include <set>

#include "controls_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/direct_manipulation.hpp"
#include "yat/platform/xaml/navigation.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/text_input.hpp"

namespace list_shim_tests {
namespace {

using namespace controls_tests;

// What the list asked of its data source, per test thread.
struct Source {
    // Counted apart from events, so that tests comparing the event list are not disturbed by how
    // often the list asks for a refresh.
    int refreshes = 0;
    std::vector<std::string> events;
    // Other values are handed back as they stand; -1, the default, refuses the move.
    int32_t reorder_answer = -1;  // -2: answer the hovered row
    void* list = nullptr;
    std::map<int32_t, std::vector<std::string>> actions;  // row -> labels added on request
};
// The callbacks below write here instead of using their first argument. make_list starts it
// afresh, so a test must fill in its actions and answers after that call.
thread_local Source source;

void on_refresh(void*) { ++source.refreshes; }
// The flags add up: 1 for Ctrl, 2 for Shift, 4 for an activation by Enter or a double tap, 16 for
// Ctrl+A. A tap with Ctrl and Shift held thus reports 3.
void on_row(void*, int32_t row, int32_t flags) {
    source.events.push_back("row(" + std::to_string(row) + ", " + std::to_string(flags) + ")");
}
// Answers a request with clear, one add per label, then commit, since added actions show only from
// the commit on. The key is 100 + row on edge 1, with indices from 0: one label on row 2 comes
// back as "action(2, 102, 1, 0)". A row without labels commits an empty set.
void on_request_actions(void* list, void* cell, int32_t row) {
    source.events.push_back("actions(" + std::to_string(row) + ")");
    // A row can be asked about repeatedly; without the clear, its labels would pile up.
    yat_winui_list_actions_clear(list, cell);
    int32_t index = 0;
    for (const std::string& label : source.actions[row])
        yat_winui_list_action_add(list, cell, 100 + static_cast<uint64_t>(row), 1, index++, label.c_str(), "E74D", 0,
                                  nullptr);
    yat_winui_list_actions_commit(list, cell);
}
void on_action(void*, int32_t row, uint64_t key, int32_t edge, int32_t index) {
    source.events.push_back("action(" + std::to_string(row) + ", " + std::to_string(key) + ", " +
                            std::to_string(edge) + ", " + std::to_string(index) + ")");
}
// Called with the dragged row and the row under the pointer. The return value is the row to move
// to, so answering the hovered row allows the move.
int32_t on_reorder(void*, int32_t from, int32_t hovered) {
    source.events.push_back("target(" + std::to_string(from) + ", " + std::to_string(hovered) + ")");
    return source.reorder_answer == -2 ? hovered : source.reorder_answer;
}
void on_move(void*, int32_t from, int32_t to) {
    source.events.push_back("move(" + std::to_string(from) + ", " + std::to_string(to) + ")");
}
void on_scroll_began(void*) { source.events.push_back("scroll"); }

// The defaults show 220 / 44 = 5 whole rows, the figure behind the paging and reveal numbers in
// the tests.
struct ListOptions {
    int32_t rows = 20;
    double width = 300;
    double height = 220;
    double row_height = 44;
    bool selectable = true;
    bool activatable = false;
    bool reorderable = false;
    std::vector<int32_t> headers{};
    std::vector<int32_t> footers{};
};

// Asks for the count with no buffer, then fills one of that size. The call answers the total
// rather than the number written, so the result is cut to the buffer's size before the resize.
std::vector<YatWinuiRealizedCell> cells_of(void* list) {
    std::vector<YatWinuiRealizedCell> cells(static_cast<std::size_t>(yat_winui_list_realized_cells(list, nullptr, 0)));
    const int32_t n = yat_winui_list_realized_cells(list, cells.data(), static_cast<int32_t>(cells.size()));
    cells.resize(static_cast<std::size_t>(std::min<int32_t>(n, static_cast<int32_t>(cells.size()))));
    return cells;
}

// A pass of a data source that gives every row its list's row height.
void answer_sizes(void* list, double height) {
    // The generation goes back with the size because the list ignores a size meant for an earlier
    // use of the same cell.
    for (const YatWinuiRealizedCell& c : cells_of(list)) yat_winui_list_set_cell_size(list, c.cell, c.generation, c.width, height);
}

// An ordered set, so its first element is the topmost realised row.
std::set<int32_t> realized_rows(void* list) {
    std::set<int32_t> rows;
    for (const YatWinuiRealizedCell& c : cells_of(list)) rows.insert(c.row);
    return rows;
}

// Builds a list on the driver's root and takes it through a first sizing: the layout pass realises
// cells, the source answers their heights, and one more frame lays them out at those heights.
void* make_list(Driver& d, const ListOptions& o) {
    // Reset before the list exists, because making it and laying it out already call back into
    // source.
    source = Source{};
    void* list = yat_winui_list_new(o.row_height, o.selectable, o.activatable, o.reorderable, &on_refresh, &on_row,
                                    &on_request_actions, &on_action, &on_reorder, &on_move, &on_scroll_began);
    source.list = list;
    yat_winui_list_set_size(list, o.width, o.height);
    // Headers and footers are given before the row count, so the first rows are realised with the
    // right kind of cell.
    yat_winui_list_headers(list, o.headers.data(), static_cast<int32_t>(o.headers.size()));
    yat_winui_list_footers(list, o.footers.data(), static_cast<int32_t>(o.footers.size()));
    yat_winui_list_set_row_count(list, o.rows);
    show(d, list);
    yat_winui_list_update_layout(list);
    d.frame();
    answer_sizes(list, o.row_height);
    d.frame();
    return list;
}

// Release comes first, as it ends the callbacks; the element is destroyed after that.
void drop_list(void* list) {
    yat_winui_list_release(list);
    yat_xaml_destroy(list);
}

// The handle of a list is its ScrollViewer, with the repeater as the content.
muxc::ScrollViewer viewer_of(void* list) { return element_as<muxc::ScrollViewer>(list); }

// The root element of the realised cell showing `row` (a container or a header Border).
mux::FrameworkElement row_element(void* list, int32_t row) {
    // Null when the row is not realised or the viewer holds no repeater: TryGetElement looks a row
    // up without realising it. Callers that use the result directly need a row near the viewport.
    auto repeater = viewer_of(list).Content().try_as<muxc::ItemsRepeater>();
    return repeater ? repeater.TryGetElement(row).try_as<mux::FrameworkElement>() : nullptr;
}

TEST(ListShim, AHundredThousandRowsRealiseOnlyTheirWindowAndScrollingRecycles) {
    with_driver([](Driver& d) {
        void* list = make_list(d, {.rows = 100000});
        const auto first = cells_of(list);
        ASSERT_FALSE(first.empty());
        // Five rows fill the viewport; the bound of 30 leaves room for the cache around it without
        // fixing the cache's size.
        EXPECT_LT(first.size(), 30u) << "only the viewport and its cache are realised";
        // A single object per row would already make 100000.
        EXPECT_LT(driver::live_objects(), 10000u) << "the rows' items are made as the repeater asks for them";
        EXPECT_EQ(*realized_rows(list).begin(), 0);
        EXPECT_GT(source.refreshes, 0) << "realising cells asks for a refresh";
        std::map<void*, uint64_t> generation;
        // Keyed by the cell's address, which stays the same when the pool hands the cell to
        // another row.
        for (const auto& c : first) generation[c.cell] = c.generation;

        // Jumps without animation to 50000 * 44 = 2200000, the top of row 50000. The check below
        // accepts rows from 49000 on, which leaves slack for the cache and for estimated heights.
        viewer_of(list).ChangeView(nullptr, 44.0 * 50000, nullptr, true);
        for (int i = 0; i < 4; ++i) {
            d.frame();
            // Cells realised by the last frame have no answered size yet, so each round answers
            // again until the window comes to rest.
            answer_sizes(list, 44);
        }
        const auto later = cells_of(list);
        EXPECT_LT(later.size(), 40u);
        EXPECT_GE(*realized_rows(list).begin(), 49000);
        int reused = 0;
        for (const auto& c : later)
            if (auto was = generation.find(c.cell); was != generation.end()) {
                ++reused;
                // The generation goes up once when the cell is recycled and once when it is
                // realised, hence at least 2.
                EXPECT_GE(c.generation, was->second + 2) << "recycled and realised again";
            }
        EXPECT_GT(reused, 0) << "the pool's cells are reused, not rebuilt";
        drop_list(list);
    });
}

TEST(ListShim, SelectionKeepsRowsInRangeAndIsNotReportedBack) {
    with_driver([](Driver& d) {
        void* list = make_list(d, {.rows = 5});
        // With 5 rows, -1 and 6 are out of range and must be dropped, while 1 and 3 stay.
        const int32_t rows[] = {-1, 1, 3, 6};
        yat_winui_list_set_selection(list, rows, 4);
        d.frame();
        EXPECT_TRUE(row_element(list, 1).as<muxc::ItemContainer>().IsSelected());
        EXPECT_TRUE(row_element(list, 3).as<muxc::ItemContainer>().IsSelected());
        EXPECT_FALSE(row_element(list, 2).as<muxc::ItemContainer>().IsSelected());
        EXPECT_TRUE(source.events.empty()) << "the shim's own selection is not echoed";
        // Row 6 exists from here on. Had the list stored the dropped index, the row would now turn
        // up selected.
        yat_winui_list_set_row_count(list, 12);
        d.frame();
        answer_sizes(list, 44);
        d.frame();
        EXPECT_FALSE(row_element(list, 6).as<muxc::ItemContainer>().IsSelected()) << "dropped rows stay dropped";
        EXPECT_TRUE(row_element(list, 1).as<muxc::ItemContainer>().IsSelected()) << "a new source keeps the selection";
        drop_list(list);
    });
}

// A new row count changes the rows in place: the cells of rows that stay keep their
// generation (the data source binds again only those whose row shows another
// item), the rows that went are recycled, and a row that turned into a header is
// realised again with a header cell.
TEST(ListShim, ANewRowCountKeepsTheCellsOfTheRowsThatStay) {
    with_driver([](Driver& d) {
        void* list = make_list(d, {.rows = 100});
        std::map<int32_t, std::pair<void*, uint64_t>> before;
        // Address and generation together identify one use of a cell: the same address with a
        // higher generation has been recycled in between.
        for (const YatWinuiRealizedCell& c : cells_of(list)) before[c.row] = {c.cell, c.generation};
        ASSERT_GT(before.size(), 3u);
        // Applies a row count and answers how many realised rows still have the very cell and
        // generation they had at the start.
        const auto kept = [&](int32_t count) {
            yat_winui_list_set_row_count(list, count);
            yat_winui_list_update_layout(list);
            d.frame();
            std::size_t same = 0;
            for (const YatWinuiRealizedCell& c : cells_of(list)) {
                auto was = before.find(c.row);
                if (was != before.end() && was->second == std::pair<void*, uint64_t>{c.cell, c.generation}) ++same;
            }
            return same;
        };
        EXPECT_EQ(kept(101), before.size()) << "a row added at the end";
        // Rows 0, 1 and 2 are what is left, and they must come through two changes of count
        // without being bound again.
        EXPECT_EQ(kept(3), 3u) << "rows taken away at the end";
        EXPECT_EQ(realized_rows(list), (std::set<int32_t>{0, 1, 2}));

        const int32_t header = 1;
        yat_winui_list_headers(list, &header, 1);
        // The count stays at 3. Setting it again is what applies the new header list to the rows.
        yat_winui_list_set_row_count(list, 3);
        yat_winui_list_update_layout(list);
        d.frame();
        EXPECT_TRUE(row_element(list, 1).try_as<muxc::Border>()) << "a row turned header shows a header cell";
        EXPECT_TRUE(row_element(list, 0).try_as<muxc::ItemContainer>());
        drop_list(list);
    });
}

TEST(ListShim, RealisedCellsFillOnlyTheCapacityAndStaleSizesAreIgnored) {
    with_driver([](Driver& d) {
        void* list = make_list(d, {.rows = 10});
        const int32_t total = yat_winui_list_realized_cells(list, nullptr, 0);
        ASSERT_GT(total, 2);
        // Row -1 marks a record as untouched. The third record lies past the capacity of 2 passed
        // below, so its -1 must survive.
        YatWinuiRealizedCell records[3] = {{nullptr, -1, 0, 0, 0}, {nullptr, -1, 0, 0, 0}, {nullptr, -1, 0, 0, 0}};
        // The answer is the total even when fewer records fit, which lets a caller see that its
        // buffer was too small.
        EXPECT_EQ(yat_winui_list_realized_cells(list, records, 2), total);
        EXPECT_NE(records[1].cell, nullptr);
        EXPECT_EQ(records[2].row, -1) << "beyond the capacity nothing is written";
        EXPECT_EQ(records[0].width, 300);

        const YatWinuiRealizedCell c = records[0];
        const mux::FrameworkElement root = row_element(list, c.row);
        // Zeroed so that the three size calls below can be told apart: the stale one and the noise
        // ask for no refresh, the real change for one.
        source.refreshes = 0;
        yat_winui_list_set_cell_size(list, c.cell, c.generation + 1, c.width, 80);
        EXPECT_EQ(root.Height(), 44) << "a stale generation";
        // 44.25 is exactly a quarter away from 44, so the limit itself still counts as noise.
        yat_winui_list_set_cell_size(list, c.cell, c.generation, c.width, 44.25);
        EXPECT_EQ(root.Height(), 44) << "noise under a quarter pixel";
        EXPECT_EQ(source.refreshes, 0);
        yat_winui_list_set_cell_size(list, c.cell, c.generation, c.width, 60);
        EXPECT_EQ(root.Height(), 60);
        EXPECT_EQ(source.refreshes, 1);
        drop_list(list);
    });
}

struct KeyCase {
    const char* name;
    ListOptions options;
    int32_t focus;  // tapped first (-1: none, the keys start from the list itself)
    std::vector<WORD> held;
    WORD key;
    std::vector<std::string> expected;  // after the tap's own report
    int32_t selected = -1;  // selected by the data source before the list takes the focus
    int32_t rows_while_focused = -1;  // a row count the data source sets once the list has the focus
};

TEST(ListShim, KeysMoveFocusAndReportWithTheirFlags) {
    // A page is 220 / 44 = 5 rows, so PageDown goes from 0 to 5; a 30 high viewport holds no whole
    // row and still moves by 1. Landing on a header or footer walks on to a plain row, and turns
    // back at the end of the list: with footers 18 and 19, End goes 19, 18, 17. If no plain row
    // exists, the clamped row is reported.
    const KeyCase cases[] = {
        // With nothing selected the arrows start at the ends; with a selected
        // row, from it; from a tapped row, on from there.
        {"Down with nothing selected", {}, -1, {}, VK_DOWN, {"row(0, 0)"}},
        {"Up with nothing selected", {}, -1, {}, VK_UP, {"row(19, 0)"}},
        {"Down from the selected row", {}, -1, {}, VK_DOWN, {"row(5, 0)"}, 4},
        {"Up from the selected row", {}, -1, {}, VK_UP, {"row(3, 0)"}, 4},
        {"Down from a tapped row", {}, 0, {}, VK_DOWN, {"row(1, 0)"}},
        {"Up on row 0", {}, 0, {}, VK_UP, {"row(0, 0)"}},
        {"Shift+Down", {}, 0, {VK_SHIFT}, VK_DOWN, {"row(1, 2)"}},
        {"Ctrl+Down moves focus only", {}, -1, {VK_CONTROL}, VK_DOWN, {}},
        {"Home", {}, 3, {}, VK_HOME, {"row(0, 0)"}},
        {"End", {}, -1, {}, VK_END, {"row(19, 0)"}},
        {"PageDown under a one-row viewport", {.height = 30}, -1, {}, VK_NEXT, {"row(1, 0)"}},
        {"PageDown by a page", {}, -1, {}, VK_NEXT, {"row(5, 0)"}},
        {"Space", {}, 2, {}, VK_SPACE, {"row(2, 0)"}},
        {"Ctrl+Space", {}, 2, {VK_CONTROL}, VK_SPACE, {"row(2, 1)"}},
        {"Space when not selectable", {.selectable = false}, -1, {}, VK_SPACE, {}},
        {"Ctrl+A", {}, 2, {VK_CONTROL}, 'A', {"row(2, 16)"}},
        {"Enter when not activatable", {}, -1, {}, VK_RETURN, {}},
        {"Enter when activatable", {.activatable = true}, -1, {}, VK_RETURN, {"row(0, 4)"}},
        {"Down skips a header", {.headers = {1, 2}}, 0, {}, VK_DOWN, {"row(3, 0)"}},
        {"Up skips a header", {.headers = {2}}, 3, {}, VK_UP, {"row(1, 0)"}},
        {"End onto a footer steps back", {.footers = {18, 19}}, -1, {}, VK_END, {"row(17, 0)"}},
        {"Home onto a header walks on", {.headers = {0}}, 3, {}, VK_HOME, {"row(1, 0)"}},
        {"An all-header list keeps the clamped row", {.rows = 3, .headers = {0, 1, 2}}, -1, {}, VK_DOWN,
         {"row(0, 0)"}},
        // Rows set while the list has the focus place no row: Down still starts at the first.
        {"Down after rows set while focused", {}, -1, {}, VK_DOWN, {"row(0, 0)"}, -1, 20},
        {"Down after rows set while an empty list was focused", {.rows = 0}, -1, {}, VK_DOWN, {"row(0, 0)"}, -1, 5},
        {"Up after rows set while focused", {}, -1, {}, VK_UP, {"row(7, 0)"}, -1, 8},
    };
    for (const KeyCase& c : cases) {
        with_driver([&](Driver& d) {
            void* list = make_list(d, c.options);
            if (c.selected >= 0) yat_winui_list_set_selection(list, &c.selected, 1);
            // Focus goes to the list itself and places no row. A tap after it does, and the arrows
            // then continue from the tapped row.
            viewer_of(list).Focus(mux::FocusState::Programmatic);
            if (c.focus >= 0) d.click(row_element(list, c.focus));
            if (c.rows_while_focused >= 0) {
                yat_winui_list_set_row_count(list, c.rows_while_focused);
                yat_winui_list_update_layout(list);
                d.frame();
            }
            // Drops what the tap reported, so the events that follow belong to the key.
            source.events.clear();
            // Modifiers go down before the key and come up after it, since the report's flags
            // depend on their being held at that moment.
            for (WORD k : c.held) d.key_down(k);
            d.press(c.key);
            for (WORD k : c.held) d.key_up(k);
            // Keep only row reports: taps also ask for actions.
            std::vector<std::string> rows;
            for (const std::string& e : source.events)
                if (e.starts_with("row")) rows.push_back(e);
            EXPECT_EQ(rows, c.expected) << c.name;
            drop_list(list);
        });
    }
}

TEST(ListShim, TapsReportModifiersAndHeadersStaySilent) {
    with_driver([](Driver& d) {
        // Activatable, so that a double tap has something to report, with row 0 as the header that
        // must stay silent.
        void* list = make_list(d, {.activatable = true, .headers = {0}});
        const std::pair<std::vector<WORD>, std::string> taps[] = {
            {{}, "row(2, 0)"},
            {{VK_CONTROL}, "row(2, 1)"},
            {{VK_SHIFT}, "row(2, 2)"},
            {{VK_CONTROL, VK_SHIFT}, "row(2, 3)"},
        };
        for (const auto& [held, expected] : taps) {
            d.advance(600);  // a second click at once would be a double tap
            source.events.clear();
            for (WORD k : held) d.key_down(k);
            d.click(row_element(list, 2));
            for (WORD k : held) d.key_up(k);
            // Searched for instead of compared, because a tap may bring other events beside the
            // row report, such as a request for actions.
            EXPECT_NE(std::find(source.events.begin(), source.events.end(), expected), source.events.end()) << expected;
        }
        source.events.clear();
        d.double_click(row_element(list, 1));
        EXPECT_NE(std::find(source.events.begin(), source.events.end(), "row(1, 4)"), source.events.end());
        source.events.clear();
        d.click(row_element(list, 0));
        EXPECT_TRUE(source.events.empty()) << "a header cell has no handlers";
        drop_list(list);
    });
}

// Null for a header, whose root is a Border rather than an ItemContainer, and for a row that is
// not realised.
muxc::SwipeControl swipe_of(void* list, int32_t row) {
    auto container = row_element(list, row).try_as<muxc::ItemContainer>();
    return container ? container.Child().try_as<muxc::SwipeControl>() : nullptr;
}
// Null when the row is not realised. The handle is good for this row until the cell is recycled.
void* cell_of(void* list, int32_t row) {
    for (const YatWinuiRealizedCell& c : cells_of(list))
        if (c.row == row) return c.cell;
    return nullptr;
}
// No value means the item has no solid brush, which a test must be able to tell from a brush with
// a transparent colour.
std::optional<::xaml::Windows::UI::Color> background_of(const muxc::SwipeItem& item) {
    auto brush = item.Background().try_as<mux::Media::SolidColorBrush>();
    if (!brush) return std::nullopt;
    return brush.Color();
}

TEST(ListShim, ActionsTakeTheirColoursEdgesAndDirection) {
    with_driver([](Driver& d) {
        // Not selectable and not activatable, so a menu is the one thing left that can make a row
        // a tab stop.
        void* list = make_list(d, {.rows = 5, .selectable = false});
        void* cell = cell_of(list, 1);
        // Red, green, blue and alpha from 0 to 1. Values outside are clamped and the rest cut to a
        // whole number: -1 gives 0, 2 gives 255, and 0.5 * 255 = 127.5 gives 127. Color lists
        // alpha first, hence {255, 0, 255, 127} below.
        const double odd[4] = {-1, 2, 0.5, 1};
        const double nan_red[4] = {std::nan(""), 0, 0, 1};
        yat_winui_list_actions_clear(list, cell);
        yat_winui_list_action_add(list, cell, 7, 0, 0, "Flag", "E7C1", 0, odd);
        yat_winui_list_action_add(list, cell, 7, 1, 0, "Archive", nullptr, 1, nan_red);
        // The index of -1 does not move this action to the front: the items keep the order in
        // which they were added, so it is found at position 1 after "Archive".
        yat_winui_list_action_add(list, cell, 7, 1, -1, "Delete", "E74D", 1, nullptr);
        yat_winui_list_action_add(list, cell, 7, 1, 1, "Plain", "", 0, nullptr);
        EXPECT_EQ(swipe_of(list, 1).LeftItems(), muxc::SwipeItems{nullptr}) << "nothing shows before the commit";
        yat_winui_list_actions_commit(list, cell);
        const muxc::SwipeControl swipe = swipe_of(list, 1);
        ASSERT_TRUE(swipe.LeftItems());
        ASSERT_EQ(swipe.RightItems().Size(), 3u);
        EXPECT_EQ(background_of(swipe.LeftItems().GetAt(0)), (::xaml::Windows::UI::Color{255, 0, 255, 127}));
        EXPECT_EQ(background_of(swipe.RightItems().GetAt(0)), (::xaml::Windows::UI::Color{255, 0, 0, 0}))
            << "an explicit colour wins over the destructive style; NaN reads as 0";
        // Without a colour of its own, style 1 falls back to this red, while style 0 in the next
        // check leaves the background unset.
        EXPECT_EQ(background_of(swipe.RightItems().GetAt(1)), (::xaml::Windows::UI::Color{255, 0xC4, 0x2B, 0x1C}));
        EXPECT_EQ(background_of(swipe.RightItems().GetAt(2)), std::nullopt);
        auto icon = swipe.RightItems().GetAt(1).IconSource().try_as<muxc::FontIconSource>();
        ASSERT_TRUE(icon);
        // The icon is passed as hexadecimal text, and "E74D" must become the single UTF-16 unit
        // with that value, not four characters.
        EXPECT_EQ(icon.Glyph(), ::xaml::hstring(std::u16string(1, u'\uE74D')));
        const auto container = row_element(list, 1).as<muxc::ItemContainer>();
        EXPECT_TRUE(container.ContextFlyout());
        EXPECT_TRUE(container.IsTabStop()) << "a row with a menu is a tab stop";

        // Right to left: the trailing actions show on the left.
        container.FlowDirection(mux::FlowDirection::RightToLeft);
        yat_winui_list_actions_clear(list, cell);
        yat_winui_list_action_add(list, cell, 7, 1, 0, "Archive", nullptr, 0, nullptr);
        yat_winui_list_actions_commit(list, cell);
        EXPECT_EQ(swipe.LeftItems().Size(), 1u);
        EXPECT_FALSE(swipe.RightItems());

        // A commit with nothing added takes away both swipe sides and the menu, and with the menu
        // goes the row's reason for being a tab stop.
        yat_winui_list_actions_clear(list, cell);
        yat_winui_list_actions_commit(list, cell);
        EXPECT_FALSE(swipe.LeftItems());
        EXPECT_FALSE(container.ContextFlyout());
        EXPECT_FALSE(container.IsTabStop()) << "neither selectable nor activatable, and no menu";
        drop_list(list);
    });
}

TEST(ListShim, TheContextMenuAsksForActionsAndInvokesThem) {
    with_driver([](Driver& d) {
        void* list = make_list(d, {.rows = 5});
        // Set before the right click, because the click itself makes the list ask for the row's
        // actions and open the menu from the answer.
        source.actions[2] = {"Delete"};
        d.right_click(row_element(list, 2));
        d.frame();
        ASSERT_NE(std::find(source.events.begin(), source.events.end(), "actions(2)"), source.events.end());
        auto menu = row_element(list, 2).ContextFlyout().try_as<muxc::MenuFlyout>();
        ASSERT_TRUE(menu && menu.IsOpen());
        source.events.clear();
        d.click(menu.Items().GetAt(0));
        d.frame();
        // Key 102 is 100 + row 2, followed by edge 1 and index 0, as on_request_actions added it.
        // The menu item thus reports the same action as the swipe item would.
        EXPECT_NE(std::find(source.events.begin(), source.events.end(), "action(2, 102, 1, 0)"), source.events.end());
        drop_list(list);
    });
}

// The context key on the focused row opens what a right click on the row
// opens: the menu of the row's content when the content has one (at the
// content's bottom-left corner), else the row's actions.
TEST(ListShim, TheContextKeyOnARowOpensTheMenuOfItsContent) {
    const struct {
        const char* name;
        bool content_menu;
        std::vector<WORD> keys;  // the last is pressed, the others held
    } cases[] = {
        {"Shift+F10 with a content menu", true, {VK_SHIFT, VK_F10}},
        {"the context key with a content menu", true, {0x5D}},
        {"the context key without one", false, {0x5D}},
    };
    for (const auto& c : cases) {
        with_driver([&](Driver& d) {
            void* list = make_list(d, {.rows = 5});
            source.actions[2] = {"Complete"};
            // The context handler takes a lambda without captures, so it can reach this vector
            // only because the vector is static. It outlives a case and is cleared for each.
            static thread_local std::vector<std::string> asked;
            asked.clear();
            void* inner = yat_xaml_container_new();
            // This height is the 30 in the expected "77 at 0, 30": the menu is asked for at the
            // content's bottom-left corner, in the content's own coordinates.
            element(inner).as<mux::FrameworkElement>().Height(30);
            for (const YatWinuiRealizedCell& cell : cells_of(list))
                if (cell.row == 2) yat_xaml_add_child(cell.cell, inner);
            if (c.content_menu)
                yat_xaml_on_context_request(inner, 77, [](uint64_t context, double x, double y, double, double) {
                    asked.push_back(std::to_string(context) + " at " + std::to_string(x) + ", " + std::to_string(y));
                });
            d.frame();
            // The tap puts the keyboard focus on row 2, the row that the context key then acts on.
            d.click(row_element(list, 2));
            // Holds down the keys before the last one. With a single key the loop does nothing;
            // the list of keys must not be empty, as back() is taken from it.
            for (std::size_t k = 0; k + 1 < c.keys.size(); ++k) d.key_down(c.keys[k]);
            d.press(c.keys.back());
            for (std::size_t k = 0; k + 1 < c.keys.size(); ++k) d.key_up(c.keys[k]);
            d.frame();
            // The row gets its actions menu in both cases. What differs is whether it opened,
            // which it must not do when the content has a menu of its own.
            auto actions = row_element(list, 2).ContextFlyout().try_as<muxc::MenuFlyout>();
            ASSERT_TRUE(actions) << c.name;
            EXPECT_EQ(actions.IsOpen(), !c.content_menu) << c.name;
            EXPECT_EQ(asked, c.content_menu ? std::vector<std::string>{"77 at 0.000000, 30.000000"}
                                            : std::vector<std::string>{})
                << c.name;
            yat_xaml_destroy(inner);
            drop_list(list);
        });
    }
}

struct RevealCase {
    int32_t row;
    int32_t alignment;
    double top;  // of the row in the viewport; rows are 44 high, the viewport 220
};

// The row's top edge relative to the viewer. An unrealised row gives a number far outside the
// tolerance, so the check fails instead of reading through a null element.
double top_in_viewport(void* list, int32_t row) {
    const mux::FrameworkElement element = row_element(list, row);
    if (!element) return -1e9;
    return element.TransformToVisual(viewer_of(list)).TransformPoint({0, 0}).Y;
}

TEST(ListShim, RevealsAlignTheRowAndLeaveFocusInPlace) {
    // Alignment 1 is the top, 2 the middle at (220 - 44) / 2 = 88, and 3 the bottom at 220 - 44 =
    // 176. Alignment 0 scrolls as little as it can: row 50 starts at 2200, below the viewport, so
    // it stops at the bottom edge.
    const RevealCase cases[] = {
        {50, 1, 0},
        {50, 2, 88},
        {50, 3, 176},
        {50, 0, 176},  // the least scrolling from the top
        {-1, 0, 176},  // the last row at the bottom, whatever the alignment
        {50, 7, 0},    // any other alignment is the top
    };
    for (const RevealCase& c : cases) {
        with_driver([&](Driver& d) {
            muxc::TextBox field;
            d.root().Children().Append(field);
            void* list = make_list(d, {.rows = 100});
            // Focus is put outside the list, so that a reveal which pulled it to the row would
            // show up in the last check.
            field.Focus(mux::FocusState::Programmatic);
            yat_winui_list_reveal_row(list, c.row, c.alignment, 0);
            // Asked before a frame has run, so the reveal counts as settling from the call on and
            // not from its first movement.
            EXPECT_EQ(yat_winui_list_settling(list), 1) << "a reveal on its way";
            // The scroll realises new rows, whose heights are then answered and may shift the
            // layout. Repeating frame, sizes and layout lets the row reach its final place.
            for (int i = 0; i < 6; ++i) {
                d.frame();
                answer_sizes(list, 44);
                yat_winui_list_update_layout(list);
            }
            EXPECT_NEAR(top_in_viewport(list, c.row < 0 ? 99 : c.row), c.top, 0.5) << c.row << " " << c.alignment;
            EXPECT_EQ(yat_winui_list_settling(list), 0) << "the row arrived";
            EXPECT_EQ(mux::Input::FocusManager::GetFocusedElement(field.XamlRoot()), ::xaml::IInspectable(field))
                << "a reveal the data source asks for keeps focus where it is";
            drop_list(list);
        });
    }
}

TEST(ListShim, SettlingCoversAnimatedRevealsAndNotEmptyLists) {
    with_driver([](Driver& d) {
        void* list = make_list(d, {.rows = 100});
        // The last argument asks for an animated scroll, so one frame later the row is still on
        // its way.
        yat_winui_list_reveal_row(list, 80, 1, 1);
        d.frame();
        EXPECT_EQ(yat_winui_list_settling(list), 1) << "animating";
        // Enough frames for the animation to end. The rows near row 80 then get their sizes, and a
        // few more frames let the position settle on them.
        for (int i = 0; i < 40; ++i) d.frame();
        answer_sizes(list, 44);
        yat_winui_list_update_layout(list);
        for (int i = 0; i < 4; ++i) d.frame();
        EXPECT_EQ(yat_winui_list_settling(list), 0);
        EXPECT_NEAR(top_in_viewport(list, 80), 0, 0.5);

        // With no rows there is nothing to reveal. A request kept pending here would report
        // settling although nothing can arrive.
        yat_winui_list_set_row_count(list, 0);
        yat_winui_list_reveal_row(list, 3, 1, 0);
        EXPECT_EQ(yat_winui_list_settling(list), 0) << "an empty list never settles towards anything";
        drop_list(list);
    });
}

TEST(ListShim, AReleasedListCallsNothingBack) {
    with_driver([](Driver& d) {
        void* list = make_list(d, {.rows = 40});
        // Fetched while the list still works, so that the click after the release has a real
        // element to land on.
        const mux::FrameworkElement row = row_element(list, 1);
        yat_winui_list_release(list);
        // Forgets what building the list recorded; what is counted from here on would have come
        // from the released list.
        source = Source{};
        // Scrolling, resizing and tapping would each make a live list call back.
        viewer_of(list).ChangeView(nullptr, 200.0, nullptr, true);
        viewer_of(list).Width(200);
        d.frame();
        d.click(row);
        d.frame();
        EXPECT_EQ(source.refreshes, 0);
        EXPECT_TRUE(source.events.empty());
        const int32_t rows[] = {1};
        // The calls below must accept a handle that has been released and answer as if there were
        // no list: nothing settling, no cells, no pinned header.
        yat_winui_list_set_selection(list, rows, 1);
        EXPECT_EQ(yat_winui_list_settling(list), 0);
        EXPECT_EQ(yat_winui_list_realized_cells(list, nullptr, 0), 0);
        // A marker value that is compared and not followed. It shows that the call leaves the
        // output alone when it answers -1 for a released list.
        void* host = reinterpret_cast<void*>(1);
        EXPECT_EQ(yat_winui_list_pinned_header(list, &host, nullptr), -1);
        EXPECT_EQ(host, reinterpret_cast<void*>(1));
        yat_xaml_destroy(list);
    });
}

TEST(ListShim, ThePinnedHeaderShowsIsPushedAndHides) {
    with_driver([](Driver& d) {
        void* list = make_list(d, {.rows = 30, .headers = {0, 10, 20}});
        void* host = nullptr;
        double width = 0;
        // The overlay is the parent of the host that the list hands out. This is a lambda because
        // host is filled in by the first query below.
        auto overlay = [&] { return mux::Media::VisualTreeHelper::GetParent(element(host)).as<muxc::Border>(); };
        // The first frame realises the rows at the new offset and the second lays them out with
        // the heights answered in between.
        auto scroll_to = [&](double offset) {
            viewer_of(list).ChangeView(nullptr, offset, nullptr, true);
            d.frame();
            answer_sizes(list, 44);
            d.frame();
        };
        // The answer is -1 as nothing is pinned, yet the host is handed out already, unlike for a
        // released list.
        EXPECT_EQ(yat_winui_list_pinned_header(list, &host, &width), -1) << "header 0 is in view itself";
        ASSERT_NE(host, nullptr);
        // At offset 132 row 3 is at the top, and the nearest header above it is row 0.
        scroll_to(3 * 44.0);
        EXPECT_EQ(yat_winui_list_pinned_header(list, &host, &width), 0);
        EXPECT_EQ(width, 300);
        EXPECT_EQ(overlay().Visibility(), mux::Visibility::Collapsed) << "no content for the row yet";
        // Tells the list that the host now holds row 0's content, 44 high. Until this call the
        // overlay stays collapsed, so no empty header shows.
        yat_winui_list_set_pinned_header(list, 0, width, 44);
        EXPECT_EQ(overlay().Visibility(), mux::Visibility::Visible);
        // Header 10 is at 440 - 132 = 308, well below the 44 high overlay, so nothing pushes it.
        EXPECT_EQ(overlay().RenderTransform().as<mux::Media::TranslateTransform>().Y(), 0);

        scroll_to(10 * 44.0 - 20);  // header 10's top at 20: it pushes the overlay up by 24
        EXPECT_EQ(yat_winui_list_pinned_header(list, &host, &width), 0);
        EXPECT_EQ(overlay().Visibility(), mux::Visibility::Visible);
        EXPECT_NEAR(overlay().RenderTransform().as<mux::Media::TranslateTransform>().Y(), -24, 0.5);

        scroll_to(0);
        EXPECT_EQ(overlay().Visibility(), mux::Visibility::Collapsed);
        drop_list(list);
    });
}

struct DragCase {
    const char* name;
    int32_t answer;  // -2: the hovered row
    int32_t to;
    std::string expected_move;  // empty: none
};

TEST(ListShim, DraggingARowMovesItWhereTheSourceAllows) {
    // The source is asked on the way where the row may go. The hovered row gives a move from 1 to
    // 3; -1 refuses, and answering 1, the row's own place, must not be reported as a move.
    const DragCase cases[] = {
        {"allowed", -2, 3, "move(1, 3)"},
        {"refused at the start", -1, 3, ""},
        {"answered with the source row", 1, 3, ""},
    };
    for (const DragCase& c : cases) {
        with_driver([&](Driver& d) {
            void* list = make_list(d, {.rows = 6, .reorderable = true});
            source.reorder_answer = c.answer;
            // Both points are taken before the drag, while the rows are in their places. Row 3
            // lies within the 220 high viewport, so it is realised.
            const auto from = driver::centre_of(row_element(list, 1));
            const auto to = driver::centre_of(row_element(list, c.to));
            source.events.clear();
            d.drag(from.X, from.Y, to.X, to.Y);
            d.frame();
            std::string moved;
            for (const std::string& e : source.events)
                if (e.starts_with("move")) moved = e;
            EXPECT_EQ(moved, c.expected_move) << c.name;
            // The press on the row asks for its actions before the drag begins, which makes this
            // the first event.
            EXPECT_EQ(source.events.front(), "actions(1)") << c.name;
            EXPECT_NE(std::find(source.events.begin(), source.events.end(), "target(1, 1)"), source.events.end())
                << c.name << ": the drag asks first whether the row may move";
            drop_list(list);
        });
    }
}

TEST(ListShim, WheelScrollingIsReportedButNotCtrlWheel) {
    with_driver([](Driver& d) {
        void* list = make_list(d, {.rows = 100});
        // Ctrl is held for the first notch alone. The frames after it give a late report time to
        // show before the list of events is checked.
        d.key_down(VK_CONTROL);
        d.wheel(row_element(list, 1), -120);
        d.key_up(VK_CONTROL);
        for (int i = 0; i < 4; ++i) d.frame();
        EXPECT_TRUE(source.events.empty());
        d.wheel(row_element(list, 1), -120);
        for (int i = 0; i < 4; ++i) d.frame();
        // Compared as a whole list: one notch gives a single report, however many frames the
        // scrolling takes.
        EXPECT_EQ(source.events, std::vector<std::string>{"scroll"});
        drop_list(list);
    });
}

// Only what moves the rows is the user's scroll: a vertical notch, or a touch
// pan that began on the list; a sideways notch and a mouse's pan are not.
TEST(ListShim, AUserScrollIsAVerticalNotchOrATouchPan) {
    with_driver([](Driver& d) {
        void* list = make_list(d, {.rows = 100});
        // The rows move right after the notch, by the program's reveal: had the
        // notch counted, that move would be taken for the user's.
        d.wheel(row_element(list, 1), -120, true);
        // The offset is checked to have grown, for without a movement the silent event list would
        // prove nothing.
        yat_winui_list_reveal_row(list, 60, 1, 0);
        for (int i = 0; i < 4; ++i) d.frame();
        double offset = 0;
        yat_winui_list_scroll_metrics(list, nullptr, &offset, nullptr);
        EXPECT_GT(offset, 0) << "the rows moved";
        EXPECT_TRUE(source.events.empty()) << "a horizontal notch";

        const ::xaml::Windows::Foundation::Point dragged[] = {{0, 30}, {0, 90}};
        yat::platform::xaml::testing::pan_viewer(viewer_of(list), dragged);
        EXPECT_TRUE(source.events.empty()) << "a pan with no contact on the list";

        const auto centre = yat::platform::xaml::testing::centre_of(viewer_of(list));
        POINT at{static_cast<LONG>(centre.X), static_cast<LONG>(centre.Y)};
        ClientToScreen(d.island_window(), &at);
        yat::platform::win32::PointerPress contact{at, true};
        contact.device = yat::platform::win32::PointerDevice::touch;
        // The pointer is moved to the spot before the contact goes down, in the same order as a
        // real touch arrives.
        yat::platform::win32::inject(yat::platform::win32::PointerMove{at, yat::platform::win32::PointerDevice::touch});
        yat::platform::win32::inject(contact);
        d.pump();
        const ::xaml::Windows::Foundation::Point back[] = {{0, 60}, {0, 20}};
        yat::platform::xaml::testing::pan_viewer(viewer_of(list), back);
        // Counted by name, because the contact on a row may record other events too. The two steps
        // of the pan make one report.
        EXPECT_EQ(std::count(source.events.begin(), source.events.end(), "scroll"), 1) << "a touch pan";
        drop_list(list);
    });
}

TEST(ListShim, ScrollMetricsAreTheViewersAndZeroWithoutAList) {
    with_driver([](Driver& d) {
        void* list = make_list(d, {.rows = 100});
        // Starting from -1 shows that the zero offset was really written.
        double extent = -1, offset = -1, viewport = -1;
        yat_winui_list_scroll_metrics(list, &extent, &offset, &viewport);
        // 100 rows of 44 make 4400, although most rows are not realised: their share is an
        // estimate from the sizes known so far.
        EXPECT_DOUBLE_EQ(extent, 4400);
        EXPECT_DOUBLE_EQ(offset, 0);
        EXPECT_DOUBLE_EQ(viewport, 220);
        d.wheel(row_element(list, 1), -120);
        for (int i = 0; i < 4; ++i) d.frame();
        // Outputs that are not wanted may be null.
        yat_winui_list_scroll_metrics(list, nullptr, &offset, nullptr);
        EXPECT_GT(offset, 0);
        drop_list(list);
        yat_winui_list_scroll_metrics(list, &extent, &offset, &viewport);
        EXPECT_EQ(extent + offset + viewport, 0) << "a released list answers zeros";
    });
}

TEST(ListShim, APendingRevealSettlesForOneSecond) {
    with_driver([](Driver& d) {
        void* list = make_list(d, {.rows = 100});
        // The reveal cannot start, so it stays pending until its second is over.
        driver::fail_next("UIElement.StartBringIntoView");
        yat_winui_list_reveal_row(list, 60, 1, 0);
        // The limit is tested from both sides: at 999 ms the reveal still counts, and at exactly
        // 1000 ms it has been given up.
        d.advance(999);
        EXPECT_EQ(yat_winui_list_settling(list), 1);
        d.advance(1);
        EXPECT_EQ(yat_winui_list_settling(list), 0);
        drop_list(list);
    });
}

TEST(ListShim, AFailedCreationAnswersNullAndAReusedAddressGetsAFreshList) {
    with_driver([](Driver& d) {
        // Makes a step inside the creation fail, after the call has begun its work. The caller
        // must get null and not a half-built list.
        driver::fail_next("ItemsRepeater.VerticalCacheLength");
        EXPECT_EQ(yat_winui_list_new(44, 1, 0, 0, &on_refresh, &on_row, &on_request_actions, &on_action, &on_reorder,
                                     &on_move, &on_scroll_began),
                  nullptr);
        void* list = make_list(d, {.rows = 3});
        // Three rows take 132 of the 220 in height, so all of them are realised, and a count other
        // than 3 would mean that state from an earlier list was picked up.
        EXPECT_EQ(yat_winui_list_realized_cells(list, nullptr, 0), 3);
        drop_list(list);
    });
}

}  // namespace
}  // namespace list_shim_tests
