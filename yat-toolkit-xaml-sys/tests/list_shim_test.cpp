// The native list over the XAML stand-in: virtualisation and recycling,
// selection, realised cells and their sizes, keys, taps, row actions,
// reveals, settling, the pinned header, drag reordering and release.
#include <algorithm>
#include <map>
#include <set>

#include "controls_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace list_shim_tests {
namespace {

using namespace controls_tests;

// What the list asked of its data source, per test thread.
struct Source {
    int refreshes = 0;
    std::vector<std::string> events;
    int32_t reorder_answer = -1;  // -2: answer the hovered row
    void* list = nullptr;
    std::map<int32_t, std::vector<std::string>> actions;  // row -> labels added on request
};
thread_local Source source;

void on_refresh(void*) { ++source.refreshes; }
void on_row(void*, int32_t row, int32_t flags) {
    source.events.push_back("row(" + std::to_string(row) + ", " + std::to_string(flags) + ")");
}
void on_request_actions(void* list, void* cell, int32_t row) {
    source.events.push_back("actions(" + std::to_string(row) + ")");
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
int32_t on_reorder(void*, int32_t from, int32_t hovered) {
    source.events.push_back("target(" + std::to_string(from) + ", " + std::to_string(hovered) + ")");
    return source.reorder_answer == -2 ? hovered : source.reorder_answer;
}
void on_move(void*, int32_t from, int32_t to) {
    source.events.push_back("move(" + std::to_string(from) + ", " + std::to_string(to) + ")");
}
void on_scroll_began(void*) { source.events.push_back("scroll"); }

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

std::vector<YatWinuiRealizedCell> cells_of(void* list) {
    std::vector<YatWinuiRealizedCell> cells(static_cast<std::size_t>(yat_winui_list_realized_cells(list, nullptr, 0)));
    const int32_t n = yat_winui_list_realized_cells(list, cells.data(), static_cast<int32_t>(cells.size()));
    cells.resize(static_cast<std::size_t>(std::min<int32_t>(n, static_cast<int32_t>(cells.size()))));
    return cells;
}

// A pass of a data source that gives every row its list's row height.
void answer_sizes(void* list, double height) {
    for (const YatWinuiRealizedCell& c : cells_of(list)) yat_winui_list_set_cell_size(list, c.cell, c.generation, c.width, height);
}

std::set<int32_t> realized_rows(void* list) {
    std::set<int32_t> rows;
    for (const YatWinuiRealizedCell& c : cells_of(list)) rows.insert(c.row);
    return rows;
}

void* make_list(Driver& d, const ListOptions& o) {
    source = Source{};
    void* list = yat_winui_list_new(o.row_height, o.selectable, o.activatable, o.reorderable, &on_refresh, &on_row,
                                    &on_request_actions, &on_action, &on_reorder, &on_move, &on_scroll_began);
    source.list = list;
    yat_winui_list_set_size(list, o.width, o.height);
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

void drop_list(void* list) {
    yat_winui_list_release(list);
    yat_xaml_destroy(list);
}

muxc::ScrollViewer viewer_of(void* list) { return element_as<muxc::ScrollViewer>(list); }

// The root element of the realised cell showing `row` (a container or a header Border).
mux::FrameworkElement row_element(void* list, int32_t row) {
    auto repeater = viewer_of(list).Content().try_as<muxc::ItemsRepeater>();
    return repeater ? repeater.TryGetElement(row).try_as<mux::FrameworkElement>() : nullptr;
}

TEST(ListShim, AHundredThousandRowsRealiseOnlyTheirWindowAndScrollingRecycles) {
    with_driver([](Driver& d) {
        void* list = make_list(d, {.rows = 100000});
        const auto first = cells_of(list);
        ASSERT_FALSE(first.empty());
        EXPECT_LT(first.size(), 30u) << "only the viewport and its cache are realised";
        EXPECT_EQ(*realized_rows(list).begin(), 0);
        EXPECT_GT(source.refreshes, 0) << "realising cells asks for a refresh";
        std::map<void*, uint64_t> generation;
        for (const auto& c : first) generation[c.cell] = c.generation;

        viewer_of(list).ChangeView(nullptr, 44.0 * 50000, nullptr, true);
        for (int i = 0; i < 4; ++i) {
            d.frame();
            answer_sizes(list, 44);
        }
        const auto later = cells_of(list);
        EXPECT_LT(later.size(), 40u);
        EXPECT_GE(*realized_rows(list).begin(), 49000);
        int reused = 0;
        for (const auto& c : later)
            if (auto was = generation.find(c.cell); was != generation.end()) {
                ++reused;
                EXPECT_GE(c.generation, was->second + 2) << "recycled and realised again";
            }
        EXPECT_GT(reused, 0) << "the pool's cells are reused, not rebuilt";
        drop_list(list);
    });
}

TEST(ListShim, SelectionKeepsRowsInRangeAndIsNotReportedBack) {
    with_driver([](Driver& d) {
        void* list = make_list(d, {.rows = 5});
        const int32_t rows[] = {-1, 1, 3, 6};
        yat_winui_list_set_selection(list, rows, 4);
        d.frame();
        EXPECT_TRUE(row_element(list, 1).as<muxc::ItemContainer>().IsSelected());
        EXPECT_TRUE(row_element(list, 3).as<muxc::ItemContainer>().IsSelected());
        EXPECT_FALSE(row_element(list, 2).as<muxc::ItemContainer>().IsSelected());
        EXPECT_TRUE(source.events.empty()) << "the shim's own selection is not echoed";
        yat_winui_list_set_row_count(list, 12);
        d.frame();
        answer_sizes(list, 44);
        d.frame();
        EXPECT_FALSE(row_element(list, 6).as<muxc::ItemContainer>().IsSelected()) << "dropped rows stay dropped";
        EXPECT_TRUE(row_element(list, 1).as<muxc::ItemContainer>().IsSelected()) << "a new source keeps the selection";
        drop_list(list);
    });
}

TEST(ListShim, RealisedCellsFillOnlyTheCapacityAndStaleSizesAreIgnored) {
    with_driver([](Driver& d) {
        void* list = make_list(d, {.rows = 10});
        const int32_t total = yat_winui_list_realized_cells(list, nullptr, 0);
        ASSERT_GT(total, 2);
        YatWinuiRealizedCell records[3] = {{nullptr, -1, 0, 0, 0}, {nullptr, -1, 0, 0, 0}, {nullptr, -1, 0, 0, 0}};
        EXPECT_EQ(yat_winui_list_realized_cells(list, records, 2), total);
        EXPECT_NE(records[1].cell, nullptr);
        EXPECT_EQ(records[2].row, -1) << "beyond the capacity nothing is written";
        EXPECT_EQ(records[0].width, 300);

        const YatWinuiRealizedCell c = records[0];
        const mux::FrameworkElement root = row_element(list, c.row);
        source.refreshes = 0;
        yat_winui_list_set_cell_size(list, c.cell, c.generation + 1, c.width, 80);
        EXPECT_EQ(root.Height(), 44) << "a stale generation";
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
    int32_t focus;  // tapped first (-1: none, focus stays on row 0)
    std::vector<WORD> held;
    WORD key;
    std::vector<std::string> expected;  // after the tap's own report
};

TEST(ListShim, KeysMoveFocusAndReportWithTheirFlags) {
    const KeyCase cases[] = {
        {"Up on row 0", {}, -1, {}, VK_UP, {"row(0, 0)"}},
        {"Down", {}, -1, {}, VK_DOWN, {"row(1, 0)"}},
        {"Shift+Down", {}, -1, {VK_SHIFT}, VK_DOWN, {"row(1, 2)"}},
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
        {"Down skips a header", {.headers = {1, 2}}, -1, {}, VK_DOWN, {"row(3, 0)"}},
        {"Up skips a header", {.headers = {2}}, 3, {}, VK_UP, {"row(1, 0)"}},
        {"End onto a footer steps back", {.footers = {18, 19}}, -1, {}, VK_END, {"row(17, 0)"}},
        {"Home onto a header walks on", {.headers = {0}}, 3, {}, VK_HOME, {"row(1, 0)"}},
        {"An all-header list keeps the clamped row", {.rows = 3, .headers = {0, 1, 2}}, -1, {}, VK_DOWN,
         {"row(1, 0)"}},
    };
    for (const KeyCase& c : cases) {
        with_driver([&](Driver& d) {
            void* list = make_list(d, c.options);
            viewer_of(list).Focus(mux::FocusState::Programmatic);
            if (c.focus >= 0) d.click(row_element(list, c.focus));
            source.events.clear();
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
        void* list = make_list(d, {.activatable = true, .headers = {0}});
        const std::pair<std::vector<WORD>, std::string> taps[] = {
            {{}, "row(2, 0)"},
            {{VK_CONTROL}, "row(2, 1)"},
            {{VK_SHIFT}, "row(2, 2)"},
            {{VK_CONTROL, VK_SHIFT}, "row(2, 3)"},
        };
        for (const auto& [held, expected] : taps) {
            source.events.clear();
            for (WORD k : held) d.key_down(k);
            d.click(row_element(list, 2));
            for (WORD k : held) d.key_up(k);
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

}  // namespace
}  // namespace list_shim_tests
