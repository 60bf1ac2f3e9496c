// Runs a XAML test body on a fresh thread and leaves nothing behind: the
// body's objects are released, cycles broken, and the window layer's queue of
// the thread emptied; then no object of the thread may be left alive.
#pragma once

#include <gtest/gtest.h>

#include "yat/platform/win32/messages.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace xaml_tests {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace prim = ::xaml::Microsoft::UI::Xaml::Controls::Primitives;
namespace media = ::xaml::Microsoft::UI::Xaml::Media;
namespace shapes = ::xaml::Microsoft::UI::Xaml::Shapes;
namespace driver = ::yat::platform::xaml::testing;
using ::xaml::box_value;
using ::xaml::hresult_error;
using ::xaml::hstring;
using ::xaml::IInspectable;
using ::xaml::unbox_value;

template <class F>
void run(F&& body) {
    yat::testing::on_fresh_thread([&] {
        body();
        driver::clear_faults();
        driver::release_thread_objects();
        yat::platform::win32::end_thread_queue();
        EXPECT_EQ(driver::live_objects(), 0u) << "objects left alive after the test";
    });
}

inline ::xaml::Windows::UI::Color argb(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

}  // namespace xaml_tests
