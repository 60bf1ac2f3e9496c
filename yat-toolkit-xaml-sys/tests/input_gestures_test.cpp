// Gestures recognised from the stand-in's routed pointer, tap and
// manipulation events, reported through the gesture callback.
#include <cmath>
#include <vector>

#include "input/gesture_records.hpp"
#include "input_support.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/xaml/manipulation.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace input_tests {
namespace {

namespace muxi = ::xaml::Microsoft::UI::Xaml::Input;
using Step = driver::ManipulationStep;

// Turns on each kind in order with context 7, the number that prefixes the pointer traces further
// down. A kind listed twice is enabled twice, which several tests rely on to see whether a second
// call attaches again.
void enable(void* panel, const std::vector<int>& kinds) {
    for (int kind : kinds) yat_xaml_enable_gesture(panel, 7, kind, &report_gesture);
}

// A tap reports code 0 and a double tap code 16, both at the panel's own coordinates. With only
// one of the kinds enabled the answer is immediate; with both, a single click cannot be told from
// the first half of a double click until the double-click time has run out.
TEST(InputGestures, TapsAndDoubleTapsByTheKindsEnabled) {
    struct Case {
        const char* name;
        std::vector<int> kinds;
        bool double_click;
        std::vector<std::string> at_once;  // right after the clicks
        std::vector<std::string> later;    // after the double-click time more
    };
    const Case cases[] = {
        {"tap alone reports at once", {0}, false, {"0@50,50"}, {}},
        {"tap alone: a double click is two taps", {0}, true, {"0@50,50", "0@50,50"}, {}},
        {"double tap alone never reports a tap", {8}, false, {}, {}},
        {"double tap alone", {8}, true, {"16@50,50"}, {}},
        {"both wait for the double-click time", {0, 8}, false, {}, {"0@50,50"}},
        {"both: a double click is only a double tap", {0, 8}, true, {"16@50,50"}, {}},
        {"tap twice attaches once", {0, 0}, false, {"0@50,50"}, {}},
        {"tap then double tap attach once", {0, 8}, true, {"16@50,50"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        with_driver([&](Driver& d) {
            void* panel = placed_panel(d);
            enable(panel, c.kinds);
            if (c.double_click)
                d.double_click(element(panel));
            else
                d.click(element(panel));
            EXPECT_EQ(take_reports(), c.at_once);
            // The extra 16 ms carries the clock past the end of the wait. Since the earlier
            // reports were already taken, only a delayed tap can show up here.
            d.advance(::GetDoubleClickTime() + 16);
            EXPECT_EQ(take_reports(), c.later);
            yat_xaml_destroy(panel);
        });
    }
}

// Kinds 0 to 10 are used by the tests in this suite, so -1 and 11 sit just outside that range on
// either side.
TEST(InputGestures, KindsOutsideTheTableOnlyMakeTheElementHitTestable) {
    with_driver([](Driver&) {
        void* panel = yat_xaml_container_new();
        for (int kind : {-1, 11, 99}) yat_xaml_enable_gesture(panel, 7, kind, &report_gesture);
        auto canvas = element_as<muxc::Canvas>(panel);
        // A Canvas without a background gets no pointer input on its empty area, which is why
        // enabling even an unknown kind gives it one.
        EXPECT_TRUE(canvas.Background());
        EXPECT_EQ(canvas.ManipulationMode(), muxi::ManipulationModes::System);
        EXPECT_EQ(yat::xaml::find_gestures(panel), nullptr);
        yat_xaml_destroy(panel);
    });
}

TEST(InputGestures, MouseLongPress) {
    with_driver([](Driver& d) {
        void* panel = placed_panel(d);
        // Tap is enabled next to long press so that the release after a long press could wrongly
        // count as a tap.
        enable(panel, {0, 1});
        press_at(d, 100, 100, true);
        // 499 ms is still too short and 499 + 2 = 501 ms is enough, which pins the hold time to
        // about half a second.
        d.advance(499);
        EXPECT_EQ(take_reports(), std::vector<std::string>{});
        d.advance(2);
        EXPECT_EQ(take_reports(), std::vector<std::string>{"4@50,50"});
        press_at(d, 100, 100, false);  // the click that ends the long press is no tap
        EXPECT_EQ(take_reports(), std::vector<std::string>{});

        // Moving past the drag size (4) first cancels; within it does not.
        press_at(d, 100, 100, true);
        // Four units from the press is still within the drag size; the next move makes it five and
        // cancels the long press. The release then gives no tap either, so nothing at all is
        // reported.
        move_at(d, 104, 100);
        move_at(d, 105, 100);
        d.advance(600);
        press_at(d, 105, 100, false);
        EXPECT_EQ(take_reports(), std::vector<std::string>{});

        // A context flyout takes the long press over.
        element(panel).ContextFlyout(mux::Controls::MenuFlyout());
        // The hold is as long as the one above but produces no report, because the flyout set on
        // the element claims it.
        press_at(d, 100, 100, true);
        d.advance(600);
        EXPECT_EQ(take_reports(), std::vector<std::string>{});
        press_at(d, 100, 100, false);
        yat_xaml_destroy(panel);
    });
}

// A pan reports 1 at its start, 2 for each change, 19 with the velocity and 3 at its end. The
// brackets hold the two values that go with a report and are left out when both are zero.
TEST(InputGestures, PanAxisAndTwoFingerEnd) {
    with_driver([](Driver& d) {
        void* panel = placed_panel(d);
        enable(panel, {2});
        auto target = element(panel);
        EXPECT_EQ(target.ManipulationMode(), muxi::ManipulationModes::TranslateX | muxi::ManipulationModes::TranslateY);

        // Each step gives a position and the translation since the start, not since the step
        // before, and the reports pass that total on. The velocity is per millisecond and is
        // reported per second: 0.5 and 0.25 become 500 and 250.
        const Step released[] = {{{20, 10}, {10, 0}}, {{30, 12}, {20, 2}}};
        driver::manipulate(target, {10, 10}, released, {0.5f, 0.25f});
        EXPECT_EQ(take_reports(), (std::vector<std::string>{"1@10,10", "2@20,10[10,0]", "2@30,12[20,2]",
                                                            "19@30,12[500,250]", "3@30,12[20,2]"}));

        // A second finger scaling ends the pan once, with no velocity.
        const Step scaled[] = {{{20, 10}, {10, 0}}, {{21, 10}, {11, 0}, 1.2f}, {{22, 10}, {12, 0}, 1.3f}};
        // The step with scale 1.2 closes the pan with its own translation [11,0]. The third step
        // comes after the end and adds nothing.
        driver::manipulate(target, {10, 10}, scaled);
        EXPECT_EQ(take_reports(), (std::vector<std::string>{"1@10,10", "2@20,10[10,0]", "3@21,10[11,0]"}));

        // Horizontal only: a vertical start hands the drag back, with no event at all.
        yat_xaml_set_manipulation_mode(panel, 1);
        // The first movement decides: (1, 10) is mostly vertical, so the drag is given up, and the
        // later step with 20 across does not bring it back.
        const Step vertical[] = {{{11, 20}, {1, 10}}, {{30, 20}, {20, 10}}};
        driver::manipulate(target, {10, 10}, vertical);
        EXPECT_EQ(take_reports(), std::vector<std::string>{});
        // (10, 1) is mostly horizontal and is accepted. The reported translation keeps its
        // vertical part, so the axis limits which drags start, not the values.
        const Step horizontal[] = {{{20, 11}, {10, 1}}};
        driver::manipulate(target, {10, 10}, horizontal);
        EXPECT_EQ(take_reports(), (std::vector<std::string>{"1@10,10", "2@20,11[10,1]", "19@20,11", "3@20,11[10,1]"}));
        yat_xaml_destroy(panel);
    });
}

// Unlike a tap, a pan enabled twice reports twice: start, change, velocity and end make four
// reports for each set, eight in all.
TEST(InputGestures, PanTwiceAttachesTwoSets) {
    with_driver([](Driver& d) {
        void* panel = placed_panel(d);
        enable(panel, {2, 2});
        const Step step[] = {{{20, 10}, {10, 0}}};
        driver::manipulate(element(panel), {10, 10}, step);
        EXPECT_EQ(take_reports().size(), 2u * 4u);
        yat_xaml_destroy(panel);
    });
}

TEST(InputGestures, ManipulationModesByAxis) {
    using M = muxi::ManipulationModes;
    // Axis 1 and 2 keep the System flag beside their one direction. Any other value, 0 and 7 here,
    // gives both directions without System.
    const std::pair<int, M> cases[] = {{1, M::System | M::TranslateX}, {2, M::System | M::TranslateY},
                                       {0, M::TranslateX | M::TranslateY}, {7, M::TranslateX | M::TranslateY}};
    with_driver([&](Driver&) {
        void* panel = yat_xaml_container_new();
        enable(panel, {4, 7});  // scale and rotate bits stay whatever the axis
        for (auto [axis, mode] : cases) {
            SCOPED_TRACE(axis);
            // All axes are set in turn on the same panel, so each call must replace the direction
            // flags of the one before. Going from 1 to 2 has to drop TranslateX as well as add
            // TranslateY.
            yat_xaml_set_manipulation_mode(panel, axis);
            EXPECT_EQ(element(panel).ManipulationMode(), mode | M::Scale | M::Rotate);
        }
        yat_xaml_destroy(panel);
    });
}

TEST(InputGestures, PinchAndRotate) {
    with_driver([](Driver& d) {
        void* panel = placed_panel(d);
        enable(panel, {4, 7});
        // A scale of 1.00005 is too close to 1 to begin a pinch, so the first step is silent. At
        // 1.5 the pinch starts with [1,0] and then reports 1.5; the last step turns by 90 degrees
        // and starts the rotation too. Both values are totals since the start.
        const Step steps[] = {{{5, 5}, {}, 1.00005f, 0}, {{5, 5}, {}, 1.5f, 0}, {{6, 5}, {}, 2.0f, 90}};
        driver::manipulate(element(panel), {5, 5}, steps);
        // Pinch uses 5, 6 and 7 for start, change and end, rotation 13, 14 and 15. Angles are
        // reported in radians, so 90 degrees becomes pi / 2, and each gesture's end repeats its
        // last value.
        EXPECT_EQ(take_reports(), (std::vector<std::string>{"5@5,5[1,0]", "6@5,5[1.5,0]", "6@6,5[2,0]",
                                                            fmt::format("13@6,5"), fmt::format("14@6,5[{:g},0]", M_PI / 2),
                                                            "7@6,5[2,0]", fmt::format("15@6,5[{:g},0]", M_PI / 2)}));
        yat_xaml_destroy(panel);
    });
}

TEST(InputGestures, Wheel) {
    struct Case {
        const char* name;
        int kind;
        std::vector<WORD> held;
        bool horizontal;
        std::vector<std::string> expected;
    };
    // One wheel step of 120 scrolls by 40. Shift moves that amount to the horizontal value with
    // its sign kept, while a horizontal wheel turned by the same 120 comes out as -40. With Ctrl
    // the step becomes a scale factor of exp(0.1), about 1.105, for a pinch and nothing for a
    // scroll.
    const Case cases[] = {
        {"vertical", 5, {}, false, {"8@50,50[0,40]"}},
        {"shift moves it across", 5, {VK_SHIFT}, false, {"8@50,50[40,0]"}},
        {"horizontal wheel", 5, {}, true, {"8@50,50[-40,0]"}},
        {"horizontal only leaves the vertical wheel", 6, {}, false, {}},
        {"horizontal only with shift", 6, {VK_SHIFT}, false, {"8@50,50[40,0]"}},
        {"ctrl belongs to zoom", 5, {VK_CONTROL}, false, {}},
        {"ctrl zooms a pinch", 4, {VK_CONTROL}, false, {fmt::format("6@50,50[{:g},0]", std::exp(0.1))}},
        {"a pinch ignores the plain wheel", 4, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        with_driver([&](Driver& d) {
            void* panel = placed_panel(d);
            enable(panel, {c.kind});
            // The keys must already be down when the wheel turns, because they decide what the
            // turn means.
            for (WORD key : c.held) d.key_down(key);
            d.wheel(element(panel), 120, c.horizontal);
            for (WORD key : c.held) d.key_up(key);
            EXPECT_EQ(take_reports(), c.expected);
            yat_xaml_destroy(panel);
        });
    }
}

TEST(InputGestures, HoverAndPress) {
    with_driver([](Driver& d) {
        void* panel = placed_panel(d);
        // Hover reports 10 on entering, 11 on moving and 12 on leaving; a press reports 17 and its
        // end 18. Kind 9 is enabled twice to show that presses are still reported once.
        enable(panel, {3, 9, 9});
        move_at(d, 60, 60);
        move_at(d, 70, 60);
        move_at(d, 20, 20);
        EXPECT_EQ(take_reports(), (std::vector<std::string>{"10@10,10", "11@10,10", "11@20,10", "12@20,10"}));

        // A press slid outside the element ends while the button is still down, at its last point inside.
        press_at(d, 100, 100, true);
        move_at(d, 140, 100);
        move_at(d, 170, 100);
        // The panel's corner is at (50, 50), so x = 140 is 90 inside it and x = 170 is already
        // outside. Leaving and the end of the press both use the last inside point, 90.
        EXPECT_EQ(take_reports(), (std::vector<std::string>{"10@50,50", "11@50,50", "17@50,50", "11@90,50",
                                                            "12@90,50", "18@90,50"}));
        press_at(d, 170, 100, false);
        press_at(d, 100, 100, true);
        press_at(d, 100, 100, false);
        auto rest = take_reports();
        // A count of one shows two things: the second enabling added no second report, and the
        // press that ended outside left nothing behind to disturb the next one.
        EXPECT_EQ(std::count(rest.begin(), rest.end(), "17@50,50"), 1);
        EXPECT_EQ(std::count(rest.begin(), rest.end(), "18@50,50"), 1);
        yat_xaml_destroy(panel);
    });
}

// The trace callback is a plain function pointer and can capture nothing, so its lines are kept
// here for the test on the same thread.
std::vector<std::string>& traces() {
    static thread_local std::vector<std::string> lines;
    return lines;
}
void record_trace(uint64_t ctx, const char* text) { traces().push_back(std::to_string(ctx) + ":" + text); }

TEST(InputGestures, PointerTrace) {
    with_driver([](Driver& d) {
        traces().clear();
        yat_xaml_set_trace_handler(&record_trace);
        void* panel = placed_panel(d);
        enable(panel, {10, 10});
        // The pointer only hovers here and again after the release, and neither move is traced; a
        // trace runs from press to release.
        move_at(d, 60, 70);
        press_at(d, 60, 70, true);
        move_at(d, 60, 70);
        press_at(d, 65, 70, false);
        move_at(d, 66, 70);
        // The second field is the phase: 0 for down, 1 for a move, 3 for up, and 2 below for a
        // pointer that stayed still. The release at x = 65 gives two lines, first a move to 15 and
        // then the up at 15. Kind 10 enabled twice still gives each line once.
        EXPECT_EQ(traces(), (std::vector<std::string>{"7:0,0,10.000,20.000,1.0000,1", "7:0,1,10.000,20.000,1.0000,1",
                                                      "7:0,1,15.000,20.000,1.0000,1", "7:0,3,15.000,20.000,1.0000,1"}));
        // A second finger: one text with both, the first unmoved since its last report.
        traces().clear();
        press_at(d, 60, 70, true, win32::PointerDevice::touch, 2);
        press_at(d, 80, 70, true, win32::PointerDevice::touch, 3);
        // Both entries are indexed below, so fewer than two has to end the test here.
        ASSERT_GE(traces().size(), 2u);
        EXPECT_EQ(traces()[0], "7:2,0,10.000,20.000,0.5000,0");
        EXPECT_EQ(traces()[1], "7:2,2,10.000,20.000,0.5000,0;3,0,30.000,20.000,0.5000,0");
        // The handler is set without naming a panel, so destroying the panel is not relied on to
        // remove it.
        yat_xaml_set_trace_handler(nullptr);
        yat_xaml_destroy(panel);
    });
}

// A press followes the pointer past the edge here, while the press gesture above ends there. The
// positions stay relative to the panel, so x = 200 is reported as 150 although that lies outside
// it.
TEST(InputGestures, ATraceKeepsItsPointerOutsideTheElement) {
    with_driver([](Driver& d) {
        traces().clear();
        yat_xaml_set_trace_handler(&record_trace);
        void* panel = placed_panel(d);
        enable(panel, {10});
        press_at(d, 60, 70, true);
        move_at(d, 200, 70);  // past the panel's right edge, over the bare root
        press_at(d, 210, 70, false);
        EXPECT_EQ(traces(), (std::vector<std::string>{"7:0,0,10.000,20.000,1.0000,1", "7:0,1,150.000,20.000,1.0000,1",
                                                      "7:0,1,160.000,20.000,1.0000,1", "7:0,3,160.000,20.000,1.0000,1"}));
        yat_xaml_set_trace_handler(nullptr);
        yat_xaml_destroy(panel);
    });
}

}  // namespace
}  // namespace input_tests
