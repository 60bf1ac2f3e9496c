// Start-up from the environment: the port rules in-process, the rest in a child
// process that runs the real start-up and idles.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <thread>

#include <gtest/gtest.h>

#include "yat/script/testing/automation_client.hpp"
#include "yat/script/startup/automation_startup.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/temp_dir.hpp"

extern char** environ;

namespace yat::script {
namespace {

TEST(AutomationPort, AcceptsOnlyAWholeDecimalPort) {
    struct Row {
        const char* text;
        std::optional<std::uint16_t> port;
    };
    const Row rows[] = {
        {"8080", 8080},         {"+8080", 8080},        {"08080", 8080},        {"65535", 65535},
        {"0", 0},               {"65536", std::nullopt}, {"-1", std::nullopt},  {"+", std::nullopt},
        {"-", std::nullopt},    {"", std::nullopt},      {" 8080", std::nullopt}, {"8080 ", std::nullopt},
        {"80a", std::nullopt},  {"++80", std::nullopt},  {"99999999999999999999", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(parse_automation_port(row.text), row.port) << '"' << row.text << '"';
}

std::string child_program() { return yat::testing::test_binary_dir() + "/yat_script_automation_child"; }

// The counter is process-wide and shared by every dispatch: only a fresh process
// shows where it starts.
TEST(AutomationStartup, TheDispatchCounterStartsAtOne) {
    const auto result = yat::testing::run_child(child_program(), {"sequence"}, {});
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    EXPECT_EQ(result.stdout_text, "sequence 1\n");
}

TEST(AutomationStartup, AnEmptyTokenStartsNoServerAndSaysSo) {
    const auto result = yat::testing::run_child(child_program(), {"once"},
                                                {"YATSCRIPT_PORT=0", "YATSCRIPT_TOKEN=", "YAT_LOG=info"});
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    EXPECT_NE(result.stderr_text.find(
                  "yat_script: yat-script: YATSCRIPT_TOKEN is empty — the automation server is not started"),
              std::string::npos)
        << result.stderr_text;
    EXPECT_NE(result.stdout_text.find("threads 1"), std::string::npos) << result.stdout_text;
}

// The recording file's name is raw bytes: one that is not UTF-8 is still used.
TEST(AutomationStartup, StartsTheRecorderTheLogAndTheServer) {
    const yat::testing::TempDir dir("yat-startup");
    const std::string record = dir.str() + "/\xff-rec.yaml";
    const auto result = yat::testing::run_child(
        child_program(), {"once"}, {"YAT_RECORD=" + record, "YAT_LOG_ACTIONS=1", "YATSCRIPT_PORT=+0", "YATSCRIPT_TOKEN=t"});
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    EXPECT_EQ(result.stdout_text, "recording\nlog actions\nthreads 2\n");
    EXPECT_EQ(dir.read("\xff-rec.yaml"), "flow: []\n") << "written before any action";
}

TEST(AutomationStartup, MalformedOrMissingValuesStartNothing) {
    const std::vector<std::vector<std::string>> environments = {
        {},
        {"YAT_RECORD=", "YAT_LOG_ACTIONS=true"},
        {"YAT_LOG_ACTIONS= 1"},
        {"YAT_LOG_ACTIONS=1\n"},
        {"YATSCRIPT_PORT=8080"},
        {"YATSCRIPT_PORT=80a", "YATSCRIPT_TOKEN=t"},
        {"YATSCRIPT_PORT=65536", "YATSCRIPT_TOKEN=t"},
    };
    for (const auto& environment : environments) {
        const auto result = yat::testing::run_child(child_program(), {"once"}, environment);
        EXPECT_EQ(result.stdout_text, "threads 1\n") << (environment.empty() ? "(none)" : environment.front());
    }
}

std::uint16_t free_port() {
    const UniqueFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

TEST(AutomationStartup, AnIdlingProcessServesFromItsServerThread) {
    const std::uint16_t port = free_port();
    const std::string program = child_program();
    const std::string port_variable = "YATSCRIPT_PORT=" + std::to_string(port);
    std::vector<std::string> environment = {port_variable, "YATSCRIPT_TOKEN=t"};
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string idle = "idle";
    char* argv[] = {const_cast<char*>(program.c_str()), idle.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    // The server binds after its start-up pause: connect until it listens.
    std::optional<testing::AutomationClient> client;
    while (!client) {
        try {
            client.emplace(port);
        } catch (const std::runtime_error&) {
            std::this_thread::yield();
        }
    }
    client->send(testing::request("wrong", R"({"op":"wait_idle"})"));
    EXPECT_EQ(client->read_reply(),
              R"({"ok":false,"error":"bad token","retryable":false,"screenshot_unsupported":false})");
    // A wrong token ends that connection's wait; the next connection is served.
    EXPECT_TRUE(client->closed_by_server());
    client.emplace(port);
    // No UI thread in the child: retried for the step's window, then still starting.
    client->send(testing::request("t", R"({"op":"wait_for","id":"x","timeout_secs":0.2})"));
    EXPECT_EQ(client->read_reply(),
              R"x({"ok":false,"error":"the app is still starting (its UI thread is not running yet)","retryable":true,"screenshot_unsupported":false})x");
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
}

// A step that ends the application (a closed main window) is still answered: the
// process's end waits for the reply's line. The reply is longer than the sockets'
// buffers and the client reads it only once the process has ended or says that its
// end waits, so a process that does not wait is gone with the reply half written.
TEST(AutomationStartup, AStepThatEndsTheProcessIsStillAnswered) {
    const yat::testing::TempDir dir("yat-startup");
    const std::uint16_t port = free_port();
    constexpr std::size_t reply_bytes = 16 << 20;
    yat::testing::StartedChild child(child_program(), {"end", std::to_string(reply_bytes)},
                                     {"YATSCRIPT_PORT=" + std::to_string(port), "YATSCRIPT_TOKEN=t", "YAT_LOG=debug"},
                                     dir.str() + "/stderr.txt");
    std::optional<testing::AutomationClient> client;
    while (!client) {
        ASSERT_FALSE(child.try_wait()) << dir.read("stderr.txt");
        try {
            client.emplace(port, 64 * 1024);
        } catch (const std::runtime_error&) {
            std::this_thread::yield();
        }
    }
    client->send(testing::request("t", R"({"op":"wait_idle"})"));
    std::optional<yat::testing::ChildResult> ended;
    yat::testing::wait_until("the child's end", [&] {
        ended = child.try_wait();
        return ended || dir.read("stderr.txt").find("end waits for 1 automation reply") != std::string::npos;
    });

    const std::optional<std::string> reply = client->read_line();
    ASSERT_TRUE(reply) << "no reply; the child's standard error:\n" << dir.read("stderr.txt");
    const std::string expected = R"({"ok":true,"retryable":false,"png_base64":")" + std::string(reply_bytes, 'A') +
                                 R"(","screenshot_unsupported":false,"fast_animations":false})";
    EXPECT_TRUE(*reply == expected) << reply->size() << " bytes instead of " << expected.size();
    if (!ended) ended = child.wait();
    EXPECT_EQ(ended->exit_code, 0) << ended->stderr_text;
}

}  // namespace
}  // namespace yat::script
