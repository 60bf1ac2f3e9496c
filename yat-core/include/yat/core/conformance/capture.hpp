// Conformance state: tests registered at run time, and the two capture lists that,
// while a test captures, record what the application tried to do (URLs it asked
// to open, items it asked to share) instead of doing it. Capture is off until a
// conformance test or an automation step turns it on; turning it on again
// discards what was captured before. UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace yat::core {

// A conformance test's static description; two entries are the same test when
// they refer to the same description.
struct ConformanceTestDescription {
    const char* name = "";
};
struct ConformanceTestEntry {
    const ConformanceTestDescription* description = nullptr;
};

// The conformance runner's record of the case in progress.
struct TestCaseState {
    std::string name;
    std::vector<std::string> steps;
    std::vector<std::string> screenshots;
    std::shared_ptr<void> shared;
    friend bool operator==(const TestCaseState&, const TestCaseState&) = default;
};

void register_conformance_test(ConformanceTestEntry entry);
// Appends the registered tests the list does not hold yet, in order.
void merge_conformance_tests(std::vector<ConformanceTestEntry>& tests);

// True (and the URL recorded) while URL capture is on.
bool capture_url(const std::string& url);
bool capture_item(const std::string& item);
void set_url_capture(bool on);
void set_item_capture(bool on);
// Turns both captures on or off.
void set_capture(bool on);
std::optional<std::vector<std::string>> captured_urls();
std::optional<std::vector<std::string>> captured_items();

std::optional<TestCaseState> current_test_case();
void set_test_case(std::optional<TestCaseState> state);

}  // namespace yat::core
