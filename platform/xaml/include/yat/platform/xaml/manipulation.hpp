// Manipulations (UIElement's ManipulationMode and events, ui.hpp): the platform's recognised pans, pinches and rotations of an
// element, raised as ManipulationStarted, ManipulationDelta (one per step) and
// ManipulationCompleted, bubbling from the element up.
//
// An element takes part only while its ManipulationMode holds a translate,
// scale or rotate bit (the default, System, raises nothing here). Positions are
// in the element's own coordinates; cumulative values count from the start.
// The trap: tests inject whole manipulations through `manipulate`; pointer
// presses alone never start one in the stand-in. A handler's Complete() ends
// the manipulation: the rest of its steps are dropped and Completed follows.
#pragma once

#include <span>

#include "yat/platform/xaml/ui.hpp"

namespace xaml::Microsoft::UI::Xaml::Input {

enum class ManipulationModes : std::uint32_t {  // declared in ui.hpp
    None = 0,
    TranslateX = 0x1,
    TranslateY = 0x2,
    TranslateRailsX = 0x4,
    TranslateRailsY = 0x8,
    Rotate = 0x10,
    Scale = 0x20,
    TranslateInertia = 0x40,
    RotateInertia = 0x80,
    ScaleInertia = 0x100,
    All = 0xFFFF,
    System = 0x10000,
};
constexpr ManipulationModes operator|(ManipulationModes a, ManipulationModes b) {
    return static_cast<ManipulationModes>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr ManipulationModes operator&(ManipulationModes a, ManipulationModes b) {
    return static_cast<ManipulationModes>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr ManipulationModes operator~(ManipulationModes a) {
    return static_cast<ManipulationModes>(~static_cast<std::uint32_t>(a));
}

// Rotation in degrees, Scale a factor (1 unchanged), Expansion in pixels.
struct ManipulationDelta {
    Windows::Foundation::Point Translation{};
    float Scale = 1.0f;
    float Rotation = 0.0f;
    float Expansion = 0.0f;
};
// Linear in pixels per millisecond.
struct ManipulationVelocities {
    Windows::Foundation::Point Linear{};
    float Angular = 0.0f;
    float Expansion = 0.0f;
};

class ManipulationStartedRoutedEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(ManipulationStartedRoutedEventArgs, RoutedEventArgs)
    Point Position() const;
    Input::ManipulationDelta Cumulative() const;
    void Complete() const;
    bool Handled() const;
    void Handled(bool value) const;
};
class ManipulationDeltaRoutedEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(ManipulationDeltaRoutedEventArgs, RoutedEventArgs)
    Point Position() const;
    Input::ManipulationDelta Cumulative() const;
    Input::ManipulationDelta Delta() const;
    bool IsInertial() const;
    void Complete() const;
    bool Handled() const;
    void Handled(bool value) const;
};
class ManipulationCompletedRoutedEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(ManipulationCompletedRoutedEventArgs, RoutedEventArgs)
    Point Position() const;
    Input::ManipulationDelta Cumulative() const;
    Input::ManipulationVelocities Velocities() const;
    bool IsInertial() const;
    bool Handled() const;
    void Handled(bool value) const;
};

}  // namespace xaml::Microsoft::UI::Xaml::Input

namespace yat::platform::xaml::testing {

// One step of an injected manipulation: where the contact is now, and the
// cumulative change since the start.
struct ManipulationStep {
    ::xaml::Windows::Foundation::Point position{};
    ::xaml::Windows::Foundation::Point translation{};
    float scale = 1.0f;
    float rotation = 0.0f;  // degrees
};
// Raises Started at `origin`, one Delta per step and Completed (with the last
// step's values and `velocity`, pixels per millisecond) on `element`.
// Nothing when the element's mode takes no manipulation.
void manipulate(const ::xaml::Microsoft::UI::Xaml::UIElement& element, ::xaml::Windows::Foundation::Point origin,
                std::span<const ManipulationStep> steps, ::xaml::Windows::Foundation::Point velocity = {});

}  // namespace yat::platform::xaml::testing
