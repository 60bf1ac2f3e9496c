/*
 * Runs consent requests against a scripted provider and checks the outcome, the thread that
 * delivered it and what the prompt was given. The continuation passed to a request fills a shared
 * report, or marks it dropped if it is destroyed unrun, so a waiting test wakes in both cases. The
 * fixture puts back the scripted answers, window query, thread starter and apartment flag around
 * its tests, because they outlive a single test. The final test starts child processes instead,
 * since this process has already settled on the scripted provider.
 */
#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "yat/biometrics/consent.hpp"
#include "yat/platform/consent.hpp"
#include "yat/platform/testing/scripted_consent.hpp"
#include "yat/platform/window_query.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/temp_dir.hpp"

namespace pf = yat::platform;
using yat::biometrics::ConsentAvailability;
using yat::biometrics::ConsentError;
using yat::biometrics::ConsentOutcome;
using yat::biometrics::request_consent;
using yat::platform::testing::ScriptedConsent;

namespace {

// The provider is chosen once per process: select the scripted one before any test.
class ScriptedConsentEnvironment : public ::testing::Environment {
    void SetUp() override { pf::testing::use_scripted_consent(); }
};
// Registered during static initialization, so it is in place before the runner starts; GoogleTest
// takes ownership of the object.
const auto* const scripted_environment = ::testing::AddGlobalTestEnvironment(new ScriptedConsentEnvironment);

constexpr pf::WindowHandle kWindow = 0x5150;

// Linux limits a thread name to 15 characters plus the terminator, so the buffer has room to spare
// and "yat-biometrics" (14) is never cut short.
std::string thread_name() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// What one request reported: its outcome and the thread it ran on, or that the
// continuation was destroyed unrun.
struct Report {
    // Guards the fields below, which the prompt thread may write while the test thread waits.
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<ConsentOutcome> outcome;
    std::string thread;
    bool dropped = false;

    // Takes no lock itself: call it with the mutex held, as the predicate in wait() does.
    bool finished() const { return outcome || dropped; }
    // Returns at once when the report is already finished, so an answer that arrives before the
    // wait is not missed.
    void wait() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return finished(); });
    }
};

// Marks the report dropped when the continuation dies without running.
struct DropMark {
    std::shared_ptr<Report> report;
    bool ran = false;
    DropMark(std::shared_ptr<Report> r) : report(std::move(r)) {}
    // Moving empties the source's pointer, so of all the marks a continuation leaves behind as it
    // is passed along, only the last holder can report a drop. Declaring this constructor also
    // removes copying, which would otherwise let a discarded copy report a false drop.
    DropMark(DropMark&& other) noexcept : report(std::move(other.report)), ran(other.ran) {}
    ~DropMark() {
        // Moved-from marks and continuations that ran have nothing to report.
        if (!report || ran) return;
        std::lock_guard lock(report->mutex);
        report->dropped = true;
        report->changed.notify_all();
    }
};

std::shared_ptr<Report> ask(std::string message = "Unlock the server password") {
    auto report = std::make_shared<Report>();
    // The mark lives inside the closure, so its destructor runs exactly when the continuation is
    // destroyed. It also shares ownership of the report, which therefore outlives a test that
    // returned early.
    request_consent(std::move(message), [mark = DropMark(report)](ConsentOutcome outcome) mutable {
        mark.ran = true;
        std::lock_guard lock(mark.report->mutex);
        mark.report->outcome = std::move(outcome);
        mark.report->thread = thread_name();
        mark.report->changed.notify_all();
    });
    return report;
}

ConsentOutcome ask_and_wait() {
    auto report = ask();
    report->wait();
    EXPECT_FALSE(report->dropped);
    // A dropped request has no outcome; the substitute error makes the caller's comparison fail
    // instead of reading an empty optional.
    return report->outcome.value_or(std::unexpected(ConsentError{ConsentError::Platform, "dropped", 0}));
}

// Reads the name of each thread of this process from /proc. A thread that exits during the scan
// yields an empty name and is not counted.
int count_prompt_threads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "yat-biometrics") ++count;
    }
    return count;
}

// Fails as pthread_create does, by returning the error number, and never runs or frees the
// argument, so releasing the request is left to the code that called it.
int refuse_to_start(void* (*)(void*), void*) { return EAGAIN; }

class Consent : public ::testing::Test {
protected:
    void SetUp() override {
        scripted.reset();
        pf::set_window_query({.active_window = [] { return std::optional<pf::WindowHandle>(kWindow); }, .foreground_window = {}});
    }
    void TearDown() override {
        // A failed ASSERT can leave a test while its prompt is still held; releasing it here keeps
        // later tests from finding the prompt taken.
        scripted.release_prompt();
        pf::set_window_query({});
        yat::biometrics::set_prompt_thread_starter(nullptr);
        pf::set_apartment_mismatch(false);
    }
    ScriptedConsent& scripted = ScriptedConsent::instance();
};

ConsentError err(ConsentError::Kind kind) { return ConsentError{kind}; }

TEST_F(Consent, AvailabilityFollowsTheVerifierAndUndoesOnlyItsOwnApartment) {
    const struct {
        pf::ConsentCallResult<std::int32_t> answer;
        ConsentAvailability expected;
    } cases[] = {
        {0, ConsentAvailability::Available},
        {1, ConsentAvailability::DeviceNotPresent},
        {2, ConsentAvailability::NotConfigured},
        {3, ConsentAvailability::DisabledByPolicy},
        {4, ConsentAvailability::Busy},
        {5, ConsentAvailability::Undetermined},
        {std::unexpected(pf::ConsentCallFailure{pf::kEFail, "no verifier"}), ConsentAvailability::Undetermined},
    };
    // The count is process-wide and may not start at zero, so the test compares it with this
    // baseline.
    const auto unbalanced = pf::unbalanced_ro_uninitialize_count();
    for (bool mismatch : {false, true}) {
        pf::set_apartment_mismatch(mismatch);
        for (const auto& c : cases) {
            scripted.set_availability(c.answer);
            EXPECT_EQ(yat::biometrics::consent_availability(), c.expected)
                << "answer " << c.answer.value_or(-1) << " mismatch " << mismatch;
            // Depth 0 shows that nothing stays initialized after the call; the count checked after
            // the loops shows that nothing was undone too often.
            EXPECT_EQ(pf::apartment_depth(), 0);
        }
    }
    EXPECT_EQ(pf::unbalanced_ro_uninitialize_count(), unbalanced);
}

TEST_F(Consent, ThePromptsAnswerBecomesTheOutcomeOnThePromptThread) {
    using Failure = pf::ConsentCallFailure;
    // The two code columns are separate scales: 5 as a verification means retries exhausted, while
    // 5 as an availability is undetermined. Only availability 0 leads to a prompt. In "busy
    // device, no prompt" the verification is 0, which would succeed, so the Busy outcome proves it
    // was never consulted.
    const struct {
        const char* name;
        pf::ConsentCallResult<std::int32_t> availability;
        pf::ConsentCallResult<std::int32_t> verification;
        ConsentOutcome expected;
        bool prompted;
    } cases[] = {
        {"verified", 0, 0, {}, true},
        {"device gone", 0, 1, std::unexpected(err(ConsentError::DeviceNotPresent)), true},
        {"not configured", 0, 2, std::unexpected(err(ConsentError::NotConfigured)), true},
        {"policy", 0, 3, std::unexpected(err(ConsentError::DisabledByPolicy)), true},
        {"busy", 0, 4, std::unexpected(err(ConsentError::Busy)), true},
        {"retries", 0, 5, std::unexpected(err(ConsentError::RetriesExhausted)), true},
        {"canceled", 0, 6, std::unexpected(err(ConsentError::Canceled)), true},
        {"unexpected", 0, 7,
         std::unexpected(ConsentError::platform("unexpected consent verification result", 7)), true},
        {"aborted", 0, std::unexpected(Failure{pf::kEAbort, "aborted"}), std::unexpected(err(ConsentError::Aborted)),
         true},
        {"failed", 0, std::unexpected(Failure{pf::kEFail, "the verifier broke"}),
         std::unexpected(ConsentError::platform("the verifier broke", pf::kEFail)), true},
        {"busy device, no prompt", 4, 0, std::unexpected(err(ConsentError::Busy)), false},
        {"no device, no prompt", 1, 0, std::unexpected(err(ConsentError::DeviceNotPresent)), false},
        {"odd availability", 9, 0,
         std::unexpected(ConsentError::platform("the consent verifier is not available", 9)), false},
        {"availability failed", std::unexpected(Failure{-5, "query failed"}), 0,
         std::unexpected(ConsentError::platform("query failed", -5)), false},
    };
    for (const auto& c : cases) {
        // SetUp runs once for the whole table, so each row needs its own reset for the prompt
        // count to be 0 or 1.
        scripted.reset();
        scripted.set_availability(c.availability);
        scripted.set_verification(c.verification);
        // The curly quotes are not ASCII, so the message check below also catches a lossy text
        // conversion.
        auto report = ask("Unlock “work”");
        report->wait();
        ASSERT_TRUE(report->outcome) << c.name;
        EXPECT_EQ(*report->outcome, c.expected) << c.name;
        // Holds for the rows without a prompt too: availability failures are also delivered on the
        // prompt thread, not the caller's.
        EXPECT_EQ(report->thread, "yat-biometrics") << c.name;
        EXPECT_EQ(scripted.prompts_shown(), c.prompted ? 1 : 0) << c.name;
        if (c.prompted) {
            EXPECT_EQ(scripted.last_message(), "Unlock “work”") << c.name;
            EXPECT_EQ(scripted.last_owner(), kWindow) << c.name;
        }
    }
}

TEST_F(Consent, ASecondRequestWhileAPromptIsShownIsBusyAtOnce) {
    scripted.hold_prompts();
    auto first = ask();
    // Without this wait the second request could go out before the first prompt is up, and the
    // test would not cover the case it names.
    scripted.wait_for_held_prompt();
    auto second = ask();
    {
        std::lock_guard lock(second->mutex);  // answered before request_consent returned
        ASSERT_TRUE(second->outcome);
        EXPECT_EQ(*second->outcome, std::unexpected(err(ConsentError::Busy)));
        // The refusal runs on the calling thread, unlike answers that come from a prompt.
        EXPECT_EQ(second->thread, thread_name());
    }
    scripted.release_prompt();
    first->wait();
    EXPECT_EQ(*first->outcome, ConsentOutcome{});
    EXPECT_EQ(ask_and_wait(), ConsentOutcome{});  // the next one prompts again
    // The first and third requests prompted; the refused one did not.
    EXPECT_EQ(scripted.prompts_shown(), 2);
}

TEST_F(Consent, WithoutAWindowOfThisProcessNoPromptThreadStarts) {
    const struct {
        const char* name;
        pf::WindowQuery query;
        std::optional<pf::WindowHandle> owner;  // none: refused
    } cases[] = {
        {"no windows", {}, std::nullopt},
        {"foreground of another process",
         {.active_window = {}, .foreground_window = [] { return std::optional(pf::ForegroundWindow{77, ::getpid() + 1}); }},
         std::nullopt},
        {"foreground of this process",
         {.active_window = [] { return std::optional<pf::WindowHandle>(); },
          .foreground_window = [] { return std::optional(pf::ForegroundWindow{78, ::getpid()}); }},
         78},
    };
    for (const auto& c : cases) {
        scripted.reset();
        pf::set_window_query(c.query);
        // Prompt threads of earlier requests may still be exiting, so the later check allows the
        // count to fall but not to rise.
        const int threads_before = count_prompt_threads();
        auto report = ask();
        if (!c.owner) {
            // There is no wait here on purpose: a refusal must already be in the report when ask()
            // returns.
            std::lock_guard lock(report->mutex);
            ASSERT_TRUE(report->outcome) << c.name;
            EXPECT_EQ(*report->outcome, std::unexpected(err(ConsentError::NoOwnerWindow))) << c.name;
            EXPECT_EQ(report->thread, thread_name()) << c.name;
            EXPECT_LE(count_prompt_threads(), threads_before) << c.name;
            EXPECT_EQ(scripted.prompts_shown(), 0) << c.name;
        } else {
            report->wait();
            EXPECT_EQ(*report->outcome, ConsentOutcome{}) << c.name;
            // With no active window, the foreground window 78 becomes the owner because its
            // process id is this one's; window 77 was refused for belonging to another id.
            EXPECT_EQ(scripted.last_owner(), *c.owner) << c.name;
        }
    }
    // Refusing for want of a window leaves the prompt free.
    pf::set_window_query({.active_window = [] { return std::optional<pf::WindowHandle>(kWindow); }, .foreground_window = {}});
    EXPECT_EQ(ask_and_wait(), ConsentOutcome{});
}

TEST_F(Consent, APromptThreadThatCannotStartDropsTheRequestAndFreesThePrompt) {
    yat::testing::TempDir dir("yat-consent");
    const std::string log_path = (dir.path() / "stderr").string();
    std::fflush(stderr);
    // Keeps the real stderr so it can be put back once the request has logged into the file.
    const int saved = ::dup(STDERR_FILENO);
    FILE* capture = std::fopen(log_path.c_str(), "w");
    ::dup2(::fileno(capture), STDERR_FILENO);
    yat::biometrics::set_prompt_thread_starter(&refuse_to_start);
    auto report = ask();
    // Pushes buffered text into the capture file before the descriptor points back at the real
    // stderr.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(capture);

    {
        // Read without waiting: the continuation must be destroyed before request_consent returns.
        std::lock_guard lock(report->mutex);
        EXPECT_TRUE(report->dropped);
        EXPECT_FALSE(report->outcome);
    }
    // An exact match, so any additional log line fails too; the ending is the system's text for
    // the EAGAIN returned by the starter.
    EXPECT_EQ(dir.read("stderr"),
              "yat-part-biometrics: could not start the prompt thread: Resource temporarily unavailable\n");
    EXPECT_EQ(scripted.prompts_shown(), 0);
    yat::biometrics::set_prompt_thread_starter(nullptr);
    EXPECT_EQ(ask_and_wait(), ConsentOutcome{});  // not refused as busy
}

TEST(ConsentProvider, TheProductHasNoDeviceAndKeepsItForUnknownNames) {
    const std::string child = yat::testing::test_binary_dir() + "/yat_biometrics_child";
    const struct {
        std::vector<std::string> environment;
        bool warns;
    } cases[] = {
        {{}, false},
        {{"YAT_CONSENT_PROVIDER=unavailable"}, false},
        {{"YAT_CONSENT_PROVIDER=scripted"}, true},  // test support only
        {{"YAT_CONSENT_PROVIDER=granting"}, true},
    };
    for (const auto& c : cases) {
        auto result = yat::testing::run_child(child, {}, c.environment);
        const std::string name = c.environment.empty() ? "(unset)" : c.environment[0];
        EXPECT_EQ(result.exit_code, 0) << name;
        // Both sides cast the enumerator to int, so the test does not depend on its numeric value.
        // An unknown name must still give this answer and exit code 0.
        EXPECT_EQ(result.stdout_text, std::to_string(static_cast<int>(ConsentAvailability::DeviceNotPresent)) + "\n")
            << name;
        // Compares for equality, so the rows that should not warn also fail if the warning
        // appears.
        EXPECT_EQ(result.stderr_text.find("unknown consent provider") != std::string::npos, c.warns)
            << name << ": " << result.stderr_text;
    }
}

}  // namespace
