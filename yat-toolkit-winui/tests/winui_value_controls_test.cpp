// The value controls' renderers: what creation and patches hand to the shim,
// their sizes, and the events their value callbacks report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "winui_test_support.hpp"
#include "winui_views_support.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/spec/native_registries.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/controls/value_controls.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

using testing::on_ui_thread;
namespace scripted = xaml::testing::scripted;
namespace ev = core::ev;

using testing::patch;
using testing::with_prefix;

// A backend with the value controls' table.
struct ValueControls : testing::Views {
    // Puts a backend with the value controls' renderers in place of the one the base holds, so
    // that the create and measure helpers find these kinds.
    ValueControls() { backend = WinuiBackend(value_control_renderers()); }
};

// Leaves the second bound unset; in the trace it therefore shows as flag 0 followed by {0, 0, 0}.
// Style 0 gives the drop-down field and style 2 the inline calendar.
core::DateProps date_props(spec::Date value, std::optional<spec::Date> min, std::uint8_t style) {
    return core::DateProps{min, std::nullopt, value, style};
}

// A renderer that lacks one of its three functions would still be found by its kind, so each
// function is checked as well as the lookup.
TEST(WinuiValueControls, TheTableHoldsTheFiveKinds) {
    on_ui_thread([] {
        const WinuiBackend backend(value_control_renderers());
        for (std::string_view kind : {"yat.piece.colorpicker", "yat.piece.datepicker", "yat.piece.timepicker",
                                      "yat.piece.searchfield", "yat.piece.combobox"}) {
            const PieceRenderer* renderer = backend.renderer_for(kind);
            ASSERT_NE(renderer, nullptr) << kind;
            EXPECT_TRUE(renderer->create && renderer->update && renderer->measure) << kind;
        }
    });
}

// The props' order is not the shim's: the color's title, for instance, comes first in the props
// but after the four channels and the flag in the call. The expected lines pin the shim's order,
// with the node number following the values.
TEST(WinuiValueControls, CreationHandsTheShimItsValues) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        ValueControls c;
        c.create("yat.piece.colorpicker", core::ColorProps{"Tint", 1, 0.5, 0, 0.25, true}, 3);
        // Style 2 turns into a leading 1 in the shim's call and style 0 into a leading 0. The leap
        // day shows that 29 February of a leap year passes unchanged.
        c.create("yat.piece.datepicker", date_props(*spec::Date::make(2024, 2, 29), spec::Date::make(2000, 1, 2), 2), 4);
        c.create("yat.piece.datepicker", date_props(*spec::Date::make(2024, 2, 29), std::nullopt, 0), 4);
        // The time crosses as seconds since midnight: 13 * 3600 + 5 * 60 + 9 = 47109.
        c.create("yat.piece.timepicker", core::TimeProps{{13, 5, 9}}, 5);
        // The length of 3 keeps the inner NUL in the string. A text holding one reaches the shim
        // as an empty text, not cut off at "a".
        c.create("yat.piece.searchfield", core::SearchProps{std::string("a\0b", 3), "Find"}, 6);
        // The items cross as one string, joined by a line feed: "one" and "two" become "one\ntwo".
        c.create("yat.piece.combobox", core::ComboProps{{"one", "two"}, "one", "Pick"}, 8);
    });
    // Lines are picked by the name of the shim function, in the order the calls were made. A
    // missing call makes at() throw here, before anything is compared.
    const std::vector<std::string> made = {
        with_prefix(trace, "yat_colorpicker_xaml_new(").at(0), with_prefix(trace, "yat_datetime_xaml_date_new(").at(0),
        with_prefix(trace, "yat_datetime_xaml_date_new(").at(1), with_prefix(trace, "yat_datetime_xaml_time_new(").at(0),
        with_prefix(trace, "yat_search_xaml_new(").at(0),      with_prefix(trace, "yat_combo_xaml_new(").at(0)};
    // Each start stops at the "#" of the argument after the node, so the test does not depend on
    // the number the trace gives it.
    const std::vector<std::string> expected_starts = {
        "yat_colorpicker_xaml_new(1, 0.5, 0, 0.25, 1, \"Tint\", 3, #",
        "yat_datetime_xaml_date_new(1, {2024, 2, 29}, 1, {2000, 1, 2}, 0, {0, 0, 0}, 4, #",
        "yat_datetime_xaml_date_new(0, {2024, 2, 29}, 0, {0, 0, 0}, 0, {0, 0, 0}, 4, #",
        "yat_datetime_xaml_time_new(47109, 5, #",
        "yat_search_xaml_new(\"Find\", \"\", 6, #",
        "yat_combo_xaml_new(\"one\ntwo\", \"one\", \"Pick\", 8, #",
    };
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_TRUE(made[i].starts_with(expected_starts[i])) << made[i] << "\nexpected " << expected_starts[i];
    // Each date picker writes in the application's language, as its own texts do.
    const std::vector<std::string> languages = with_prefix(trace, "yat_xaml_set_language(");
    // Six controls were made but just the two date pickers set a language; the time picker does
    // not.
    ASSERT_EQ(languages.size(), 2u);
    for (const std::string& call : languages) EXPECT_TRUE(call.ends_with(", \"en\")")) << call;
}

// A date picker follows the application's language as it changes, as the
// rows' dates do, the drop-down and the inline one alike; a released picker's
// handle, which a new element may get, hears of no change.
TEST(WinuiValueControls, DatePickersFollowTheApplicationsLanguage) {
    // The vector lives outside the thread's body and is captured by reference, because the body
    // itself clears and reads it between the changes of locale.
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        ValueControls c;
        // The drop-down field (style 0) keeps its handle because it is released halfway; the
        // inline calendar made next (style 2) stays to the end.
        const NativeHandle field = c.create("yat.piece.datepicker", date_props(*spec::Date::make(2026, 1, 5), {}, 0));
        c.create("yat.piece.datepicker", date_props(*spec::Date::make(2026, 1, 5), {}, 2));
        // Answers the language calls that one change of locale causes. The trace is cleared first
        // so that calls from creation or an earlier change are not counted, and the effects are
        // drained before it is read, since a call made by an effect still waiting would be missed.
        auto languages_after = [&](std::string_view locale) {
            trace.clear();
            localization::set_locale(locale);
            reactive::drain_effects();
            return with_prefix(trace, "yat_xaml_set_language(");
        };
        const std::vector<std::string> german = languages_after("de-DE");
        ASSERT_EQ(german.size(), 2u);
        for (const std::string& call : german) EXPECT_TRUE(call.ends_with(", \"de-DE\")")) << call;
        c.backend.release_view(field);  // as the tree releases it
        // The fixture's list must not go on naming a view that has already been released.
        std::erase(c.made, field);
        // Going back to "en" is a real change from "de-DE", so the calendar that remains has
        // something to hear.
        const std::vector<std::string> english = languages_after("en");
        ASSERT_EQ(english.size(), 1u) << "only the inline calendar, the field released";
        EXPECT_TRUE(english[0].ends_with(", \"en\")")) << english[0];
    });
}

// A picker the shim could not make (the field, then the inline calendar, each
// failing inside it) is not followed: handle 0, which stands for every failure,
// hears of no language, neither when made nor at a change of locale, and the
// pickers that were made still do.
TEST(WinuiValueControls, AFailedDatePickerIsNotFollowed) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        ValueControls c;
        // Arms one failure inside the making of the drop-down field. The fault is used up by the
        // next creation, so the same props succeed right after it.
        platform::xaml::testing::fail_next("CalendarDatePicker.Date");
        EXPECT_EQ(c.create("yat.piece.datepicker", date_props(*spec::Date::make(2026, 1, 5), {}, 0)), 0u);
        c.create("yat.piece.datepicker", date_props(*spec::Date::make(2026, 1, 5), {}, 0));
        // The inline calendar goes through another XAML class, so its failure is armed at a call
        // of that class.
        platform::xaml::testing::fail_next("CalendarView.SelectionMode");
        EXPECT_EQ(c.create("yat.piece.datepicker", date_props(*spec::Date::make(2026, 1, 5), {}, 2)), 0u);
        // No armed fault may be left to strike the change of locale below.
        platform::xaml::testing::clear_faults();
        // Three creations, two of them failed, leave one language call; a second would mean that a
        // failed picker had been given a language.
        EXPECT_EQ(with_prefix(trace, "yat_xaml_set_language(").size(), 1u);
        trace.clear();
        localization::set_locale("fr-FR");
        reactive::drain_effects();
        const std::vector<std::string> french = with_prefix(trace, "yat_xaml_set_language(");
        ASSERT_EQ(french.size(), 1u) << "only the picker that was made";
        // The count alone would also hold if the failed picker were followed in place of the good
        // one, so the handle is checked not to be 0.
        EXPECT_FALSE(french[0].starts_with("yat_xaml_set_language(#0")) << french[0];
    });
}

// Compares the whole list of calls, not just a search in it, so an extra call, a missing one or a
// changed order fails the test as well.
TEST(WinuiValueControls, PatchesOfTheKindsTypeReachTheSetterAndOthersAreIgnored) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        ValueControls c;
        const NativeHandle color = c.create("yat.piece.colorpicker", core::ColorProps{});
        const NativeHandle date = c.create("yat.piece.datepicker", date_props(*spec::Date::make(2020, 1, 1), {}, 0));
        const NativeHandle time = c.create("yat.piece.timepicker", core::TimeProps{});
        const NativeHandle search = c.create("yat.piece.searchfield", core::SearchProps{});
        const NativeHandle combo = c.create("yat.piece.combobox", core::ComboProps{});
        // Drops the calls of creation, among them the date picker's language, so that what follows
        // comes from the patches.
        trace.clear();
        patch(c.backend, color, "yat.piece.colorpicker", spec::Rgba{0.1, 0.2, 0.3, 1});
        patch(c.backend, date, "yat.piece.datepicker", *spec::Date::make(1999, 12, 31));
        // 1 * 3600 + 2 * 60 + 3 gives the 3723 seconds expected below.
        patch(c.backend, time, "yat.piece.timepicker", core::ClockTime{1, 2, 3});
        patch(c.backend, search, "yat.piece.searchfield", core::SearchPatch{"query"});
        // As at creation, a text with a NUL in it is sent as an empty text, here by the setter.
        patch(c.backend, combo, "yat.piece.combobox", core::ComboPatch{core::combo_patch::Text{std::string("x\0", 2)}});
        patch(c.backend, combo, "yat.piece.combobox", core::ComboPatch{core::combo_patch::Items{{"a", "b", "c"}}});
        // Each view is also sent a patch of a type that belongs to none of these kinds. The
        // renderers must drop it without a call, which is why the expected list has no line for
        // it.
        for (auto [view, kind] : {std::pair{color, "yat.piece.colorpicker"}, {date, "yat.piece.datepicker"},
                                  {time, "yat.piece.timepicker"}, {search, "yat.piece.searchfield"},
                                  {combo, "yat.piece.combobox"}})
            patch(c.backend, view, kind, core::TextAreaPatch{core::text_area_patch::Text{"ignored"}});
    });
    // The handle numbers do not follow the order of creation: the date picker is #3, and the color
    // picker made before it is #6. Adding or moving a call earlier in the test can shift them. The
    // channels are written with 17 digits, so 0.1 shows its nearest double.
    const std::vector<std::string> setters = {
        "yat_colorpicker_xaml_set(#6, 0.10000000000000001, 0.20000000000000001, 0.29999999999999999, 1)",
        "yat_datetime_xaml_date_set(#3, {1999, 12, 31})",
        "yat_datetime_xaml_time_set(#7, 3723)",
        "yat_search_xaml_set_text(#8, \"query\")",
        "yat_combo_xaml_set_text(#9, \"\")",
        "yat_combo_xaml_set_items(#9, \"a\nb\nc\")",
    };
    std::vector<std::string> sent;
    // The trace is read after the thread's body has ended, so it also holds the destroy calls of
    // the fixture's end, which say nothing about patches.
    for (const std::string& line : trace)
        if (!line.starts_with("yat_xaml_destroy(")) sent.push_back(line);
    EXPECT_EQ(sent, setters);
}

// Tells three inputs of a size apart: the natural size the shim measures, the least size of the
// kind, and the width proposed by the layout. A search field or combo box takes a proposed width,
// though not below its floor, while the color picker keeps to its natural width.
TEST(WinuiValueControls, SizesHaveTheirLeastWidthsAndFieldsTakeTheProposal) {
    on_ui_thread([] {
        ValueControls c;
        const NativeHandle color = c.create("yat.piece.colorpicker", core::ColorProps{});
        const NativeHandle time = c.create("yat.piece.timepicker", core::TimeProps{});
        const NativeHandle search = c.create("yat.piece.searchfield", core::SearchProps{});
        const NativeHandle combo = c.create("yat.piece.combobox", core::ComboProps{});
        // Small natural sizes show the floors; a wide one shows the proposal winning.
        double natural = 3;
        // Captures the natural size by reference, so setting it to 400 further down changes the
        // answers without installing the function again.
        scripted::yat_xaml_measure = [&](void*, double, double, double* w, double* h) { *w = *h = natural; };
        // A proposal of 500 by 500 does not stretch the color picker: its natural 3 by 3 is raised
        // to the floor of 88 by 32.
        EXPECT_EQ(c.measure(color, "yat.piece.colorpicker", {500.0, 500.0}), (core::Size{88, 32}));
        EXPECT_EQ(c.measure(time, "yat.piece.timepicker"), (core::Size{120, 32}));
        // A proposal of 100 is below the search field's least width, so 160 stands.
        EXPECT_EQ(c.measure(search, "yat.piece.searchfield", {100.0, std::nullopt}), (core::Size{160, 32}));
        EXPECT_EQ(c.measure(search, "yat.piece.searchfield"), (core::Size{160, 32}));
        // Here the proposal is above both the natural width of 3 and the combo box's floor, so its
        // 140 is taken as it is.
        EXPECT_EQ(c.measure(combo, "yat.piece.combobox", {140.0, std::nullopt}), (core::Size{140, 32}));
        natural = 400;
        // The proposal also wins when it is smaller than the natural width: 200 wide instead of
        // 400. The height has no proposal and stays at the natural 400.
        EXPECT_EQ(c.measure(search, "yat.piece.searchfield", {200.0, std::nullopt}), (core::Size{200, 400}));
        EXPECT_EQ(c.measure(combo, "yat.piece.combobox"), (core::Size{400, 400}));
        EXPECT_EQ(c.measure(color, "yat.piece.colorpicker"), (core::Size{400, 400}));
        // The function refers to a local variable, so it must be taken out before that variable
        // goes.
        scripted::yat_xaml_measure = nullptr;
    });
}

// The props reach a renderer without their type being checked beforehand, so each renderer has to
// cope with a wrong one. It makes a label that names the kind instead.
TEST(WinuiValueControls, PropsOfAnotherTypeGiveAPlaceholderInsteadOfEndingTheProcess) {
    yat::testing::LogCapture log(LogLevel::warn);
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        ValueControls c;
        for (std::string_view kind : {"yat.piece.colorpicker", "yat.piece.datepicker", "yat.piece.timepicker",
                                      "yat.piece.searchfield", "yat.piece.combobox"})
            c.create(kind, core::TextAreaProps{});
    });
    // The prefix is the opening angle bracket U+27E8 and the start of the kind's name; five such
    // labels mean that each of the five kinds fell back.
    EXPECT_EQ(with_prefix(trace, "yat_xaml_label_new(\"\u27e8yat.piece.").size(), 5u);
    const std::vector<std::string> warned = spec::placeholder_kinds();
    // Looks for one kind in the list without comparing the rest, so the test does not depend on
    // what else the list holds.
    EXPECT_NE(std::find(warned.begin(), warned.end(), "yat.piece.timepicker"), warned.end());
}

// Feeds the callbacks as the shim would and compares the complete list of events, so an input that
// must be dropped shows by the absence of its event.
TEST(WinuiValueControls, ValueCallbacksReportNamedValuesAndTexts) {
    struct DateRow {
        std::int32_t year, month, day;
        std::optional<double> number;
    };
    // A date is reported as its number of days from 1 January 1970, negative before it. For 1
    // March 2000: 10957 days to the start of the year, then 31 + 29, gives 11017. A row without a
    // number is not a real date, such as 29 February 2023 or month 13, and must report nothing.
    const DateRow dates[] = {
        {1970, 1, 1, 0}, {1969, 12, 31, -1}, {2000, 3, 1, 11017}, {2024, 2, 29, 19782},
        {2023, 2, 29, std::nullopt}, {2024, 13, 1, std::nullopt}, {2024, 0, 1, std::nullopt}, {2024, 1, -3, std::nullopt},
    };
    testing::EventLog log;
    std::vector<std::pair<std::uint64_t, core::NativeEvent>> events;
    on_ui_thread([&] {
        // The sink keeps a pointer to the log, which is why the log is declared outside the body.
        log.install();
        for (const DateRow& row : dates) callbacks::on_date_value(1, row.year, row.month, row.day);
        callbacks::on_color_value(2, 1, 0.5, 0, 1);
        // A color with a channel that is not finite sends no event; of the three color calls here,
        // just the first is expected.
        callbacks::on_color_value(2, std::nan(""), 0, 0, 1);
        callbacks::on_color_value(2, 0, std::numeric_limits<double>::infinity(), 0, 1);
        callbacks::on_time_value(3, 47109);
        // A null text counts as an empty one and still sends its event.
        callbacks::on_value_text(4, nullptr);
        // The last byte starts a two-byte UTF-8 sequence that never ends. It comes out as U+FFFD,
        // the bytes ef bf bd, so the event's text is valid UTF-8.
        callbacks::on_value_text(4, "caf\xc3");
        events = log.events;
    });
    std::vector<std::pair<std::uint64_t, core::NativeEvent>> expected;
    for (const DateRow& row : dates)
        if (row.number) expected.emplace_back(1, ev::Custom{"", "datepicker:value", *row.number});
    // The four channels have no single number to go in, so they travel as text and the number
    // stays 0. Dates and times do the opposite.
    expected.emplace_back(2, ev::Custom{"1 0.5 0 1", "colorpicker:value", 0});
    expected.emplace_back(3, ev::Custom{"", "timepicker:value", 47109});
    expected.emplace_back(4, ev::TextChanged{""});
    expected.emplace_back(4, ev::TextChanged{"caf\xef\xbf\xbd"});
    EXPECT_EQ(events, expected);
}

// The inputs must be valid ones: an impossible date or a color that is not finite would be dropped
// before it reached the sink, and the failure would never happen.
TEST(WinuiValueControls, AFailureInAValueCallbackIsContained) {
    yat::testing::LogCapture log(LogLevel::error);
    on_ui_thread([] {
        install_event_sink([](std::uint64_t, core::NativeEvent) { yat::panic("sink failed"); });
        callbacks::on_color_value(1, 1, 1, 1, 1);
        callbacks::on_date_value(1, 1970, 1, 1);
        callbacks::on_time_value(1, 0);
        callbacks::on_value_text(1, "x");
    });
    // One line for each of the four callbacks. It also shows that each call returned normally,
    // since the next one could not have run otherwise.
    EXPECT_EQ(log.count("panic contained at an FFI boundary: sink failed"), 4u);
}

}  // namespace
}  // namespace yat::winui
