// Single instance between real processes: the first to claim an id owns it,
// a later start hands its arguments over and is told to end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>

#include "yat/testing/child_process.hpp"
#include "yat/testing/temp_dir.hpp"

namespace {

// Waits until the file holds `text`; the child writes it when it gets there.
void wait_for_text(const std::filesystem::path& file, const std::string& text) {
    while (true) {
        std::ifstream in(file);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (content.find(text) != std::string::npos) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string child_program() { return yat::testing::test_binary_dir() + "/yat_xaml_instance_child"; }

TEST(SingleInstance, ASecondStartHandsItsArgumentsToTheOwner) {
    struct Case {
        const char* name;
        std::string id_suffix;
        std::vector<std::string> arguments;
        std::string received;
    };
    const Case cases[] = {
        {"three arguments, one empty", "plain", {"a", "", "b"}, "forwarded 4:a||b"},
        {"no arguments", "none", {}, "forwarded 0:"},
        {"an id with a backslash", "back\\slash", {"x y"}, "forwarded 3:x y"},
        {"text beyond ASCII", "text", {"\u00e9t\u00e9"}, "forwarded 5:\u00e9t\u00e9"},
    };
    for (const Case& c : cases) {
        yat::testing::TempDir dir;
        // Ids of this test run's own, so two runs on one machine do not meet.
        const std::string id = "test.instance." + std::to_string(::getpid()) + "." + c.id_suffix;
        const std::vector<std::string> environment{"HOME=" + dir.path().string(),
                                                   "XDG_RUNTIME_DIR=" + dir.path().string(), "INSTANCE_ID=" + id};
        const std::filesystem::path log = dir.path() / "owner.log";
        yat::testing::StartedChild owner(child_program(), {}, environment, log.string());
        wait_for_text(log, "claimed 1");
        const auto second = yat::testing::run_child(child_program(), c.arguments, environment);
        EXPECT_EQ(second.stderr_text, "claimed 0\n") << c.name;
        const auto first = owner.wait();
        EXPECT_EQ(first.exit_code, 0) << c.name;
        EXPECT_EQ(first.stderr_text, "claimed 1\n" + c.received + "\n") << c.name;
    }
}

TEST(SingleInstance, AnEmptyIdRunsWithoutAClaim) {
    yat::testing::TempDir dir;
    const auto out =
        yat::testing::run_child(child_program(), {}, {"XDG_RUNTIME_DIR=" + dir.path().string(), "INSTANCE_ID="});
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.stderr_text, "claimed 1\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no lock, no listener";
}

}  // namespace
