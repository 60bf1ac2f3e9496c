// Popups and windows as a person meets them: drop-downs and the calendar read
// well in the dark theme, any due date is reached by the mouse, the keys and the
// wheel, what closes a popup acts nowhere else, and the About window fits its
// content under a title a window manager shows as written. Judged from pixels,
// the window properties and the database file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "planner_on_display.hpp"
#include "yat/platform/testing/contrast.hpp"
#include "yat/testing/hang_guard.hpp"

namespace tavrin::x11_tests {
namespace {

using yat::platform::testing::band_contrast;
using yat::platform::testing::contrast_ratio;
using yat::platform::testing::dominant_colour;
using yat::platform::testing::region_changed;
using yat::platform::testing::text_bands;
namespace cal = std::chrono;

// Where things are in the 1220 x 800 window of a fresh start, with one task
// selected and its due date switched on.
constexpr Point kFirstRowsCompleteButton{305, 319};
constexpr Point kSortBy{385, 263};
constexpr Rect kSortByLines{322, 284, 126, 88};
constexpr Point kBesideTheCompleteSwitch{1000, 368};
constexpr Point kDueDateSwitch{778, 494};
constexpr Point kDueDateButton{773, 536};
// The calendar opens above its field, for there is no room for it below: its
// text's column, its month's name, its next button, and the middle of its
// first week's Sunday.
constexpr Rect kCalendar{726, 245, 280, 270}, kMonthName{726, 245, 200, 30};
constexpr Point kNextMonth{988, 261}, kFirstWeekSunday{746, 317};
constexpr int kDayWidth = 40, kWeekHeight = 36;
// The due date's row about its button, the button's left and right edges, and
// the editor's details above the row, away from where the pointer goes.
constexpr Rect kDueDateRow{640, 512, 400, 43};
constexpr std::pair<int, int> kDueDateButtonEdges{718, 828};
constexpr Rect kAboveTheDueDate{630, 320, 580, 150};
// The editor's details card, the first row's detail line (its due date last) and the date button's text.
constexpr Rect kDetails{630, 340, 580, 310}, kRowDetail{355, 331, 245, 20}, kDueDateText{726, 527, 95, 18};

cal::year_month_day local_today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return cal::year{local.tm_year + 1900} / cal::month(static_cast<unsigned>(local.tm_mon + 1)) /
           cal::day(static_cast<unsigned>(local.tm_mday));
}

// The same day `count` months on, or that month's last day when it is shorter.
cal::year_month_day months_on(cal::year_month_day day, int count) {
    cal::year_month month = cal::year_month(day.year(), day.month()) + cal::months(count);
    cal::day last = cal::year_month_day_last(month.year(), cal::month_day_last(month.month())).day();
    return month / std::min(day.day(), last);
}

std::string iso(cal::year_month_day day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                  static_cast<unsigned>(day.day()));
    return text;
}

// The last word of the text in `region` as the count of its ink pixels in each
// column: the same text in the same font gives the same counts.
std::vector<int> last_word(const Shot& shot, Rect region) {
    const std::uint32_t background = dominant_colour(shot, region);
    std::vector<int> columns;
    for (int x = region.x; x < region.x + region.width; ++x) {
        int ink = 0;
        for (int y = region.y; y < region.y + region.height; ++y) ink += contrast_ratio(shot.at(x, y), background) > 1.5;
        columns.push_back(ink);
    }
    while (!columns.empty() && columns.back() == 0) columns.pop_back();
    // A word ends at a gap of four blank columns, wider than any between its glyphs.
    std::size_t start = columns.size();
    for (int blank = 0; start > 0 && blank < 4; --start) blank = columns[start - 1] == 0 ? blank + 1 : 0;
    columns.erase(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(start));
    while (!columns.empty() && columns.front() == 0) columns.erase(columns.begin());
    return columns;
}

// How far two words' column counts differ, from 0 (alike) to 1, at the best of a pixel's shift either way.
double difference(const std::vector<int>& a, const std::vector<int>& b) {
    double best = 1;
    for (int shift : {-1, 0, 1}) {
        int apart = 0, total = 0;
        for (int x = -1; x < static_cast<int>(std::max(a.size(), b.size())) + 1; ++x) {
            auto of = [](const std::vector<int>& word, int at) {
                return at >= 0 && at < static_cast<int>(word.size()) ? word[static_cast<std::size_t>(at)] : 0;
            };
            apart += std::abs(of(a, x) - of(b, x + shift));
            total += of(a, x) + of(b, x + shift);
        }
        if (total > 0) best = std::min(best, static_cast<double>(apart) / total);
    }
    return best;
}

// The middle of a day's button in the calendar showing its month: the week starts on Sunday.
Point cell_of(cal::year_month_day day) {
    unsigned lead = cal::weekday(cal::sys_days(day.year() / day.month() / 1)).c_encoding();
    unsigned at = lead + static_cast<unsigned>(day.day()) - 1;
    return {kFirstWeekSunday.x + static_cast<int>(at % 7) * kDayWidth,
            kFirstWeekSunday.y + static_cast<int>(at / 7) * kWeekHeight};
}

// Whether the calendar in `shot` fills today's day in the accent, where it
// stands when the week starts on Sunday: the edge of its cell against the same
// place in the next day's (the day before's on a Saturday), as the calendar's
// own edge is inside a Sunday's cell.
bool marks_today(const Shot& shot, cal::year_month_day today) {
    const Point now = cell_of(today);
    const int beside = now.x == kFirstWeekSunday.x + 6 * kDayWidth ? -kDayWidth : kDayWidth;
    return contrast_ratio(dominant_colour(shot, {now.x - 16, now.y - 3, 5, 6}),
                          dominant_colour(shot, {now.x - 16 + beside, now.y - 3, 5, 6})) > 3;
}

// The date's row comes in where the List row was: its label is the wider one,
// reaching where the List row's box starts.
bool shows_due_date_row(const Shot& shot) {
    const std::vector<Band> label = text_bands(shot, {644, 526, 36, 20});
    return label.size() == 1 && label[0].right >= 676;
}

// An open calendar's lines: its month, its weekdays and five or six weeks,
// less one where today's filled day stands just above the chosen day's ring
// and the two run into one; its column shows fewer when it is closed.
constexpr std::size_t kOpenCalendarLines = 6;

// The calendar shows over its text's column, which `closed` showed without it.
Shot wait_for_calendar(PlannerOnDisplay& planner, const Shot& closed) {
    return planner.wait_for_pixels("the calendar", [&](const Shot& shot) {
        return region_changed(closed, shot, kCalendar) && text_bands(shot, kCalendar).size() >= kOpenCalendarLines;
    });
}
Shot open_calendar(PlannerOnDisplay& planner) {
    const Shot closed = planner.shot();
    planner.click(kDueDateButton);
    return wait_for_calendar(planner, closed);
}
// Below the calendar the editor's rows show fewer lines in its column than it has.
void wait_for_calendar_closed(PlannerOnDisplay& planner, std::string_view how) {
    planner.wait_for_pixels("the calendar closed by " + std::string(how),
                            [&](const Shot& shot) { return text_bands(shot, kCalendar).size() < kOpenCalendarLines; });
}

// A fresh planner's first task, "Buy milk", open in its editor and due today by its switch.
cal::year_month_day open_a_task_due_today(PlannerOnDisplay& planner) {
    planner.capture({"Buy milk"});
    planner.click(kFirstRow);
    planner.wait_for_pixels("the task's editor", [](const Shot& shot) { return text_bands(shot, kEditor).size() >= 8; });
    planner.click(kDueDateSwitch);
    const cal::year_month_day today = local_today();
    planner.wait_for_document("the task due today",
                              [&](const std::string& json) { return field_of(json, "due") == iso(today); });
    planner.wait_for_pixels("the due date's row", shows_due_date_row);
    return today;
}

TEST(PlannerPopups, InTheDarkThemeTheDropDownsAndTheCalendarReadAndAnyDueDateIsReachedByMouseKeysAndWheel) {
    PlannerOnDisplay planner({"YAT_THEME=dark"});
    // The Sort by drop-down: each of its lines readable on its own fill.
    const Shot rest = planner.shot();
    planner.click(kSortBy);
    const Shot sorting = planner.wait_for_pixels("the Sort by lines", [](const Shot& shot) {
        return text_bands(shot, kSortByLines).size() == 3;
    });
    for (const Band& line : text_bands(sorting, kSortByLines))
        EXPECT_GE(band_contrast(sorting, line, kSortByLines), 4.5) << "the line at " << line.top;
    planner.press(keys::escape);
    planner.wait_for_pixels("the drop-down closed", [&](const Shot& shot) { return !region_changed(rest, shot, kSortByLines); });

    planner.click(kCaptureField);
    planner.type("Buy milk");
    planner.press(keys::enter);
    planner.wait_for_document("the task", [](const std::string& json) { return is_titled(json, "task", "Buy milk"); });
    planner.click(kFirstRow);
    planner.wait_for_pixels("the task's editor", [](const Shot& shot) { return text_bands(shot, kEditor).size() >= 8; });
    // A click on the blank rest of the Complete row does nothing; the due date's switch dates it today.
    planner.click(kBesideTheCompleteSwitch);
    planner.click(kDueDateSwitch);
    const cal::year_month_day today = local_today();
    std::string task = planner.wait_for_document(
        "the task due today", [&](const std::string& json) { return field_of(json, "due") == iso(today); });
    EXPECT_NE(field_of(task, "done"), "1") << "the click beside the Complete switch";
    planner.wait_for_pixels("the due date's row", shows_due_date_row);
    // Its header, its weekdays and its weeks all read; today's day is filled in the accent.
    const Shot calendar = open_calendar(planner);
    for (const Band& line : text_bands(calendar, kCalendar))
        EXPECT_GE(band_contrast(calendar, line, kCalendar), 4.5) << "the calendar's line at " << line.top;
    EXPECT_TRUE(marks_today(calendar, today)) << "today's day marked";

    // Escape after a move of the keys, and a press outside on the row's Complete
    // button, close it and change nothing: the next opening starts from today.
    planner.press(keys::right);
    planner.press(keys::escape);
    wait_for_calendar_closed(planner, "Escape");
    open_calendar(planner);
    planner.click(kFirstRowsCompleteButton);
    wait_for_calendar_closed(planner, "a press outside");
    open_calendar(planner);
    planner.press(keys::page_down);
    planner.press(keys::enter);
    const cal::year_month_day next_month = months_on(today, 1);
    task = planner.wait_for_document("the task due a month on by Page Down",
                                     [&](const std::string& json) { return field_of(json, "due") == iso(next_month); });
    EXPECT_NE(field_of(task, "done"), "1") << "the press that closed the calendar over the row's Complete button";

    // By the mouse: the next month's tenth, two months from today.
    open_calendar(planner);
    const Shot before_turn = planner.shot();
    planner.click(kNextMonth);
    planner.wait_for_change(before_turn, kMonthName, "the next month's name");
    const cal::year_month_day tenth = months_on(today, 2).year() / months_on(today, 2).month() / cal::day(10);
    planner.click(cell_of(tenth));
    planner.wait_for_document("the task due on a day clicked two months on",
                              [&](const std::string& json) { return field_of(json, "due") == iso(tenth); });

    // By the wheel: a notch towards the person turns a month, Enter takes the same day there.
    const Shot before_wheel = open_calendar(planner);
    planner.user().wheel(planner.window(), {kCalendar.x + kCalendar.width / 2, kCalendar.y + 150}, 1);
    planner.wait_for_change(before_wheel, kMonthName, "the month turned by the wheel");
    planner.press(keys::enter);
    planner.wait_for_document("the task due a month after by the wheel", [&](const std::string& json) {
        return field_of(json, "due") == iso(months_on(tenth, 1));
    });
    // The row writes its due date as the date button does, in the locale's form.
    planner.wait_for_pixels("the row's due date as the date button's", [&](const Shot& shot) {
        const std::vector<int> in_row = last_word(shot, kRowDetail), on_button = last_word(shot, kDueDateText);
        return on_button.size() > 30 && difference(in_row, on_button) < 0.2;
    });
    planner.close();
}

// The due date is one Tab stop, on its button, and Enter opens its calendar.
// Once open, the calendar keeps the keys whatever part of it was clicked: after
// its next button, a key moves its day and Enter takes that day, and the page
// under it stays where it was.
TEST(PlannerPopups, TheDueDateIsOneTabStopAndItsCalendarKeepsTheKeysAfterAClickOnItsNextButton) {
    PlannerOnDisplay planner;
    const cal::year_month_day today = open_a_task_due_today(planner);
    // From the switch just clicked, Tab goes to the date that came in below it,
    // before the List and Colour rows: ringed as wide as its button.
    const Shot resting = planner.shot();
    planner.press(keys::tab);
    const Shot ringed = planner.wait_for_change(resting, kDetails, "the focus moving on");
    ASSERT_TRUE(region_changed(resting, ringed, kDueDateRow)) << "the first Tab from the switch missed the date";
    int left = kDueDateRow.x + kDueDateRow.width, right = kDueDateRow.x;
    for (int x = kDueDateRow.x; x < kDueDateRow.x + kDueDateRow.width; ++x)
        if (region_changed(resting, ringed, {x, kDueDateRow.y, 1, kDueDateRow.height})) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    EXPECT_NEAR(left, kDueDateButtonEdges.first, 3) << "the ring's left edge";
    EXPECT_NEAR(right, kDueDateButtonEdges.second, 3) << "the ring's right edge";
    planner.press(keys::enter);
    wait_for_calendar(planner, ringed);
    planner.press(keys::escape);
    wait_for_calendar_closed(planner, "Escape");

    struct Case {
        const char* key_name;
        xcb_keysym_t key;
        // The day the key moves to from the same day of the month the next button shows.
        cal::sys_days (*moved)(cal::year_month_day shown);
    };
    const Case cases[] = {
        {"Page Down", keys::page_down, [](cal::year_month_day shown) { return cal::sys_days(months_on(shown, 1)); }},
        {"Right", keys::right, [](cal::year_month_day shown) { return cal::sys_days(shown) + cal::days(1); }},
        {"Down", keys::down, [](cal::year_month_day shown) { return cal::sys_days(shown) + cal::days(7); }},
    };
    cal::year_month_day due = today;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key_name);
        const Shot open = open_calendar(planner);
        planner.click(kNextMonth);
        planner.wait_for_change(open, kMonthName, "the next month's name");
        planner.press(c.key);
        planner.press(keys::enter);
        due = cal::year_month_day(c.moved(months_on(due, 1)));
        planner.wait_for_document(std::string("the task due on the day ") + c.key_name + " moved to",
                                  [&](const std::string& json) { return field_of(json, "due") == iso(due); });
        wait_for_calendar_closed(planner, "Enter");
        EXPECT_FALSE(region_changed(resting, planner.shot(), kAboveTheDueDate)) << "the editor scrolled";
    }
    planner.close();
}

// Chooses English in the Language row of the open Settings window.
void choose_english_in_settings(PlannerOnDisplay& planner, xcb_window_t settings) {
    // Its box, right-aligned in its card, shows the choice; its drop-down opens below it: System, then English.
    const Shot closed = yat::platform::testing::wait_for_pixels(
        planner.user(), settings, "the Language box",
        [](const Shot& shot) { return text_bands(shot, {395, 165, 80, 25}).size() == 1; });
    planner.user().click(settings, {450, 177});
    yat::platform::testing::wait_for_change(planner.user(), settings, closed, {395, 228, 110, 24},
                                            "the Language choices");
    planner.user().click(settings, {428, 240});
}

// With a task open in its editor, a change of language in Settings rewrites
// its date button and its calendar at once, as it does the rows' dates.
TEST(PlannerPopups, TheDueDatesButtonAndCalendarFollowTheLanguageChosenInSettings) {
    // British English writes the day first and starts the week on Monday; English, when chosen, neither.
    PlannerOnDisplay planner({"YAT_LOCALE=en-GB"});
    const cal::year_month_day today = open_a_task_due_today(planner);
    // Due on the month's last day, which neither form writes as it writes the month.
    open_calendar(planner);
    planner.press(keys::end);
    planner.press(keys::enter);
    const cal::year_month_day last = today.year() / today.month() / cal::last;
    planner.wait_for_document("the task due on the month's last day",
                              [&](const std::string& json) { return field_of(json, "due") == iso(last); });
    wait_for_calendar_closed(planner, "Enter");
    // Off the date button: the pointer goes to Settings and back, and the
    // button's hover going with it is no change of its date.
    planner.user().move_to(planner.window(), kPointerAtRest);
    const Shot british = planner.wait_for_still_pixels("the date button's date", [](const Shot& shot) {
        return last_word(shot, kDueDateText).size() > 30;
    });

    planner.press('a', {keys::control});  // nothing bound: lets the pointer rest in the window for the keys
    planner.press(',', {keys::control});
    const xcb_window_t settings = planner.wait_for_window("Settings");
    yat::platform::testing::wait_for_pixels(planner.user(), settings, "the content of Settings", shows_settings_page);
    choose_english_in_settings(planner, settings);
    planner.user().ask_to_close(settings);
    yat::testing::wait_until("Settings to close", [&] { return !planner.user().viewable(settings); });
    // The button writes the month first now, as the row does. The two may be
    // drawn by different frames: the wait is for the one that shows both.
    planner.wait_for_pixels("the date button's date in English, as the row writes it", [&](const Shot& shot) {
        return region_changed(british, shot, kDueDateText) &&
               difference(last_word(shot, kRowDetail), last_word(shot, kDueDateText)) < 0.2;
    });
    EXPECT_TRUE(marks_today(open_calendar(planner), today)) << "today where a calendar starting on Sunday has it";
    planner.close();
}

// The menus and the About window leave the file and the main window as they
// were: they borrow a shared start.
class PlannerMenus : public SharedPlanner {};

TEST_F(PlannerMenus, MenusDropBelowTheirTitlesAndTheAboutWindowFitsItsContentUnderItsTitleAsWritten) {
    PlannerOnDisplay& planner = light();
    // The Help menu hangs from the menu bar's bottom edge, its title in the middle of the bar.
    const Rect help_title{150, 0, 45, 40}, below_help{150, 30, 80, 40};
    const Shot rest = planner.shot();
    planner.click({170, 20});
    const Shot menu = planner.wait_for_pixels("the Help menu's About", [&](const Shot& shot) {
        return text_bands(shot, {150, 40, 80, 40}).size() == 1;
    });
    const std::vector<Band> title = text_bands(menu, help_title);
    ASSERT_EQ(title.size(), 1u);
    int menu_top = below_help.y;
    while (menu_top < below_help.y + below_help.height && !region_changed(rest, menu, {150, menu_top, 80, 1})) ++menu_top;
    EXPECT_NEAR(title[0].middle(), menu_top / 2.0, 3) << "the title over a menu starting at " << menu_top;

    planner.click({178, 59});  // About
    const xcb_window_t about = planner.wait_for_window("About Tavrin");
    // What a window manager shows: the title without its invisible direction marks.
    EXPECT_EQ(planner.user().property(about, "_NET_WM_NAME"), "About Tavrin");
    EXPECT_EQ(planner.user().property(about, "WM_NAME"), "About Tavrin");
    expect_names_the_planner(planner, about);
    // As high as its name, version and link need, not the height it was asked with.
    yat::platform::testing::wait_for_pixels(planner.user(), about, "the About window fitted to its content",
                                            [](const Shot& shot) {
                                                const std::vector<Band> lines = text_bands(shot, {0, 0, shot.width, shot.height});
                                                return shot.height < 480 && lines.size() >= 3 &&
                                                       lines.back().bottom >= shot.height - 50;
                                            });
    planner.user().ask_to_close(about);
    yat::testing::wait_until("the About window to close", [&] { return !planner.user().viewable(about); });
}

// The rows of `column` where the two shots differ across much of its width (a
// fill came or went behind the text), as bands, top first.
std::vector<Band> filled_rows(const Shot& before, const Shot& after, Rect column) {
    std::vector<Band> bands;
    for (int y = column.y; y < column.y + column.height; ++y) {
        int changed = 0;
        for (int x = column.x; x < column.x + column.width; ++x) changed += before.at(x, y) != after.at(x, y);
        if (changed * 2 < column.width) continue;
        if (!bands.empty() && bands.back().bottom == y) ++bands.back().bottom;
        else bands.push_back({y, y + 1, column.x, column.x + column.width});
    }
    return bands;
}

// The Edit menu opened by the pointer shows no highlight; the first Down
// highlights its first item, the next one its second: a band of the hover fill
// behind the item's text.
TEST_F(PlannerMenus, TheEditMenuOpenedByThePointerShowsTheHighlightTheArrowsMove) {
    PlannerOnDisplay& planner = light();
    const Point edit_title{67, 8};
    const Rect edit_items{50, 40, 80, 170};  // the column the items' texts stand in
    const Shot rest = planner.shot();
    planner.click(edit_title);
    std::vector<Band> items;
    const Shot opened = planner.wait_for_pixels("the Edit menu's five items", [&](const Shot& shot) {
        items = text_bands(shot, edit_items);
        return items.size() == 5;
    });
    for (std::size_t down = 1; down <= 2; ++down) {
        SCOPED_TRACE(down);
        planner.press(keys::down);
        std::vector<Band> bands;
        planner.wait_for_pixels("the highlight on the next item", [&](const Shot& shot) {
            bands = filled_rows(opened, shot, edit_items);
            return bands.size() == 1 && bands[0].top <= items[down - 1].top && bands[0].bottom >= items[down - 1].bottom;
        });
        EXPECT_GE(bands[0].bottom - bands[0].top, 20) << "a band as high as the item";
    }
    planner.press(keys::escape);
    planner.wait_for_pixels("the menu closed", [&](const Shot& shot) { return !region_changed(rest, shot, edit_items); });
}

}  // namespace
}  // namespace tavrin::x11_tests
