#include "automated_planner.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "yat/script/testing/automation_client.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/loopback.hpp"

namespace tavrin::e2e {

namespace {

using yat::script::testing::AutomationClient;

std::string random_token() {
    std::random_device device;
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i) token.push_back(digits[device() % 16]);
    return token;
}

// A port nobody listened on a moment ago. The probe is closed before the child
// binds it, so another process may take it first: the child then says so ("still
// busy") and is started again on another one.
std::uint16_t probed_port() {
    std::uint16_t port = 0;
    (void)yat::testing::bind_loopback(port);
    return port;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string unique_app_id() {
    static std::atomic<int> runs{0};
    return "test.tavrin.automated." + std::to_string(::getpid()) + "." + std::to_string(runs++);
}

}  // namespace

std::string sidebar_row_step(int row) {
    return R"({"op":"select","id":"nav","index":)" + std::to_string(row) + "}";
}

AutomatedPlanner::AutomatedPlanner(std::vector<std::string> extra) : token_(random_token()) { start(extra); }

AutomatedPlanner::~AutomatedPlanner() {
    client_.reset();
    if (closed_ || !child_) return;
    // A failed test: asked to end first, so the run's files are left whole where it can.
    try {
        child_->signal(SIGTERM);
        (void)yat::testing::poll_until([&] { return child_->try_wait().has_value(); }, std::chrono::seconds(10));
    } catch (const std::runtime_error&) {
        // Waited for already or gone: the child's destructor has nothing left to kill.
    }
    child_.reset();  // SIGKILL and reaping, when it still runs
}

void AutomatedPlanner::start(const std::vector<std::string>& extra) {
    const std::filesystem::path user = folder_.path() / "user";
    for (const char* name : {"home", "config", "data", "cache", "state"})
        std::filesystem::create_directories(user / name);
    // The single-instance folder below it must be the user's alone.
    std::filesystem::create_directories(user / "runtime");
    std::filesystem::permissions(user / "runtime", std::filesystem::perms::owner_all);

    const std::string app_id = unique_app_id();
    for (;;) {
        port_ = probed_port();
        std::vector<std::string> environment{
            "HOME=" + (user / "home").string(),
            "XDG_RUNTIME_DIR=" + (user / "runtime").string(),
            // The credential store's key lives here, never below YAT_DATA_DIR.
            "XDG_CONFIG_HOME=" + (user / "config").string(),
            "XDG_DATA_HOME=" + (user / "data").string(),
            "XDG_CACHE_HOME=" + (user / "cache").string(),
            "XDG_STATE_HOME=" + (user / "state").string(),
            "YAT_APP_ID=" + app_id,
            "YATSCRIPT_PORT=" + std::to_string(port_),
            "YATSCRIPT_TOKEN=" + token_,
            "YAT_TEST_FAST=1",
            "YAT_TEST_DIALOGS=scripted",
            "YAT_SCRIPT=1",
            "YAT_THEME=light",
            "YAT_WINDOW=1220x800",
            "YAT_SCRIPT_MAIN_TIMEOUT_SECS=10",
        };
        // The sanitizers' settings of the test run hold for the program too.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
        environment.insert(environment.end(), extra.begin(), extra.end());

        child_.emplace(TAVRIN_PROGRAM, std::vector<std::string>{}, environment,
                       (folder_.path() / "stderr.txt").string());
        bool busy = false;
        yat::testing::wait_until("the planner to serve the automation port", [&] {
            if (auto ended = child_->try_wait()) {
                child_.reset();
                throw std::runtime_error("the planner ended before it served the automation port (exit " +
                                         std::to_string(ended->exit_code) + "):\n" + ended->stderr_text);
            }
            busy = stderr_text().find("still busy") != std::string::npos;
            if (busy) return true;
            try {
                client_ = std::make_unique<AutomationClient>(port_);
                return true;
            } catch (const std::runtime_error&) {
                return false;  // not listening yet: the server binds after its start-up pause
            }
        });
        if (!busy) return;
        child_.reset();  // killed: its port was taken; a new one for the next child
    }
}

std::string AutomatedPlanner::read_reply_line() {
    for (;;) {
        std::optional<std::string> line = client_->read_line();
        if (!line)
            throw std::runtime_error("the planner closed the connection before its reply; its standard error:\n" +
                                     stderr_text());
        if (yat::script::testing::is_memory_sample(*line)) {
            ++samples_;
            continue;
        }
        return std::move(*line);
    }
}

std::string AutomatedPlanner::exchange(std::string_view line) {
    client_->send(std::string(line) + "\n");
    return read_reply_line();
}

nlohmann::json AutomatedPlanner::step(std::string_view step) {
    client_->send(yat::script::testing::request(token_, step));
    return nlohmann::json::parse(read_reply_line());
}

nlohmann::json AutomatedPlanner::act(std::string_view step) {
    nlohmann::json reply = this->step(step);
    EXPECT_EQ(reply.value("ok", false), true) << step << " answered " << reply.dump();
    return reply;
}

nlohmann::json AutomatedPlanner::next_memory_sample() {
    for (;;) {
        std::optional<std::string> line = client_->read_line();
        if (!line) throw std::runtime_error("the planner closed the connection before a memory sample");
        if (yat::script::testing::is_memory_sample(*line)) return nlohmann::json::parse(*line);
        ADD_FAILURE() << "a reply nobody asked for: " << *line;
    }
}

std::size_t AutomatedPlanner::take_memory_samples() { return std::exchange(samples_, 0); }

yat::testing::ChildResult AutomatedPlanner::close() {
    act(R"({"op":"close_window"})");
    client_.reset();
    yat::testing::ChildResult result = child_->wait();
    closed_ = true;
    return result;
}

std::string AutomatedPlanner::stderr_text() const { return read_file(folder_.path() / "stderr.txt"); }

}  // namespace tavrin::e2e
