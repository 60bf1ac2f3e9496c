// The shell's windows: the registry, opening, closing and quitting.
//
// Every window the shell opens has a `WindowRecord` in this thread's registry,
// from its registration until `finish_window_close` tears it down after the
// window has closed. Native windows never close by themselves: a close request,
// from the window's frame or from `close_window`, comes back as a window event and
// the teardown runs on a later turn. Closing the last primary (non-auxiliary)
// window quits by the quit policy.
//
// UI thread only. No registry borrow is held across a tree access, a signal write
// or a handler, so handlers may open, close and raise windows re-entrantly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/core/events/native_event.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/core/windows/window_record.hpp"
#include "yat/spec/app_spec.hpp"

namespace yat::core {

// ---- Registry ------------------------------------------------------------------------

// The revision counter views read to follow the list of windows.
reactive::Signal<std::uint64_t> windows_revision();
void bump_windows_revision();

// The window of the first record with this id that is not a closing native window.
std::optional<NodeId> find_window_record(std::string_view id);
// The same lookup, answering the main window's root for a cover.
std::optional<NodeId> window_root_for_id(std::string_view id);
// `find_window_record`, as pieces and automation call it.
std::optional<NodeId> window_node(std::string_view id);
// Removes the first record of the window, keeping the order of the others.
std::optional<WindowRecord> take_window_record(NodeId window);
// The windows of all records, closing ones included, in registry order.
std::vector<NodeId> window_roots();
// Appends a record that becomes the only frontmost one; binds its state under
// `owner`.
void add_window_record(NodeId window, ScopeKey owner, std::optional<std::string> id, WindowHost host,
                       bool auxiliary);
void set_window_frame_key(NodeId window, std::string key);
// Adds a handler run after the window has closed; false for an unknown window.
bool on_window_close(NodeId window, CloseHandler handler);

// Asks the window to close by its host (once); always bumps the revision.
void close_window(NodeId window);
// Makes a native, open window the only frontmost one and raises it.
void bring_to_front(NodeId window);
// Writes the window's state signal; the binding brings the native window along.
void set_window_state(NodeId window, WindowState state);
// Full screen from any other state, normal from full screen.
void toggle_full_screen(NodeId window);
WindowStateBinding bind_window_state(NodeId window, ScopeKey owner);
// The frontmost open window, else none / else the main window's root.
std::optional<NodeId> frontmost_window_if_any();
NodeId frontmost_window();
// The main window while it is registered.
std::optional<NodeId> main_window();
// The window whose content is being built, else the main window's root.
NodeId current_window();

// Marks `window` as the window being built for the frame's life, so that toolbar
// items and presentations made meanwhile attach to it; the previous marker comes
// back at the end, also when building fails.
class BuildingWindow {
public:
    explicit BuildingWindow(NodeId window);
    ~BuildingWindow();
    BuildingWindow(const BuildingWindow&) = delete;
    BuildingWindow& operator=(const BuildingWindow&) = delete;

private:
    std::optional<NodeId> previous_;
};
// The window a `BuildingWindow` marks, if any.
std::optional<NodeId> building_window();

// The handlers the shell installs on window roots and covers.
void handle_window_event(NodeId window, const NativeEvent& event);
void handle_cover_event(NodeId cover, const std::shared_ptr<std::optional<Size>>& size,
                        const std::shared_ptr<bool>& closing, const NativeEvent& event);

// ---- Opening -----------------------------------------------------------------------

// Enters the record and bumps the revision.
void register_window(NodeId window, std::optional<std::string> id, bool auxiliary, ScopeKey owner, WindowHost host);
void attach_window_events(NodeId window);
// Undoes a cover's dismissal in progress, so opening it again keeps it.
void revive_cover(NodeId window);
NodeId open_cover_window(std::optional<std::string> id, bool auxiliary, ScopeKey owner, ContentBuilder builder);
// Opens a window from its description, or brings forward the open one with the
// same id. Hosts without native windows get a cover. Auxiliary: `window_kind` != 0.
NodeId open_window(spec::AppSpec description, ContentBuilder builder);

// Launch: registers the main window and restores its remembered frame.
void register_main_window(NodeId window, ScopeKey owner);
// Attaches the key to the window and applies the frame remembered under it.
void restore_remembered_frame(NodeId window, std::string key);
// The backend's displays, or one display the size of the main window.
std::vector<DisplayInfo> displays_or_fallback();

// The window of the application's description (the run stores it).
void set_app_spec(spec::AppSpec spec);
std::optional<spec::AppSpec> app_spec();

// ---- Standard windows and commands ------------------------------------------------------

void register_about(std::shared_ptr<const std::function<void()>> handler);
// The About window of a description: opened as "yat.about", an About window.
void register_about(spec::AppSpec description, ContentBuilder builder);
bool open_about();
void register_preferences(spec::AppSpec description, ContentBuilder builder);
std::optional<PreferencesRegistration> preferences_registration();
// Opens the preferences ("yat.preferences", an auxiliary settings window) or
// brings them forward; false without a registration.
bool open_preferences();
// Drop the registration, as if there had never been one: opening logs and does
// nothing. The standard command keeps its action id (native menus hold it), so a
// later registration takes it over; an open window stays open.
void unregister_about();
void unregister_preferences();

std::uint64_t about_action_id();
std::uint64_t preferences_action_id();
std::uint64_t new_window_action_id();
std::uint64_t check_for_updates_action_id();

// ---- Window content and frames -------------------------------------------------------------

// Builds the root piece into the window (or cover, optionally inside a sheet)
// with the node marked as the window being built.
void build_window_root(NodeId window, const ContentBuilder& builder);
void build_cover_root(NodeId cover, const ContentBuilder& builder, bool wrap_in_sheet);

// A window's frame builder: built at once, rebuilt when the application moves to
// or from the background, cleaned up when forgotten.
void set_window_frame_builder(NodeId window, FrameBuilder builder);
void forget_window_frame(NodeId window);
void set_frames_background(bool background);
bool frames_background();

// ---- Close and quit ---------------------------------------------------------------------

// The teardown of a closed window; quits when it was the last primary window.
void finish_window_close(NodeId window);
// The Quit command: every window torn down, WillTerminate once, then quit.
void quit_app();
void set_quit_policy(QuitPolicy policy);
QuitPolicy quit_policy();

// Saves the frame of a native keyed window, unless it is minimised or full screen.
void remember_window_frame(NodeId window, std::string_view key, WindowState state);
// Saves the frames of the native keyed windows still open (the application is
// terminating); nothing once the record is gone.
void remember_open_window_frames();

// ---- Window commands --------------------------------------------------------------------

inline constexpr std::uint8_t window_command_set_state = 0;
inline constexpr std::uint8_t window_command_set_frame = 2;  // 3 sets the size limits
WindowCommand set_state_command(WindowState state);
// NaN marks an absent position or size.
WindowCommand set_frame_command(std::optional<Point> position, std::optional<Size> size);

}  // namespace yat::core
