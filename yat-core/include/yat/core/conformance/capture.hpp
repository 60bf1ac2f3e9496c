// Conformance state: tests registered at run time, the case being run, and the two
// capture lists that, while a test captures, record what the application tried to
// do (URLs it asked to open, items it asked to share) instead of doing it. Capture
// is off until a conformance test or an automation step turns it on; turning it on
// again discards what was captured before. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "yat/core/task/executor.hpp"

namespace yat::core {

struct TestCaseState;

// A conformance test's static description: the test function's full path
// (segments joined by "::") and the function that fills its case. Two entries are
// the same test when they refer to the same description.
struct ConformanceTestDescription {
    const char* name = "";
    void (*build)(TestCaseState&) = nullptr;
};
struct ConformanceTestEntry {
    const ConformanceTestDescription* description = nullptr;
};

// What the runner sends a test's driver: kind 10 once the case is installed and
// pending effects have drained, then kind 12 with each step's text, in order.
struct TestEvent {
    std::uint8_t kind = 0;
    std::optional<std::string> text;
    friend bool operator==(const TestEvent&, const TestEvent&) = default;
};

// The runner's driver of a running case.
class TestDriver {
public:
    virtual ~TestDriver() = default;
    virtual BoxedFuture send_event(TestEvent event) = 0;
};
using TestDriverHandle = std::shared_ptr<TestDriver>;
using TestRequestHandler = std::shared_ptr<const std::function<BoxedFuture(TestDriverHandle)>>;

struct TestCaseEntry {
    std::string text;
    std::uint8_t kind = 0;
    friend bool operator==(const TestCaseEntry&, const TestCaseEntry&) = default;
};

// The conformance runner's record of one case. The core sets `name` and otherwise
// stores, copies and drops it whole; copies share the handles.
struct TestCaseState {
    std::string name;
    std::vector<std::string> steps;
    std::vector<TestCaseEntry> entries;
    std::vector<std::string> screenshots;
    TestRequestHandler request_handler;  // null: the case answers no requests
    std::shared_ptr<void> shared;
    friend bool operator==(const TestCaseState&, const TestCaseState&) = default;
};

using TestHost = std::shared_ptr<const std::function<void()>>;

void register_conformance_test(ConformanceTestEntry entry);
// Appends the registered tests the list does not hold yet, in order.
void merge_conformance_tests(std::vector<ConformanceTestEntry>& tests);

// True (and the URL recorded) while URL capture is on.
bool capture_url(const std::string& url);
bool capture_item(const std::string& item);
void set_url_capture(bool on);
void set_item_capture(bool on);
// Turns both captures on (each an empty list) or off.
void set_conformance_capture(bool on);
// Copies of the capture lists; empty while capture is off.
std::vector<std::string> opened_urls();
std::vector<std::string> second_capture_snapshot();

// A copy of the case being run.
std::optional<TestCaseState> current_test_case();
// Replaces the stored case, nothing else.
void set_test_case(std::optional<TestCaseState> state);

}  // namespace yat::core
