// Runs one scenario of the shim's child process (shim_child.hpp).
#pragma once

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

}  // namespace shim_tests
