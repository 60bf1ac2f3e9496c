// The `tavrin` program driven as an outside client drives it: over the automation
// protocol on loopback, reading only the replies (and, where a row's key must be
// known, the planner's own file).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "automated_planner.hpp"
#include "yat/platform/testing/x11_user.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/own_xvfb.hpp"
#include "yat/testing/temp_dir.hpp"
#include "e2e/planner_driver.hpp"
#include "yat/script/png.hpp"
#include "yat/script/testing/reference_png.hpp"
#include "yat/web/codecs.hpp"

namespace tavrin::e2e {
namespace {

using nlohmann::json;

TEST(AutomatedPlanner, AnswersTheProtocolOnLoopback) {
    AutomatedPlanner planner({"TAVRIN_WALKTHROUGH=1"});
    const json idle = planner.act(R"({"op":"wait_idle"})");
    EXPECT_EQ(idle.value("fast_animations", false), true) << idle.dump();

    // A wrong token is refused with exactly this line, and the connection still serves.
    const std::string wrong(planner.token().size(), planner.token().front() == 'a' ? 'b' : 'a');
    EXPECT_EQ(planner.exchange(R"({"token":")" + wrong + R"(","step":{"op":"wait_idle"}})"),
              R"({"ok":false,"error":"bad token","retryable":false,"screenshot_unsupported":false})");
    planner.act(R"({"op":"wait_idle"})");

    // The planner registers no conformance tests of its own: the report holds the
    // toolkit's capabilities and nothing run.
    const json tests = planner.act(R"({"op":"tests"})");
    EXPECT_EQ(tests["data"], json::array());
    EXPECT_EQ(tests.value("fast_animations", false), true);
    const json report = planner.act(R"({"op":"run_tests"})")["data"];
    EXPECT_EQ(report["caps"].size(), 104u) << report.dump();
    EXPECT_EQ(report["tests"], json::array());

    const json catalog = planner.act(R"({"op":"id_catalog"})");
    std::vector<std::string> families;
    for (const json& declaration : catalog["data"]["declarations"])
        families.push_back(declaration["family"]);
    for (const char* family : {"item_list", "new_task"})
        EXPECT_NE(std::find(families.begin(), families.end(), family), families.end()) << family;

    // A step's own time-out ends it with its own failure, well before the main
    // thread's 10 s stall would.
    const json text = planner.step(R"({"op":"assert_text","id":"nav","text":"never shown","timeout_secs":0.5})");
    EXPECT_EQ(text.value("ok", true), false);
    EXPECT_EQ(text.value("error", ""), R"("nav": expected "never shown", found "")") << text.dump();

    const json memory = planner.act(R"({"op":"memory_usage"})");
    EXPECT_GT(memory["data"]["bytes"].get<std::uint64_t>(), 0u) << memory.dump();

    // A watch streams samples between the replies until it is set to 0.
    planner.act(R"({"op":"memory_watch","interval_ms":100})");
    const json sample = planner.next_memory_sample()["memory_sample"];
    EXPECT_GT(sample["bytes"].get<std::uint64_t>(), 0u) << sample.dump();
    EXPECT_EQ(sample["metric"], "working_set");
    planner.act(R"({"op":"memory_watch","interval_ms":0})");
    planner.take_memory_samples();
    planner.act(R"({"op":"wait_idle"})");
    EXPECT_EQ(planner.take_memory_samples(), 0u) << "a sample after the watch stopped";

    const auto ended = planner.close();
    EXPECT_EQ(ended.exit_code, 0) << ended.stderr_text;
}

// The capture is the window's client with the title strip above it, and the
// project's decoder reads it as libpng does.
TEST(AutomatedPlanner, TheScreenshotAndItsPixelsShowTheLightTheme) {
    AutomatedPlanner planner({"TAVRIN_WALKTHROUGH=1"});
    const json shot = planner.act(R"({"op":"screenshot","name":"inbox"})");
    ASSERT_TRUE(shot.contains("png_base64")) << shot.dump();
    EXPECT_TRUE(shot.contains("capture_revision")) << shot.dump();
    const std::vector<std::uint8_t> file = yat::web::base64_decode_lenient(shot["png_base64"].get<std::string>());
    const auto image = yat::script::read_png(file);
    ASSERT_TRUE(image) << image.error();
    const auto reference = yat::script::testing::read_with_libpng(file);
    ASSERT_TRUE(reference);
    EXPECT_EQ(image->width, 1220u);
    EXPECT_GT(image->height, 800u) << "the title strip above the client";
    ASSERT_EQ(reference->width, image->width);
    ASSERT_EQ(reference->height, image->height);
    // Each pixel inflates the rows above it, whatever its column: one pixel a row
    // of a spread over the rows, its column stepping through a spread over the
    // columns, so that every row and every column of the spreads (the last ones
    // included) is read once, and the last pixel of all.
    const auto spread = [](std::uint32_t size, std::uint32_t step) {
        std::vector<std::uint32_t> at;
        for (std::uint32_t i = 0; i < size; i += step) at.push_back(i);
        if (at.back() != size - 1) at.push_back(size - 1);
        return at;
    };
    const std::vector<std::uint32_t> rows = spread(image->height, 37), columns = spread(image->width, 61);
    ASSERT_GE(rows.size(), columns.size()) << "a column of the spread would go unread";
    std::vector<std::pair<std::uint32_t, std::uint32_t>> points;
    for (std::size_t i = 0; i < rows.size(); ++i) points.emplace_back(columns[i % columns.size()], rows[i]);
    points.emplace_back(image->width - 1, image->height - 1);
    bool varied = false;
    for (const auto& [x, y] : points) {
        const auto pixel = yat::script::png_pixel(*image, x, y);
        ASSERT_TRUE(pixel && *pixel) << x << ", " << y;
        EXPECT_EQ(**pixel, reference->at(x, y)) << x << ", " << y;
        varied = varied || reference->at(x, y) != reference->at(0, 0);
    }
    EXPECT_TRUE(varied) << "a capture of one colour shows nothing";

    // The light theme's window background.
    planner.act(R"({"op":"sample_pixel","id":"nav","x":0.5,"y":0.5,"color":"#f3f3f3","tolerance":0})");
    const json wrong = planner.step(R"({"op":"sample_pixel","id":"nav","x":0.5,"y":0.5,"color":"#202020","tolerance":0})");
    EXPECT_EQ(wrong.value("error", ""), "\"nav\" at (0.5, 0.5): #f3f3f3 ≠ #202020") << wrong.dump();

    EXPECT_EQ(planner.close().exit_code, 0);
}

// The id of the stored document titled `title`; the planner writes its file as it goes.
std::string document_titled(const PlannerHome& home, std::string_view title) {
    for (const auto& [id, document] : home.stored_documents())
        if (document.value("title") == title) return id;
    ADD_FAILURE() << "no document titled " << title;
    return {};
}

// Two tasks: one finished from the editor, one trashed from it and restored from its
// row's context menu in the Trash. A row is reached by its keyed id, the task's id,
// which only the planner's file tells a client.
TEST(AutomatedPlanner, TasksAreFinishedTrashedAndRestored) {
    PlannerHome home;
    AutomatedPlanner planner({"YAT_DATA_DIR=" + home.path().string()});
    planner.act(R"({"op":"toolbar","item":"new_task"})");
    planner.act(R"({"op":"input","id":"item_title","text":"Buy milk"})");
    planner.act(R"({"op":"assert_text","id":"item_title","text":"Buy milk"})");
    planner.act(R"({"op":"toggle","id":"item_done","value":true})");
    planner.act(R"({"op":"toolbar","item":"new_task"})");
    planner.act(R"({"op":"input","id":"item_title","text":"Call mum"})");
    planner.act(R"({"op":"assert_text","id":"item_title","text":"Call mum"})");
    planner.act(R"({"op":"wait_idle"})");
    const std::string milk = "row_done:" + document_titled(home, "Buy milk");
    const std::string mum = "row_done:" + document_titled(home, "Call mum");
    planner.act(R"({"op":"wait_for","id":")" + mum + R"("})");
    planner.act(R"({"op":"assert_missing","id":")" + milk + R"("})");
    planner.act(R"({"op":"tap","id":"item_trash"})");
    planner.act(R"({"op":"assert_missing","id":")" + mum + R"("})");

    planner.act(sidebar_row_step(completed_row));
    planner.act(R"({"op":"wait_for","id":")" + milk + R"("})");
    planner.act(sidebar_row_step(trash_row));
    planner.act(R"({"op":"wait_for","id":")" + mum + R"("})");
    planner.act(R"({"op":"context_menu","id":")" + mum + R"(","item":"Restore"})");
    planner.act(R"({"op":"assert_missing","id":")" + mum + R"("})");
    planner.act(sidebar_row_step(inbox_row));
    planner.act(R"({"op":"wait_for","id":")" + mum + R"("})");

    const auto ended = planner.close();
    EXPECT_EQ(ended.exit_code, 0) << ended.stderr_text;
    const Documents stored = home.stored_documents();
    const auto find = [&](std::string_view title) {
        for (const auto& [id, document] : stored)
            if (document.value("title") == title) return document;
        return Document{};
    };
    EXPECT_EQ(find("Buy milk").value("done"), "1");
    EXPECT_NE(find("Call mum").value("trash"), "1");
}

// A key that names no element goes where a person's key goes: into the focused
// field, to Tab navigation and to the window's accelerators.
TEST(AutomatedPlanner, KeysTakeAPersonsPath) {
    PlannerHome home;
    AutomatedPlanner planner({"YAT_DATA_DIR=" + home.path().string()});
    planner.act(R"({"op":"toolbar","item":"new_task"})");
    planner.act(R"({"op":"focus","id":"item_title"})");
    for (const char* key : {"K", "e", "y", "s"}) planner.act(json{{"op", "key"}, {"key", key}}.dump());
    planner.act(R"({"op":"assert_text","id":"item_title","text":"Keys"})");
    planner.act(R"({"op":"key","key":"Tab"})");
    planner.act(R"({"op":"assert_focused","id":"item_title","focused":false})");

    planner.act(R"({"op":"wait_idle"})");
    const std::size_t before = home.stored_documents().size();
    planner.act(R"({"op":"key","key":"N","modifiers":["ctrl"]})");
    planner.act(R"({"op":"wait_idle"})");
    EXPECT_EQ(home.stored_documents().size(), before + 1);

    const auto ended = planner.close();
    EXPECT_EQ(ended.exit_code, 0) << ended.stderr_text;
}

// Started with a recording and left alone, the planner records nothing: its
// first route, taken before the close, and the close itself are its own.
TEST(AutomatedPlanner, AStartWithNoActionRecordsAnEmptyFlow) {
    const yat::testing::TempDir folder("tavrin-recording");
    const std::filesystem::path recording = folder.path() / "recording.yaml";
    AutomatedPlanner planner({"YAT_RECORD=" + recording.string(), "YAT_LOG_ACTIONS=1"});
    planner.act(R"({"op":"assert_route","route":"inbox"})");
    const auto ended = planner.close();
    EXPECT_EQ(ended.exit_code, 0) << ended.stderr_text;
    std::ifstream in(recording, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "flow: []\n");
    EXPECT_EQ(ended.stderr_text.find("yat record"), std::string::npos) << ended.stderr_text;
}

// On a display, `resize` sizes the real window: the X window takes the size and
// the class the step reports is the one its width gives.
TEST(AutomatedPlanner, ResizeSizesTheWindowOnTheDisplay) {
    yat::testing::OwnXvfb xvfb;
    PlannerHome home;
    AutomatedPlanner planner({"YAT_DATA_DIR=" + home.path().string(), "DISPLAY=" + xvfb.display()});
    yat::platform::testing::X11User user(xvfb.display());
    xcb_window_t window = 0;
    yat::testing::wait_until("the planner's window", [&] {
        const auto found = user.window_titled("Tavrin");
        if (found && user.viewable(*found)) window = *found;
        return window != 0;
    });
    // The window's height once it is `width` wide.
    auto height_at = [&](int width) {
        int height = 0;
        yat::testing::wait_until("the window " + std::to_string(width) + " wide", [&] {
            const auto size = user.size(window);
            height = size ? size->second : 0;
            return size && size->first == width;
        });
        return height;
    };
    EXPECT_EQ(height_at(1220), 800);

    // The step sizes the content (the menu bar and the toolbar stand above it) and
    // answers ok once the window reports the class of the width: Compact here.
    planner.act(R"({"op":"resize","width":480,"height":700})");
    planner.act(R"({"op":"assert_frame","id":"nav","width":480})");
    const int with_bars = height_at(480);
    EXPECT_GT(with_bars, 700);
    planner.act(R"({"op":"resize","width":1300,"height":600})");
    EXPECT_EQ(height_at(1300), with_bars - 100);

    const auto ended = planner.close();
    EXPECT_EQ(ended.exit_code, 0) << ended.stderr_text;
}

}  // namespace
}  // namespace tavrin::e2e
