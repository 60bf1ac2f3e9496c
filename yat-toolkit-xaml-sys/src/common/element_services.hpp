// What every family of controls shares about an element handle: colours
// from the backend's packed ARGB, switching pointer input off and on again,
// the panel a text field was last put into, and the per-handle records that
// `yat_xaml_destroy` forgets.
//
// UI thread only; the records are plain process-wide maps keyed by handle.
// The trap: `make_hit_testable` turns hit testing back on only for a handle
// that was made pointer-transparent through `mark_pointer_transparent`; an
// element switched off by other means stays off.
#pragma once

#include <cstdint>

#include "yat/platform/xaml/controls.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

// 0xAARRGGBB to the platform's colour record, byte by byte.
::xaml::Windows::UI::Color color_from_argb(std::uint32_t argb);
mux::Media::SolidColorBrush solid_brush_from_argb(std::uint32_t argb);

// IsHitTestVisible false, remembered until `make_hit_testable` or destroy.
void mark_pointer_transparent(void* handle);
bool is_pointer_transparent(void* handle);
// Gives the element pointer input back: a marked handle is hit-testable again,
// and the element's panel (itself, or a content control's content) gets a
// transparent background when it has none, so its empty areas take input too.
void make_hit_testable(void* handle);

// The panel that last received the handle through add_child or move_child,
// while it lives; null otherwise. A text field rebuilt in place asks it.
muxc::Panel last_parent_panel(void* handle);
void remember_parent_panel(void* handle, const muxc::Panel& panel);

// A control measured in the live tree before its Loaded, under the parent it
// had then: loaded there, it measures as it did, and its load brings its node
// no work. Taken once, by the load it answers.
void note_measured_before_load(void* handle, const mux::FrameworkElement& element);
bool take_measured_where_loaded(void* handle, const mux::FrameworkElement& element);

// Image views measure by their picture, not by layout.
void register_image_view(void* handle);
bool is_image_view(void* handle);

// The content Canvas of the main window or of a secondary window.
bool is_window_content(const ::xaml::Microsoft::UI::Xaml::DependencyObject& object);

// Each family's records of a handle, forgotten by `yat_xaml_destroy`.
void forget_element_services(void* handle);
void forget_surfaces(void* handle);
void forget_labels(void* handle);
void forget_sidebar_symbols(void* handle);
void forget_input(void* handle);
void forget_scroll(void* handle);

}  // namespace yat::xaml
