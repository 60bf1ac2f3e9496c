// The keys a person types into the capture field while the window crosses from
// one layout to another (resized by the window manager, openbox or icewm): the column
// built again at the new width holds the same field, with the focus and the
// caret where they were, so every key reaches it, at 1x and at 2x.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planner_on_display.hpp"

namespace tavrin::x11_tests {
namespace {

// Narrowed to the one-column layout (320 px in the island's units) and widened
// back between keys: one task with every letter, in the order typed.
void keys_survive_the_narrow_layout(PlannerOnDisplay::WindowManager window_manager, int scale) {
    SCOPED_TRACE(scale);
    DisplaySetup setup;
    if (scale == 2) setup = DisplaySetup{2600, 1800, "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"};
    PlannerOnDisplay planner({}, PlannerOnDisplay::Bindings::click_to_focus, setup, window_manager);
    const Shot start = planner.wait_for_still_pixels("the planner at rest", [](const Shot&) { return true; });
    ASSERT_EQ(start.width, 1220 * scale);

    // Inside the capture field's frame: its prompt, then the caret (as tall as
    // the frame's inside) once the field has the keys, the window manager
    // having given the window the keyboard on its own time.
    const Rect field{262 * scale, 211 * scale, 200 * scale, 16 * scale};
    auto ink = [&](const Shot& shot) { return yat::platform::testing::text_bands(shot, field); };
    planner.click({kCaptureField.x * scale, kCaptureField.y * scale});
    planner.wait_for_pixels("the caret in the capture field", [&](const Shot& shot) {
        const std::vector<Band> bands = ink(shot);
        return bands.size() == 1 && bands.front().bottom - bands.front().top >= 14 * scale;
    });
    planner.type("a");
    // As a person narrows the window: once the letter shows where the prompt was.
    planner.wait_for_pixels("the a in the capture field", [&](const Shot& shot) {
        const std::vector<Band> bands = ink(shot);
        return bands.size() == 1 && bands.front().right - bands.front().left <= 14 * scale;
    });
    planner.resize(320 * scale, start.height);
    planner.type("b");
    planner.resize(start.width, start.height);
    planner.type("c");
    planner.press(keys::enter);
    planner.wait_for_document("a task", [](const std::string& json) {
        return json.find("\"kind\":\"task\"") != std::string::npos;
    });
    EXPECT_EQ(task_titles(planner), std::vector<std::string>{"abc"});
    planner.close();
}

class PlannerAcrossLayoutsUnder : public ::testing::TestWithParam<PlannerOnDisplay::WindowManager> {};

TEST_P(PlannerAcrossLayoutsUnder, KeysTypedAroundTheNarrowLayoutReachTheCaptureField) {
    keys_survive_the_narrow_layout(GetParam(), 1);
}

TEST_P(PlannerAcrossLayoutsUnder, KeysTypedAroundTheNarrowLayoutReachTheCaptureFieldAt2x) {
    keys_survive_the_narrow_layout(GetParam(), 2);
}

INSTANTIATE_TEST_SUITE_P(PlannerAcrossLayouts, PlannerAcrossLayoutsUnder, kEachWindowManager, window_manager_name);

}  // namespace
}  // namespace tavrin::x11_tests
