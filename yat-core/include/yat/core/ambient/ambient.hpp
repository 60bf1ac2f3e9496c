// Window ambient values: what views read reactively about their window.
//
// Each window has four signals, created on first use under the reactive root
// scope (so they outlive the build that asked first) and dropped when the window
// has closed: the size class views see, the class its real size gives, whether an
// automation override pins the class (main window only), and the safe-area insets.
// UI thread only; the ambient table is borrowed only to find or change an entry,
// never across a signal write or a tree access.
#pragma once

#include <cstdint>
#include <optional>

#include "yat/base/keys.hpp"
#include "yat/core/layout/geometry.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::core {

// Width: Compact 0 (< 600), Medium 1, Expanded 2 (>= 840), Large 3 (>= 1200),
// ExtraLarge 4 (>= 1600). Height: Compact 0 (< 480), Medium 1, Expanded 2 (>= 900).
struct SizeClass {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    friend bool operator==(const SizeClass&, const SizeClass&) = default;
};

struct WindowAmbient {
    reactive::Signal<std::optional<SizeClass>> size_class;
    reactive::Signal<std::optional<SizeClass>> natural_size_class;
    reactive::Signal<bool> size_class_overridden;
    reactive::Signal<EdgeInsets> safe_area;
};

// A window of exactly `width` x `height` is classified as if it were
// `extra_height` taller: for one window, or for every window when none is named.
struct SizeClassEntry {
    double width = 0.0;
    double height = 0.0;
    std::optional<NodeId> window;
    double extra_height = 0.0;
    friend bool operator==(const SizeClassEntry&, const SizeClassEntry&) = default;
};

// The window's entry, created (`new_window_ambient`) when it has none yet.
WindowAmbient ambient_entry(NodeId window);
WindowAmbient new_window_ambient();
// Drops the window's ambient values and its size-class entries.
void remove_window_ambient(NodeId window);

void register_size_class_entry(SizeClassEntry entry);
// Entries for other windows, or for none, stay in their order.
void forget_size_class_entries(NodeId window);

// Reads of a window's class: tracked, or for decisions made once at build time.
std::optional<SizeClass> size_class(NodeId window);
std::optional<SizeClass> size_class_untracked(NodeId window);
// The class of the window being built, else of the main window; none without a
// runtime or a tree.
std::optional<SizeClass> current_size_class();

// The thresholds above, after the first matching entry's extra height; NaN
// falls into class 0.
SizeClass classify_window_size(NodeId window, double width, double height);
// Records the window's natural class and shows it unless an override holds.
void report_size_class(NodeId window, SizeClass size_class);
// Automation pins the main window's class, and lets it go again.
void override_size_class(SizeClass size_class);
void clear_size_class_override();

EdgeInsets safe_area(NodeId window);  // tracked
void set_safe_area(NodeId window, EdgeInsets insets);
void set_main_window_safe_area(EdgeInsets insets);
// Insets reported before any window exists; the next new entry takes them.
void set_initial_safe_area(EdgeInsets insets);

}  // namespace yat::core
