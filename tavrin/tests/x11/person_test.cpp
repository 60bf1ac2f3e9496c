// The planner in a person's hands: each scenario is what a person does with the
// mouse and the keyboard on the window, judged by what the window shows and by
// what the database file keeps.
#include <gtest/gtest.h>

#include "planner_on_display.hpp"

namespace tavrin::x11_tests {
namespace {

// Where things are in the 1220 x 800 window of a fresh start.
constexpr Point kCaptureField{395, 219};

TEST(PlannerInHand, ATaskTypedIntoTheCaptureFieldIsKept) {
    PlannerOnDisplay planner;
    planner.click(kCaptureField);
    planner.type("Buy milk");
    planner.press(keys::enter);
    planner.wait_for_document("the captured task", [](const std::string& json) { return is_titled(json, "task", "Buy milk"); });
    planner.close();
}

}  // namespace
}  // namespace tavrin::x11_tests
