/*
 * Turns test entries into named, sorted case states and follows the case being run. Setting a case
 * stores it, drops the last failure and then calls the host, in that order. A failure recorded
 * meanwhile waits until take_test_failure collects it; clearing the case leaves it in place.
 */
#include "yat/core/conformance/registry.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "conformance/conformance_group.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/white_space.hpp"

namespace yat::core {

namespace {

TestCaseState test_case_state(const ConformanceTestEntry& entry) {
    TestCaseState state;
    if (entry.description->build) entry.description->build(state);
    // Set after the build, so the name comes from the description whatever the build wrote there.
    state.name = normalize_test_name(entry.description->name);
    return state;
}

// Ready at its first poll; a second poll is a caller's error.
class CompletedAtOnce final : public LocalFuture {
public:
    bool poll(Context&) override {
        if (done_) panic("the forwarded test request was polled after it completed");
        done_ = true;
        return true;
    }

private:
    bool done_ = false;
};

}  // namespace

// Keeps what follows the last "::", trims it and turns underscores into hyphens:
// "suite::my_first_test" becomes "my-first-test".
std::string normalize_test_name(std::string_view name) {
    if (const auto last = name.rfind("::"); last != std::string_view::npos) name.remove_prefix(last + 2);
    std::string normalized(trim_white_space(name));
    std::ranges::replace(normalized, '_', '-');
    return normalized;
}

// Returns a message for the first clash, or nothing when all names differ. Names are compared in
// normalized form, so "a::tap_row" and "b::tap-row" clash as "tap-row".
std::optional<std::string> check_conformance_test_names(ConformanceTestTable table) {
    std::set<std::string, std::less<>> seen;
    for (const ConformanceTestEntry& entry : table) {
        std::string name = normalize_test_name(entry.description->name);
        if (seen.contains(name))
            return fmt::format("duplicate conformance test name {}; rename one before running", name);
        seen.insert(std::move(name));
    }
    return std::nullopt;
}

std::optional<std::string> check_conformance_test_names() { return check_conformance_test_names(TESTS); }

std::vector<TestCaseState> conformance_test_states(std::span<const ConformanceTestEntry> tests) {
    std::vector<TestCaseState> states;
    states.reserve(tests.size());
    for (const ConformanceTestEntry& entry : tests) states.push_back(test_case_state(entry));
    return states;
}

std::vector<TestCaseState> list_conformance_tests(ConformanceTestTable table) {
    std::vector<ConformanceTestEntry> tests(table.begin(), table.end());
    merge_conformance_tests(tests);
    // Built with no cell in use: a test's build may register further tests.
    std::vector<TestCaseState> states = conformance_test_states(tests);
    // Stable, so tests with equal names keep the table's order, with those registered at run time
    // after them.
    std::ranges::stable_sort(states, {}, &TestCaseState::name);
    return states;
}

std::vector<TestCaseState> list_conformance_tests() { return list_conformance_tests(TESTS); }

void set_test_host(TestHost host) {
    // Outlives the borrow below, so the old host is released once the cell is free.
    TestHost previous;
    auto hook = conformance_group().capture_hook.write();
    previous = std::exchange(*hook, std::move(host));
}

namespace {
bool tell_test_host() {
    // A copy, so the borrow ends before the call and the host may itself replace the hook.
    const TestHost host = *conformance_group().capture_hook.read();
    if (host) (*host)();
    return static_cast<bool>(host);
}
}  // namespace

// The return value tells whether a host is set. The old failure is cleared before the host is
// called, so one recorded during that call is kept.
bool set_current_test_case(TestCaseState state) {
    set_test_case(std::move(state));
    *conformance_group().capture_text.write() = std::nullopt;
    return tell_test_host();
}

void clear_current_test_case() {
    set_test_case(std::nullopt);
    tell_test_host();
}

// A later failure replaces an earlier one that was not taken.
void record_test_failure(std::string text) { *conformance_group().capture_text.write() = std::move(text); }

// Takes the text out, so a second call gives nothing until another failure is recorded.
std::optional<std::string> take_test_failure() {
    return std::exchange(*conformance_group().capture_text.write(), std::nullopt);
}

// Rethrows the payload to learn its type. A null payload, a null character pointer and any other
// type all reach the general text at the end.
std::string panic_message(const std::exception_ptr& payload) {
    try {
        if (payload) std::rethrow_exception(payload);
    } catch (const std::exception& e) {
        return e.what();
    } catch (const std::string& text) {
        return text;
    } catch (std::string_view text) {
        return std::string(text);
    } catch (const char* text) {
        if (text) return text;
    } catch (...) {
    }
    return "a panic with no message";
}

BoxedFuture send_test_event(const TestDriverHandle& driver, TestEvent event) {
    return driver->send_event(std::move(event));
}

BoxedFuture forward_test_request(const TestCaseState& state, TestDriverHandle driver) {
    if (state.request_handler) return (*state.request_handler)(std::move(driver));
    // The handle is let go before the finished future is made, which keeps no hold on the driver.
    driver.reset();
    return std::make_unique<CompletedAtOnce>();
}

// Takes the first match in entry order and ignores later ones.
std::optional<std::string> first_text_of_kind_2(const TestCaseState& state) {
    auto found = std::ranges::find(state.entries, std::uint8_t{2}, &TestCaseEntry::kind);
    if (found == state.entries.end()) return std::nullopt;
    return found->text;
}

}  // namespace yat::core
