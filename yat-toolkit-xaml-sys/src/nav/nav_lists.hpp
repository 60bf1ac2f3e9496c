// What the navigation view, its tabs layout and the navigation list share:
// the packed text lists the backend sends, the colour entries, the echo guard
// of selections the shim makes itself, and the lookups of a navigation
// handle's parts.
//
// UI thread only; the echo depth and the sidebar views are plain process-wide
// values. The trap: a selection the shim writes raises SelectionChanged inside
// the write, so the write must run under `SelectionEchoGuard` or the backend
// hears its own change back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "yat/platform/xaml/navigation.hpp"

namespace yat::xaml {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

// Entries between the separators; null or empty text has none, a trailing
// separator adds one final empty entry.
std::vector<std::string> split_entries(const char* text, char separator);
// Entry `index`, or empty past the end.
const std::string& entry_at(const std::vector<std::string>& entries, std::size_t index);
// An unsigned decimal colour: text not starting with a digit reads 0, a value
// beyond 32 bits the largest 32-bit value.
std::uint32_t parse_color_entry(std::string_view text);
// Colours up to 0xFFFFFF carry no alpha: they leave the built-in foreground.
constexpr bool tints(std::uint32_t argb) { return argb > 0xFFFFFFu; }

// While one lives, the navigation views and tab strips report no selection.
class SelectionEchoGuard {
public:
    SelectionEchoGuard() noexcept;
    ~SelectionEchoGuard();
    SelectionEchoGuard(const SelectionEchoGuard&) = delete;
    SelectionEchoGuard& operator=(const SelectionEchoGuard&) = delete;
};
bool selection_echo_active() noexcept;

// The tab strip of a tabs-layout handle's Grid (its first child, with the host
// after it); null for anything else.
muxc::TabView find_nav_tab_view(void* handle);

// The full-sidebar navigation views still alive and in a live XAML tree, in
// creation order; dead and rootless entries are dropped on the way. The
// toolbar's sidebar toggle switches their panes.
std::vector<muxc::NavigationView> live_sidebar_nav_views();
// Lists a full-sidebar view, weakly: the list never keeps a view alive.
void list_sidebar_nav_view(const muxc::NavigationView& view);
// Entries held, live or not (tests).
std::size_t sidebar_nav_view_count() noexcept;

}  // namespace yat::xaml
