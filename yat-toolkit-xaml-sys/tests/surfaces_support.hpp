// What the surfaces' tests share: the stand-in's own test runner (a body on a
// fresh thread that must leave no object alive) and small views of elements.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/handles.hpp"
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

inline Colour solid_colour(const media::Brush& brush) {
    auto solid = brush.try_as<media::SolidColorBrush>();
    return solid ? solid.Color() : Colour{};
}

}  // namespace surfaces_tests
