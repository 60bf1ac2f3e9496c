// Start-up pieces that run in a test process: sizes and chrome for the shim,
// the staged fonts and images, and the start that ends when no window comes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "winui_test_support.hpp"
#include "yat/core/shortcuts/shortcuts.hpp"
#include "yat/spec/app_spec.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/testing/temp_dir.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/startup/start_backend.hpp"

namespace yat::winui {
namespace {

namespace fs = std::filesystem;
using yat::testing::EnvGuard;

// Creates missing parent folders first. The stream is a temporary, so the file is flushed and
// closed when the statement ends and is complete before anything copies it.
void write_file(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Truncation goes toward zero: -3.7 gives -3, where rounding down would give -4. Converting NaN or
// an out-of-range double to an integer is undefined in C++, so these are mapped to 0 and to the
// 32-bit limits beforehand.
TEST(WinuiStartup, SizesAreTruncatedAndSaturatedForTheShim) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, std::int32_t> cases[] = {
        {1220.9, 1220}, {-3.7, -3}, {nan, 0}, {1e12, 2147483647}, {-1e12, -2147483647 - 1}};
    for (const auto& [value, sent] : cases) EXPECT_EQ(shim_size(value), sent) << value;
}

TEST(WinuiStartup, ChromeFollowsTheDescription) {
    spec::AppSpec spec;
    // An untouched description: no backdrop request, resizable, and position mode 0 because no
    // placement is set.
    YatXamlChrome chrome = chrome_of(spec);
    EXPECT_EQ(chrome.frame_kind, 0);
    EXPECT_EQ(chrome.backdrop_mode, 0) << "backdrop 3 asks for nothing";
    EXPECT_EQ(chrome.resizable, 1);
    EXPECT_EQ(chrome.position_mode, 0);

    // Every field is moved off its default, so a value that chrome_of forgot to carry over would
    // show. Backdrop 1 becomes mode 2 with kind 1, and an explicit position becomes mode 2 with
    // its coordinates.
    spec.frame_mode = 2;
    spec.backdrop = 1;
    spec.shadow = false;
    spec.resizable = false;
    spec.placement = spec::PlacementAt{30, 40};
    chrome = chrome_of(spec);
    EXPECT_EQ(chrome.frame_kind, 2);
    EXPECT_EQ(chrome.backdrop_mode, 2);
    EXPECT_EQ(chrome.backdrop_kind, 1);
    EXPECT_EQ(chrome.shadow, 0);
    EXPECT_EQ(chrome.resizable, 0);
    EXPECT_EQ(chrome.position_mode, 2);
    EXPECT_EQ(chrome.x, 30);
    EXPECT_EQ(chrome.y, 40);
    // Backdrop 4 takes the third path, mode 1, and the kind is 0 again: the chrome is built anew
    // from the description and keeps nothing from the previous call.
    spec.backdrop = 4;
    spec.placement = spec::PlacementCentered{};
    chrome = chrome_of(spec);
    EXPECT_EQ(chrome.backdrop_mode, 1);
    EXPECT_EQ(chrome.backdrop_kind, 0);
    EXPECT_EQ(chrome.position_mode, 1);
}

TEST(WinuiStartup, FontsAreStagedOneByOneAndAFailureNamesItsFile) {
    yat::testing::TempDir dir;
    const fs::path root = dir.path() / "font-root";
    write_file(root / "A.ttf", "a");
    write_file(root / "B.otf", "b");
    write_file(root / "notes.txt", "not a font");
    const fs::path executable_dir = dir.path() / "bin";
    // A folder where B's copy would go: that copy fails, A's still happens.
    fs::create_directories(executable_dir / "fonts" / "B.otf");
    // The guards set the variables for this test and hold the two image roots unset, so values
    // from the surrounding environment cannot add files or log lines.
    EnvGuard font_root("YAT_FONT_ROOT", root.string());
    EnvGuard images("YAT_IMAGE_ROOT", std::nullopt);
    EnvGuard rasters("YAT_VECTOR_RASTER_ROOT", std::nullopt);
    yat::testing::LogCapture log(LogLevel::warn);
    stage_resource_files(executable_dir);
    // A.ttf arrives although B.otf cannot be copied, so one failure does not end the loop. The
    // text file is passed over without a warning, which is why a single log line is expected.
    EXPECT_TRUE(fs::is_regular_file(executable_dir / "fonts" / "A.ttf"));
    EXPECT_FALSE(fs::exists(executable_dir / "fonts" / "notes.txt"));
    // Asserted rather than expected, because the next checks index the first line.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("yat-toolkit-winui: could not stage bundled font"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("B.otf"), std::string::npos) << log.lines()[0];
    EXPECT_FALSE(fs::exists(executable_dir / "images")) << "no image root, no images folder";
}

TEST(WinuiStartup, AFontRootThatIsTheStagingFolderCopiesNothingAndImagesComeFromBothRoots) {
    yat::testing::TempDir dir;
    const fs::path executable_dir = dir.path() / "bin";
    write_file(executable_dir / "fonts" / "A.ttf", "a");
    write_file(dir.path() / "images" / "one.png", "1");
    write_file(dir.path() / "rasters" / "two.png", "2");
    fs::create_directories(dir.path() / "rasters" / "nested");
    // Source and destination are the same folder here. The standard library reports an error when
    // a file is copied onto itself, so staging has to notice this and skip the copy; the empty log
    // shows that it did.
    EnvGuard font_root("YAT_FONT_ROOT", (executable_dir / "fonts").string());
    EnvGuard images("YAT_IMAGE_ROOT", (dir.path() / "images").string());
    EnvGuard rasters("YAT_VECTOR_RASTER_ROOT", (dir.path() / "rasters").string());
    yat::testing::LogCapture log(LogLevel::warn);
    stage_resource_files(executable_dir);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(executable_dir / "fonts"), fs::directory_iterator()), 1);
    // Images and rasters end up side by side in one folder, so code that looks up an image need
    // not know which root it came from.
    EXPECT_TRUE(fs::is_regular_file(executable_dir / "images" / "one.png"));
    EXPECT_TRUE(fs::is_regular_file(executable_dir / "images" / "two.png"));
    EXPECT_FALSE(fs::exists(executable_dir / "images" / "nested")) << "not recursive, files only";
}

TEST(WinuiStartup, NoMainWindowMeansNoLaunchAndOneErrorLine) {
    std::vector<std::string> trace;
    bool launched = false;
    yat::testing::LogCapture log(LogLevel::error);
    testing::on_ui_thread(trace, [&] {
        namespace scripted = xaml::testing::scripted;
        // Returning 1 lets the start continue past the instance check, so that it reaches the
        // window creation which is meant to fail.
        scripted::yat_xaml_claim_single_instance = [](const char*) { return 1; };
        // A null window is the failure under test: the launch function must not be called, and the
        // start must return instead of going on without a window.
        scripted::yat_xaml_window_new = [](const char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                           const YatXamlChrome*) -> void* { return nullptr; };
        spec::AppSpec spec;
        spec.title = "Planner";
        // These sizes pass through the same conversion as shim_size: NaN becomes 0 and 1e12
        // becomes 2147483647 in the window call checked below.
        spec.default_size = {std::numeric_limits<double>::quiet_NaN(), 1e12};
        WinuiBackend backend;
        start_backend(backend, spec, [&](core::NativeHandle, double, double) { launched = true; });
        // The overrides are not tied to this test's scope. Left in place, they would make window
        // creation fail in later tests of the same process.
        scripted::yat_xaml_claim_single_instance = nullptr;
        scripted::yat_xaml_window_new = nullptr;
    });
    EXPECT_FALSE(launched);
    EXPECT_EQ(log.count("yat-toolkit-winui: could not create the XAML window (see error above)"), 1u);
    ASSERT_GE(trace.size(), 3u);
    // The handler for forwarded launches is set before the instance is claimed. With the opposite
    // order, a second process could forward its launch while nobody was listening.
    EXPECT_TRUE(trace[0].starts_with("yat_xaml_set_forwarded_launch_handler(")) << trace[0];
    EXPECT_TRUE(trace[1].starts_with("yat_xaml_claim_single_instance(")) << trace[1];
    const auto window = std::find_if(trace.begin(), trace.end(),
                                     [](const std::string& line) { return line.starts_with("yat_xaml_window_new("); });
    ASSERT_NE(window, trace.end());
    EXPECT_TRUE(window->starts_with("yat_xaml_window_new(\"Planner\", 0, 2147483647, 0, 0, ")) << *window;
    // The window call must be the last line of the trace: any later shim call would be working
    // without a window.
    EXPECT_EQ(window + 1, trace.end()) << "nothing after the failed window";
}

}  // namespace
}  // namespace yat::winui
