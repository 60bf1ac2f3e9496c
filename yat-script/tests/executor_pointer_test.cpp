// Pointer and gesture steps: each row a step as a client writes it, the reply line
// and the events the core was given.

#include <gtest/gtest.h>

#include "executor_fixture.hpp"
#include "yat/core/appearance/held_modifiers.hpp"
#include "yat/core/dispatch/event_handler.hpp"

namespace yat::script::testing {
namespace {

// A plain tap lands at the middle of the element's frame, and each refusal here is retryable,
// since the element may still be laid out, enabled or mounted.
YAT_LOOP_TEST(ExecutorTest, TapsAtTheCentreOnlyAVisibleEnabledElement) {
    self.start();
    self.element("yat.button", "button");
    self.element_with("yat.button", "off", core::ButtonProps{.title = "Off", .enabled = false});
    // Has a frame of zero width, while "unlaid" below has no frame at all. Both must count as not
    // visible.
    self.element("yat.button", "flat", core::Rect{0, 0, 0, 40});
    self.element("yat.button", "unlaid", std::nullopt);
    // One tap is two events, Pressed and then Tap. The point (50,20) is the centre of the frame
    // the fixture gives by default.
    const std::vector<std::string> one = {"@button Pressed", "@button Tap(50,20)"};
    // `repeat` sends the whole pair again, and 0 still taps once. The array form is the same step
    // by position, with the point last; [-5,500] lies outside the frame and is delivered
    // unchanged. `if_present` excuses an absent element without sending an event.
    expect_rows(self,
                {
                    {R"({"op":"tap","id":"button","repeat":3})", ok_line,
                     {"@button Pressed", "@button Tap(50,20)", "@button Pressed", "@button Tap(50,20)",
                      "@button Pressed", "@button Tap(50,20)"}},
                    {R"({"op":"tap","id":"button","repeat":0})", ok_line, one},
                    {R"({"op":"tap","id":"button"})", ok_line, one},
                    {R"(["tap","button",false,null,[-5,500]])", ok_line, {"@button Pressed", "@button Tap(-5,500)"}},
                    {R"({"op":"tap","id":"off"})", failure_line(R"(\"off\" is disabled)", true), {}},
                    {R"({"op":"tap","id":"flat"})", failure_line(R"(\"flat\" has no visible frame)", true), {}},
                    {R"({"op":"tap","id":"unlaid"})", failure_line(R"(\"unlaid\" has no visible frame)", true), {}},
                    {R"({"op":"tap","id":"gone"})", failure_line(R"(no element \"gone\")", true), {}},
                    {R"({"op":"tap","id":"gone","if_present":true})", ok_line, {}},
                });

    // While transitions run the quiet check answers first, even for a missing
    // element that would be skipped.
    self.fake->idle = false;
    // The first step was ok in the table above; now it is refused, so `if_present` does not get
    // past the settling check.
    expect_rows(self, {
                          {R"({"op":"tap","id":"gone","if_present":true})",
                           failure_line("ui transitions still settling", true), {}},
                          {R"({"op":"tap","id":"button"})", failure_line("ui transitions still settling", true), {}},
                      });
}

YAT_LOOP_TEST(ExecutorTest, ModifiersAreHeldOnlyWhileTheGestureRuns) {
    self.start();
    const NodeId button = self.element("yat.button", "button");
    std::vector<int> seen;
    // The modifiers are sampled inside the handler because they are already released by the time
    // the reply is back.
    core::attach_event_handler(button, [&](NodeId, core::NativeEvent event) {
        // Pressed is left out, so a tap adds one entry and not two.
        if (std::holds_alternative<core::ev::Tap>(event) || std::holds_alternative<core::ev::Drag>(event))
            seen.push_back(core::held_modifiers());
    });
    struct Case {
        const char* step;
        std::vector<int> held;
    };
    // The values are sums of bits: shift 1, cmd or meta 2, alt or option 4. Shift with CMD gives
    // 3, and option with meta gives 6. Case does not matter, and "control" and "hyper" add nothing
    // but do not fail the step. A drag with one step adds three entries, for its begin, move and
    // end.
    const Case cases[] = {
        {R"({"op":"tap","id":"button","modifiers":["Shift","CMD"]})", {3}},
        {R"({"op":"tap","id":"button","modifiers":["control","hyper"]})", {0}},
        {R"({"op":"tap","id":"button","modifiers":["alt"],"repeat":2})", {4, 4}},
        {R"({"op":"drag","id":"button","from":[0,0],"to":[1,1],"steps":1,"modifiers":["option","meta"]})", {6, 6, 6}},
    };
    for (const Case& c : cases) {
        seen.clear();
        EXPECT_TRUE(self.attempt(c.step).ok) << c.step;
        EXPECT_EQ(seen, c.held) << c.step;
        EXPECT_EQ(core::held_modifiers(), 0) << "released after " << c.step;
    }
}

YAT_LOOP_TEST(ExecutorTest, PressesTouchesPointersAndHovers) {
    self.start();
    self.element("yat.view", "pad");
    // Without a frame there is no centre to compute, and the point falls back to 0,0.
    self.element("yat.view", "bare", std::nullopt);
    // Zero width but a height of 40, so the centre is (0,20). A tap would be refused here; a long
    // press is not.
    self.element("yat.view", "thin", core::Rect{0, 0, 0, 40});
    // The last number of Press is 1 for down and 0 for release; that of Hover is 0, or 2 on
    // leaving. Touches are numbered from 0 in the order of their points, and the phase shows as s0
    // for began, which is also the default, s1 for moved and s3 for ended. An empty list of points
    // still sends an event. The pointer kind belongs to no element and is logged under "@none".
    expect_rows(
        self,
        {
            {R"({"op":"press","id":"pad"})", ok_line, {"@pad Press(50,20 1)"}},
            {R"({"op":"press","id":"pad","release":true})", ok_line, {"@pad Press(50,20 0)"}},
            {R"({"op":"press","id":"bare"})", ok_line, {"@bare Press(0,0 1)"}},
            // Only the tap needs a visible frame; a point is found without one.
            {R"({"op":"long_press","id":"thin"})", ok_line, {"@thin LongPress(0,20)"}},
            {R"({"op":"long_press","id":"pad","at":[1,2]})", ok_line, {"@pad LongPress(1,2)"}},
            {R"({"op":"double_tap","id":"pad"})", ok_line, {"@pad DoubleTap(50,20)"}},
            {R"({"op":"hover","id":"pad"})", ok_line, {"@pad Hover(50,20 0)"}},
            {R"({"op":"hover","id":"pad","leave":true,"at":[3,4]})", ok_line, {"@pad Hover(3,4 2)"}},
            {R"({"op":"touches","id":"pad","points":[[1,2],[3,4],[5,6]],"phase":"moved"})", ok_line,
             {"@pad Touches([1,2 id0 p1 s1 k0][3,4 id1 p1 s1 k0][5,6 id2 p1 s1 k0])"}},
            {R"({"op":"touches","id":"pad","points":[[1,2]]})", ok_line, {"@pad Touches([1,2 id0 p1 s0 k0])"}},
            {R"({"op":"touches","id":"pad","points":[[1,2]],"phase":"ended"})", ok_line,
             {"@pad Touches([1,2 id0 p1 s3 k0])"}},
            {R"({"op":"touches","id":"pad","points":[],"phase":"cancelled"})", ok_line, {"@pad Touches()"}},
            {R"({"op":"touches","id":"pad","points":[],"phase":"stationary"})",
             failure_line(R"(unknown touch phase \"stationary\" (began, moved, ended or cancelled))", false), {}},
            // The element is found before the phase is judged.
            {R"({"op":"touches","id":"gone","points":[],"phase":"stationary"})",
             failure_line(R"(no element \"gone\")", true), {}},
            {R"({"op":"pointer","kind":"stylus"})", ok_line, {"@none InputKindChanged(2)"}},
            {R"({"op":"pointer","kind":"Mouse"})",
             failure_line(R"(unknown pointer kind \"Mouse\" (touch, mouse or stylus))", false), {}},
            {R"({"op":"hover","id":"gone"})", failure_line(R"(no element \"gone\")", true), {}},
        });
}

// The gestures share one shape: a begin (0), the moves (1) and an end (2) that repeats the last
// position or value, except for Pan, whose end carries a zero delta.
YAT_LOOP_TEST(ExecutorTest, GesturesBeginMoveAndEndWithExactSteps) {
    self.start();
    self.element("yat.view", "card");
    self.element("yat.view", "bare", std::nullopt);
    // Four moves are the default and 0 steps count as one. Drag reports the point and its distance
    // from the start: from 0 to 100 in four moves gives 25, 50, 75, 100. Pan reports the change
    // per move, so 40,-20 becomes four times 10,-5. Pinch goes evenly from 1 to the target: 0.5 in
    // four steps is 1 - 0.5/4 = 0.875 first. Rotate does the same from 0. A velocity is sent after
    // the last move and before the end.
    expect_rows(
        self,
        {
            {R"({"op":"drag","id":"card","from":[0,0],"to":[100,50]})", ok_line,
             {"@card Drag(0,0 0,0 0)", "@card Drag(25,12.5 25,12.5 1)", "@card Drag(50,25 50,25 1)",
              "@card Drag(75,37.5 75,37.5 1)", "@card Drag(100,50 100,50 1)", "@card Drag(100,50 100,50 2)"}},
            {R"({"op":"drag","id":"card","from":[10,10],"to":[20,30],"steps":0})", ok_line,
             {"@card Drag(10,10 0,0 0)", "@card Drag(20,30 10,20 1)", "@card Drag(20,30 10,20 2)"}},
            {R"({"op":"drag","id":"card","from":[0,0],"to":[0,9],"steps":1,"velocity":[0,1500]})", ok_line,
             {"@card Drag(0,0 0,0 0)", "@card Drag(0,9 0,9 1)", "@card GestureVelocity(0,1500 5)",
              "@card Drag(0,9 0,9 2)"}},
            {R"({"op":"pan","id":"card","by":[40,-20]})", ok_line,
             {"@card Pan(0,0 50,20 0)", "@card Pan(10,-5 50,20 1)", "@card Pan(10,-5 50,20 1)",
              "@card Pan(10,-5 50,20 1)", "@card Pan(10,-5 50,20 1)", "@card Pan(0,0 50,20 2)"}},
            {R"({"op":"pan","id":"bare","by":[3,3],"steps":1})", ok_line,
             {"@bare Pan(0,0 0,0 0)", "@bare Pan(3,3 0,0 1)", "@bare Pan(0,0 0,0 2)"}},
            {R"({"op":"pinch","id":"card","scale":2,"steps":2})", ok_line,
             {"@card Pinch(1 50,20 0)", "@card Pinch(1.5 50,20 1)", "@card Pinch(2 50,20 1)",
              "@card Pinch(2 50,20 2)"}},
            {R"({"op":"pinch","id":"card","scale":0.5,"steps":4})", ok_line,
             {"@card Pinch(1 50,20 0)", "@card Pinch(0.875 50,20 1)", "@card Pinch(0.75 50,20 1)",
              "@card Pinch(0.625 50,20 1)", "@card Pinch(0.5 50,20 1)", "@card Pinch(0.5 50,20 2)"}},
            {R"({"op":"rotate","id":"card","rotation":1,"steps":2})", ok_line,
             {"@card Rotate(0 50,20 0)", "@card Rotate(0.5 50,20 1)", "@card Rotate(1 50,20 1)",
              "@card Rotate(1 50,20 2)"}},
            {R"({"op":"rotate","id":"gone","rotation":1})", failure_line(R"(no element \"gone\")", true), {}},
            {R"({"op":"drag","id":"gone","from":[0,0],"to":[1,1]})", failure_line(R"(no element \"gone\")", true), {}},
        });
}

}  // namespace
}  // namespace yat::script::testing
