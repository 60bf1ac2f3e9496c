// Window frames: the frame kind, backdrop and dark title bar a window gets from
// its chrome, the hook every shim window procedure runs first, hit testing
// through the island (custom title bars, drag regions) and the title inset.
// UI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "window/window_records.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::xaml {

// Creates or resets the window's table entry; answers whether a backdrop was applied.
bool install_frame(HWND window, std::uint64_t context, const YatXamlChrome* chrome);
// Where the chrome says a new window goes, fitted into the work area there; a
// window the window manager places has only its size cut to it.
void apply_initial_position(HWND window, const YatXamlChrome* chrome);
// A window's outer rectangle moved, then cut, into the work area of the monitor
// sharing most of it: a window the program places stays clear of the panels.
RECT fitted_to_work_area(const RECT& outer);
void refresh_frame(HWND window);
// Handled messages answer their result; others go on to the window procedure.
std::optional<LRESULT> frame_hook(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
std::optional<LRESULT> frame_hit_test(HWND window, LPARAM screen_point);

// In pixels, for the window's DPI; 0 in full screen.
int caption_height(HWND window);
void apply_dark_title_bar(HWND window);
void apply_window_appearance(HWND window);
void recolour_background(const muxc::Canvas& root, bool dark);
// Reports a custom title bar's inset when it moved by a quarter DIP or more.
void report_title_inset(HWND window, double inset);
// The window's DPI / 96, 1 when unknown.
double window_scale(HWND window);

}  // namespace yat::xaml
