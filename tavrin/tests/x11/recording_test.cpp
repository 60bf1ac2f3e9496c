// The action recorder at the planner on a display: a recording holds what the
// person did at the window, and nothing the planner did by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "planner_on_display.hpp"

namespace tavrin::x11_tests {
namespace {

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A start the planner makes by itself (the window's first size, the first page,
// the routes of the closing window) holds no step.
TEST(PlannerRecording, AStartWithNoActionRecordsAnEmptyFlow) {
    yat::testing::TempDir folder{"tavrin-recording"};
    const std::filesystem::path recording = folder.path() / "recording.yaml";
    PlannerOnDisplay planner({"YAT_RECORD=" + recording.string(), "YAT_LOG_ACTIONS=1"});
    planner.close();
    EXPECT_EQ(file_text(recording), "flow: []\n");
    EXPECT_EQ(planner.log().find("yat record"), std::string::npos) << planner.log();
}

// A click on a sidebar row is a selection whose handler navigates: one navigate
// step, which the window's close leaves as it is.
TEST(PlannerRecording, AClickOnASidebarRowRecordsOneNavigation) {
    yat::testing::TempDir folder{"tavrin-recording"};
    const std::filesystem::path recording = folder.path() / "recording.yaml";
    PlannerOnDisplay planner({"YAT_RECORD=" + recording.string()});
    planner.click({60, planner.sidebar_rows()[1].middle()});
    planner.close();
    EXPECT_EQ(file_text(recording), "flow:\n- navigate:\n    route: today\n");
}

}  // namespace
}  // namespace tavrin::x11_tests
