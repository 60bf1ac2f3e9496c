// Conformance tests registered at run time, and how the runner sees them.
//
//     register_script_test("text_field_types", ScriptTest{
//         .proves = {"kind:yat.text_field"},
//         .required = {core::Cap::TextEditable},
//         .body = [](StepDriver drive) -> core::Task<TestOutcome> {
//             if (auto done = co_await drive.perform(test_steps::Input{"field", "abc"}); !done) co_return done;
//             co_return co_await drive.perform(test_steps::AssertText{"field", "abc"});
//         }});
//
// The core's registry knows a test by the address of its description, whose build
// function cannot tell which test it fills; so each registration leaks one
// description (tests live as long as the process) and keeps the test's members in
// this thread's table under that address. The runner pairs registry entries with
// their cases in list order and finds each member record there; an entry
// registered some other way has none and fails its run with "no test body".
//
// UI thread only, like the registry.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "yat/core/conformance/registry.hpp"
#include "yat/core/task/task.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/script/conformance/step_driver.hpp"

namespace yat::script {

struct ScriptTest {
    std::optional<double> timeout{};  // seconds; the run's limit otherwise
    std::vector<std::string> proves{};
    std::vector<core::Cap> required{};  // capability codes, checked in this order
    // Features beyond the capability codes: a label and what supports it.
    std::vector<std::pair<std::string, std::function<core::SupportLevel()>>> probes{};
    std::vector<std::string> setup_shots{};  // taken once the page is built (GUI tests)
    bool headless = false;                 // false: the app's test host shows the test
    std::function<core::Task<TestOutcome>(StepDriver)> body{};
};

// Registers the test under the name (normalized by the registry: "a::b_c" is "b-c").
void register_script_test(std::string name, ScriptTest test);

// A registered test as the runner sees it: the core's case and its members (an
// empty record for a test that has none).
struct ListedTest {
    core::TestCaseState state;
    std::shared_ptr<const ScriptTest> test;
    bool has_record = false;
};

// The table's tests, then those registered at run time that it does not hold, each
// with its members, sorted by name (byte-wise, stable).
std::vector<ListedTest> listed_script_tests(core::ConformanceTestTable table = core::TESTS);

}  // namespace yat::script
