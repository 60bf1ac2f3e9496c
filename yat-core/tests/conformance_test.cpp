// The conformance test registry: names, listing, the case being run, the test
// host, failures and the driver's events and requests.
#include <gtest/gtest.h>

#include "yat/base/panic.hpp"
#include "yat/core/conformance/registry.hpp"
#include "yat/core/testing/core_test.hpp"

namespace yat::core {
namespace {

class Conformance : public testing::CoreTest {};

TEST(ConformanceNames, AreTheLastSegmentTrimmedWithHyphens) {
    struct Case {
        std::string_view declared, name;
    };
    // Only a double colon separates segments, so a single one stays in the name. Trimming follows
    // the split: " check_it \t" loses its outer blanks and then becomes check-it. Underscores are
    // replaced one for one, also at the ends, and a trailing separator gives an empty name.
    for (auto c : {Case{"some_library::tests::search_field", "search-field"}, Case{"plain", "plain"},
                   Case{"a::b:: check_it \t", "check-it"}, Case{"a::_x__y_", "-x--y-"}, Case{"tail::", ""},
                   Case{"single:colon_kept", "single:colon-kept"}})
        EXPECT_EQ(normalize_test_name(c.declared), c.name) << c.declared;
}

// Leaves a mark in the case, which is how the listing test tells check_a from check_b once both
// are named check-it.
void build_with_step(TestCaseState& state) { state.steps.push_back("built"); }

// These live at namespace scope because the entries hold only their addresses, and a registered
// entry must not outlast its description.
const ConformanceTestDescription check_a{"a::check_it", build_with_step};
const ConformanceTestDescription check_b{"b::check_it"};
const ConformanceTestDescription alpha{"z::alpha"};
const ConformanceTestDescription beta{"beta"};

YAT_CORE_TEST(Conformance, EmptyRegistry) {
    EXPECT_TRUE(list_conformance_tests().empty());
    EXPECT_EQ(check_conformance_test_names(), std::nullopt);
}

YAT_CORE_TEST(Conformance, DuplicateNamesAreReportedByTheFirstRepeat) {
    const ConformanceTestEntry table[] = {{&alpha}, {&check_a}, {&beta}, {&check_b}};
    // The two clashing entries are not neighbours, so the check has to compare against all earlier
    // names and not just the previous one.
    EXPECT_EQ(check_conformance_test_names(table),
              "duplicate conformance test name check-it; rename one before running");
    const ConformanceTestEntry distinct[] = {{&alpha}, {&check_a}};
    EXPECT_EQ(check_conformance_test_names(distinct), std::nullopt);
}

YAT_CORE_TEST(Conformance, ListingMergesRunTimeTestsAndSortsStably) {
    const ConformanceTestEntry table[] = {{&check_b}, {&beta}};
    register_conformance_test({&alpha});
    register_conformance_test({&beta});  // already in the table: listed once
    register_conformance_test({&check_a});
    // Duplicates are dropped by description and not by name: beta is given twice through the same
    // address and appears once, while check_a and check_b share a name and both stay. Table
    // entries go ahead of run-time ones, and the stable sort keeps that order between equal names.
    const auto cases = list_conformance_tests(table);
    std::vector<std::string> names;
    for (const auto& c : cases) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta", "check-it", "check-it"}));
    EXPECT_TRUE(cases[2].steps.empty()) << "equal names keep their order: the table's first";
    EXPECT_EQ(cases[3].steps, std::vector<std::string>{"built"}) << "the build fills the case";
}

YAT_CORE_TEST(Conformance, InstallingACaseClearsTheFailureAndTellsTheHost) {
    TestCaseState first;
    first.name = "first";
    EXPECT_FALSE(set_current_test_case(first)) << "no test host";

    std::vector<std::string> seen;
    // The host is called after a case is installed and again after it is cleared, which gives
    // "second" and then "none". "first" is missing because it was installed before there was a
    // host.
    set_test_host(std::make_shared<const std::function<void()>>([&] {
        // Called with no cell in use: the host may read the case.
        const auto current = current_test_case();
        seen.push_back(current ? current->name : "none");
    }));
    record_test_failure("left over");
    TestCaseState second;
    second.name = "second";
    EXPECT_TRUE(set_current_test_case(second));
    EXPECT_EQ(take_test_failure(), std::nullopt) << "installing a case clears an earlier failure";
    record_test_failure("step 2 failed");
    EXPECT_EQ(take_test_failure(), "step 2 failed");
    // Taking a failure also removes it, so the second call finds nothing.
    EXPECT_EQ(take_test_failure(), std::nullopt);
    clear_current_test_case();
    EXPECT_EQ(seen, (std::vector<std::string>{"second", "none"}));
    EXPECT_EQ(current_test_case(), std::nullopt);
}

TEST(ConformancePanics, MessageOfAPayload) {
    // Takes its argument by value, so the string literal decays to a const char* and is thrown as
    // that, a different payload type from std::string. An int carries no text and gets the same
    // fallback message as a null exception pointer.
    auto of = [](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            return panic_message(std::current_exception());
        }
    };
    EXPECT_EQ(of(std::string("owned text")), "owned text");
    EXPECT_EQ(of("borrowed text"), "borrowed text");
    EXPECT_EQ(of(Panic("a panic", std::source_location::current())), "a panic");
    EXPECT_EQ(of(42), "a panic with no message");
    EXPECT_EQ(panic_message(nullptr), "a panic with no message");
}

// Stores the events in order and answers with a future that is already complete, so a single poll
// is enough in the tests.
struct RecordingDriver final : TestDriver {
    std::vector<TestEvent> events;
    BoxedFuture send_event(TestEvent event) override {
        events.push_back(std::move(event));
        return std::make_unique<detail::BoxedFutureOf<Ready<std::monostate>>>(Ready(std::monostate{}));
    }
};

YAT_CORE_TEST(Conformance, EventsAndRequestsReachTheDriver) {
    auto driver = std::make_shared<RecordingDriver>();
    Waker waker(0);
    Context cx(waker);
    EXPECT_TRUE(send_test_event(driver, TestEvent{10, std::nullopt})->poll(cx));
    EXPECT_TRUE(send_test_event(driver, TestEvent{12, "tap save"})->poll(cx));
    EXPECT_EQ(driver->events, (std::vector<TestEvent>{{10, std::nullopt}, {12, "tap save"}}));

    TestCaseState plain;
    BoxedFuture answered = forward_test_request(plain, driver);
    // The count is back to one while the returned future is still alive, so that future holds no
    // reference to the driver either.
    EXPECT_EQ(driver.use_count(), 1) << "without a handler the driver is released";
    EXPECT_TRUE(answered->poll(cx));
    EXPECT_THROW(answered->poll(cx), Panic) << "polled again after it completed";

    TestCaseState handled;
    std::shared_ptr<TestDriver> received;
    // With a handler present the request goes to it, and the future it returns is the one the
    // caller polls. Keeping the handle in received shows that the handler got the same driver
    // object and may hold on to it.
    handled.request_handler = std::make_shared<const std::function<BoxedFuture(TestDriverHandle)>>(
        [&](TestDriverHandle handle) {
            received = std::move(handle);
            return received->send_event(TestEvent{7, std::nullopt});
        });
    EXPECT_TRUE(forward_test_request(handled, driver)->poll(cx));
    EXPECT_EQ(received, driver);
    EXPECT_EQ(driver->events.back().kind, 7);
}

// Entries are searched in order and the first match wins, so "two" is returned and not "again".
// Having no entries gives an empty result and not an empty string.
TEST(ConformanceCases, FirstTextOfKind2) {
    TestCaseState state;
    EXPECT_EQ(first_text_of_kind_2(state), std::nullopt);
    state.entries = {{"one", 1}, {"two", 2}, {"again", 2}};
    EXPECT_EQ(first_text_of_kind_2(state), "two");
}

}  // namespace
}  // namespace yat::core
