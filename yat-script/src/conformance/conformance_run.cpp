/*
 * Runs the selected conformance tests one after another as a single coroutine and gathers their
 * results in a run object shared with whoever polls it. Each test passes through the same stages:
 * duplicate-name check, capability and probe check, the timed body, the placeholder check, then
 * collection of its screenshots. Every stage that ends a test adds exactly one result under the
 * run's write lock, so a reader can watch results arrive while later tests are still going. The
 * done flag is set last, after the test host is cleared and capture is switched off.
 */
#include <algorithm>
#include <exception>
#include <new>
#include <set>

#include <fmt/format.h>

#include "conformance/elapsed.hpp"
#include "conformance/test_run.hpp"
#include "conformance/timed_test.hpp"
#include "yat/base/clock.hpp"
#include "yat/base/log.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/core/conformance/capture.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/script/messages/text_forms.hpp"
#include "yat/spec/native_registries.hpp"
#include "yat/web/codecs.hpp"

namespace yat::script::conformance {

namespace {

namespace sp = yat::script_protocol;

struct RunSlotRecord {
    Guarded<SharedRun> slot;
};

TestOutcome failure(std::string text) { return std::unexpected(std::move(text)); }

// The run of one test: a GUI test is shown by the app's test host first, its page
// built and its set-up screenshots taken; then the body.
core::Task<TestOutcome> run_test_case(ListedTest test, StepDriver driver) {
    // Checked inside the task, so a missing body comes back as an ordinary failed outcome and the
    // remaining tests still run.
    if (!test.has_record || !test.test->body) co_return failure("no test body");
    if (!test.test->headless) {
        if (!core::set_current_test_case(test.state))
            co_return failure(
                "the app shows no test host: root its test build in `yat::test_host(..)` (docs/testing.md)");
        // The host builds the page as its effects run; a panic while building it is
        // recorded as the case's failure.
        reactive::drain_effects();
        // Must follow the drain: the page is built by those effects, so asking earlier would find
        // no failure and let the body run on a broken page.
        if (std::optional<std::string> panicked = core::take_test_failure())
            co_return failure("the page panicked: " + *panicked);
        for (const std::string& name : test.test->setup_shots) {
            // Named, not a temporary inside the co_await: g++ 12 mishandles those.
            core::Task<TestOutcome> shot = driver.perform(test_steps::Screenshot{name});
            // A set-up screenshot that fails ends the test with that error; the body never starts.
            if (TestOutcome taken = co_await shot; !taken) co_return taken;
        }
    }
    core::Task<TestOutcome> body = test.test->body(driver);
    co_return co_await body;
}

// Declared capabilities are asked before the probes, and the first unsupported one gives the
// reason. Probes are test code and may throw, which the caller turns into a failed test.
std::optional<std::string> skip_before_running(const ScriptTest& test) {
    if (auto reason = unsupported_capability_reason(test.required, [](core::Cap cap) { return core::supports(cap); }))
        return reason;
    for (const auto& [label, probe] : test.probes)
        if (probe && probe() == core::SupportLevel::Unsupported)
            return fmt::format("{} is Unsupported on this toolkit", label);
    return std::nullopt;
}

// The first kind the test proves that this toolkit has shown as a placeholder.
std::optional<std::string> placeholder_kind(const std::vector<std::string>& proves) {
    const std::vector<std::string> placeholders = spec::placeholder_kinds();
    for (const std::string& proof : proves) {
        // Other proofs are passed over; "kind:slider" yields "slider", since the prefix is five
        // characters long.
        if (!proof.starts_with("kind:")) continue;
        std::string kind = proof.substr(5);
        // The binary search needs the placeholder list in ascending order; an unsorted list could
        // hide a match.
        if (std::ranges::binary_search(placeholders, kind)) return kind;
    }
    return std::nullopt;
}

// Only neighbours collapse: a, a, b, a becomes a, b, a, so the order of events stays readable.
std::vector<std::string> without_adjacent_repeats(std::vector<std::string> list) {
    const auto repeats = std::ranges::unique(list);
    list.erase(repeats.begin(), repeats.end());
    return list;
}

void append(const SharedRun& run, std::vector<TestShot> shots, TestResult result) {
    // One lock covers both the shots and the result, so no reader sees a result whose shots are
    // not there yet. It is released on return and thus never held across a co_await.
    auto state = run->write();
    std::ranges::move(shots, std::back_inserter(state->shots));
    state->tests.push_back(std::move(result));
}

}  // namespace

Guarded<SharedRun>& run_slot() { return ThreadRecord<RunSlotRecord>::get().slot; }

core::Task<> run_conformance_tests(RunTestsArguments arguments, core::ConformanceTestTable table, SharedRun run) {
    std::vector<ListedTest> selected;
    for (ListedTest& test : listed_script_tests(table))
        if (matches_filter(arguments.filter, test.state.name)) selected.push_back(std::move(test));

    // Filled after filtering, so a name clash is reported only when both tests are selected. The
    // first holder of a name runs normally; each later one fails without running.
    std::set<std::string, std::less<>> seen;
    bool gui_tests = false;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const ListedTest& test = selected[i];
        const std::string& name = test.state.name;
        if (!seen.insert(name).second) {
            TestResult repeated = new_test_result(test);
            repeated.verdict = "fail";
            repeated.message = fmt::format("two #[yat::test] functions are named {}; rename one", name);
            append(run, {}, std::move(repeated));
            continue;
        }
        if (!test.test->headless) gui_tests = true;
        YAT_LOG(info, "yat_script::conformance", "conformance: {} ({}/{})", name, i + 1, selected.size());
        const Instant start = monotonic_now();
        TestResult result = new_test_result(test);
        std::optional<std::string> reason;
        try {
            reason = skip_before_running(*test.test);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            // A probe that panics fails its test; the run goes on.
            result.verdict = "fail";
            result.message = "panicked: " + core::panic_message(std::current_exception());
            append(run, {}, std::move(result));
            continue;
        }
        if (reason) {
            result.verdict = "skip";
            result.reason = std::move(reason);
            append(run, {}, std::move(result));
            continue;
        }

        // A new driver for each test keeps shots and unread notes apart. The task receives a copy,
        // yet the results are read from this one, so copies must share their records.
        StepDriver driver;
        TimedTest timed(run_test_case(test, driver), test_time_limit(arguments.case_timeout_secs, test.test->timeout));
        const TestOutcome outcome = co_await timed;
        std::vector<TestShot> shots;
        // Asked only after the test ran, because placeholders become known as the page is shown. A
        // match overrides a pass and a failure alike, and the test's shots are dropped.
        if (std::optional<std::string> kind = placeholder_kind(test.test->proves)) {
            // The toolkit could not show what the test proves: its outcome does not count.
            result.verdict = "skip";
            result.reason = fmt::format("no {} renderer on this toolkit", *kind);
            result.ms = millis_since(start);
            append(run, {}, std::move(result));
            continue;
        }
        if (!outcome) {
            result.verdict = "fail";
            result.message = outcome.error();
            // Taken before the shots are collected below, so the "failed" picture joins those of
            // the test itself.
            if (arguments.shots != sp::ShotsPolicy::Never) {
                // Its own failure or panic is not the test's.
                TimedTest failed_shot(driver.perform(test_steps::Screenshot{"failed"}), std::nullopt);
                (void)co_await failed_shot;
            }
        }
        result.ms = millis_since(start);
        result.native_unread = without_adjacent_repeats(driver.unread());
        // With OnFailure, a passing test's shots were still captured but are left out here.
        if (arguments.shots == sp::ShotsPolicy::Always || (arguments.shots == sp::ShotsPolicy::OnFailure && !outcome)) {
            for (CapturedShot& shot : driver.shots()) {
                // The name is copied first because the next statement moves it away.
                result.shots.push_back(shot.name);
                shots.push_back({.test = name, .name = std::move(shot.name), .png_base64 = web::base64_encode(shot.png)});
            }
        }
        append(run, std::move(shots), std::move(result));
    }
    if (gui_tests) core::clear_current_test_case();
    core::set_conformance_capture(false);
    // Set after the last append, so a reader that sees it has the complete list, including when no
    // test matched the filter.
    run->write()->done = true;
}

}  // namespace yat::script::conformance
