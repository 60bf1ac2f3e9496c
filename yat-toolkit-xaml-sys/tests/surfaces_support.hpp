// What the surfaces' tests share: the stand-in's own test runner (a body on a
// fresh thread that must leave no object alive) and small views of elements.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/handles.hpp"
#include "window/window_records.hpp"
#include "xaml_fixture.hpp"
#include "yat/xaml/testing.hpp"
#include "yat/xaml/yat_xaml.h"

namespace surfaces_tests {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace media = ::xaml::Microsoft::UI::Xaml::Media;
namespace driver = ::yat::platform::xaml::testing;
using Colour = ::xaml::Windows::UI::Color;

// Every handle a test body makes must be destroyed by it: the shim's records
// would otherwise keep their elements alive, and `run`'s final check fails.
using xaml_tests::run;

template <class T>
T element(void* handle) {
    return yat::xaml::testing::element_of(handle).try_as<T>();
}

// The Names of a panel's children in order ("-" for an unnamed one).
inline std::vector<std::string> child_names(const muxc::Panel& panel) {
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < panel.Children().Size(); ++i) {
        auto framework = panel.Children().GetAt(i).try_as<mux::FrameworkElement>();
        std::string name = framework ? ::xaml::to_string(framework.Name().str()) : std::string();
        names.push_back(name.empty() ? "-" : name);
    }
    return names;
}

// A main window record whose content canvas stands in the driver's root at
// `left`, with `holder` (a handle) placed at (5, 7) in it. The test publishes
// the record with `set_main_window_record` only around its reads.
struct WindowWithHolder {
    yat::xaml::MainWindow window;
    void* holder = yat_xaml_container_new();
    WindowWithHolder(driver::Driver& d, double left) {
        window.content = muxc::Canvas();
        muxc::Canvas::SetLeft(window.content, left);
        d.root().Children().Append(window.content);
        muxc::Canvas::SetLeft(yat::xaml::testing::element_of(holder), 5);
        muxc::Canvas::SetTop(yat::xaml::testing::element_of(holder), 7);
        window.content.Children().Append(yat::xaml::testing::element_of(holder));
    }
    ~WindowWithHolder() { yat_xaml_destroy(holder); }
    WindowWithHolder(const WindowWithHolder&) = delete;
    WindowWithHolder& operator=(const WindowWithHolder&) = delete;
};

inline Colour solid_colour(const media::Brush& brush) {
    auto solid = brush.try_as<media::SolidColorBrush>();
    return solid ? solid.Color() : Colour{};
}

}  // namespace surfaces_tests
