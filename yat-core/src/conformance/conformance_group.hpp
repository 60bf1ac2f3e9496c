// The conformance module's state in the core record: what the conformance runner
// and the automation engine's assertions read instead of real side effects.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/conformance/capture.hpp"

namespace yat::core {

struct ConformanceGroup {
    // The failure recorded while the current case ran.
    Guarded<std::optional<std::string>> capture_text;
    // None: not capturing. While present, opened URLs are recorded, not launched.
    Guarded<std::optional<std::vector<std::string>>> captured_urls;
    Guarded<std::optional<std::vector<std::string>>> captured_items;
    Guarded<std::vector<ConformanceTestEntry>> conformance_tests;
    Guarded<std::optional<TestCaseState>> capture_record;  // the case being run
    // The application's test host, told whenever the current case changes.
    Guarded<TestHost> capture_hook;
};

ConformanceGroup& conformance_group();

}  // namespace yat::core
