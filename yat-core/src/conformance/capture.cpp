/*
 * Records URLs and items in two lists while capturing is on, and stores the registered tests and
 * the current case. A missing list means capturing is off, so the capture functions return false
 * and the caller knows nothing was recorded.
 */
#include "yat/core/conformance/capture.hpp"

#include <algorithm>

#include "conformance/conformance_group.hpp"

namespace yat::core {

namespace {
using CaptureList = Guarded<std::optional<std::vector<std::string>>>;

bool append_if_capturing(CaptureList& list, const std::string& text) {
    auto captured = list.write();
    if (!*captured) return false;
    (*captured)->push_back(text);
    return true;
}

void switch_capture(CaptureList& list, bool on) {
    std::optional<std::vector<std::string>> dropped;  // released after the cell
    auto captured = list.write();
    // Switching on always starts an empty list, even if one was already there; switching off
    // discards what was recorded.
    dropped = std::exchange(*captured, on ? std::optional(std::vector<std::string>{}) : std::nullopt);
}

// Returns a copy, and an empty one both when capturing is off and when nothing was recorded.
std::vector<std::string> snapshot(CaptureList& list) {
    auto captured = list.read();
    return captured->value_or(std::vector<std::string>{});
}
}  // namespace

void register_conformance_test(ConformanceTestEntry entry) {
    conformance_group().conformance_tests.write()->push_back(entry);
}

// Entries are the same when they share a description, not a name, so two tests with equal names
// both stay. The given tests keep their places and new ones follow in registration order.
void merge_conformance_tests(std::vector<ConformanceTestEntry>& tests) {
    auto registered = conformance_group().conformance_tests.read();
    for (const auto& entry : *registered)
        if (std::ranges::none_of(tests, [&](const auto& t) { return t.description == entry.description; }))
            tests.push_back(entry);
}

bool capture_url(const std::string& url) { return append_if_capturing(conformance_group().captured_urls, url); }
bool capture_item(const std::string& item) { return append_if_capturing(conformance_group().captured_items, item); }

void set_url_capture(bool on) { switch_capture(conformance_group().captured_urls, on); }
void set_item_capture(bool on) { switch_capture(conformance_group().captured_items, on); }

void set_conformance_capture(bool on) {
    set_url_capture(on);
    set_item_capture(on);
}

std::vector<std::string> opened_urls() { return snapshot(conformance_group().captured_urls); }
std::vector<std::string> second_capture_snapshot() { return snapshot(conformance_group().captured_items); }

std::optional<TestCaseState> current_test_case() { return *conformance_group().capture_record.read(); }

void set_test_case(std::optional<TestCaseState> state) {
    // Declared before the borrow and therefore destroyed after it, so the old state is released
    // with the cell free.
    std::optional<TestCaseState> previous;
    auto record = conformance_group().capture_record.write();
    previous = std::exchange(*record, std::move(state));
}

}  // namespace yat::core
