#include "conformance/test_report.hpp"

#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/script/messages/text_forms.hpp"

namespace yat::script::conformance {

namespace {

constexpr unsigned capability_count = 104;

const char* kind_of(bool headless) { return headless ? "headless" : "gui"; }

}  // namespace

json::Value text_array(const std::vector<std::string>& texts) { return json::Array(texts.begin(), texts.end()); }

TestResult new_test_result(const ListedTest& test) {
    TestResult result;
    result.name = test.state.name;
    result.headless = test.test->headless;
    result.proves = test.test->proves;
    return result;
}

CapabilityMap capability_map() {
    CapabilityMap caps;
    for (unsigned code = 0; code < capability_count; ++code) {
        const auto cap = static_cast<core::Cap>(code);
        caps.emplace(std::string(core::cap_name(cap)), std::string(support_mark(core::supports(cap))));
    }
    return caps;
}

json::Value result_value(const TestResult& result) {
    json::Object object{{"kind", kind_of(result.headless)},
                        {"ms", result.ms},
                        {"name", result.name},
                        {"proves", text_array(result.proves)},
                        {"shots", text_array(result.shots)},
                        {"verdict", result.verdict}};
    if (result.message) object.emplace("message", *result.message);
    if (result.reason) object.emplace("reason", *result.reason);
    if (!result.native_unread.empty()) object.emplace("native_unread", text_array(result.native_unread));
    return object;
}

json::Value report_value(const std::vector<TestResult>& tests, const std::vector<TestShot>& shots,
                         const CapabilityMap& caps) {
    json::Object cap_marks;
    for (const auto& [name, mark] : caps) cap_marks.emplace(name, mark);
    json::Array shot_values;
    for (const TestShot& shot : shots)
        shot_values.push_back(json::Object{{"name", shot.name}, {"png_base64", shot.png_base64}, {"test", shot.test}});
    json::Array results;
    for (const TestResult& result : tests) results.push_back(result_value(result));
    return json::Object{{"caps", std::move(cap_marks)}, {"shots", std::move(shot_values)}, {"tests", std::move(results)}};
}

json::Value listing_value(const std::vector<ListedTest>& tests) {
    json::Array entries;
    for (const ListedTest& listed : tests)
        entries.push_back(json::Object{{"kind", kind_of(listed.test->headless)},
                                       {"name", listed.state.name},
                                       {"proves", text_array(listed.test->proves)},
                                       {"requires", text_array(capability_names(listed.test->required))}});
    return entries;
}

}  // namespace yat::script::conformance
