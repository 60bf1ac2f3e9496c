// Every page scrolls in a person's hands: the organize page, the servers page
// and the settings pages as well as the item editor, by the wheel, by the keys
// the focused control leaves over, by focus moving out of view and by the
// scroll bar. A page is made taller than its window with enough lists, or by a
// shorter window.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "planner_on_display.hpp"
#include "yat/testing/hang_guard.hpp"

namespace tavrin::x11_tests {
namespace {

namespace look = yat::platform::testing;

// The organize page shows no toolbar: its content starts below the toolbar's
// empty row.
constexpr Point kListName{600, 282};
// The main window's content right of the sidebar, below the toolbar's row.
constexpr Rect kPageTop{270, 98, 800, 100};
// A scroll bar lies over its page's right edge; its thumb is a slim band there.
constexpr int kBarWidth = 14;

// The thumb of the scroll bar in `bar`, a column over the bar's edge.
std::optional<Band> thumb_in(const Shot& shot, Rect bar) {
    const std::vector<Band> bands = look::text_bands(shot, bar);
    if (bands.size() != 1) return std::nullopt;
    return bands.front();
}

// The page a sidebar row opens, once it shows (it has no toolbar).
void open_tool_page(PlannerOnDisplay& planner, std::size_t row) {
    const std::vector<Band> rows = planner.sidebar_rows();
    ASSERT_EQ(rows.size(), 10u) << "the sidebar's rows";
    planner.click({60, rows[row].middle()});
    planner.wait_for_pixels("the page without the toolbar",
                            [](const Shot& shot) { return look::region_blank(shot, kToolbarEnd); });
}

// The organize page with `count` lists, much taller than the window; the list
// name field keeps the focus.
void open_organize_page_with_lists(PlannerOnDisplay& planner, int count) {
    open_tool_page(planner, 8);
    planner.click(kListName);
    for (int i = 1; i <= count; ++i) {
        planner.type("List " + std::to_string(i));
        planner.press(keys::enter);
    }
    const std::string last = "List " + std::to_string(count);
    planner.wait_for_document("the last list", [&](const std::string& json) { return is_titled(json, "list", last); });
}

// The Settings window on its Orbel page, made shorter than the page.
xcb_window_t open_short_orbel_settings(PlannerOnDisplay& planner) {
    planner.press(',', {keys::control});
    const xcb_window_t settings = planner.wait_for_window("Settings");
    look::wait_for_pixels(planner.user(), settings, "the content of Settings", shows_settings_page);
    // At its width the pages' list lies behind the pane toggle; the list's second row.
    planner.user().click(settings, {17, 15});
    look::wait_for_pixels(planner.user(), settings, "the pages' list over the page", [](const Shot& shot) {
        return look::text_bands(shot, {40, 30, 200, 80}).size() == 2;
    });
    planner.user().click(settings, {70, 92});
    planner.user().resize(settings, 560, 400);
    look::wait_for_pixels(planner.user(), settings, "Settings at its shorter size",
                          [](const Shot& shot) { return shot.height == 400; });
    return settings;
}

// A page ready to scroll: the window it is in, a point over it, a part of it
// that moves when it scrolls and the column its scroll bar lies in.
struct Page {
    xcb_window_t window = 0;
    Point over;
    Rect part;
    Rect bar;
};

struct PageCase {
    const char* page;
    std::function<Page(PlannerOnDisplay&)> open;
};

Page organize_page(PlannerOnDisplay& planner) {
    open_organize_page_with_lists(planner, 8);
    // The page's top down to its list name field, right of where the field's
    // caret blinks; the lists below it may still be coming in.
    return {planner.window(), {700, 500}, {400, 98, 600, 40}, {1220 - kBarWidth, 88, kBarWidth, 712}};
}

Page short_servers_page(PlannerOnDisplay& planner) {
    open_tool_page(planner, 9);
    planner.resize(1220, 400);
    return {planner.window(), {700, 250}, kPageTop, {1220 - kBarWidth, 88, kBarWidth, 312}};
}

Page short_orbel_page(PlannerOnDisplay& planner) {
    const xcb_window_t settings = open_short_orbel_settings(planner);
    // Its content starts below the row of the pane toggle.
    return {settings, {400, 250}, {270, 40, 260, 100}, {560 - kBarWidth, 32, kBarWidth, 368}};
}

Page new_task_editor(PlannerOnDisplay& planner) {
    planner.click(kNewTask);
    const Rect editor{630, 90, 580, 700};
    planner.wait_for_pixels("the new task's editor",
                            [&](const Shot& shot) { return look::text_bands(shot, editor).size() >= 8; });
    return {planner.window(), {900, 400}, {640, 300, 560, 200}, {1220 - kBarWidth, 88, kBarWidth, 712}};
}

// Once the page shows it is taller than its window: its scroll bar's thumb shows.
Shot wait_until_scrollable(PlannerOnDisplay& planner, const Page& page) {
    return look::wait_for_pixels(planner.user(), page.window, "the page's scroll bar",
                                 [&](const Shot& shot) { return thumb_in(shot, page.bar).has_value(); });
}

TEST(EveryPage, ScrollsByTheWheel) {
    for (const PageCase& c : {PageCase{"the organize page", organize_page},
                              PageCase{"the servers page in a short window", short_servers_page},
                              PageCase{"the Orbel settings page in a short window", short_orbel_page}}) {
        SCOPED_TRACE(c.page);
        PlannerOnDisplay planner;
        const Page page = c.open(planner);
        const Shot before = wait_until_scrollable(planner, page);
        planner.user().wheel(page.window, page.over, 3);
        look::wait_for_pixels(planner.user(), page.window, "the page moved by the wheel",
                              [&](const Shot& shot) { return look::moved_up(before, shot, page.part, 40); });
        planner.close();
    }
}

// The keys go to the focused control; what it leaves over moves the page it is in.
TEST(EveryPage, ScrollsByTheKeysTheFocusedControlLeavesOver) {
    struct Case {
        const char* page;
        std::function<Page(PlannerOnDisplay&)> open;
        std::function<void(PlannerOnDisplay&)> focus;  // onto a control at the page's top
        xcb_keysym_t key;
    };
    auto nothing = [](PlannerOnDisplay&) {};
    for (const Case& c : {
             // The list name field kept the focus; a text field keeps End but not Page Down.
             Case{"Page Down in the organize page's list name field", organize_page, nothing, keys::page_down},
             // New task focuses the title.
             Case{"Page Down in the editor's title", new_task_editor, nothing, keys::page_down},
             // The clicked sidebar row has the focus: Tab goes to the page's first control.
             Case{"End on the Orbel page's first button", short_orbel_page,
                  [](PlannerOnDisplay& planner) { planner.press(keys::tab); }, keys::end},
         }) {
        SCOPED_TRACE(c.page);
        PlannerOnDisplay planner;
        const Page page = c.open(planner);
        c.focus(planner);
        const Shot before = wait_until_scrollable(planner, page);
        const Band thumb = *thumb_in(before, page.bar);
        planner.press(c.key);
        look::wait_for_pixels(planner.user(), page.window, "the page moved down by the key", [&](const Shot& shot) {
            const std::optional<Band> now = thumb_in(shot, page.bar);
            return now && now->top > thumb.top + 20 && look::region_changed(before, shot, page.part);
        });
        planner.close();
    }
}

TEST(EveryPage, ShowsTheControlTabMovesTheFocusTo) {
    PlannerOnDisplay planner;
    const Page editor = new_task_editor(planner);
    // The tag name field, the editor's last control in view at 1220 x 800; the
    // control after its Add tag button lies below the window's edge.
    planner.click({875, 779});
    const Shot before = planner.shot();
    planner.press(keys::tab);
    planner.press(keys::tab);
    planner.wait_for_pixels("the editor moved to the focused control",
                            [&](const Shot& shot) { return look::moved_up(before, shot, editor.part, 16); });
    planner.close();
}

TEST(EveryPage, FollowsItsScrollBarsThumbAndTrack) {
    PlannerOnDisplay planner;
    const Page page = organize_page(planner);
    const Shot at_top = wait_until_scrollable(planner, page);
    const Band thumb = *thumb_in(at_top, page.bar);
    const int x = page.bar.x + page.bar.width / 2;

    // The thumb taken and dragged down.
    planner.user().move_to(planner.window(), {x, thumb.middle()});
    planner.user().button(1, true);
    planner.user().move_to(planner.window(), {x, thumb.middle() + 40});
    planner.user().move_to(planner.window(), {x, thumb.middle() + 80});
    planner.user().button(1, false);
    const Shot dragged = planner.wait_for_pixels("the page following the thumb", [&](const Shot& shot) {
        const std::optional<Band> now = thumb_in(shot, page.bar);
        return now && now->top >= thumb.top + 70 && look::region_changed(at_top, shot, page.part);
    });

    // A click on the track below the thumb moves a page further.
    const Band moved = *thumb_in(dragged, page.bar);
    planner.click({x, page.bar.y + page.bar.height - 10});
    planner.wait_for_pixels("the page moved by the track", [&](const Shot& shot) {
        const std::optional<Band> now = thumb_in(shot, page.bar);
        return now && now->top > moved.top + 20 && look::region_changed(dragged, shot, page.part);
    });
    planner.close();
}

// A thumb taken goes on following the pointer once it leaves the window, the
// page's bar as the sidebar list's.
TEST(EveryPage, ItsThumbFollowsThePointerOffTheWindow) {
    auto short_sidebar = [](PlannerOnDisplay& planner) {
        planner.resize(1220, 450);
        return Page{planner.window(), {100, 300}, {0, 130, 220, 60}, {229, 120, 8, 320}};
    };
    for (const PageCase& c : {PageCase{"the organize page", organize_page},
                              PageCase{"the sidebar in a short window", short_sidebar}}) {
        SCOPED_TRACE(c.page);
        PlannerOnDisplay planner;
        const Page page = c.open(planner);
        const Shot at_top = wait_until_scrollable(planner, page);
        const Band thumb = *thumb_in(at_top, page.bar);
        planner.user().move_to(planner.window(), {page.bar.x + page.bar.width / 2, thumb.middle()});
        planner.user().button(1, true);
        // Past the window's right edge at once, then down in small steps there.
        for (int step = 0; step <= 8; ++step) planner.user().move_to(planner.window(), {1400, thumb.middle() + 5 * step});
        planner.user().button(1, false);
        planner.wait_for_pixels("the page following the thumb", [&](const Shot& shot) {
            const std::optional<Band> now = thumb_in(shot, page.bar);
            return now && now->top >= thumb.top + 20 && look::region_changed(at_top, shot, page.part);
        });
        planner.close();
    }
}

}  // namespace
}  // namespace tavrin::x11_tests
