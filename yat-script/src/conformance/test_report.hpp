// The records of a conformance run and their JSON forms: each test's result, the
// screenshots the report keeps, the capability map, and the listing of the `tests`
// step. Objects are written with their keys in byte order, as every value tree is.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "yat/base/json_value.hpp"
#include "yat/script/conformance/script_test.hpp"

namespace yat::script::conformance {

struct TestResult {
    std::string name;
    bool headless = false;   // "headless", else "gui"
    std::string verdict = "pass";
    std::optional<std::string> message;  // with "fail"
    std::optional<std::string> reason;   // with "skip"
    std::uint64_t ms = 0;
    std::vector<std::string> proves;
    std::vector<std::string> shots;
    std::vector<std::string> native_unread;  // adjacent repeats already removed
};

struct TestShot {
    std::string test;
    std::string name;
    std::string png_base64;
};

// Capability name to its support mark ("N", "E", "-").
using CapabilityMap = std::map<std::string, std::string>;

// A JSON array of the texts, in order.
json::Value text_array(const std::vector<std::string>& texts);

TestResult new_test_result(const ListedTest& test);
// Asks the backend once per capability; UI thread.
CapabilityMap capability_map();
json::Value result_value(const TestResult& result);
json::Value report_value(const std::vector<TestResult>& tests, const std::vector<TestShot>& shots,
                         const CapabilityMap& caps);
json::Value listing_value(const std::vector<ListedTest>& tests);

}  // namespace yat::script::conformance
