// The colour, date, time, search and combo controls: what they report, what
// their setters write, and that a set never comes back as a user's choice.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "value_pickers/civil_dates.hpp"
#include "value_pickers/colour_swatch.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/imagery.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/pickers.hpp"
#include "yat/platform/xaml/value_controls.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/xaml/testing.hpp"
#include "yat/xaml/yat_xaml.h"

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace driver = ::yat::platform::xaml::testing;
using ::xaml::hstring;
using ::xaml::Windows::UI::Color;

// What the controls reported, one line a call, with the context first.
std::vector<std::string>& picker_reports() {
    // One list for the whole process and not one per thread: on_ui_thread() clears it on the
    // calling thread, while the callbacks add to it from the fresh UI thread.
    static std::vector<std::string> lines;
    return lines;
}
void colour_reported(uint64_t context, double r, double g, double b, double a) {
    char line[128];
    // Seventeen significant digits identify a double exactly, so comparing the text is as strict
    // as comparing the values. 128 / 255, for example, prints as 0.50196078431372548.
    std::snprintf(line, sizeof line, "%llu colour %.17g %.17g %.17g %.17g", static_cast<unsigned long long>(context),
                  r, g, b, a);
    picker_reports().push_back(line);
}
// Month and day are written without padding, so the expected text is "2026-3-30" and not
// "2026-03-30".
void date_reported(uint64_t context, int32_t year, int32_t month, int32_t day) {
    picker_reports().push_back(std::to_string(context) + " date " + std::to_string(year) + "-" +
                               std::to_string(month) + "-" + std::to_string(day));
}
void time_reported(uint64_t context, int64_t seconds) {
    picker_reports().push_back(std::to_string(context) + " time " + std::to_string(seconds));
}
void text_reported(uint64_t context, const char* text) {
    picker_reports().push_back(std::to_string(context) + " text " + text);
}

// A fresh UI thread each: the controls' objects are its own and none may be left.
template <class F>
void on_ui_thread(F&& body) {
    // Lines left by an earlier test are removed first, as the list outlives each test.
    picker_reports().clear();
    yat::testing::on_fresh_thread([&] {
        // The body has returned before the count, so its local references are gone. A fault that
        // was armed but never met is cleared before the teardown. After that, a handle the body
        // forgot to destroy shows up as a live object and fails the test.
        body();
        driver::clear_faults();
        driver::release_thread_objects();
        EXPECT_EQ(driver::live_objects(), 0u);
    });
}

template <class T>
T control(void* handle) {
    // Turns the shim's opaque handle into the typed control, so a test can read and change it
    // behind the shim's back, as the platform or the user would.
    return yat::xaml::testing::element_of(handle).as<T>();
}
// The picker sits in the flyout of the swatch's button. It can be reached and changed without
// opening the flyout.
muxc::ColorPicker picker_of(void* swatch) {
    return control<muxc::Button>(swatch).Flyout().as<muxc::Flyout>().Content().as<muxc::ColorPicker>();
}
// The button's content is a border around one text block, which carries the hex text and, through
// its foreground, the ink that swatch_ink() reads.
std::string swatch_text(void* swatch) {
    auto border = control<muxc::Button>(swatch).Content().as<muxc::Border>();
    return ::xaml::to_string(border.Child().as<muxc::TextBlock>().Text());
}
Color swatch_ink(void* swatch) {
    auto border = control<muxc::Button>(swatch).Content().as<muxc::Border>();
    return border.Child().as<muxc::TextBlock>().Foreground().as<mux::Media::SolidColorBrush>().Color();
}

TEST(ValuePickers, FractionsBecomeBytesClampedAndRoundedHalfAway) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double fraction;
        std::uint8_t byte;
    };
    // The fraction is scaled by 255, then rounded: 0.5 gives 127.5 and so 128, and 0.5 / 255 gives
    // 0.5 and so 1. The last case tells rounding away from zero from rounding to even, which would
    // give 0. Values outside 0 to 1 are clamped, and NaN becomes 0.
    const Case cases[] = {{1.7, 255}, {-0.2, 0}, {0.5, 128}, {nan, 0}, {1.0, 255}, {0.0, 0}, {0.499 / 255, 0},
                          {0.5 / 255, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        // The same fraction goes in as red and as alpha, so both ends of the argument list are
        // checked against one expected byte.
        Color color = yat::xaml::color_from_fractions(c.fraction, 0, 0, c.fraction);
        EXPECT_EQ(color.R, c.byte);
        EXPECT_EQ(color.A, c.byte);
    }
    // Color lists its alpha first, while the text puts it last: 0x80 is the leading field here and
    // the trailing "80" when alpha is asked for.
    EXPECT_EQ(yat::xaml::color_hex_text({0x80, 0xAB, 0x01, 0xFF}, false), "#ab01ff");
    EXPECT_EQ(yat::xaml::color_hex_text({0x80, 0xAB, 0x01, 0xFF}, true), "#ab01ff80");
    EXPECT_EQ(yat::xaml::color_hex_text({0xFF, 0xAB, 0x01, 0xFF}, true), "#ab01ff") << "opaque: no alpha pair";
}

TEST(ValuePickers, SwatchTextAndInk) {
    on_ui_thread([] {
        // Greys either side of the 0.55 border; the alpha flag decides the digits.
        struct Case {
            double grey, alpha;
            int32_t show_alpha;
            const char* text;
            bool white;
        };
        // 140 / 255 is about 0.549 and gets white ink; 141 / 255 is about 0.553 and gets black.
        // The two half transparent whites differ only in the flag, which decides whether "80" is
        // added. Opaque black has the flag set and still shows six digits.
        const Case cases[] = {
            {140 / 255.0, 1, 0, "#8c8c8c", true},  {141 / 255.0, 1, 0, "#8d8d8d", false},
            {1, 0.5, 0, "#ffffff", false},         {1, 0.5, 1, "#ffffff80", false},
            {0, 1, 1, "#000000", true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            // Each case has its own swatch, because the alpha flag is fixed at creation. A real
            // callback is passed so that the check after the loop can prove that creation is
            // silent.
            void* swatch = yat_colorpicker_xaml_new(c.grey, c.grey, c.grey, c.alpha, c.show_alpha, nullptr, 1,
                                                    colour_reported);
            EXPECT_EQ(swatch_text(swatch), c.text);
            EXPECT_EQ(swatch_ink(swatch), c.white ? ::xaml::Windows::UI::Colors::White()
                                                  : ::xaml::Windows::UI::Colors::Black());
            EXPECT_EQ(picker_of(swatch).IsAlphaEnabled(), c.show_alpha != 0);
            yat_xaml_destroy(swatch);
        }
        EXPECT_TRUE(picker_reports().empty()) << "creation reports nothing";
    });
}

TEST(ValuePickers, ColourSetsNeverEchoAndUserPicksReportOnce) {
    on_ui_thread([] {
        void* swatch = yat_colorpicker_xaml_new(1, 0, 0, 0.5, 0, "Accent", 9, colour_reported);
        muxc::ColorPicker picker = picker_of(swatch);
        int writes = 0;
        // A second handler, independent of the shim's, counts the changes the picker itself
        // announces. It tells a set that was skipped from one that was written without being
        // reported.
        picker.ColorChanged([&](const muxc::ColorPicker&, const muxc::ColorChangedEventArgs&) { ++writes; });
        EXPECT_EQ(::xaml::unbox_value<hstring>(muxc::ToolTipService::GetToolTip(control<muxc::Button>(swatch))),
                  hstring(u"Accent"));

        // The alpha of 0.5 becomes byte 128 just as it did at creation, so the colour equals the
        // one held. The swatch text is left as well: it would otherwise gain the "80" that the
        // next set brings.
        yat_colorpicker_xaml_set(swatch, 1, 0, 0, 0.5);
        EXPECT_EQ(writes, 0) << "the colour it holds is not written again";
        EXPECT_EQ(swatch_text(swatch), "#ff0000") << "and the swatch keeps its six digits";

        yat_colorpicker_xaml_set(swatch, 0, 0, 1, 0.5);
        EXPECT_EQ(writes, 1);
        EXPECT_EQ(swatch_text(swatch), "#0000ff80") << "a set shows alpha when the colour is not opaque";
        EXPECT_TRUE(picker_reports().empty()) << "a set never calls back";

        // Writing to the picker directly takes the path of a user's pick. The fields are alpha,
        // red, green, blue, so red 0x80 is reported as 128 / 255, blue 0x40 as 64 / 255 and alpha
        // as 1.
        picker.Color(Color{0xFF, 0x80, 0x00, 0x40});  // as the user's pick in the flyout
        ASSERT_EQ(picker_reports().size(), 1u);
        EXPECT_EQ(picker_reports()[0], "9 colour 0.50196078431372548 0 0.25098039215686274 1");
        EXPECT_EQ(swatch_text(swatch), "#800040") << "created without alpha: six digits";

        // Not a colour picker, or a null handle: nothing happens.
        void* other = yat_search_xaml_new("", "", 0, nullptr);
        yat_colorpicker_xaml_set(other, 0, 0, 0, 1);
        yat_colorpicker_xaml_set(nullptr, 0, 0, 0, 1);
        yat_xaml_destroy(other);
        // A null and an empty tooltip both mean none. The cast gives the two list elements one
        // type, which the range-for needs to deduce its list.
        for (const char* tooltip : {static_cast<const char*>(nullptr), ""}) {
            void* plain = yat_colorpicker_xaml_new(0, 0, 0, 1, 0, tooltip, 0, nullptr);
            EXPECT_FALSE(muxc::ToolTipService::GetToolTip(control<muxc::Button>(plain)));
            picker_of(plain).Color(Color{0xFF, 1, 2, 3});  // no callback to call
            yat_xaml_destroy(plain);
        }
        yat_xaml_destroy(swatch);
    });
}

// Zones as rules (no time-zone database): one changing to summer time at 02:00
// that night, one at local midnight.
const char* const dst_zones[] = {"CET-1CEST,M3.5.0,M10.5.0/3", "<-03>3<-02>,M3.5.0/0,M10.5.0/0"};

TEST(ValuePickers, CivilDatesRoundTripAcrossDaylightSavingChanges) {
    on_ui_thread([] {
        for (const char* zone : dst_zones) {
            SCOPED_TRACE(zone);
            // The zone has to be in place before the conversions, as they work in local time.
            yat::testing::EnvGuard tz("TZ", zone);
            for (YatCivilDate day :
                 {YatCivilDate{2026, 3, 29}, YatCivilDate{2026, 10, 25}, YatCivilDate{2024, 2, 29}}) {
                YatCivilDate back = yat::xaml::datetime_to_civil(yat::xaml::civil_to_datetime(day));
                EXPECT_EQ(back.year, day.year);
                EXPECT_EQ(back.month, day.month);
                EXPECT_EQ(back.day_of_month, day.day_of_month);
            }
        }
        // Out-of-range fields are refused, so the creator answers no control.
        EXPECT_EQ(yat_datetime_xaml_date_new(0, YatCivilDate{2026, 13, 1}, 0, {}, 0, {}, 0, nullptr), nullptr);
        // 2023 is not a leap year, so a day that fits the general range of 1 to 31 is still
        // refused. The leading 0 and 1 choose the compact field and the inline calendar, and both
        // refuse.
        EXPECT_EQ(yat_datetime_xaml_date_new(1, YatCivilDate{2023, 2, 29}, 0, {}, 0, {}, 0, nullptr), nullptr);
    });
}

TEST(ValuePickers, CompactDatePickerReportsOtherDaysOnly) {
    on_ui_thread([] {
        yat::testing::EnvGuard tz("TZ", dst_zones[0]);
        // Each limit is a flag followed by a date, and the date counts only when the flag is 1.
        // Here the minimum is left out and the maximum is set.
        void* field = yat_datetime_xaml_date_new(0, YatCivilDate{2026, 3, 29}, 0, {}, 1, YatCivilDate{2026, 12, 31}, 4,
                                                 date_reported);
        auto picker = control<muxc::CalendarDatePicker>(field);
        EXPECT_EQ(picker.MinDate(), muxc::CalendarDatePicker().MinDate()) << "no minimum: the platform's own";
        EXPECT_EQ(picker.MaxDate(), yat::xaml::civil_to_datetime({2026, 12, 31}));
        int writes = 0;
        picker.DateChanged([&](const muxc::CalendarDatePicker&, const muxc::CalendarDatePickerDateChangedEventArgs&) {
            ++writes;
        });
        // The day is already shown, so the setter writes nothing: neither the test's own handler
        // nor the callback hears of it.
        yat_datetime_xaml_date_set(field, YatCivilDate{2026, 3, 29});
        EXPECT_EQ(writes, 0);
        EXPECT_TRUE(picker_reports().empty());
        // A set to another day is written to the picker and does reach the callback through the
        // picker's change event, unlike a set on the colour swatch. Callers must expect this
        // report.
        yat_datetime_xaml_date_set(field, YatCivilDate{2026, 3, 30});
        EXPECT_EQ(picker_reports(), std::vector<std::string>{"4 date 2026-3-30"});
        picker.Date(nullptr);  // cleared: nothing to report
        EXPECT_EQ(picker_reports().size(), 1u);
        // With the date cleared, there is no shown day to equal 30 March, so the setter can't skip
        // the write, although this was the last day reported.
        yat_datetime_xaml_date_set(field, YatCivilDate{2026, 3, 30});
        EXPECT_EQ(picker_reports().back(), "4 date 2026-3-30") << "no date shown: the day is written again";
        yat_xaml_destroy(field);
    });
}

// The language set on a picker is the one its field writes the date in, as the
// application's own texts are written.
TEST(ValuePickers, ADatePickerWritesItsDateInTheLanguageSetOnIt) {
    on_ui_thread([] {
        void* field = yat_datetime_xaml_date_new(0, YatCivilDate{2026, 3, 9}, 0, {}, 0, {}, 0, nullptr);
        auto picker = control<muxc::CalendarDatePicker>(field);
        // Reads the text from the button inside the picker's visual tree, afresh on each call, so
        // it follows a change of language.
        auto shown = [&] {
            return ::xaml::to_string(::xaml::unbox_value<::xaml::hstring>(
                mux::Media::VisualTreeHelper::GetChild(picker, 0).as<muxc::Button>().Content()));
        };
        // 9 March shows the order clearly: month first and unpadded by default, day first and
        // padded in British English. An empty language goes back to the default form.
        EXPECT_EQ(shown(), "3/9/2026");
        yat_xaml_set_language(field, "en-GB");
        EXPECT_EQ(picker.Language(), ::xaml::hstring(u"en-GB"));
        EXPECT_EQ(shown(), "09/03/2026");
        yat_xaml_set_language(field, "");
        EXPECT_EQ(shown(), "3/9/2026");
        yat_xaml_destroy(field);
    });
}

TEST(ValuePickers, InlineCalendarReportsAddedDaysOnly) {
    on_ui_thread([] {
        yat::testing::EnvGuard tz("TZ", dst_zones[1]);
        // This zone has no midnight on 29 March, so the calendar has to find that same day again
        // for the set below to count as no change.
        void* calendar = yat_datetime_xaml_date_new(1, YatCivilDate{2026, 3, 29}, 1, YatCivilDate{2026, 1, 1}, 0, {},
                                                    5, date_reported);
        auto view = control<muxc::CalendarView>(calendar);
        EXPECT_EQ(view.SelectionMode(), muxc::CalendarViewSelectionMode::Single);
        EXPECT_EQ(view.MinDate(), yat::xaml::civil_to_datetime({2026, 1, 1}));
        yat_datetime_xaml_date_set(calendar, YatCivilDate{2026, 3, 29});
        EXPECT_TRUE(picker_reports().empty()) << "the day shown";
        // Clearing the selection removes a day and adds none. The callback takes a day, so there
        // is nothing it could be given.
        view.SelectedDates().Clear();  // the user deselects it
        EXPECT_TRUE(picker_reports().empty()) << "deselecting reports nothing";
        // A set to a day that isn't selected adds it to the selection and is reported, as with the
        // compact field. The calendar then holds that one day.
        yat_datetime_xaml_date_set(calendar, YatCivilDate{2026, 4, 2});
        EXPECT_EQ(picker_reports(), std::vector<std::string>{"5 date 2026-4-2"});
        ASSERT_EQ(view.SelectedDates().Size(), 1u);
        yat_xaml_destroy(calendar);
    });
}

TEST(ValuePickers, TimesAreWholeSecondsComparedToTheMinute) {
    on_ui_thread([] {
        // 45240 seconds are 12:34:00. The picker counts in units of 100 nanoseconds, hence the
        // factor of 10,000,000 in the checks.
        void* field = yat_datetime_xaml_time_new(45240, 6, time_reported);
        auto picker = control<muxc::TimePicker>(field);
        EXPECT_EQ(picker.Time().count(), 45240LL * 10'000'000);
        EXPECT_TRUE(picker_reports().empty());
        // The fraction is cut off and not rounded: 45296.9 seconds are reported as 45296.
        picker.Time(::xaml::Windows::Foundation::TimeSpan(45296LL * 10'000'000 + 9'000'000));  // 12:34:56.9
        EXPECT_EQ(picker_reports(), std::vector<std::string>{"6 time 45296"});
        picker.Time(::xaml::Windows::Foundation::TimeSpan(45240LL * 10'000'000));
        picker_reports().clear();
        // 45299 is 12:34:59, and 45299 / 60 in whole minutes is 754, the same as for 45240. One
        // second more, 45300, is minute 755, so it is written and reported.
        yat_datetime_xaml_time_set(field, 45299);
        EXPECT_EQ(picker.Time().count(), 45240LL * 10'000'000) << "same minute 754: nothing written";
        EXPECT_TRUE(picker_reports().empty());
        yat_datetime_xaml_time_set(field, 45300);
        EXPECT_EQ(picker_reports(), std::vector<std::string>{"6 time 45300"});
        yat_datetime_xaml_time_set(nullptr, 1);
        yat_xaml_destroy(field);
    });
}

TEST(ValuePickers, SearchBoxReportsEveryChangeButNotTheSameText) {
    on_ui_thread([] {
        // A null initial text leaves the box empty, which is why setting "" next counts as the
        // same text.
        void* search = yat_search_xaml_new("Find items", nullptr, 7, text_reported);
        auto box = control<muxc::AutoSuggestBox>(search);
        EXPECT_EQ(box.PlaceholderText(), hstring(u"Find items"));
        EXPECT_EQ(box.QueryIcon().as<muxc::SymbolIcon>().Symbol(), muxc::Symbol::Find);
        EXPECT_TRUE(picker_reports().empty());
        yat_search_xaml_set_text(search, "");
        EXPECT_TRUE(picker_reports().empty()) << "the same text writes nothing";
        // The text crosses the boundary as UTF-8 in both directions: the two bytes of the accented
        // letter come back unchanged. The first set is reported, and the second finds the same
        // text and writes nothing.
        yat_search_xaml_set_text(search, "caf\xC3\xA9");
        yat_search_xaml_set_text(search, "caf\xC3\xA9");
        EXPECT_EQ(picker_reports(), std::vector<std::string>{"7 text caf\xC3\xA9"});
        box.Text(u"typed");
        EXPECT_EQ(picker_reports().back(), "7 text typed");
        yat_xaml_destroy(search);
        void* prefilled = yat_search_xaml_new(nullptr, "start", 8, text_reported);
        EXPECT_EQ(control<muxc::AutoSuggestBox>(prefilled).Text(), hstring(u"start"));
        // The two lines are those of the first box, so the prefilled one has added none, although
        // it has a callback and a starting text.
        EXPECT_EQ(picker_reports().size(), 2u) << "creation reports nothing";
        yat_xaml_destroy(prefilled);
    });
}

std::vector<std::string> entries(void* combo) {
    std::vector<std::string> out;
    auto items = control<muxc::ComboBox>(combo).Items();
    for (std::uint32_t i = 0; i < items.Size(); ++i)
        out.push_back(::xaml::to_string(::xaml::unbox_value<hstring>(items.GetAt(i))));
    return out;
}

TEST(ValuePickers, ComboItemsSplitAtLineFeedsAndKeepTheShownText) {
    on_ui_thread([] {
        struct Case {
            const char* items;
            std::vector<std::string> entries;
        };
        // Empty pieces are dropped, so a doubled or trailing line feed makes no blank entry. The
        // split is at the line feed alone: "x\r\ny\n" gives "x\r" and "y", with the carriage
        // return kept in the first.
        const Case cases[] = {{"A\n\nB", {"A", "B"}}, {nullptr, {}}, {"", {}}, {"\n", {}}, {"x\r\ny\n", {"x\r", "y"}}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.items ? c.items : "null");
            void* combo = yat_combo_xaml_new(c.items, nullptr, "pick", 0, text_reported);
            EXPECT_EQ(entries(combo), c.entries);
            yat_xaml_destroy(combo);
        }
        void* combo = yat_combo_xaml_new("A\nB", "B", "pick", 3, text_reported);
        auto box = control<muxc::ComboBox>(combo);
        EXPECT_TRUE(box.IsEditable());
        EXPECT_EQ(box.Text(), hstring(u"B"));
        // Choosing from the list is reported even though the field already shows "B".
        box.SelectedIndex(1);
        EXPECT_EQ(picker_reports(), std::vector<std::string>{"3 text B"});
        // Replacing the items would be an easy way to lose what the field shows. The text must
        // survive, and the swap must not be reported as a choice.
        yat_combo_xaml_set_items(combo, "C\nD");
        EXPECT_EQ(entries(combo), (std::vector<std::string>{"C", "D"}));
        EXPECT_EQ(box.Text(), hstring(u"B")) << "the list no longer holds it, the field still shows it";
        yat_combo_xaml_set_text(combo, "own");
        EXPECT_EQ(box.Text(), hstring(u"own"));
        // The single line is the earlier choice of "B", so neither the new items nor the new text
        // has called back.
        EXPECT_EQ(picker_reports().size(), 1u) << "setters report nothing";
        yat_combo_xaml_set_items(nullptr, "x");
        yat_combo_xaml_set_text(nullptr, "x");
        yat_xaml_destroy(combo);
    });
}

TEST(ValuePickers, ComboReportsChoosingEnterAndLeaving) {
    on_ui_thread([] {
        driver::Driver d(400, 300);
        void* combo = yat_combo_xaml_new("red\nblue", nullptr, "colour", 2, text_reported);
        auto box = control<muxc::ComboBox>(combo);
        box.Width(200);
        muxc::Button elsewhere;
        muxc::Canvas::SetTop(elsewhere, 100);
        d.root().Children().Append(box);
        // The button lies 100 below the box and serves as a place to click that takes the focus
        // away. The frame lays both out, so that the click at (30, 16) finds the text box.
        d.root().Children().Append(elsewhere);
        d.frame();
        d.click_at(30, 16);  // into the text box
        d.type(u"green");
        d.press(VK_RETURN);
        EXPECT_EQ(picker_reports(), std::vector<std::string>{"2 text green"}) << "Enter submits the typed text";
        // Leaving the field reports its text without comparing it with what Enter has just
        // submitted, so the same text arrives twice. A receiver has to accept repeats.
        d.click(elsewhere);
        EXPECT_EQ(picker_reports(), (std::vector<std::string>{"2 text green", "2 text green"}))
            << "leaving reports again";
        picker_reports().clear();
        box.SelectedIndex(1);
        EXPECT_EQ(picker_reports(), std::vector<std::string>{"2 text blue"});
        yat_xaml_destroy(combo);
    });
}

TEST(ValuePickers, AFailureInsideAHandlerOrAnEntryNeverCrossesTheBoundary) {
    on_ui_thread([] {
        void* swatch = yat_colorpicker_xaml_new(0, 0, 0, 1, 0, nullptr, 1, colour_reported);
        // The change handler recolours the swatch's text before it calls back. The fault stops it
        // there, and the write on the next line still returns normally, so the error stayed inside
        // the handler.
        driver::fail_next("TextBlock.Foreground");
        picker_of(swatch).Color(Color{0xFF, 1, 1, 1});
        EXPECT_TRUE(picker_reports().empty()) << "the handler ended before its callback";
        yat_xaml_destroy(swatch);

        struct Case {
            const char* member;
            std::function<void*()> create;
        };
        // Each entry names a platform member that its creator uses, so the armed fault strikes in
        // the middle of creation. Two of them create the same date field but fail at different
        // steps: writing the date, and converting it.
        const Case creators[] = {
            {"ColorPicker.Color", [] { return yat_colorpicker_xaml_new(0, 0, 0, 1, 0, nullptr, 0, nullptr); }},
            {"CalendarDatePicker.Date",
             [] {
                 return yat_datetime_xaml_date_new(0, {2026, 1, 1}, 0, {}, 0, {}, 0, nullptr);
             }},
            {"CalendarView.SetDisplayDate",
             [] {
                 return yat_datetime_xaml_date_new(1, {2026, 1, 1}, 0, {}, 0, {}, 0, nullptr);
             }},
            {"TimePicker.Time", [] { return yat_datetime_xaml_time_new(1, 0, nullptr); }},
            {"Calendar.GetDateTime",
             [] {
                 return yat_datetime_xaml_date_new(0, {2026, 1, 1}, 0, {}, 0, {}, 0, nullptr);
             }},
            {"AutoSuggestBox.QueryIcon", [] { return yat_search_xaml_new("", "", 0, nullptr); }},
            {"ComboBox.IsEditable", [] { return yat_combo_xaml_new("a", "", "", 0, nullptr); }},
        };
        for (const Case& c : creators) {
            SCOPED_TRACE(c.member);
            driver::fail_next(c.member);
            // A failed creator answers null and not an exception. There is no handle to destroy,
            // so whatever had been built by then must be released by the creator itself, or the
            // object count at the end of on_ui_thread() fails.
            EXPECT_EQ(c.create(), nullptr);
        }
        void* field = yat_datetime_xaml_time_new(0, 1, time_reported);
        // Armed after the creation, because creating the field writes the time too and would use
        // the fault up. The setter then fails quietly and nothing is reported.
        driver::fail_next("TimePicker.Time");
        yat_datetime_xaml_time_set(field, 3600);
        EXPECT_TRUE(picker_reports().empty());
        yat_xaml_destroy(field);
    });
}

}  // namespace
