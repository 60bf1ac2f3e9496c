// The planner in a person's hands: each scenario is what a person does with the
// mouse and the keyboard on the window, judged by what the window shows and by
// what the database file keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planner_on_display.hpp"

namespace tavrin::x11_tests {
namespace {

// Where things are in the 1220 x 800 window of a fresh start.
constexpr Point kCaptureField{395, 219};
constexpr Point kNewTask{800, 63};
constexpr Point kNewNote{914, 63};
// The sidebar, below the menu bar. Its rows' titles stand right of their symbols,
// indented past the start of its section headers: in the part of the sidebar
// right of the symbols, a header's ink starts at once, a row's title a few
// pixels in.
constexpr Rect kSidebar{0, 90, 240, 600};
constexpr int kRowIndent = 40;
constexpr Rect kSidebarTitles{kRowIndent, kSidebar.y, kSidebar.width - kRowIndent, kSidebar.height};
// Everything right of the sidebar, below the toolbar.
constexpr Rect kViewArea{250, 90, 970, 700};

// The sidebar's rows as the window shows them, top first: Inbox, My Day,
// Scheduled, Important, All open items, Notes, Completed, Trash, then the Tools
// rows Manage lists and groups and Sync servers.
std::vector<Band> sidebar_rows(PlannerOnDisplay& planner) {
    std::vector<Band> rows;
    for (const Band& band : yat::platform::testing::text_bands(planner.shot(), kSidebarTitles))
        if (band.left > kRowIndent + 4) rows.push_back(band);
    EXPECT_EQ(rows.size(), 10u) << "the sidebar's rows";
    return rows;
}

TEST(PlannerInHand, ATaskTypedIntoTheCaptureFieldIsKept) {
    PlannerOnDisplay planner;
    planner.click(kCaptureField);
    planner.type("Buy milk");
    planner.press(keys::enter);
    planner.wait_for_document("the captured task", [](const std::string& json) { return is_titled(json, "task", "Buy milk"); });
    planner.close();
}

TEST(PlannerInHand, EverySidebarRowSelectsOnAClickAnywhereOnIt) {
    PlannerOnDisplay planner;
    const std::vector<Band> rows = sidebar_rows(planner);
    ASSERT_EQ(rows.size(), 10u);
    struct Case {
        const char* row;
        std::size_t index;
        int x;
        bool twice;
    };
    // Each row differs from the one before, so each shows a view of its own.
    for (const Case& c : {Case{"My Day", 1, 60, false}, Case{"Completed", 6, 200, false},
                          Case{"Trash", 7, 120, true}, Case{"Manage lists and groups", 8, 60, false},
                          Case{"Sync servers", 9, 220, true}, Case{"Inbox", 0, 60, false}}) {
        SCOPED_TRACE(c.row);
        const Shot before = planner.shot();
        const Point at{c.x, rows[c.index].middle()};
        if (c.twice)
            planner.user().double_click(planner.window(), at);
        else
            planner.click(at);
        planner.wait_for_change(before, kViewArea, std::string("the view of ") + c.row);
    }
    planner.close();
}

TEST(PlannerInHand, NewTaskAndNewNoteTakeTheTitleTypedRightAfter) {
    PlannerOnDisplay planner;
    struct Case {
        const char* button;
        Point at;
        const char* kind;
        const char* title;
    };
    for (const Case& c : {Case{"New task", kNewTask, "task", "Call mum"}, Case{"New note", kNewNote, "note", "Ideas"}}) {
        SCOPED_TRACE(c.button);
        planner.click(c.at);
        planner.type(c.title);
        planner.wait_for_document(std::string("the ") + c.kind + " titled as typed",
                                  [&](const std::string& json) { return is_titled(json, c.kind, c.title); });
    }
    planner.close();
}

}  // namespace
}  // namespace tavrin::x11_tests
