// Runs one scenario of the shim's child process (shim_child.hpp).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "yat/testing/child_process.hpp"

namespace shim_tests {

inline yat::testing::ChildResult run_scenario(const std::string& scenario, std::vector<std::string> environment = {}) {
    environment.push_back("TMPDIR=/tmp");
    return yat::testing::run_child(yat::testing::test_binary_dir() + "/yat_xaml_shim_child", {scenario}, environment);
}

struct ScenarioCase {
    const char* scenario;
    std::vector<std::string> environment;
    const char* out;
    const char* err = "";
};

// Each case in a child of its own: it must end well and write exactly what the case says.
template <std::size_t N>
void expect_scenarios(const ScenarioCase (&cases)[N]) {
    for (const ScenarioCase& c : cases) {
        SCOPED_TRACE(std::string(c.scenario) + (c.environment.empty() ? "" : " " + c.environment.front()));
        auto result = run_scenario(c.scenario, c.environment);
        EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
        EXPECT_EQ(result.stdout_text, c.out);
        EXPECT_EQ(result.stderr_text, c.err);
    }
}

}  // namespace shim_tests
