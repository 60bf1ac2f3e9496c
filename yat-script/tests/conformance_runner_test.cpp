// The conformance runner over the real tree and a fake backend: tests registered at
// run time, the step executor scripted through the process's seams table, and the
// run's timers on the loop's virtual clock.

#include <algorithm>
#include <atomic>
#include <limits>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "conformance/timed_test.hpp"
#include "scripted_seams.hpp"
#include "yat/base/json_value.hpp"
#include "yat/core/conformance/capture.hpp"
#include "yat/core/task/ui_sleep.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/script/conformance/conformance_runner.hpp"
#include "yat/script/conformance/script_test.hpp"
#include "yat/script/dispatch/ui_dispatch.hpp"
#include "yat/script_protocol/request/request.hpp"
#include "yat/spec/native_registries.hpp"
#include "yat/web/codecs.hpp"

namespace yat::script {
namespace {

namespace sp = yat::script_protocol;
namespace ts = test_steps;
using core::Task;
using reactive::testing::ManualLoop;
using testing::scripted_executor;

using Body = std::function<Task<TestOutcome>(StepDriver)>;

Task<TestOutcome> perform_all(StepDriver driver, std::vector<TestStep> steps, std::optional<std::string> failure) {
    for (const TestStep& step : steps) {
        Task<TestOutcome> performed = driver.perform(step);
        if (TestOutcome done = co_await performed; !done) co_return done;
    }
    if (failure) co_return std::unexpected(*failure);
    co_return TestOutcome();
}
// Performs the steps in order; then fails with `failure` when given.
Body steps_body(std::vector<TestStep> steps, std::optional<std::string> failure = std::nullopt) {
    return [=](StepDriver driver) { return perform_all(driver, steps, failure); };
}
Body passing() { return steps_body({}); }
Task<TestOutcome> sleep_for(std::uint32_t ms) {
    co_await core::ui_sleep(ms);
    co_return TestOutcome();
}
Body sleeping(std::uint32_t ms) {
    return [=](StepDriver) { return sleep_for(ms); };
}

ScriptTest headless(Body body) { return ScriptTest{.headless = true, .body = std::move(body)}; }

const json::Value& at(const json::Value& value, std::string_view key) {
    const auto& object = std::get<json::Object>(value.data);
    const auto found = object.find(key);
    if (found == object.end()) throw std::runtime_error("no member " + std::string(key));
    return found->second;
}
const json::Array& array(const json::Value& value) { return std::get<json::Array>(value.data); }
std::string text(const json::Value& value) { return std::get<std::string>(value.data); }
std::string json_text(const json::Value& value) {
    json::Writer writer;
    json::write_value(writer, value);
    return writer.take();
}
bool has(const json::Value& value, std::string_view key) {
    return std::get<json::Object>(value.data).contains(key);
}

// What the scripted executor saw: each step's object as the server would log it.
struct Seen {
    std::string op;
    std::uint32_t sequence = 0;
    sp::Step step;
};

class ConformanceRunnerTest : public core::testing::TreeFixture {
public:
    // Builds the tree and scripts the executor: `answer` replies (success when unset).
    void start() {
        make_tree();
        scripted_executor = [this](sp::Step step, std::uint32_t sequence) {
            seen.push_back({std::string(sp::wire_name(step)), sequence, step});
            if (answer) return answer(step);
            sp::Response reply = sp::Response::success();
            if (const auto* shot = std::get_if<sp::steps::Screenshot>(&step))
                reply.png_base64 = web::base64_encode("png of " + shot->name);
            return reply;
        };
    }

    // Starts a run and drives the loop, `tick_ms` of virtual time at a go, until the
    // run's report comes back; answers the report.
    json::Value run_to_report(ManualLoop& loop, RunTestsArguments arguments = {},
                              core::ConformanceTestTable table = core::TESTS, std::uint32_t tick_ms = 100) {
        sp::Response reply = handle_run_tests(arguments, table);
        EXPECT_EQ(reply.error, "tests running");
        for (int ticks = 0; !reply.ok; ++ticks) {
            if (!reply.retryable || ticks > 100000) throw std::runtime_error(reply.error.value_or("no end"));
            loop.advance(tick_ms);
            reply = handle_run_tests(arguments, table);
        }
        return *reply.data;
    }
    // The first test's result in the report of a run.
    json::Value only_result(ManualLoop& loop, RunTestsArguments arguments = {}) {
        const json::Value report = run_to_report(loop, std::move(arguments));
        EXPECT_EQ(array(at(report, "tests")).size(), 1u);
        return array(at(report, "tests")).at(0);
    }

    std::vector<Seen> seen;
    std::function<sp::Response(const sp::Step&)> answer;

protected:
    void SetUp() override {
        testing::install_scripted_seams();
        scripted_executor = nullptr;
    }
    void TearDown() override { scripted_executor = nullptr; }
};

TEST(ConformanceFilter, SelectsByPatterns) {
    const struct {
        std::vector<std::string> filter;
        const char* name;
        bool selected;
    } rows[] = {
        {{"a*b"}, "ab", true},     {{"a*b"}, "axxb", true},   {{"a*b"}, "a", false},     {{"a*b"}, "ba", false},
        {{"ab*ba"}, "aba", false}, {{"ab*ba"}, "abba", true}, {{"*"}, "", true},         {{"*"}, "anything", true},
        {{""}, "", true},          {{""}, "a", false},        {{"Tap"}, "tap", false},   {{"tap"}, "tap", true},
        {{"t*"}, "tap", true},     {{"*p"}, "tap", true},     {{"*a*"}, "tap", true},    {{"*x*"}, "tap", false},
        {{"a**b*"}, "axb", true},  {{"x", "t*"}, "tap", true}, {{"x", "y"}, "tap", false}, {{}, "tap", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(matches_filter(row.filter, row.name), row.selected)
            << (row.filter.empty() ? "(empty)" : row.filter.front()) << " on " << row.name;
}

TEST(ConformanceTimeLimit, CaseLimitZeroBeatsTheTestsOwn) {
    using conformance::test_time_limit;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(test_time_limit(0.0, 60.0), std::nullopt);
    EXPECT_EQ(test_time_limit(-1.0, std::nullopt), std::nullopt);
    EXPECT_EQ(test_time_limit(nan, 60.0), std::nullopt);
    EXPECT_EQ(test_time_limit(5.0, 60.0), 60.0);
    EXPECT_EQ(test_time_limit(5.0, std::nullopt), 5.0);
    EXPECT_EQ(test_time_limit(std::nullopt, std::nullopt), 30.0);
}

YAT_LOOP_TEST(ConformanceRunnerTest, EmptyRegistryReportsEveryCapability) {
    self.start();
    EXPECT_EQ(json_text(handle_tests().data.value()), "[]");
    const json::Value report = self.run_to_report(loop);
    EXPECT_TRUE(array(at(report, "tests")).empty());
    EXPECT_TRUE(array(at(report, "shots")).empty());
    const auto& caps = std::get<json::Object>(at(report, "caps").data);
    EXPECT_EQ(caps.size(), 104u);
    EXPECT_EQ(text(caps.at("HitSlop")), "N");
}

YAT_LOOP_TEST(ConformanceRunnerTest, TimeLimits) {
    self.start();
    const struct {
        std::optional<double> case_timeout;
        std::optional<double> own;
        std::uint32_t sleeps_ms;
        const char* verdict;
        const char* message;
    } rows[] = {
        {0.0, 1.0, 40000, "pass", nullptr},
        {5.0, 60.0, 40000, "pass", nullptr},
        {std::nullopt, std::nullopt, 40000, "fail", "timed out after 30 s"},
        {std::nullopt, 2.5, 40000, "fail", "timed out after 2.5 s"},
        {5.0, std::nullopt, 40000, "fail", "timed out after 5 s"},
    };
    int row_number = 0;
    for (const auto& row : rows) {
        // The registry only grows: each row runs its own test alone.
        const std::string name = "limited-" + std::to_string(row_number++);
        register_script_test(name, ScriptTest{.timeout = row.own, .headless = true, .body = sleeping(row.sleeps_ms)});
        const json::Value result = self.only_result(loop, {.filter = {name}, .case_timeout_secs = row.case_timeout});
        EXPECT_EQ(text(at(result, "verdict")), row.verdict) << json_text(result);
        if (row.message) {
            EXPECT_EQ(text(at(result, "message")), row.message);
        }
    }
}

Task<TestOutcome> panic_with_text() {
    co_await core::ui_sleep(1);  // a panic in a later poll, not the first
    yat::panic("the list lost its rows");
}
Task<TestOutcome> throw_exception() {
    throw std::runtime_error("bad state");
    co_return TestOutcome();
}
Task<TestOutcome> throw_int() {
    throw 7;
    co_return TestOutcome();
}

YAT_LOOP_TEST(ConformanceRunnerTest, PanicsFailTheirTestOnly) {
    self.start();
    register_script_test("a-text", headless([](StepDriver) { return panic_with_text(); }));
    register_script_test("b-exception", headless([](StepDriver) { return throw_exception(); }));
    register_script_test("c-int", headless([](StepDriver) { return throw_int(); }));
    register_script_test("d-after", headless(passing()));
    const json::Value report = self.run_to_report(loop);
    const json::Array& results = array(at(report, "tests"));
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(text(at(results[0], "message")), "panicked: the list lost its rows");
    EXPECT_EQ(text(at(results[1], "message")), "panicked: bad state");
    EXPECT_EQ(text(at(results[2], "message")), "panicked: a panic with no message");
    EXPECT_EQ(text(at(results[3], "verdict")), "pass");
}

YAT_LOOP_TEST(ConformanceRunnerTest, RetryableStepsAreRetriedForFiveSeconds) {
    self.start();
    self.answer = [](const sp::Step& step) {
        if (std::holds_alternative<sp::steps::AssertVisible>(step)) return sp::Response::failure("not yet", true);
        return sp::Response::failure("refused", false);
    };
    register_script_test("a-retried", headless(steps_body({ts::AssertVisible{"late"}})));
    register_script_test("b-final", headless(steps_body({ts::Tap{"gone"}})));
    const json::Value report = self.run_to_report(loop);
    const json::Array& results = array(at(report, "tests"));
    EXPECT_EQ(text(at(results[0], "message")), "assert_visible late: not yet");
    EXPECT_EQ(text(at(results[1], "message")), "tap gone: refused");

    int retried = 0;
    int final_tries = 0;
    for (const Seen& s : self.seen) {
        if (s.op == "assert_visible") ++retried;
        if (s.op == "tap") ++final_tries;
        // Every attempt of one step carries the number it drew first.
        if (s.op == "assert_visible") {
            EXPECT_EQ(s.sequence, self.seen.front().sequence);
        }
    }
    EXPECT_GE(retried, 49);
    EXPECT_LE(retried, 52);
    EXPECT_EQ(final_tries, 1);
}

YAT_LOOP_TEST(ConformanceRunnerTest, ValueAssertionsAreReadBackNatively) {
    self.start();
    self.answer = [](const sp::Step& step) {
        if (std::holds_alternative<sp::steps::AssertNative>(step))
            return sp::Response::failure("native text \"b\", expected \"a\"", false);
        return sp::Response::success();
    };
    register_script_test("read-back", headless(steps_body({ts::AssertText{"title", "a"}})));
    const json::Value result = self.only_result(loop);
    EXPECT_EQ(text(at(result, "message")), "assert_native title: native text \"b\", expected \"a\"");
    ASSERT_EQ(self.seen.size(), 3u) << "assert_text, assert_native, the failed shot";
    EXPECT_EQ(self.seen[0].op, "assert_text");
    EXPECT_EQ(std::get<sp::steps::AssertNative>(self.seen[1].step),
              (sp::steps::AssertNative{.id = "title", .text = "a"}));
    EXPECT_NE(self.seen[0].sequence, self.seen[1].sequence) << "the read-back draws its own number";
}

YAT_LOOP_TEST(ConformanceRunnerTest, UnreadPropertiesLoseAdjacentRepeats) {
    self.start();
    self.answer = [](const sp::Step& step) {
        sp::Response reply = sp::Response::success();
        if (std::holds_alternative<sp::steps::AssertNative>(step))
            reply.data = json::Object{{"unread", json::Array{std::uint64_t{1}, "A", "A", nullptr, "B", "A"}}};
        return reply;
    };
    register_script_test("a-unread", headless(steps_body({ts::AssertNative{.id = "x", .enabled = true}})));
    register_script_test("b-none", headless(passing()));
    const json::Value report = self.run_to_report(loop);
    const json::Array& results = array(at(report, "tests"));
    EXPECT_EQ(json_text(at(results[0], "native_unread")), R"(["x A","x B","x A"])");
    EXPECT_FALSE(has(results[1], "native_unread"));
}

YAT_LOOP_TEST(ConformanceRunnerTest, ResultMembersAreWrittenInKeyOrder) {
    self.start();
    register_script_test("a-fails", ScriptTest{.proves = {"tap"}, .headless = true,
                                               .body = steps_body({ts::Screenshot{"one"}}, "it broke")});
    register_script_test("b-passes", ScriptTest{.proves = {"kind:test.runner_rendered"}, .body = passing()});
    core::set_test_host(std::make_shared<const std::function<void()>>([] {}));
    const json::Value report = self.run_to_report(loop);
    EXPECT_EQ(json_text(at(report, "tests")),
              R"([{"kind":"headless","message":"it broke","ms":0,"name":"a-fails","proves":["tap"],)"
              R"("shots":["one","failed"],"verdict":"fail"},)"
              R"({"kind":"gui","ms":0,"name":"b-passes","proves":["kind:test.runner_rendered"],"shots":[],"verdict":"pass"}])");
    EXPECT_EQ(json_text(at(report, "shots")),
              R"([{"name":"one","png_base64":"cG5nIG9mIG9uZQ==","test":"a-fails"},)"
              R"({"name":"failed","png_base64":"cG5nIG9mIGZhaWxlZA==","test":"a-fails"}])");
}

YAT_LOOP_TEST(ConformanceRunnerTest, ShotsFollowThePolicy) {
    self.start();
    // A screenshot whose reply has no picture adds nothing.
    self.answer = [](const sp::Step& step) {
        sp::Response reply = sp::Response::success();
        if (const auto* shot = std::get_if<sp::steps::Screenshot>(&step); shot && shot->name != "blank")
            reply.png_base64 = web::base64_encode(shot->name);
        return reply;
    };
    const std::vector<TestStep> shots{ts::Screenshot{"one"}, ts::Screenshot{"blank"}, ts::Screenshot{"two"}};
    register_script_test("fails", headless(steps_body(shots, "no")));
    register_script_test("passes", headless(steps_body(shots)));
    const struct {
        sp::ShotsPolicy policy;
        const char* test;
        const char* kept;
    } rows[] = {
        {sp::ShotsPolicy::Never, "fails", "[]"},
        {sp::ShotsPolicy::OnFailure, "fails", R"(["one","two","failed"])"},
        {sp::ShotsPolicy::OnFailure, "passes", "[]"},
        {sp::ShotsPolicy::Always, "passes", R"(["one","two"])"},
        {sp::ShotsPolicy::Always, "fails", R"(["one","two","failed"])"},
    };
    for (const auto& row : rows) {
        self.seen.clear();
        const json::Value report = self.run_to_report(loop, {.filter = {row.test}, .shots = row.policy});
        const json::Value& result = array(at(report, "tests")).at(0);
        EXPECT_EQ(json_text(at(result, "shots")), row.kept) << row.test;
        EXPECT_EQ(array(at(report, "shots")).size(), array(at(result, "shots")).size()) << row.test;
        const bool failed_shot_taken =
            std::ranges::any_of(self.seen, [](const Seen& s) { return s.op == "screenshot" &&
                std::get<sp::steps::Screenshot>(s.step).name == "failed"; });
        EXPECT_EQ(failed_shot_taken, row.policy != sp::ShotsPolicy::Never && std::string(row.test) == "fails")
            << row.test;
    }
}

YAT_LOOP_TEST(ConformanceRunnerTest, SkipsAreNotRun) {
    self.start();
    self.fake->answers.supports = [](core::Cap cap) {
        const auto code = static_cast<unsigned>(cap);
        return code == 5 || code == 2 ? core::SupportLevel::Unsupported : core::SupportLevel::Supported;
    };
    spec::warn_placeholder("test.runner_placeholder", "mock");
    int ran = 0;
    const auto counted = [&ran](StepDriver) {
        ++ran;
        return sleep_for(250);
    };
    register_script_test("a-caps", ScriptTest{.required = {core::Cap{1}, core::Cap{5}, core::Cap{2}},
                                              .headless = true, .body = counted});
    register_script_test("b-probe", ScriptTest{.probes = {{"Supported", [] { return core::SupportLevel::Partial; }},
                                                          {"Haptics", [] { return core::SupportLevel::Unsupported; }}},
                                               .headless = true, .body = counted});
    register_script_test("c-placeholder", ScriptTest{.proves = {"tap", "kind:test.runner_placeholder"},
                                                     .headless = true,
                                                     .body = steps_body({ts::Screenshot{"one"}, ts::Pause{0.25}},
                                                                        "it broke")});
    const json::Value report = self.run_to_report(loop);
    const json::Array& results = array(at(report, "tests"));
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(json_text(results[0]), R"({"kind":"headless","ms":0,"name":"a-caps","proves":[],)"
                                     R"("reason":"Cap::PullRefresh is Unsupported on this toolkit","shots":[],"verdict":"skip"})");
    EXPECT_EQ(text(at(results[1], "reason")), "Haptics is Unsupported on this toolkit");
    EXPECT_EQ(std::get<std::uint64_t>(at(results[1], "ms").data), 0u);
    EXPECT_EQ(json_text(results[2]), R"({"kind":"headless","ms":250,"name":"c-placeholder",)"
                                     R"("proves":["tap","kind:test.runner_placeholder"],)"
                                     R"("reason":"no test.runner_placeholder renderer on this toolkit","shots":[],)"
                                     R"("verdict":"skip"})");
    EXPECT_EQ(text(at(at(report, "caps"), "PullRefresh")), "-");
}

YAT_LOOP_TEST(ConformanceRunnerTest, AProbeThatPanicsFailsItsTestOnly) {
    self.start();
    register_script_test("a-probe", ScriptTest{.probes = {{"Broken", []() -> core::SupportLevel {
                                                              yat::panic("no such device");
                                                          }}},
                                               .headless = true, .body = passing()});
    register_script_test("b-after", headless(passing()));
    const json::Value report = self.run_to_report(loop);
    const json::Array& results = array(at(report, "tests"));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(text(at(results[0], "message")), "panicked: no such device");
    EXPECT_EQ(text(at(results[1], "verdict")), "pass");
}

YAT_LOOP_TEST(ConformanceRunnerTest, DuplicateNames) {
    self.start();
    static const core::ConformanceTestDescription first{"lib::tests::same_name", nullptr};
    static const core::ConformanceTestDescription second{"other::same-name", nullptr};
    static const core::ConformanceTestEntry table[] = {{&first}, {&second}};
    const std::string refused = "duplicate conformance test name same-name; rename one before running";
    EXPECT_EQ(handle_tests(table), sp::Response::failure(refused, false));
    EXPECT_EQ(handle_run_tests({}, table), sp::Response::failure(refused, false));

    // Tests added at run time are not checked up front: the run refuses the later one.
    register_script_test("twice", headless(passing()));
    register_script_test("twice", headless(passing()));
    EXPECT_EQ(array(handle_tests().data.value()).size(), 2u);
    const json::Value report = self.run_to_report(loop);
    const json::Array& results = array(at(report, "tests"));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(text(at(results[0], "verdict")), "pass");
    EXPECT_EQ(text(at(results[1], "message")), "two #[yat::test] functions are named twice; rename one");
}

YAT_LOOP_TEST(ConformanceRunnerTest, ARunKeepsItsArgumentsAndEndsOnce) {
    self.start();
    register_script_test("other", headless(passing()));
    register_script_test("slow", ScriptTest{.headless = true, .body = [](StepDriver) -> Task<TestOutcome> {
                                                EXPECT_TRUE(core::capture_url("https://example.org"));
                                                co_await core::ui_sleep(1000);
                                                co_return TestOutcome();
                                            }});
    EXPECT_FALSE(core::capture_url("https://example.org")) << "capture is off before the run";
    EXPECT_EQ(handle_run_tests({.filter = {"slow"}}).error, "tests running");
    loop.advance(500);
    EXPECT_EQ(handle_run_tests({.filter = {"other"}}).error, "tests running");
    EXPECT_EQ(core::opened_urls(), std::vector<std::string>{"https://example.org"});
    const json::Value first = self.run_to_report(loop, {.filter = {"other"}});
    ASSERT_EQ(array(at(first, "tests")).size(), 1u);
    EXPECT_EQ(text(at(array(at(first, "tests"))[0], "name")), "slow");
    EXPECT_FALSE(core::capture_url("https://example.org")) << "capture is off after the run";
    const json::Value second = self.run_to_report(loop, {.filter = {"other"}});
    ASSERT_EQ(array(at(second, "tests")).size(), 1u) << "a new run; the first report is not repeated";
    EXPECT_EQ(text(at(array(at(second, "tests"))[0], "name")), "other");
}

YAT_LOOP_TEST(ConformanceRunnerTest, TestHostAndPages) {
    self.start();
    register_script_test("a-headless", headless(passing()));
    register_script_test("b-gui", ScriptTest{.setup_shots = {"set-up"}, .body = passing()});
    const json::Value without_host = self.run_to_report(loop, {.shots = sp::ShotsPolicy::Never});
    EXPECT_EQ(text(at(array(at(without_host, "tests"))[0], "verdict")), "pass");
    EXPECT_EQ(text(at(array(at(without_host, "tests"))[1], "message")),
              "the app shows no test host: root its test build in `yat::test_host(..)` (docs/testing.md)");

    std::vector<std::string> shown;
    bool broken = true;
    core::set_test_host(std::make_shared<const std::function<void()>>([&] {
        const auto current = core::current_test_case();
        shown.push_back(current ? current->name : "(none)");
        if (current && broken) core::record_test_failure("no rows");
    }));
    const json::Value panicked = self.run_to_report(loop, {.filter = {"b-gui"}, .shots = sp::ShotsPolicy::Never});
    EXPECT_EQ(text(at(array(at(panicked, "tests"))[0], "message")), "the page panicked: no rows");

    broken = false;
    self.seen.clear();
    const json::Value shown_page = self.run_to_report(loop, {.filter = {"b-gui"}, .shots = sp::ShotsPolicy::Always});
    EXPECT_EQ(json_text(at(array(at(shown_page, "tests"))[0], "shots")), R"(["set-up"])");
    EXPECT_EQ(shown, (std::vector<std::string>{"b-gui", "(none)", "b-gui", "(none)"}))
        << "each run shows the case and clears it at its end";
    EXPECT_EQ(core::current_test_case(), std::nullopt);
}

YAT_LOOP_TEST(ConformanceRunnerTest, TestsWithoutAScriptRecordHaveNoBody) {
    self.start();
    static const core::ConformanceTestDescription bare{"lib::tests::bare", nullptr};
    core::register_conformance_test({&bare});
    const json::Value listing = handle_tests().data.value();
    EXPECT_EQ(json_text(listing), R"([{"kind":"gui","name":"bare","proves":[],"requires":[]}])");
    EXPECT_EQ(text(at(self.only_result(loop, {.shots = sp::ShotsPolicy::Never}), "message")), "no test body");
}

YAT_LOOP_TEST(ConformanceRunnerTest, PausesWaitWithoutTheExecutor) {
    self.start();
    register_script_test("a-short", headless(steps_body({ts::Pause{-1}})));
    register_script_test("b-long", ScriptTest{.timeout = 2, .headless = true, .body = steps_body({ts::Pause{1e12}})});
    const json::Value report = self.run_to_report(loop);
    EXPECT_EQ(text(at(array(at(report, "tests"))[0], "verdict")), "pass");
    EXPECT_EQ(text(at(array(at(report, "tests"))[1], "message")), "timed out after 2 s");
    EXPECT_TRUE(std::ranges::none_of(self.seen, [](const Seen& s) { return s.op == "pause"; }));
}

YAT_LOOP_TEST(ConformanceRunnerTest, TheListingNamesRequiredCapabilities) {
    self.start();
    register_script_test("needs", ScriptTest{.proves = {"kind:yat.search"},
                                             .required = {core::Cap{0}, core::Cap{103}}, .headless = true});
    EXPECT_EQ(json_text(handle_tests().data.value()),
              R"([{"kind":"headless","name":"needs","proves":["kind:yat.search"],"requires":["SearchField","HitSlop"]}])");
}

// Over the wire: the dispatcher's retries collect the run its first attempt started.
YAT_LOOP_TEST(ConformanceRunnerTest, OneRequestAnswersTheReport) {
    self.start();
    scripted_executor = nullptr;  // the engine's own executor
    register_script_test("quick", headless(passing()));
    auto decoded = sp::decode_request(R"({"token":"","step":{"op":"run_tests","filter":["quick"]}})");
    ASSERT_TRUE(decoded.has_value());
    AutomationTimings timings;
    timings.retry_pause = std::chrono::milliseconds(1);
    std::optional<sp::Response> reply;
    std::atomic<bool> finished{false};
    std::thread server([&] {
        reply = dispatch_to_ui_thread(decoded->step, timings);
        finished = true;
        loop.post([] {});
    });
    loop.run_until([&] { return finished.load(); });
    server.join();
    ASSERT_TRUE(reply->ok) << reply->error.value_or("");
    EXPECT_EQ(text(at(array(at(*reply->data, "tests")).at(0), "name")), "quick");
    EXPECT_TRUE(reply->fast_animations.has_value());
}

}  // namespace
}  // namespace yat::script
