// What the shim keeps per element for pointer input: the gesture record of
// each handle, shared by the handlers that recognise its gestures, its hit
// slop and the pan axis.
//
// One record per handle, made zeroed on first use and forgotten when the
// handle is destroyed; handlers hold it too (shared, or weakly where they must
// go quiet once it is gone), so it outlives the map entry while the element
// lives. UI thread only, no locks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "yat/platform/xaml/controls.hpp"

namespace yat::xaml {

// One pointer of a trace: where it is, how hard it presses, what it is and
// what it did since the last report.
struct TraceRecord {
    double x = 0;
    double y = 0;
    double pressure = 0;
    std::int32_t device = 0;  // 0 touch or touchpad, 1 mouse, 2 pen
    std::int32_t state = 0;   // 0 down, 1 moved, 2 unchanged, 3 up, 4 cancelled
};

struct YatGestures {
    bool tap_enabled = false;
    bool double_tap_enabled = false;
    bool long_press_attached = false;
    bool press_attached = false;
    bool trace_attached = false;
    // Counts taps and double taps: a delayed single tap fires only when unchanged.
    std::uint32_t tap_generation = 0;
    // Counts mouse presses and their cancellations: a pending mouse long press fires only when unchanged.
    std::uint32_t long_press_generation = 0;
    bool long_press_armed = false;
    // The press ended in a long press: the tap that follows it is swallowed.
    bool long_press_fired = false;
    float long_press_x = 0, long_press_y = 0;
    bool press_active = false;
    std::uint32_t press_pointer = 0;
    float press_x = 0, press_y = 0;
    std::map<std::uint32_t, TraceRecord> pointer_trace;  // by pointer key: 0 the mouse, else the pointer id
    std::int32_t pan_axis = 0;                           // 0 both, 1 horizontal only, 2 vertical only
    double slop_left = 0, slop_top = 0, slop_right = 0, slop_bottom = 0;
    ::xaml::Microsoft::UI::Xaml::Controls::Canvas slop_canvas{nullptr};
};

// The handle's record, made on first use.
std::shared_ptr<YatGestures> gestures_for_element(void* handle);
// The handle's record when it has one.
std::shared_ptr<YatGestures> find_gestures(void* handle);
// Lays the slop canvas of `element` out for its current size.
void layout_slop(const ::xaml::Microsoft::UI::Xaml::UIElement& element, const YatGestures& gestures);

}  // namespace yat::xaml
