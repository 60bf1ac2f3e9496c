/*
 * Posts native events to nodes that carry the handlers for text, toggles, pickers, sliders, dates,
 * scrolling, lists, outlines and navigation, and checks what reaches their callbacks and bindings.
 * bind() attaches a handler body to a fresh node, and post_event then delivers to that node. Write
 * callbacks answer true if the value was kept and false if it was refused, which decides whether a
 * handler re-applies the old state. Tests on signals count the runs of an effect, and that count
 * starts at 1 because an effect runs once when it is created. Handlers capture the test's locals
 * by reference, so events must be posted while those locals are alive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/piece/list_bindings.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/reactive/reactive.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;
using Texts = std::vector<std::string>;
// NaN is unequal to itself, which matters wherever a handler compares a report with the value it
// already holds.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

class EventBindings : public CoreTest {
public:
    // Attaches `body` to a node of its own; events posted to it go the real way.
    NodeId bind(HandlerBody body) {
        // A new index for each call keeps handlers bound earlier in the same test from receiving
        // this node's events.
        const NodeId node{1, next_index++};
        attach_event_handler(node, std::move(body));
        return node;
    }
    std::uint32_t next_index = 100;
};

// The result of make is dereferenced without a check, so pass only dates that exist in the
// calendar.
spec::Date date(int y, unsigned m, unsigned d) { return *spec::Date::make(y, m, d); }

YAT_CORE_TEST(EventBindings, TextFieldMaximumLengthCountsCharacters) {
    struct Case {
        std::uint32_t max;
        std::string typed;
        std::string written;
        bool pushed_back;
    };
    // The limit counts characters, not bytes: five two-byte characters take 10 bytes and still fit
    // a maximum of 5. Three four-byte characters with a maximum of 2 are cut after the second,
    // which keeps 8 of the 12 bytes.
    const std::vector<Case> cases = {
        {5, "abcdefg", "abcde", true},
        {5, "abcde", "abcde", false},
        {5, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", false},  // 5 two-byte
        {2, "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80", true},  // never split
        {0, "a", "", true},
        {0, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Texts written, pushed;
        // The handler and the test share this slot. After a cut it holds the shortened text, not
        // what was typed.
        TextSlot last = make_text_slot();
        const NodeId field = self.bind(text_field_handler({
            .write =
                [&](std::string text) {
                    written.push_back(text);
                    return true;
                },
            .max_length = c.max,
            .push_text = [&](NodeId, const std::string& text) { pushed.push_back(text); },
            .last_reported = last,
        }));
        post_event(field, ev::TextChanged{c.typed});
        EXPECT_EQ(written, Texts{c.written});
        EXPECT_EQ(*last->read(), c.written);
        // Text is pushed back to the field only after a cut, when the field shows more than was
        // written. If both already agree, nothing is pushed.
        EXPECT_EQ(pushed, c.pushed_back ? Texts{c.written} : Texts{});
    }
}

YAT_CORE_TEST(EventBindings, TextFieldWritesThePendingTextOnSubmitAndBlur) {
    Texts log;
    const NodeId field = self.bind(text_field_handler({
        .write =
            [&](std::string text) {
                log.push_back("text " + text);
                return true;
            },
        .on_submit = [&] { log.push_back("submit"); },
    }));
    // A change is written at once and also stays pending until the next submit or blur writes it
    // again. So "ab" appears twice, from the change and from the first submit.
    post_event(field, ev::TextChanged{"ab"});
    post_event(field, ev::Submitted{});  // the pending text once more, then the callback
    post_event(field, ev::Submitted{});  // nothing pending: only the callback
    post_event(field, ev::TextChanged{"abc"});
    // Gaining focus writes nothing. Losing it writes the pending "abc" a second time, and another
    // loss finds nothing pending.
    post_event(field, ev::FocusChanged{true});
    post_event(field, ev::FocusChanged{false});
    post_event(field, ev::FocusChanged{false});
    EXPECT_EQ(log, (Texts{"text ab", "text ab", "submit", "submit", "text abc", "text abc"}));
}

// A refused write re-applies once and leaves nothing to send again: the next blur
// or submit writes nothing; a kept write re-applies nothing.
YAT_CORE_TEST(EventBindings, ARefusedWriteReappliesAndIsNotSentAgain) {
    Texts log;
    bool keep = false;
    int reapplied = 0;
    // The flag is captured by reference, so the same handler can be made to refuse first and keep
    // later.
    auto sink = [&](std::string text) {
        log.push_back(text);
        return keep;
    };
    const NodeId field = self.bind(text_field_handler({.write = sink, .reapply = [&] { ++reapplied; }}));
    post_event(field, ev::TextChanged{"refused"});
    post_event(field, ev::FocusChanged{false});
    post_event(field, ev::Submitted{});
    // One entry for three events shows that the refusal cleared the pending text: neither the blur
    // nor the submit sent it again.
    EXPECT_EQ(log, Texts{"refused"});
    EXPECT_EQ(reapplied, 1);
    keep = true;
    post_event(field, ev::TextChanged{"kept"});
    EXPECT_EQ(reapplied, 1);

    // The handler body is moved out of the row when it is bound, so a row can be posted to just
    // once.
    struct Row {
        const char* name;
        HandlerBody body;
        NativeEvent event;
    };
    int refused_rows = 0;
    // The generic parameter lets one refusing callback stand in for strings, bools, numbers and
    // dates.
    auto refuse = [&](auto) { return false; };
    auto count = [&] { ++refused_rows; };
    std::vector<Row> rows;
    rows.push_back({"area", text_area_handler({.on_change = refuse, .reapply = count}), ev::TextChanged{"x"}});
    // The first callback reports the current state as off, so switching on is a real change and
    // the write is attempted.
    rows.push_back({"toggle", toggle_handler([] { return false; }, refuse, count), ev::Toggled{true}});
    // The lookup finds an item for any index, so the refusal is what triggers the re-apply and not
    // a missing choice.
    rows.push_back({"picker",
                    picker_handler<std::string>([](std::uint64_t) { return std::optional<std::string>("a"); }, refuse,
                                                count),
                    ev::Selected{0}});
    rows.push_back({"slider", slider_handler({0, 1, 0}, refuse, count), ev::ValueChanged{0.5}});
    rows.push_back({"date", date_picker_handler({.on_change = refuse, .reapply = count}), ev::TextChanged{"2024-01-02"}});
    for (Row& row : rows) {
        // Comparing with the count before the event proves exactly one re-apply per row, not just
        // at least one over the whole loop.
        const int before = refused_rows;
        post_event(self.bind(std::move(row.body)), row.event);
        EXPECT_EQ(refused_rows, before + 1) << row.name;
    }
}

YAT_CORE_TEST(EventBindings, TextAreaRecordsEveryTextOnItsNode) {
    ReportedTextSlot cell = make_reported_text_slot();
    Texts log;
    const NodeId area = self.bind(text_area_handler({
        .text = cell,
        .on_change =
            [&](std::string text) {
                log.push_back("change " + text);
                return true;
            },
        .on_submit = [&] { log.push_back("submit"); },
    }));
    // The same text twice gives two changes, as the area does not filter repeats. Submitting runs
    // only its callback and does not write the text again, unlike the text field.
    post_event(area, ev::TextChanged{"line"});
    post_event(area, ev::TextChanged{"line"});
    post_event(area, ev::Submitted{});
    EXPECT_EQ(log, (Texts{"change line", "change line", "submit"}));
    // The starting value shows whether the call writes to the variable: the first call replaces it
    // with "line", while the second answers false and leaves it alone.
    std::string read = "kept";
    EXPECT_TRUE(take_reported(cell, read));
    EXPECT_EQ(read, "line");
    EXPECT_FALSE(take_reported(cell, read)) << "a report is read once";
    EXPECT_EQ(read, "line");
    // One update of the node for each of the two text changes. The submit adds none.
    EXPECT_EQ(self.host->count(TreeOp::set_value_and_text), 2u);
}

// A change past the area's limit keeps what fits, as a box with a length limit
// takes a paste: the inserted text is cut, what the change left of the held text
// on either side stays, and no character is split; the cut is told after the
// cut text was written.
YAT_CORE_TEST(EventBindings, TextAreaCutsWhatAChangeInsertsToItsMaximumBytes) {
    // All lengths are in bytes here, and a case that gives no maximum uses 8.
    struct Case {
        const char* name;
        std::string held;
        std::string typed;
        std::string written;
        std::uint32_t max = 8;
    };
    const std::string e_acute = "\xc3\xa9", copyright = "\xc2\xa9";
    // The cut keeps the start and end that the held and typed texts share and shortens what lies
    // between. For "abcd" changed to "ab0123456789cd", "ab" and "cd" stay, which leaves 8 - 2 - 2
    // = 4 bytes for "0123". With "a" and five two-byte characters, 7 bytes are free, so three
    // characters fit and the last byte stays unused. When the held text alone is over the limit,
    // the shared end "56789" gives way and the first 8 bytes remain.
    const std::vector<Case> cases = {
        {"within the limit", "abc", "abcdefgh", "abcdefgh"},
        {"a paste at the end", "ab", "ab0123456789", "ab012345"},
        // Its last bytes are the held text's last: still no tail kept, none to repeat.
        {"a paste at the end ending as the held text ends", "ab", "abXXXXXXXXab", "abXXXXXX"},
        {"a paste inside keeps both sides", "abcd", "ab0123456789cd", "ab0123cd"},
        {"a paste over a selection", "abXYcd", "ab0123456789cd", "ab0123cd"},
        {"the cut never splits a character", "a", "a" + e_acute + e_acute + e_acute + e_acute + e_acute,
         "a" + e_acute + e_acute + e_acute},
        // The bytes after the paste match the held text's only from inside a character.
        {"the kept end starts at a character", "a" + e_acute, "a1234567890" + copyright, "a1234567"},
        {"a held text already too long keeps its start", "0123456789", "01234!56789", "01234!56"},
        {"no room at all", "", "a", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texts written, pushed;
        // The held callback goes on answering the case's starting text after a write, so the cut
        // is worked out against the text from before the change.
        const NodeId area = self.bind(text_area_handler({
            .on_change =
                [&](std::string text) {
                    written.push_back(text);
                    return true;
                },
            .max_bytes = c.max,
            .held = [&] { return c.held; },
            .push_text = [&](NodeId, const std::string& text) { pushed.push_back(text); },
            .on_cut = [&] { written.push_back("cut"); },
        }));
        post_event(area, ev::TextChanged{c.typed});
        // The cut notice goes into the same list as the texts, which checks that it comes after
        // the write and that it is absent when nothing was cut.
        EXPECT_EQ(written, c.typed == c.written ? Texts{c.written} : (Texts{c.written, "cut"}));
        // The area showing the cut text hands nothing on again; a change after it does.
        const std::size_t before = written.size();
        post_event(area, ev::TextChanged{c.written});
        post_event(area, ev::TextChanged{c.written});
        // After a cut, the first of the two reports is taken as the area's echo of the pushed text
        // and swallowed, and the second is written, which adds 1. Without a cut there is no echo
        // to expect, so both are written.
        EXPECT_EQ(written.size(), before + (c.typed == c.written ? 2u : 1u));
        EXPECT_EQ(pushed, c.typed == c.written ? Texts{} : Texts{c.written});
    }
}

YAT_CORE_TEST(EventBindings, TogglesWriteOnlyAChangedState) {
    auto on = reactive::create_signal(true);
    int writes = 0;
    // The run on creation makes the count 1 before any event, so the checks below expect 1 plus
    // the number of real writes.
    reactive::create_effect([=, &writes] { (void)on.get(), ++writes; });
    const NodeId toggle = self.bind(toggle_handler(reactive::make_binding_cell(on)));
    // The signal is already true, so this report must not write to it and wake the effect.
    post_event(toggle, ev::Toggled{true});
    EXPECT_EQ(writes, 1);
    post_event(toggle, ev::Toggled{false});
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(on.get_untracked());

    auto mapped = reactive::create_signal(std::string());
    // This variant binds a string instead of a bool. The text for the on state comes from a
    // function, and the handler writes it into the bound signal.
    const NodeId text_toggle =
        self.bind(toggle_text_handler(reactive::make_binding_cell(mapped), [] { return std::string("yes"); }));
    post_event(text_toggle, ev::Toggled{true});
    EXPECT_EQ(mapped.get_untracked(), "yes");
    post_event(text_toggle, ev::Toggled{false});
    EXPECT_EQ(mapped.get_untracked(), "");
}

YAT_CORE_TEST(EventBindings, PickersWriteEveryInRangeChoice) {
    const std::vector<std::string> options = {"low", "high"};
    Texts written;
    const NodeId picker = self.bind(picker_handler<std::string>(
        [&](std::uint64_t i) { return i < options.size() ? std::optional(options[i]) : std::nullopt; },
        [&](std::string value) {
            written.push_back(value);
            return true;
        }));
    // Neither -1 nor 2 names one of the two options, so both are dropped. Choosing 1 twice writes
    // "high" twice, because a picker does not compare with the current choice as a toggle does.
    for (std::int64_t index : {-1, 2, 1, 1, 0}) post_event(picker, ev::Selected{index});
    EXPECT_EQ(written, (Texts{"high", "high", "low"}));
}

YAT_CORE_TEST(EventBindings, SliderValuesSnapToTheStepWithinTheRange) {
    const double inf = std::numeric_limits<double>::infinity();
    // The range is given as minimum, maximum and step.
    struct Case {
        const char* name;
        double reported;
        SliderRange range;
        std::optional<double> expected;
    };
    // Steps are counted from the minimum: 4.2 in {1, 10, 2} is 1.6 steps up, which rounds to 2 and
    // gives 1 + 2 * 2 = 5. Clamping has to follow the snap as well: 10 with a step of 4 is 2.5
    // steps, rounds to 3 and gives 12, which is brought back to 10. A step that is zero, negative
    // or not finite turns snapping off, and so does a minimum without a finite value to count
    // from.
    const std::vector<Case> cases = {
        {"unsnapped within range", 0.3, {0, 1, 0}, 0.3},
        {"nearest step", 0.3, {0, 1, 0.25}, 0.25},
        {"halves away from zero", 2.5, {0, 10, 1}, 3.0},
        {"steps count from the minimum", 4.2, {1, 10, 2}, 5.0},
        {"clamped above", 12.0, {0, 10, 1}, 10.0},
        {"clamped below", -3.0, {0, 10, 1}, 0.0},
        {"a snap past the maximum is clamped", 10.0, {0, 10, 4}, 10.0},
        {"NaN report", nan, {0, 10, 1}, std::nullopt},
        {"infinite report", inf, {0, 10, 1}, std::nullopt},
        {"infinite step does not snap", 3.7, {0, 10, inf}, 3.7},
        {"NaN step does not snap", 3.7, {0, 10, nan}, 3.7},
        {"negative step does not snap", 3.7, {0, 10, -1}, 3.7},
        {"unbounded minimum keeps the report", 3.7, {-inf, 10, 1}, 3.7},
        {"NaN bounds pass the value", 3.7, {nan, nan, 0}, 3.7},
    };
    for (const Case& c : cases) {
        const std::optional<double> value = slider_value(c.reported, c.range);
        EXPECT_EQ(value, c.expected) << c.name;
        if (value) {
            EXPECT_FALSE(std::isnan(*value)) << c.name;
        }
    }

    std::vector<double> written;
    auto record = [&](double v) {
        written.push_back(v);
        return true;
    };
    // With a step of 0.5, the report 0.2 is 0.4 steps and becomes 0.0, while 0.8 is 1.6 steps and
    // becomes 1.0. Both the changed and the committed report write. The NaN and infinite reports
    // write nothing, nor does the selection, which is not a slider event.
    const NodeId slider = self.bind(slider_handler({0, 1, 0.5}, record));
    post_event(slider, ev::ValueChanged{0.2});
    post_event(slider, ev::ValueChanged{nan});
    post_event(slider, ev::ValueCommitted{0.8});
    post_event(slider, ev::ValueCommitted{-inf});
    post_event(slider, ev::Selected{1});
    EXPECT_EQ(written, (std::vector<double>{0.0, 1.0})) << "a NaN report changes nothing";
}

YAT_CORE_TEST(EventBindings, ASliderRangeThatHoldsNoValueFailsContainedBeforeTheReportIsRead) {
    struct Case {
        SliderRange range;
        const char* message;
    };
    // The handler is stricter than slider_value, which lets a value pass through NaN bounds. One
    // message covers reversed bounds and a NaN on either side.
    const std::vector<Case> cases = {
        {{10, 0, 1}, "min > max, or either was NaN. min = 10, max = 0"},
        {{nan, 10, 0}, "min > max, or either was NaN. min = nan, max = 10"},
        {{0, nan, 0.5}, "min > max, or either was NaN. min = 0, max = nan"},
    };
    for (const Case& c : cases) {
        // A new capture for each case makes the count below start from zero.
        yat::testing::LogCapture log(LogLevel::warn);
        std::vector<double> written;
        auto record = [&](double v) {
            written.push_back(v);
            return true;
        };
        const NodeId slider = self.bind(slider_handler(c.range, record));
        post_event(slider, ev::ValueChanged{nan});  // the range fails even for a report that would be ignored
        post_event(slider, ev::ValueCommitted{4});
        post_event(slider, ev::Tap{});  // not a slider report: no check
        EXPECT_TRUE(written.empty()) << c.message;
        // The two slider reports log the message once each and the tap adds none. The failure
        // stays inside the dispatch: post_event returns normally and the next event is still
        // handled.
        EXPECT_EQ(log.count(c.message), 2u) << c.message;
    }
}

YAT_CORE_TEST(EventBindings, DateSerials) {
    struct Case {
        double serial;
        std::optional<spec::Date> expected;
    };
    // A serial is a number of days from 1970-01-01 with the fraction dropped, so 0.99 and -0.5
    // both land on day 0. The year 2000 starts at day 10957, and 59 days later is its 29 February,
    // day 11016. NaN counts as day 0, but an infinite serial gives no date. The last row is about
    // 2.16 billion years, just over what a 32-bit year can hold.
    const std::vector<Case> cases = {
        {0.0, date(1970, 1, 1)},
        {nan, date(1970, 1, 1)},
        {0.99, date(1970, 1, 1)},
        {-1.0, date(1969, 12, 31)},
        {-0.5, date(1970, 1, 1)},  // truncated toward zero
        {11016.0, date(2000, 2, 29)},
        {2932896.0, date(9999, 12, 31)},
        {1e300, std::nullopt},
        {-std::numeric_limits<double>::infinity(), std::nullopt},
        {9.3e18, std::nullopt},  // past the 64-bit range
        {7.9e11, std::nullopt},  // past 32-bit years
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(date_from_serial(c.serial), c.expected);
    }
}

YAT_CORE_TEST(EventBindings, DatePickersClampToTheirBoundsAndIgnoreWhatNamesNoDate) {
    std::vector<spec::Date> seen;
    // A date outside the bounds is moved to the nearer bound and still reported, whereas a report
    // that names no date is dropped without a call.
    const NodeId picker = self.bind(date_picker_handler({
        .minimum = date(2020, 1, 1),
        .maximum = date(2030, 12, 31),
        .on_change =
            [&](spec::Date d) {
                seen.push_back(d);
                return true;
            },
    }));
    // The text decides here, not the serial beside it: 2031-01-05 is read and then lowered to the
    // maximum.
    post_event(picker, ev::Custom{"2031-01-05", "", 0.0});
    post_event(picker, ev::Custom{"", "", 0.0});          // serial 0: 1970, raised to the minimum
    post_event(picker, ev::Custom{"", "", 19000.0});      // 2022-01-08
    // Unreadable text does not fall back to the serial. Otherwise serial 0 would add the minimum
    // to the list once more.
    post_event(picker, ev::Custom{"not a date", "", 0.0});
    post_event(picker, ev::Custom{"", "", 1e300});
    post_event(picker, ev::TextChanged{"2025-06-01"});
    // A day that does not exist is ignored, not carried over into March.
    post_event(picker, ev::TextChanged{"2025-02-30"});
    EXPECT_EQ(seen, (std::vector<spec::Date>{date(2030, 12, 31), date(2020, 1, 1), date(2022, 1, 8),
                                             date(2025, 6, 1)}));
}

YAT_CORE_TEST(EventBindings, ScrollViewsWriteOffsetsAndNumbersWhenChanged) {
    auto offset = reactive::create_signal(Point{0, 0});
    auto number = reactive::create_signal(1.0);
    int offset_writes = 0, number_writes = 0;
    reactive::create_effect([=, &offset_writes] { (void)offset.get(), ++offset_writes; });
    reactive::create_effect([=, &number_writes] { (void)number.get(), ++number_writes; });
    // Starts at a value other than the bound number, so the check after the first zoom shows that
    // the cell is updated even when the binding already holds 1.0 and is not written.
    auto cell = std::make_shared<double>(0.0);
    std::vector<int> phases;
    const NodeId scroll = self.bind(scroll_handler({
        .offset = reactive::make_binding_cell(offset),
        .on_phase = [&](std::uint8_t phase) { phases.push_back(phase); },
        .number = cell,
        .bound_number = reactive::make_binding_cell(number),
    }));
    // Equal to the signal's starting point, so it causes no write.
    post_event(scroll, ev::ScrollOffset{0, 0});
    post_event(scroll, ev::ScrollOffset{0, 40});
    // The second of these NaN reports is written too, since NaN never equals the stored NaN.
    // Together with the move to 40 that makes the three offset writes checked below.
    post_event(scroll, ev::ScrollOffset{nan, 40});
    post_event(scroll, ev::ScrollOffset{nan, 40});
    post_event(scroll, ev::ScrollPhase{2});
    post_event(scroll, ev::ScrollZoom{1.0});
    EXPECT_EQ(*cell, 1.0);
    // The same holds for the number: two NaN reports are two writes, while the earlier zoom to 1.0
    // matched the signal and made none.
    post_event(scroll, ev::ScrollZoom{nan});
    post_event(scroll, ev::ScrollZoom{nan});
    EXPECT_EQ(offset_writes, 1 + 3);
    EXPECT_EQ(number_writes, 1 + 2);
    EXPECT_EQ(phases, std::vector<int>{2});
}

YAT_CORE_TEST(EventBindings, ScrollViewsThatMakeTheirOwnPhasesRestAfterTheLastReport) {
    std::vector<std::string> phases;
    std::uint32_t now = 0;
    // With makes_phases set, the handler derives the phases from the offset reports and a timer on
    // the test loop, so time moves only through loop.advance.
    const NodeId scroll = self.bind(scroll_handler({
        .on_phase = [&](std::uint8_t phase) { phases.push_back(fmt::format("{} at {}", phase, now)); },
        .makes_phases = true,
    }));
    // The reports come 100 apart, and phase 0 never appears between them, so each new report
    // restarts the wait. The last one is at 200.
    for (int report = 0; report < 3; ++report) {
        post_event(scroll, ev::ScrollOffset{0, double(report)});
        post_event(scroll, ev::ScrollPhase{2});  // the native view reports none; ignored
        loop.advance(100);
        now += 100;
    }
    // The clock is moved before the loop runs, so a callback notes the end of its step. Phase 0
    // shows up in the step that ends at 350, at most 150 after the last report, and then does not
    // repeat.
    for (int step = 0; step < 4; ++step) {
        now += 25;  // the time the step ends at
        loop.advance(25);
    }
    EXPECT_EQ(phases, (std::vector<std::string>{"1 at 0", "1 at 100", "1 at 200", "0 at 350"}));
}

YAT_CORE_TEST(EventBindings, CanvasesRedrawOnResizeAndTapsRunTheirAction) {
    auto redraw = reactive::create_trigger();
    int draws = 0, taps = 0;
    // Tracking the trigger subscribes the effect, whose first run already counts as one draw.
    reactive::create_effect([=, &draws] { redraw.track(), ++draws; });
    const NodeId canvas = self.bind(canvas_resize_handler(redraw));
    // Of the two events only the resize fires the trigger, which gives the second draw. The header
    // handler below is the opposite: it answers the tap and ignores the resize.
    post_event(canvas, ev::Resized{{10, 10}});
    post_event(canvas, ev::Tap{});
    const NodeId header = self.bind(tap_handler([&] { ++taps; }));
    post_event(header, ev::Tap{});
    post_event(header, ev::Resized{{10, 10}});
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(taps, 1);
}

YAT_CORE_TEST(EventBindings, ListsMapRowsToItems) {
    std::vector<std::string> rows = {"a", "b", "c", "d", "e"};
    Texts log;
    auto join = [](const std::vector<std::string>& items) {
        std::string text;
        for (const auto& item : items) text += item;
        return "[" + text + "]";
    };
    // Rows are looked up when an event arrives, and an index that no longer has an item is
    // dropped. That matters because the native list may report a row after the data has changed.
    const NodeId list = self.bind(list_handler<std::string>({
        .row_count = [&] { return rows.size(); },
        .item_at = [&](std::uint64_t i) { return i < rows.size() ? std::optional(rows[i]) : std::nullopt; },
        .on_select = [&](std::string item) { log.push_back("select " + item); },
        .on_select_many = [&](std::vector<std::string> items) { log.push_back("many " + join(items)); },
        .on_activate = [&](std::string item) { log.push_back("activate " + item); },
        .on_move = [&](std::uint64_t from, std::uint64_t to) { log.push_back(fmt::format("move {} {}", from, to)); },
        .on_delete = [&](std::uint64_t row) { log.push_back(fmt::format("delete {}", row)); },
        .leading_actions = [&](const std::string& item) {
            // The action takes its own copy of the item, because it runs after this callback has
            // returned and the reference may no longer be valid.
            return std::vector<Action>{[&log, item] { log.push_back("pin " + item); }};
        },
        .trailing_actions = [&](const std::string& item) {
            return std::vector<Action>{[&log, item] { log.push_back("flag " + item); },
                                       [&log, item] { log.push_back("trash " + item); }};
        },
    }));
    // A single selection calls both select callbacks. The -1 that follows calls just the one for
    // many, with an empty list, so clearing the selection is still reported there.
    post_event(list, ev::Selected{2});
    post_event(list, ev::Selected{-1});
    // Row 9 does not exist and is left out, while the other rows of the same selection are still
    // reported.
    post_event(list, ev::ListSelection{{0, 4, 9}});
    post_event(list, ev::Activated{1});
    post_event(list, ev::Activated{5});
    // With five rows, 4 is the highest index accepted as a target, so the move to 5 is dropped as
    // a whole.
    post_event(list, ev::RowsMoved{0, 4});
    post_event(list, ev::RowsMoved{0, 5});  // rows changed since the report
    post_event(list, ev::RowDelete{4});
    post_event(list, ev::RowDelete{5});
    // The fields are the row, the side and the action's index on that side. Side 0 takes the
    // leading actions, so row 3 gives "pin d", and side 1 with index 1 gives "trash d". Index 2 is
    // past the two trailing actions, and row 7 has no item, so neither runs anything.
    post_event(list, ev::RowSwipe{3, 0, 0});
    post_event(list, ev::RowSwipe{3, 1, 1});
    post_event(list, ev::RowSwipe{3, 1, 2});
    post_event(list, ev::RowSwipe{7, 1, 0});
    EXPECT_EQ(log, (Texts{"select c", "many [c]", "many []", "many [ae]", "activate b", "move 0 4", "delete 4",
                          "pin d", "trash d"}));
}

YAT_CORE_TEST(EventBindings, ListViewportsHoldAndArmTheEndReachedCallback) {
    // Shared with the handler, so the test can watch the hold and the offset change and can set
    // the hold again later.
    auto viewport = std::make_shared<ListViewport>(ListViewport{.hold = true, .hold_limit = 50, .end_threshold = 100});
    std::size_t rows = 3;
    int end_reached = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    const NodeId list = self.bind(list_handler<int>({
        .row_count = [&] { return rows; },
        .visible_range = [&](std::pair<std::uint64_t, std::uint64_t> range) { ranges.push_back(range); },
        .viewport = viewport,
        .on_end_reached = [&] { ++end_reached; },
    }));
    // 120 is past both limits: above 50 it is not recorded while the hold lasts, and above 100 it
    // arms the end callback. The two are independent, so a held report can still arm.
    post_event(list, ev::VisibleRows{120.0, 0, 2});  // held: not recorded; arms
    EXPECT_EQ(viewport->offset, 0.0);
    EXPECT_TRUE(viewport->hold);
    post_event(list, ev::VisibleRows{40.0, 1, 3});  // recorded, releases the hold, fires once
    EXPECT_EQ(viewport->offset, 40.0);
    EXPECT_FALSE(viewport->hold);
    post_event(list, ev::VisibleRows{30.0, 1, 3});  // disarmed: no second call
    // A report without an offset still passes its range on, which is why all six reports are
    // counted in ranges.
    post_event(list, ev::VisibleRows{std::nullopt, 2, 3});
    rows = 0;
    // Arms the callback again, so the missing call after the next report is due to the empty list
    // and not to a disarmed state.
    post_event(list, ev::VisibleRows{120.0, 2, 3});
    post_event(list, ev::VisibleRows{10.0, 2, 3});  // armed, but no rows
    EXPECT_EQ(end_reached, 1);
    EXPECT_EQ(ranges.size(), 6u);
    viewport->hold = true;
    // The notice ends the hold and sets the stored offset to infinity, replacing the 40 or later
    // value recorded before.
    post_event(list, ev::ListNotice{});
    EXPECT_FALSE(viewport->hold);
    EXPECT_EQ(viewport->offset, std::numeric_limits<double>::infinity());
}

YAT_CORE_TEST(EventBindings, OutlineHandlersMapKeysToItems) {
    // Keys 1 to 3 name the items "one" to "three" (their ids are their texts).
    auto item_of = [](std::uint64_t key) -> std::optional<std::string> {
        // Keys start at 1 and the array at 0. The range check comes first in the expression, so
        // the array is not read for key 0, where the unsigned subtraction would wrap around.
        static const char* names[] = {"one", "two", "three"};
        return key >= 1 && key <= 3 ? std::optional<std::string>(names[key - 1]) : std::nullopt;
    };
    auto expanded = reactive::create_signal(std::set<std::string>{"one"});
    int set_writes = 0;
    reactive::create_effect([=, &set_writes] { (void)expanded.get(), ++set_writes; });
    Texts log;
    OutlineTargets<std::string, std::string> targets{
        .item_of = item_of,
        .id_of = [](const std::string& item) { return item; },
        .expanded = reactive::make_binding_cell(expanded),
        .on_move = [&](std::string moved, std::optional<std::string> parent, std::optional<std::uint64_t>) {
            log.push_back("move " + moved + " into " + parent.value_or("root"));
        },
        .on_select = [&](std::vector<std::string> items) { log.push_back(fmt::format("select {}", items.size())); },
        .on_expansion = [&](std::uint64_t key, bool on) { log.push_back(fmt::format("expansion {} {}", key, on)); },
    };
    const NodeId outline = self.bind(outline_set_handler(targets));
    // Both handlers sit on the same node and both receive each event. The targets are copied into
    // the first, not moved, because the second needs them as well.
    attach_event_handler(outline, outline_callback_handler(targets));

    post_event(outline, ev::OutlineExpanded{1, true});  // already expanded: the set stays
    EXPECT_EQ(set_writes, 1);
    // The set goes from {one} to {one, two} and then to {two}, which makes two writes on top of
    // the effect's first run. The callback handler reports all four expansion events, even the
    // unchanged key 1 and the unknown key 9.
    post_event(outline, ev::OutlineExpanded{2, true});
    post_event(outline, ev::OutlineExpanded{1, false});
    post_event(outline, ev::OutlineExpanded{9, true});  // no item: the set handler ignores it
    EXPECT_EQ(expanded.get_untracked(), std::set<std::string>{"two"});
    EXPECT_EQ(set_writes, 3);
    // The first field is the parent's key and the last is the moved item's key. A missing parent
    // means the root, but a parent key without an item, such as 8, drops the move and does not
    // turn it into a move to the root.
    post_event(outline, ev::OutlineMove{2, std::nullopt, 3});
    post_event(outline, ev::OutlineMove{std::nullopt, std::nullopt, 1});
    post_event(outline, ev::OutlineMove{8, std::nullopt, 1});
    // Key 7 names no item and is left out, so two of the three keys are reported.
    post_event(outline, ev::OutlineSelection{{1, 7, 3}});
    EXPECT_EQ(log, (Texts{"expansion 1 true", "expansion 2 true", "expansion 1 false", "expansion 9 true",
                          "move three into two", "move one into root", "select 2"}));
}

YAT_CORE_TEST(EventBindings, SplitViewBackGoesToTheInnermostHandlerOrTheRootAction) {
    struct Case {
        std::size_t handlers;
        std::uint8_t flag;
        bool has_root_action;
        const char* expected;
    };
    // The root action runs if the flag is clear and at most one back handler is left. A second
    // handler or a set flag sends the event to back() instead, as {2, 0} and {1, 1} show. Without
    // a root action, a clear flag with a single handler goes to that handler.
    const std::vector<Case> cases = {
        {1, 0, true, "root"}, {0, 0, true, "root"},  {2, 0, true, "back 0"},
        {1, 1, true, "back 1"}, {1, 0, false, "back 0"}, {0, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string seen;
        SplitViewTargets targets{
            .back_handler_count = [&] { return c.handlers; },
            .back = [&](bool flag) { seen = fmt::format("back {}", int(flag)); },
        };
        // Left unset in the other cases, so the handler has to cope with a missing root action.
        if (c.has_root_action) targets.back_at_root = [&] { seen = "root"; };
        post_event(self.bind(split_view_handler(std::move(targets))), ev::Back{c.flag});
        EXPECT_EQ(seen, c.expected);
    }
}

YAT_CORE_TEST(EventBindings, PageStackNavigatesAndGoesBackThroughTheInnermostHandler) {
    struct Case {
        std::size_t handlers;
        std::uint8_t flag;
        const char* expected;
    };
    // No root rule: a clear flag with one handler still goes to it.
    const std::vector<Case> cases = {{1, 0, "back 0"}, {2, 1, "back 1"}, {0, 0, ""}, {0, 1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string seen;
        const NodeId stack = self.bind(nav_stack_handler({
            .navigate = [&](std::string route) { seen = "navigate " + route; },
            .back_handler_count = [&] { return c.handlers; },
            .back = [&](bool flag) { seen = fmt::format("back {}", int(flag)); },
        }));
        post_event(stack, ev::Back{c.flag});
        // A page stack has no use for this event, so what Back left in seen must still be there.
        post_event(stack, ev::PaneVisible{true});
        EXPECT_EQ(seen, c.expected);
        post_event(stack, ev::RouteRequested{"settings/sync"});
        EXPECT_EQ(seen, "navigate settings/sync");
    }
}

YAT_CORE_TEST(EventBindings, SplitViewAndMenuHandOnRoutesSearchesAndToggles) {
    Texts log;
    // Each event is passed to its own callback with its value unchanged. No back callbacks are
    // given, as none of the events posted here needs them.
    const NodeId nav = self.bind(split_view_handler({
        .navigate = [&](std::string route) { log.push_back("navigate " + route); },
        .pane_visible = [&](bool visible) { log.push_back(fmt::format("pane {}", visible)); },
        .on_search_changed = [&](std::string text) { log.push_back("search " + text); },
        .on_search_submitted = [&](std::string text) { log.push_back("submit " + text); },
        .on_suggestion_chosen = [&](std::uint64_t n) { log.push_back(fmt::format("suggestion {}", n)); },
        .on_scope_selected = [&](std::uint64_t n) { log.push_back(fmt::format("scope {}", n)); },
    }));
    post_event(nav, ev::RouteRequested{"/lists/3"});
    post_event(nav, ev::PaneVisible{true});
    post_event(nav, ev::SearchChanged{"mi"});
    post_event(nav, ev::SearchSubmitted{"milk"});
    post_event(nav, ev::SearchValue{4});
    post_event(nav, ev::Selected{2});
    post_event(nav, ev::Selected{-1});  // no scope selected: nothing to write
    bool open = false;
    const NodeId menu = self.bind(nav_menu_handler({
        .row_count = [] { return std::size_t{2}; },
        .select_row = [&](std::uint64_t row) { log.push_back(fmt::format("row {}", row)); },
        .reorder = [&](std::uint64_t from, std::uint64_t to) { log.push_back(fmt::format("reorder {} {}", from, to)); },
        .is_open = [&] { return open; },
        .on_open = [&] { log.push_back("open"); },
        .push_open_flag = [&](NodeId) { log.push_back("push flag"); },
    }));
    // Row 1 is the last of the two rows, so the selection of row 2 is dropped. The move to 2 is
    // dropped for the same reason, as its target has to be an existing row.
    post_event(menu, ev::Selected{1});
    post_event(menu, ev::Selected{2});
    post_event(menu, ev::RowsMoved{1, 2});
    // While the menu is closed, the action calls on_open and then pushes the flag to the native
    // side.
    post_event(menu, ev::NavAction{});
    // on_open only logs, so the test flips the state itself. The handler asks is_open for each
    // event, and with the menu open it skips on_open and just pushes the flag again.
    open = true;
    post_event(menu, ev::NavAction{});
    EXPECT_EQ(log, (Texts{"navigate /lists/3", "pane true", "search mi", "submit milk", "suggestion 4", "scope 2",
                          "row 1", "open", "push flag", "push flag"}));
}

}  // namespace
}  // namespace yat::core
