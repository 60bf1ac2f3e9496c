// The conformance test registry and the core's side of running a test.
//
// Tests are declared in the link-time table `TESTS` (empty in this program) and
// registered at run time (`register_conformance_test`, capture.hpp). A test's name
// is the last segment of its full path, trimmed, with '_' read as '-': a test
// declared at some_library::tests::search_field is named search-field.
//
// The runner checks the names, lists the cases, switches capture on around the
// run, installs each case (the test host is told) and sends the case's driver its
// events; the failure recorded while a case ran is taken after its first event.
//
// UI thread only. The test host is called with no conformance cell in use, so it
// may read the current case.
#pragma once

#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yat/core/conformance/capture.hpp"

namespace yat::core {

using ConformanceTestTable = std::span<const ConformanceTestEntry>;
inline constexpr ConformanceTestTable TESTS{};

std::string normalize_test_name(std::string_view name);

// None when the table's normalized names are distinct; otherwise the message naming
// the first repeated one.
std::optional<std::string> check_conformance_test_names(ConformanceTestTable table);
std::optional<std::string> check_conformance_test_names();

// One case per test, in list order: filled by the test's build, then named.
std::vector<TestCaseState> conformance_test_states(std::span<const ConformanceTestEntry> tests);
// The table's tests, then those registered at run time that it does not hold, as
// cases sorted by name (byte-wise, stable).
std::vector<TestCaseState> list_conformance_tests(ConformanceTestTable table);
std::vector<TestCaseState> list_conformance_tests();

// ---- The case being run ---------------------------------------------------------------

// Installs the application's test host; null removes it.
void set_test_host(TestHost host);
// Stores the case, clears the recorded failure and tells the host; answers whether
// a host is installed.
bool set_current_test_case(TestCaseState state);
void clear_current_test_case();
void record_test_failure(std::string text);
// The recorded failure, leaving none behind.
std::optional<std::string> take_test_failure();

// The text of a failure payload: a thrown text or an exception's message, else "a
// panic with no message".
std::string panic_message(const std::exception_ptr& payload);

BoxedFuture send_test_event(const TestDriverHandle& driver, TestEvent event);
// The case's request handler with the driver; without one, the driver is released
// and the answer completes at once (polling it again is a Panic).
BoxedFuture forward_test_request(const TestCaseState& state, TestDriverHandle driver);
// The text of the case's first entry of kind 2.
std::optional<std::string> first_text_of_kind_2(const TestCaseState& state);

}  // namespace yat::core
