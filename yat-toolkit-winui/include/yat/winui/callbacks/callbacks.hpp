// The C callbacks the backend hands to the shim.
//
// Each is a `noexcept` trampoline with the shim's C signature around a body that
// runs inside `yat::spec::ffi_guard`: a failure in the body is logged ("panic
// contained at an FFI boundary: ...") and the shim gets the callback's default
// (0, nothing; -1 where a row is asked for). A failure that still reaches the
// trampoline ends the process: nothing ever unwinds into the shim. Per-control
// callbacks get the owning node's 64-bit id as their context; process-wide ones
// get a window's context or none. Everything arrives on the UI thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace yat::winui::callbacks {

// ---- Process-wide handlers -------------------------------------------------------------

void on_trace(std::uint64_t context, const char* samples) noexcept;
void on_present_answer(std::uint64_t presentation, std::int32_t kind, std::uint64_t index, const char* text) noexcept;
void on_window_resized(std::uint64_t context, std::uint32_t width, std::uint32_t height) noexcept;
void on_window_close(std::uint64_t context) noexcept;
void on_window_activation(std::uint64_t context, std::int32_t active) noexcept;
void on_title_inset(std::uint64_t context, double inset) noexcept;
void on_backing_scale(std::uint64_t context, double scale) noexcept;
void on_key_window(std::int32_t state) noexcept;
void on_status_item(std::int32_t kind, std::uint64_t action) noexcept;
void on_forwarded_launch(const std::uint8_t* bytes, std::int32_t length) noexcept;
void on_command(std::uint64_t action) noexcept;
void on_quit() noexcept;
void on_main_window_resized(std::uint32_t width, std::uint32_t height) noexcept;
void on_pointer_kind(std::int32_t kind) noexcept;
void on_appearance_changed() noexcept;
void on_label_link(std::uint64_t context, const char* link) noexcept;
void on_toolbar(std::uint64_t tag, std::int32_t kind, std::int32_t value, const char* text) noexcept;
void on_window_state(std::uint64_t context, std::int32_t state) noexcept;
void on_reduce_motion_changed() noexcept;
void on_text_scale_changed() noexcept;
std::int32_t on_key_preview(std::uint64_t context, const char* key, std::uint32_t flags) noexcept;

// ---- Per-control callbacks -------------------------------------------------------------

void on_gesture(std::uint64_t context, std::int32_t kind, double x, double y, double a, double b) noexcept;
void on_focus(std::uint64_t context, std::int32_t value) noexcept;
std::int32_t on_keys_wanted(std::uint64_t context) noexcept;      // the key-target map
std::int32_t on_keys_handled(std::uint64_t context) noexcept;     // the key-handled map
void on_key(std::uint64_t context, const char* key, const char* text, std::int32_t flags) noexcept;
void on_button_click(std::uint64_t context) noexcept;
void on_toggle(std::uint64_t context, std::int32_t on) noexcept;
void on_slider(std::uint64_t context, double value, std::int32_t phase) noexcept;
void on_field_text(std::uint64_t context, const char* text) noexcept;
void on_text_area_text(std::uint64_t context, const char* text) noexcept;
void on_text_field_size(std::uint64_t context) noexcept;
void on_label_selection(std::uint64_t context, std::int32_t start, std::int32_t end) noexcept;
void on_nav_selection(std::uint64_t context, std::int32_t index) noexcept;
void on_nav_size(std::uint64_t context, std::int32_t area, std::int32_t width, std::int32_t height) noexcept;
void on_nav_back(std::uint64_t context) noexcept;
void on_nav_tab(std::uint64_t context, std::int32_t command, std::int32_t index, const char* text) noexcept;
void on_index_selected(std::uint64_t context, std::int32_t index) noexcept;  // navigation lists, pickers
void on_scroll(std::uint64_t context, std::int32_t phase, double x, double y) noexcept;
void on_cover_escape(std::uint64_t context) noexcept;
void on_inspector_size(std::uint64_t context, std::int32_t pane, std::int32_t width, std::int32_t height) noexcept;
void on_control_loaded(std::uint64_t context) noexcept;
void on_popover_dismissed(std::uint64_t context) noexcept;
void on_frame(std::uint64_t request, double time) noexcept;

// ---- Drag and drop -----------------------------------------------------------------------

const std::uint8_t* on_drag_start(void* element, double x, double y, std::uint64_t* length) noexcept;
void on_drag_release(const std::uint8_t* bytes, std::uint64_t length) noexcept;
std::int32_t on_drop_accept(void* element, double x, double y, const char* types, std::int32_t same_session) noexcept;
std::int32_t on_drop(void* element, double x, double y, const std::uint8_t* bytes, std::uint64_t length,
                     std::int32_t same_session) noexcept;
void on_drop_leave(void* element) noexcept;

// A forwarded launch's arguments: the bytes split at every 0 byte (two in a row
// give an empty argument; the piece after the last one is kept), each read as
// UTF-8 with ill-formed sequences replaced.
std::vector<std::string> split_forwarded_arguments(std::span<const std::uint8_t> bytes);

}  // namespace yat::winui::callbacks
