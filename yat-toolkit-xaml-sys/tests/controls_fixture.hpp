// What the tests of the shim's controls share: a body on a fresh thread with a
// driver (window, island, root canvas), a recording sink for the controls' C
// callbacks, and the check that nothing is left alive afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "yat/platform/win32/messages.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/xaml/testing.hpp"
#include "yat/xaml/yat_xaml.h"

namespace controls_tests {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace driver = ::yat::platform::xaml::testing;
using Driver = driver::Driver;

// The callbacks' reports, in order, as "name(context, value...)"; one sink per test thread.
inline thread_local std::vector<std::string> reports;

inline void report_context(uint64_t context) { reports.push_back("click(" + std::to_string(context) + ")"); }
inline void report_on(uint64_t context, int32_t on) {
    reports.push_back("on(" + std::to_string(context) + ", " + std::to_string(on) + ")");
}
inline void report_index(uint64_t context, int32_t index) {
    reports.push_back("index(" + std::to_string(context) + ", " + std::to_string(index) + ")");
}
inline void report_slider(uint64_t context, double value, int32_t committed) {
    reports.push_back("slider(" + std::to_string(context) + ", " + std::to_string(static_cast<int>(value)) + ", " +
                      std::to_string(committed) + ")");
}
inline void report_text(uint64_t context, const char* text) {
    reports.push_back("text(" + std::to_string(context) + ", " + text + ")");
}

// Takes the reports so far.
inline std::vector<std::string> take_reports() {
    std::vector<std::string> taken;
    taken.swap(reports);
    return taken;
}

inline mux::UIElement element(void* handle) { return yat::xaml::testing::element_of(handle); }

template <class T>
T element_as(void* handle) {
    return element(handle).try_as<T>();
}

// Puts a handle's element on the driver's root and lays it out.
inline void show(Driver& d, void* handle) {
    d.root().Children().Append(element(handle));
    d.frame();
}

template <class F>
void with_driver(F&& body) {
    yat::testing::on_fresh_thread([&] {
        reports.clear();
        {
            Driver d;
            body(d);
        }
        yat::xaml::testing::clear_trace_sink();
        driver::clear_faults();
        driver::release_thread_objects();
        yat::platform::win32::end_thread_queue();
        EXPECT_EQ(driver::live_objects(), 0u) << "objects left alive after the test";
    });
}

}  // namespace controls_tests
