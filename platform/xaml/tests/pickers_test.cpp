// The colour, date and time pickers: their events from code and from the
// user's clicks and typing, and what their fields show.
#include <chrono>
#include <ctime>
#include <functional>
#include <span>
#include <string>

#include "xaml_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/platform/xaml/pickers.hpp"

namespace xaml_tests {
namespace {

using ::xaml::Windows::Foundation::DateTime;
using ::xaml::Windows::Foundation::IReference;
using ::xaml::Windows::Foundation::TimeSpan;
using ::xaml::Windows::Foundation::clock;
using std::chrono::hours;
using std::chrono::minutes;

// The result is noon in the machine's own time zone, so the date stays the intended one even if a
// conversion shifts it by some hours. The fields of std::tm count years from 1900 and months from
// 0: for 15 March 2026 they are 126, 2 and 15.
DateTime local_noon(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    // A negative value has mktime work out for itself whether daylight saving time applies on that
    // date. A fixed 0 or 1 could move the result by an hour.
    t.tm_isdst = -1;
    return clock::from_time_t(std::mktime(&t));
}
// Undoes local_noon: localtime_r uses the same local zone as mktime did, so the day comes back
// unchanged wherever the tests run. Reading it in UTC instead could give a neighbouring day in
// some zones.
int day_of_month(const DateTime& time) {
    std::time_t t = clock::to_time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_mday;
}

// Puts the element at (10, 10) under the root and runs one frame, so that it has a place on the
// screen before a test clicks it. The handle returned is the one passed in, which lets a test
// create and place an element in one expression.
template <class T>
T put(driver::Driver& d, T element) {
    muxc::Canvas::SetLeft(element, 10);
    muxc::Canvas::SetTop(element, 10);
    d.root().Children().Append(element);
    d.frame();
    return element;
}

// The tests reach a picker's parts by their position in the visual tree, since the parts carry no
// names here. A change to the order or nesting of those parts therefore means changing the indices
// used throughout the tests.
mux::DependencyObject child(const mux::DependencyObject& of, std::int32_t i) {
    return media::VisualTreeHelper::GetChild(of, i);
}
// The content of the one open drop-down, inside its frame.
mux::DependencyObject drop_down(const mux::UIElement& owner) {
    auto popups = media::VisualTreeHelper::GetOpenPopupsForXamlRoot(owner.XamlRoot());
    // Two open popups fail here as well as none, so the caller can't be handed the parts of some
    // other picker's drop-down.
    if (popups.size() != 1) throw std::runtime_error("no drop-down open");
    // The popup's own child is the frame and the frame's first child is the content: a
    // CalendarView for the date picker, the columns and the accept button for the time picker.
    return child(popups[0].Child(), 0);
}
// Works on a picker's field, which is a button holding a boxed string. Any other element, or other
// content, throws instead of giving an empty text.
hstring shown(const mux::DependencyObject& field) {
    return unbox_value<hstring>(field.as<muxc::Button>().Content());
}

TEST(XamlPickers, AColorPickerTakesColoursFromCodeAndFromItsHexBox) {
    run([] {
        driver::Driver d(400, 300);
        auto picker = put(d, muxc::ColorPicker());
        std::vector<std::pair<std::uint32_t, std::uint32_t>> changes;
        // Packs the colour as 0xAARRGGBB, the form argb takes, so that a failed comparison prints
        // numbers that can be read against the test. The channels are widened to 32 bits before
        // the shift.
        auto word = [](::xaml::Windows::UI::Color c) {
            return std::uint32_t{c.A} << 24 | std::uint32_t{c.R} << 16 | std::uint32_t{c.G} << 8 | c.B;
        };
        // Old and new colour are kept together, so the list shows how often the event came and
        // also that each change starts from the colour the one before ended with.
        picker.ColorChanged([&](const muxc::ColorPicker&, const muxc::ColorChangedEventArgs& e) {
            changes.emplace_back(word(e.OldColor()), word(e.NewColor()));
        });
        // The hex box is the second part inside the picker's frame. It is looked up once and used
        // to the end, so switching alpha on must keep this same box.
        auto hex = child(child(picker, 0), 1).as<muxc::TextBox>();
        picker.Color(argb(0xFFFF3366));
        picker.Color(argb(0xFFFF3366));  // the colour in effect: nothing
        // With alpha off the box shows six digits and leaves the opaque FF out.
        EXPECT_EQ(hex.Text(), hstring(u"#FF3366"));
        // The click gives the box the keyboard, and selecting everything makes the typed digits
        // replace the old text. Without SelectAll they would be inserted into "#FF3366".
        d.click(hex);
        hex.SelectAll();
        d.type(u"336699");
        // Return is what takes the typed text as the colour. The text is typed without its "#",
        // which the box adds when it shows the colour.
        d.press(VK_RETURN);
        hex.SelectAll();
        d.type(u"12");  // not a colour: the box shows the colour there is again
        d.press(VK_RETURN);
        EXPECT_EQ(hex.Text(), hstring(u"#336699"));
        // Switching alpha on rewrites the text at once, with the alpha digits in front. The colour
        // itself stays, so this adds nothing to the list of changes.
        picker.IsAlphaEnabled(true);
        EXPECT_EQ(hex.Text(), hstring(u"#FF336699"));
        hex.SelectAll();
        d.type(u"80112233");
        d.press(VK_RETURN);
        // Three events come out of two calls from code and three entries by keyboard. The repeated
        // colour and the refused "12" leave no pair, and the first old value shows that a new
        // picker starts at opaque white.
        EXPECT_EQ(changes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                               {0xFFFFFFFF, 0xFFFF3366}, {0xFFFF3366, 0xFF336699}, {0xFF336699, 0x80112233}}));
        // The list has been compared by now, so the changes made from here on, which only prepare
        // the picture, don't disturb it.
        picker.IsAlphaEnabled(false);
        picker.Color(argb(0xFF00AA00));
        d.frame();
        auto shot = yat::platform::win32::capture_window(d.window());
        ASSERT_TRUE(shot);
        // Pixels lie row by row, and client_top skips what the window has above its client area.
        // The point tested is x = 100, y = 30, which is 90 across and 20 down inside the picker
        // placed at (10, 10), and it must show the colour just set.
        EXPECT_EQ(shot->pixels[static_cast<std::size_t>(shot->client_top + 30) * shot->width + 100], 0xFF00AA00u);
    });
}

TEST(XamlPickers, ACalendarViewSelectsDaysByClickAndReportsEachChange) {
    run([] {
        driver::Driver d(400, 400);
        muxc::CalendarView view;
        view.SetDisplayDate(local_noon(2026, 3, 15));
        // The last selectable day falls in the middle of the month shown, so that days on both
        // sides of the limit can be clicked without turning the month.
        view.MaxDate(local_noon(2026, 3, 20));
        put(d, view);
        // The path runs from the view to its frame, to the header and to the title. The frame's
        // other two parts are the row of weekday names and the grid of days.
        EXPECT_EQ(child(child(child(view, 0), 0), 0).as<muxc::TextBlock>().Text(), hstring(u"March 2026"));
        std::vector<std::string> log;
        // Each event becomes one line, the added days before the removed ones. A replacement
        // reported as a single event reads "+9-2", while two separate events would give two
        // entries and fail the comparison.
        view.SelectedDatesChanged([&](const muxc::CalendarView&, const muxc::CalendarViewSelectedDatesChangedEventArgs& e) {
            std::string line;
            for (auto t : e.AddedDates()) line += "+" + std::to_string(day_of_month(t));
            for (auto t : e.RemovedDates()) line += "-" + std::to_string(day_of_month(t));
            log.push_back(line);
        });
        // The grid's children are the days in order from the 1st, so day n sits at index n - 1.
        // The lookup is repeated for each click, so it holds even if the view builds its days
        // anew.
        auto day = [&](int n) { return child(child(child(view, 0), 2), n - 1).as<mux::UIElement>(); };
        // A date appended from code is reported just as a click is, and gives the "+2" at the head
        // of the log.
        view.SelectedDates().Append(local_noon(2026, 3, 2));
        d.click(day(9));   // Single: replaces the 2nd
        d.click(day(9));   // the selected day again: deselected
        d.click(day(25));  // past MaxDate: cannot be picked
        // The selection is empty at this point, as the 9th was deselected, so the change of mode
        // has nothing to drop and logs nothing. The two clicks after it each add a day and keep
        // the other.
        view.SelectionMode(muxc::CalendarViewSelectionMode::Multiple);
        d.click(day(3));
        d.click(day(4));
        view.SelectionMode(muxc::CalendarViewSelectionMode::Single);  // keeps the first
        // The click on the 25th leaves no trace between "-9" and "+3". The closing "-4" comes from
        // the return to Single, which drops all but the first of the 3rd and the 4th and reports
        // it like any other change.
        EXPECT_EQ(log, (std::vector<std::string>{"+2", "+9-2", "-9", "+3", "+4", "-4"}));
        ASSERT_EQ(view.SelectedDates().Size(), 1u);
        EXPECT_EQ(day_of_month(view.SelectedDates().GetAt(0)), 3);
    });
}

// A calendar in the page: Enter or Space on a month button reached by Tab is
// that button's click, which turns the month and picks no day.
TEST(XamlPickers, AnInlineCalendarsMonthButtonsTakeEnterAndSpaceAsTheirClick) {
    run([] {
        driver::Driver d(400, 400);
        muxc::CalendarView view;
        view.SetDisplayDate(local_noon(2026, 3, 15));
        put(d, view);
        int changes = 0;
        view.SelectedDatesChanged([&](auto&&, auto&&) { ++changes; });
        // The header holds the title, the previous button and the next button, in that order.
        auto header = child(child(view, 0), 0);
        // Reads the title afresh at each call, so the checks below see the month shown after each
        // key.
        auto title = [&] { return ::xaml::to_string(child(header, 0).as<muxc::TextBlock>().Text().str()); };
        auto next = child(header, 2).as<mux::UIElement>();
        auto root = d.root().XamlRoot();
        // Tabs forward until the next button has the focus, comparing by identity. The limit of 50
        // turns a button that Tab can't reach into a failure of the ASSERT below instead of an
        // endless loop.
        for (int tabs = 0; tabs < 50 && mux::Input::FocusManager::GetFocusedElement(root) != IInspectable(next); ++tabs)
            d.press(VK_TAB);
        ASSERT_EQ(mux::Input::FocusManager::GetFocusedElement(root), IInspectable(next)) << "Tab reaches the next month";
        d.press(VK_RETURN);
        EXPECT_EQ(title(), "April 2026");
        // No Tab comes between the two keys, so this also needs the button to keep the focus after
        // it has turned the month.
        d.press(VK_SPACE);
        EXPECT_EQ(title(), "May 2026");
        // Selecting a day would raise the event and fill the list. Both are checked, so neither a
        // silent selection nor a stray event gets by.
        EXPECT_EQ(changes, 0) << "a date change reported";
        EXPECT_EQ(view.SelectedDates().Size(), 0u);
    });
}

TEST(XamlPickers, ACalendarDatePickerOpensOnClickAndTakesThePickedDay) {
    run([] {
        driver::Driver d(400, 400);
        auto picker = put(d, muxc::CalendarDatePicker());
        auto field = child(picker, 0);
        // With no date set the field shows this prompt instead of a date.
        EXPECT_EQ(shown(field), hstring(u"pick a date"));
        std::vector<std::pair<int, int>> changes;  // (old day or 0, new day or 0)
        picker.DateChanged([&](const muxc::CalendarDatePicker&, const muxc::CalendarDatePickerDateChangedEventArgs& e) {
            // Either date can be null, and Value may be asked for only after that has been ruled
            // out. Day 0 doesn't exist, so it stands for "no date" in the pairs.
            changes.emplace_back(e.OldDate() ? day_of_month(e.OldDate().Value()) : 0,
                                 e.NewDate() ? day_of_month(e.NewDate().Value()) : 0);
        });
        picker.Date(local_noon(2026, 3, 29));
        picker.Date(local_noon(2026, 3, 29));  // the date in effect: nothing
        EXPECT_EQ(shown(field), hstring(u"3/29/2026"));
        d.click(field.as<mux::UIElement>());
        ASSERT_TRUE(picker.IsCalendarOpen());
        // The frame lays the drop-down out. Without it the days would have no place yet for the
        // click below to hit.
        d.frame();
        // The drop-down's content is a CalendarView, so the days lie at the same path as in an
        // inline one: its frame, then the third part.
        auto grid = child(child(drop_down(picker), 0), 2);
        d.click(child(grid, 6).as<mux::UIElement>());  // the 7th
        // A picked day closes the calendar by itself, without a separate accept, unlike the time
        // picker.
        EXPECT_FALSE(picker.IsCalendarOpen());
        EXPECT_EQ(shown(field), hstring(u"3/7/2026"));
        d.click(field.as<mux::UIElement>());
        d.click_at(390, 390);  // dismissed: nothing picked
        EXPECT_FALSE(picker.IsCalendarOpen());
        // Null takes the date away and is reported as a change to "no date", the {7, 0} at the
        // end. The dismissed calendar before it adds no pair.
        picker.Date(nullptr);
        EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 29}, {29, 7}, {7, 0}}));
    });
}

// The result is UTF-8, so it compares directly with narrow literals. It is for text blocks; a
// picker's field is a button and is read by shown.
std::string text_of(const mux::DependencyObject& block) { return ::xaml::to_string(block.as<muxc::TextBlock>().Text()); }

// The header, the weekdays' names and the field's date follow the language set
// on the picker or above it, the week starting on that locale's first day.
TEST(XamlPickers, ACalendarWritesItsMonthWeekdaysAndDateInItsLanguage) {
    run([] {
        driver::Driver d(400, 500);
        auto picker = put(d, muxc::CalendarDatePicker());
        picker.Date(local_noon(2026, 3, 9));
        // The calendar is reached through the picker's second child, the popup, then its frame,
        // and that works while it is closed. These parts are fetched once for all languages, so
        // opening again and changing the language must update them in place.
        auto view = child(child(child(picker, 1), 0), 0);
        auto header = child(child(child(view, 0), 0), 0);
        auto weekdays = child(child(view, 0), 1);
        auto days = child(child(view, 0), 2);
        struct Case {
            const char16_t* language;
            std::string month, first, last, date;
            // The column depends on the day the week starts on: a Sunday is column 0 when weeks
            // start on Sunday and column 6 when they start on Monday.
            int column_of_the_first;  // March 1st, 2026 was a Sunday
        };
        // Each row differs in more than the names: for the same 9 March the British form pads with
        // zeros and puts the day first, and the German one uses dots and no padding.
        const Case cases[] = {{u"", "March 2026", "Su", "Sa", "3/9/2026", 0},
                              {u"en-GB", "March 2026", "Mo", "Su", "09/03/2026", 6},
                              {u"de-DE", "M\u00e4rz 2026", "Mo", "So", "9.3.2026", 6}};
        for (const Case& c : cases) {
            SCOPED_TRACE(::xaml::to_string(c.language));
            d.root().Language(c.language);  // inherited down to the calendar in the drop-down
            picker.IsCalendarOpen(true);
            d.frame();
            EXPECT_EQ(text_of(header), c.month);
            EXPECT_EQ(text_of(child(weekdays, 0)), c.first);
            EXPECT_EQ(text_of(child(weekdays, 6)), c.last);
            // The first child of the day grid is the 1st of the month, whatever its weekday; only
            // its column moves.
            EXPECT_EQ(muxc::Grid::GetColumn(child(days, 0).as<mux::FrameworkElement>()), c.column_of_the_first);
            EXPECT_EQ(::xaml::to_string(shown(child(picker, 0))), c.date);
            // Closes the calendar, so that the next language is set while it is shut and the next
            // opening has to show it.
            d.press(VK_ESCAPE);
        }
    });
}

// A step of a person's use of a calendar date picker and what it shows after it.
struct CalendarStep {
    const char* name;
    // What the person does in this step. It runs once, before the frame and the checks.
    std::function<void()> act;
    std::string month;  // shown while open, or "" once closed
    std::string date;   // on the field
};
// Takes each step in turn, a frame after each, and checks what it shows and `also`.
void take_steps(driver::Driver& d, const muxc::CalendarDatePicker& picker, std::span<const CalendarStep> steps,
                const std::function<void()>& also = [] {}) {
    // Down through the popup, its frame, the view and the view's own frame to the header. It is
    // looked up once, before the first step, so the calendar must keep the same header through
    // every opening and turn of the month.
    auto header = child(child(child(child(child(picker, 1), 0), 0), 0), 0);
    for (const CalendarStep& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        d.frame();
        // An empty month doubles as "closed", so each row states both whether the calendar is open
        // and what it shows. The title is not compared once the calendar is closed.
        EXPECT_EQ(picker.IsCalendarOpen(), !step.month.empty());
        if (!step.month.empty()) {
            EXPECT_EQ(text_of(child(header, 0)), step.month);
        }
        // The field is checked while the calendar is open too: moving through days and months must
        // leave the date alone until a day is taken.
        EXPECT_EQ(::xaml::to_string(shown(child(picker, 0))), step.date);
        also();
    }
}

// As a person uses one: the keys move the focused day by day, week and month,
// Enter takes it; the wheel and the header's buttons turn the month; Escape
// and a press outside close it without a change, and the press goes nowhere else.
TEST(XamlPickers, ACalendarDatePickerTakesTheKeysTheWheelAndTheHeadersButtons) {
    run([] {
        driver::Driver d(400, 600);
        auto picker = put(d, muxc::CalendarDatePicker());
        // A real button outside the calendar. Its counter shows whether the press that dismisses
        // the calendar also reaches what lies under the pointer.
        muxc::Button below;
        below.Content(box_value(u"Below"));
        muxc::Canvas::SetLeft(below, 10);
        muxc::Canvas::SetTop(below, 560);
        int below_clicks = 0;
        below.Click([&](auto&&, auto&&) { ++below_clicks; });
        d.root().Children().Append(below);
        picker.Date(local_noon(2026, 1, 30));
        auto field = child(picker, 0).as<mux::UIElement>();
        auto view = child(child(child(picker, 1), 0), 0).as<mux::UIElement>();
        auto header = child(child(view, 0), 0);
        // The key is copied into the returned function, because the parameter is gone by the time
        // the step runs. The driver is held by reference and outlives the steps.
        auto key = [&](WORD k) { return [&d, k] { d.press(k); }; };
        auto open = [&] {
            d.click(field);
            d.frame();
        };
        // The focused day goes from 30 January to the 31st, 7 February, 7 March, 1 March and 28
        // February, which Enter takes. On the second opening Page Up leads to 28 January and
        // Escape drops it. On the third, End stays on 28 February, Up goes to the 21st and Space
        // takes that. The titles alone don't show the day, so each run ends with a date that does.
        const CalendarStep steps[] = {
            {"open", open, "January 2026", "1/30/2026"},
            {"Right", key(VK_RIGHT), "January 2026", "1/30/2026"},
            {"Down: a week on, into February", key(VK_DOWN), "February 2026", "1/30/2026"},
            {"Page Down", key(VK_NEXT), "March 2026", "1/30/2026"},
            {"Home", key(VK_HOME), "March 2026", "1/30/2026"},
            {"Left: the day before", key(VK_LEFT), "February 2026", "1/30/2026"},
            {"Enter takes it", key(VK_RETURN), "", "2/28/2026"},
            {"open again", open, "February 2026", "2/28/2026"},
            {"Page Up", key(VK_PRIOR), "January 2026", "2/28/2026"},
            {"Escape: no change", key(VK_ESCAPE), "", "2/28/2026"},
            {"open by the keys", key(VK_SPACE), "February 2026", "2/28/2026"},
            {"End", key(VK_END), "February 2026", "2/28/2026"},
            {"Up", key(VK_UP), "February 2026", "2/28/2026"},
            {"Space takes it", key(VK_SPACE), "", "2/21/2026"},
            {"open once more", open, "February 2026", "2/21/2026"},
            {"the wheel towards the person", [&] { d.wheel(view, -120); }, "March 2026", "2/21/2026"},
            {"the wheel back twice", [&] {
                 // Two notches back from March pass February and end on January, so each notch
                 // must count as one month.
                 d.wheel(view, 120);
                 d.wheel(view, 120);
             }, "January 2026", "2/21/2026"},
            {"the next button", [&] { d.click(child(header, 2).as<mux::UIElement>()); }, "February 2026", "2/21/2026"},
            {"the previous button", [&] { d.click(child(header, 1).as<mux::UIElement>()); }, "January 2026",
             "2/21/2026"},
            {"a press outside, on a button", [&] { d.click(below); }, "", "2/21/2026"},
        };
        take_steps(d, picker, steps);
        EXPECT_EQ(below_clicks, 0) << "the press that closed the calendar";
        // After a press outside, the focus is on the picker's field and not on the button that was
        // pressed. The same return of the focus is what lets Space open the calendar after Escape
        // in the steps above.
        EXPECT_EQ(::xaml::Microsoft::UI::Xaml::Input::FocusManager::GetFocusedElement(d.root().XamlRoot()),
                  IInspectable(field))
            << "the keys went back to the field";
    });
}

// Back from January, a month at a time by Page Up and by the previous button,
// across three turns of the year: each month is the one before.
TEST(XamlPickers, ACalendarStepsBackAcrossTheTurnOfTheYear) {
    // Being static, the table can be used inside the lambda below, which captures nothing.
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    run([] {
        driver::Driver d(400, 600);
        auto picker = put(d, muxc::CalendarDatePicker());
        auto field = child(picker, 0).as<mux::UIElement>();
        auto header = child(child(child(child(child(picker, 1), 0), 0), 0), 0);
        struct Way {
            const char* name;
            std::function<void()> back;
        };
        // Both ways run through the same loop, because they act on different things: the key moves
        // the focused day, while the button is clicked in the header.
        const Way ways[] = {{"Page Up", [&] { d.press(VK_PRIOR); }},
                            {"the previous button", [&] { d.click(child(header, 1).as<mux::UIElement>()); }}};
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            // The 31st is a day many months lack. Two steps back lies November with 30 days, and
            // the title must still move by exactly one month there, neither staying nor skipping
            // one.
            picker.Date(local_noon(2026, 1, 31));
            d.click(field);
            d.frame();
            ASSERT_EQ(text_of(child(header, 0)), "January 2026");
            // The expected month is worked out apart from the calendar under test. Taking a month
            // from January 2026 gives December 2025, as year_month carries into the year.
            std::chrono::year_month shown = std::chrono::year(2026) / std::chrono::January;
            // Steps 1, 13, 25 and 37 each go from a January to the December before it, the last
            // being December 2022.
            for (int step = 1; step <= 37; ++step) {
                way.back();
                d.frame();
                shown -= std::chrono::months(1);
                // Months count from 1 and the table from 0, hence the 1 taken off.
                EXPECT_EQ(text_of(child(header, 0)), std::string(names[static_cast<unsigned>(shown.month()) - 1]) + " " +
                                                         std::to_string(static_cast<int>(shown.year())))
                    << step << " back";
            }
            // Closes without taking a day, so the date is still 31 January. The second way must
            // then open on January 2026 again and not on the month the first one ended at.
            d.press(VK_ESCAPE);
        }
    });
}

// Whatever part of an open calendar was clicked, the keys stay with it: the
// header's buttons turn the month and leave them on the day, and a press in the
// popup never gives the focus to the page under it. No key pressed in a popup
// scrolls that page.
TEST(XamlPickers, AnOpenPopupKeepsTheKeysWhateverPartOfItWasClicked) {
    run([] {
        driver::Driver d(400, 600);
        muxc::ScrollViewer page;
        page.Width(400);
        page.Height(600);
        muxc::StackPanel column;
        column.IsTabStop(true);  // a page that takes the focus itself, as the application's containers may
        muxc::CalendarDatePicker picker;
        muxc::TimePicker time;
        muxc::Border rest;
        // Makes the column far taller than the 600 of the page. Without something to scroll, a key
        // that slipped through would leave the offset at 0 and the checks would prove nothing.
        rest.Height(3000);
        column.Children().Append(picker);
        column.Children().Append(time);
        column.Children().Append(rest);
        page.Content(column);
        d.root().Children().Append(page);
        d.frame();
        picker.Date(local_noon(2026, 1, 30));
        auto view = child(child(child(picker, 1), 0), 0);
        auto header = child(child(view, 0), 0);
        auto weekdays = child(child(view, 0), 1);
        auto key = [&](WORD k) { return [&d, k] { d.press(k); }; };
        // Takes a function and not an element, so the part is looked up when the step runs and not
        // when the table is built.
        auto click = [&](std::function<mux::DependencyObject()> part) {
            return [&d, part] { d.click(part().as<mux::UIElement>()); };
        };
        // The dates taken show where the focused day was. From 30 January the next button leads to
        // 28 February, Page Down to 28 March, Down to 4 April, and the previous button to 4 March,
        // which Enter takes. Later the click on a weekday's name must leave the keys working, so
        // that Page Up leads from 4 March to 4 February.
        const CalendarStep steps[] = {
            {"open", click([&] { return child(picker, 0); }), "January 2026", "1/30/2026"},
            {"the next button", click([&] { return child(header, 2); }), "February 2026", "1/30/2026"},
            {"Page Down", key(VK_NEXT), "March 2026", "1/30/2026"},
            {"Down", key(VK_DOWN), "April 2026", "1/30/2026"},
            {"the previous button", click([&] { return child(header, 1); }), "March 2026", "1/30/2026"},
            {"Enter takes the day", key(VK_RETURN), "", "3/4/2026"},
            {"open again", click([&] { return child(picker, 0); }), "March 2026", "3/4/2026"},
            {"a weekday's name", click([&] { return child(weekdays, 3); }), "March 2026", "3/4/2026"},
            {"Page Up", key(VK_PRIOR), "February 2026", "3/4/2026"},
            {"Space takes the day", key(VK_SPACE), "", "2/4/2026"},
        };
        take_steps(d, picker, steps, [&] { EXPECT_EQ(page.VerticalOffset(), 0) << "the page behind scrolled"; });
        // A drop-down whose buttons take the focus keeps the keys that would scroll the page.
        d.click(child(time, 0).as<mux::UIElement>());
        d.frame();
        // The calendar is closed by now, so the time picker's drop-down is the only one open, as
        // drop_down requires. Its first column holds the hours, and index 7 is the button for 07,
        // which takes the focus when clicked.
        d.click(child(child(drop_down(time), 0), 7).as<mux::UIElement>());
        for (WORD k : {VK_NEXT, VK_DOWN, VK_END}) {
            d.press(k);
            d.frame();
            EXPECT_EQ(page.VerticalOffset(), 0) << "the page behind the time's drop-down scrolled by key " << k;
        }
    });
}

// Tab reaches each picker once, on its field, which Enter or Space opens; the next Tab leaves it.
TEST(XamlPickers, APickerIsOneTabStopOnItsField) {
    run([] {
        driver::Driver d(400, 600);
        muxc::CalendarDatePicker date;
        muxc::TimePicker time;
        muxc::ColorPicker color;
        struct Case {
            const char* name;
            mux::UIElement picker;
            // The element that must have the focus after one Tab: a part of the picker, not the
            // picker itself.
            mux::DependencyObject stop;
            std::function<bool()> open;  // nothing: the stop does not open anything
            WORD opens_by;
        };
        // The parts are looked up before any picker is in a window, so they must exist from
        // construction. The colour picker's stop is its hex box, which has no drop-down to open.
        const Case cases[] = {
            {"date", date, child(date, 0), [&] { return date.IsCalendarOpen(); }, VK_RETURN},
            {"time", time, child(time, 0), [&] { return time.IsDropDownOpen(); }, VK_SPACE},
            {"colour", color, child(child(color, 0), 1), nullptr, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Takes the column of the case before out of the window, so that only this case's
            // three elements are in the tab order. Each picker is put into a column just once, so
            // none meets a second parent.
            d.root().Children().Clear();
            muxc::StackPanel column;
            muxc::Button before, after;
            column.Children().Append(before);
            column.Children().Append(c.picker);
            column.Children().Append(after);
            d.root().Children().Append(column);
            d.frame();
            auto focused = [&] { return mux::Input::FocusManager::GetFocusedElement(d.root().XamlRoot()); };
            // The button before the picker gives a known start: a single Tab from here must land
            // on the stop.
            before.Focus(mux::FocusState::Keyboard);
            d.press(VK_TAB);
            EXPECT_EQ(focused(), IInspectable(c.stop));
            if (c.open) {
                d.press(c.opens_by);
                d.frame();
                EXPECT_TRUE(c.open());
                // Closing must bring the focus back to the field, otherwise the Tab below would
                // start from somewhere else and miss the button after the picker.
                d.press(VK_ESCAPE);
                d.frame();
                EXPECT_FALSE(c.open());
            }
            d.press(VK_TAB);
            EXPECT_EQ(focused(), IInspectable(after));
        }
    });
}

// An inline calendar is its parts: Tab goes from the element before it through
// its buttons and days and on out, never onto the frame around them.
TEST(XamlPickers, AnInlineCalendarsTabStopsAreItsPartsNotItsFrame) {
    run([] {
        driver::Driver d(400, 600);
        muxc::StackPanel column;
        muxc::Button before, after;
        muxc::CalendarView calendar;
        column.Children().Append(before);
        column.Children().Append(calendar);
        column.Children().Append(after);
        d.root().Children().Append(column);
        d.frame();
        auto focused = [&] { return mux::Input::FocusManager::GetFocusedElement(d.root().XamlRoot()); };
        before.Focus(mux::FocusState::Keyboard);
        // The limit leaves room for the buttons and a month of days. If Tab goes round inside the
        // calendar, the loop ends at 64 and the check after it fails.
        for (int stop = 1; stop <= 64 && focused() != IInspectable(after); ++stop) {
            d.press(VK_TAB);
            // Checked after each single Tab, so the message gives the number of the stop that went
            // wrong.
            ASSERT_FALSE(focused() == IInspectable(calendar)) << "Tab " << stop << " stopped on the frame";
            ASSERT_FALSE(focused() == IInspectable(before)) << "Tab " << stop << " stayed before the calendar";
        }
        EXPECT_TRUE(focused() == IInspectable(after)) << "Tab never left the calendar";
    });
}

// Near the window's bottom the calendar opens above its field, inside the window.
TEST(XamlPickers, ACalendarWithoutRoomBelowOpensAbove) {
    run([] {
        driver::Driver d(400, 500);
        auto picker = muxc::CalendarDatePicker();
        muxc::Canvas::SetLeft(picker, 10);
        // The field starts 60 above the bottom of a window 500 high, too little for a calendar to
        // fit below it.
        muxc::Canvas::SetTop(picker, 440);
        d.root().Children().Append(picker);
        d.frame();
        picker.IsCalendarOpen(true);
        d.frame();
        // The framed calendar's place is measured relative to the root, the same coordinates in
        // which the field was set at 440, so the numbers can be compared directly.
        Slot calendar = slot_of(child(child(picker, 1), 0).as<mux::UIElement>(), d.root());
        // The lower edge may touch the field's top at 440 but not cover the field. The next check
        // keeps the upper edge from leaving the window.
        EXPECT_LE(calendar.y + calendar.h, 440);
        EXPECT_GE(calendar.y, 0);
    });
}

TEST(XamlPickers, ATimePickerTakesTheHourAndMinutePickedOnAccept) {
    run([] {
        driver::Driver d(400, 600);
        auto picker = put(d, muxc::TimePicker());
        auto field = child(picker, 0);
        std::vector<std::pair<std::int64_t, std::int64_t>> changes;  // seconds
        picker.TimeChanged([&](const IInspectable&, const muxc::TimePickerValueChangedEventArgs& e) {
            // The times are rounded down to whole seconds, which keeps the expected numbers short
            // and makes no claim about fractions.
            changes.emplace_back(std::chrono::floor<std::chrono::seconds>(e.OldTime()).count(),
                                 std::chrono::floor<std::chrono::seconds>(e.NewTime()).count());
        });
        // 12:34:56.9 is 43200 + 2040 + 56 = 45296 whole seconds. The field shows only hours and
        // minutes of it.
        picker.Time(hours(12) + minutes(34) + std::chrono::milliseconds(56'900));
        picker.Time(picker.Time());  // the time in effect: nothing
        EXPECT_EQ(shown(field), hstring(u"12:34"));
        // Set before the drop-down opens, so that its minute column is already built in steps of
        // 15, which gives 60 / 15 = 4 entries.
        picker.MinuteIncrement(15);
        d.click(field.as<mux::UIElement>());
        ASSERT_TRUE(picker.IsDropDownOpen());
        d.frame();
        auto column = drop_down(picker);
        EXPECT_EQ(media::VisualTreeHelper::GetChildrenCount(child(column, 1)), 4);  // 00, 15, 30, 45
        // The hour column starts at 00, so the index is the hour. In the minute column index 3 is
        // 3 * 15 = 45.
        d.click(child(child(column, 0), 7).as<mux::UIElement>());  // 07
        d.click(child(child(column, 1), 3).as<mux::UIElement>());  // 45
        d.click(child(column, 2).as<mux::UIElement>());            // accept
        EXPECT_FALSE(picker.IsDropDownOpen());
        EXPECT_EQ(shown(field), hstring(u"07:45"));
        // 07:45 is 25200 + 2700 = 27900 seconds, so accepting drops the 56.9 seconds the old time
        // had. Hour and minute arrive as one change: the clicks on the columns report nothing by
        // themselves.
        EXPECT_EQ(changes, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 45296}, {45296, 27900}}));
    });
}

}  // namespace
}  // namespace xaml_tests
