/*
 * Holds the process-wide window records and per-window tables, and resolves a handle to its live
 * window and a window to its entry or context.
 */
#include "window/window_records.hpp"

namespace yat::xaml {

namespace {
MainWindow* main_record = nullptr;
}

MainWindow* main_window_record() { return main_record; }
void set_main_window_record(MainWindow* record) { main_record = record; }

std::map<HWND, SecondaryWindow*>& secondary_windows() {
    static std::map<HWND, SecondaryWindow*> map;
    return map;
}

HWND window_of_handle(void* handle) {
    if (handle == nullptr) return nullptr;
    HWND window = static_cast<ShimWindow*>(handle)->window;
    return window != nullptr && IsWindow(window) ? window : nullptr;
}

// The window table is asked first, then the secondary records. A window found in neither is
// answered as the main one, so an unknown HWND also yields -1.
std::uint64_t context_of(HWND window) {
    if (WindowEntry* entry = entry_for(window)) return entry->context;
    auto found = secondary_windows().find(window);
    return found != secondary_windows().end() ? found->second->context : main_window_context;
}

std::map<HWND, WindowEntry>& window_table() {
    static std::map<HWND, WindowEntry> table;
    return table;
}

// Map nodes do not move, so the pointer stays good while other windows are added, until this
// window's entry is erased.
WindowEntry* entry_for(HWND window) {
    auto found = window_table().find(window);
    return found != window_table().end() ? &found->second : nullptr;
}

std::map<HWND, WindowStateEntry>& window_states() {
    static std::map<HWND, WindowStateEntry> table;
    return table;
}

void forget_window(HWND window) {
    window_states().erase(window);
    window_table().erase(window);
}

}  // namespace yat::xaml
