// Secondary windows, window operations and frames, in child processes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child_test_support.hpp"
#include "yat/testing/temp_dir.hpp"

namespace shim_tests {
namespace {

TEST(Windows, ScenariosInAChildProcess) {
    const ScenarioCase cases[] = {
        // Full screen twice reports once; maximising leaves full screen first.
        {"full-screen", {}, "state 7 3\npopup 1 caption 0\npopup 1 caption 0\nstate 7 2\nmaximised 1 caption 1\n"},
        // 400 DIPs at 150 % allow no client area narrower than 600 pixels.
        {"limits", {}, "client width 600\n"},
        // A state left after a change of scale gives back the size in DIPs at
        // the scale then: twice as many pixels at 192, the first at 96 again.
        {"scale-change-states", {},
         "normal 600 400 then 300 200\nmaximised 600 400 then 300 200\nminimised 600 400 then 300 200\n"
         "full screen 600 400 then 300 200\n"},
        // Caption band: controls are client area, the rest caption; drag elements below it.
        {"hit-tests", {},
         "enabled button 1\ndisabled button 2\nempty caption 2\ndrag element 2\ncovered drag element 1\n"
         "collapsed drag element 1\nplain content 1\n"},
        // A quarter DIP is the smallest inset change reported.
        {"title-inset", {}, "inset 9 31\ninset 9 32\ninset 9 32.25\n"},
        // A window that may not close refuses SC_CLOSE; WM_CLOSE still reaches it.
        {"closable", {}, "after SC_CLOSE visible 1\nclose 5\nafter WM_CLOSE visible 0\n"},
        {"owned", {}, "sizing 0 minimise 0 maximise 0\n"},
        {"content-size", {},
         "start at 100 100 client 300 200\nsized at 100 100 client 320 240\nmoved at 50 60 client 320 240\n"},
        {"element-is-dark", {}, "second 1 main 0 null 0 app 0\n"},
        {"content-and-root", {}, "content in root 1 root in content 0\n"},
    };
    expect_scenarios(cases);
}

TEST(Windows, IconFontFollowsTheFontsFolder) {
    yat::testing::TempDir windows;
    EXPECT_EQ(run_scenario("icon-font", {"YAT_WINDOWS_DIR=" + windows.path().string()}).stdout_text,
              "Segoe MDL2 Assets\n");
    std::filesystem::create_directories(windows.path() / "Fonts");
    std::ofstream(windows.path() / "Fonts" / "SegoeIcons.ttf") << "font";
    EXPECT_EQ(run_scenario("icon-font", {"YAT_WINDOWS_DIR=" + windows.path().string()}).stdout_text,
              "Segoe Fluent Icons\n");
}

}  // namespace
}  // namespace shim_tests
