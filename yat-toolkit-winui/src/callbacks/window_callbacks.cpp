// The process-wide handlers: windows, the application, system settings, menus,
// the toolbar and presented dialogs.
#include <span>
#include <string>
#include <vector>

#include "callbacks/shim_text.hpp"
#include "yat/base/log.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/appearance/appearance.hpp"
#include "yat/core/appearance/motion.hpp"
#include "yat/core/documents/documents.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/platform/win32/instance.hpp"
#include "yat/spec/ffi_guard.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/callbacks/emit.hpp"
#include "yat/winui/state/backend_state.hpp"
#include "yat/winui/state/posters.hpp"
#include "yat/winui/styles/theme_observers.hpp"

namespace yat::winui::callbacks {

namespace ev = core::ev;
using spec::ffi_guard;
using spec::ffi_guard_void;

// The answer belongs to no node; the presentation number carried in the event tells which request
// it settles. Index and text are both passed on whatever the kind, and from_native does the
// choosing.
void on_present_answer(std::uint64_t presentation, std::int32_t kind, std::uint64_t index, const char* text) noexcept {
    ffi_guard_void([&] {
        emit_native_event(no_node, ev::PresentationAnswered{core::PresentAnswer::from_native(kind, index, copy_shim_text(text)),
                                                            presentation});
    });
}

void on_window_resized(std::uint64_t context, std::uint32_t width, std::uint32_t height) noexcept {
    ffi_guard_void([&] { emit_native_event(context, ev::WindowResized{double(width), double(height)}); });
}

void on_window_close(std::uint64_t context) noexcept {
    ffi_guard_void([&] { emit_native_event(context, ev::CloseRequested{}); });
}

void on_window_activation(std::uint64_t context, std::int32_t active) noexcept {
    ffi_guard_void([&] { emit_native_event(context, ev::WindowActivated{active != 0}); });
}

void on_title_inset(std::uint64_t context, double inset) noexcept {
    ffi_guard_void([&] {
        YAT_LOG(debug, "yat_toolkit_winui", "xaml: overlay title bar inset {}", inset);
        const core::EdgeInsets insets{inset, 0.0, 0.0, 0.0};
        // A window with its own context takes the inset directly. With no_node the main window is
        // meant, and the path depends on whether a tree is installed yet.
        if (context != no_node) {
            core::set_safe_area(core::NodeId::from_bits(context), insets);
        } else if (!core::tree_installed()) {
            // No main window entry yet: the first one takes the inset.
            core::set_initial_safe_area(insets);
        } else {
            // A tree operation may be running under this callback: change the
            // core's state on a later turn.
            winui_main_poster([insets] {
                // Asked again because this runs on a later turn, when the tree seen at posting
                // time may no longer be installed.
                if (core::tree_installed()) core::set_main_window_safe_area(insets);
                else core::set_initial_safe_area(insets);
            });
        }
    });
}

void on_backing_scale(std::uint64_t context, double scale) noexcept {
    ffi_guard_void([&] {
        YAT_LOG(debug, "yat_toolkit_winui", "xaml: backing scale of window {} now {}", context, scale);
    });
}

void on_key_window(std::int32_t state) noexcept {
    ffi_guard_void([&] {
        // Filters before the cast, so that only 2, 3 and 7 ever become a LifecyclePhase; any other
        // state is dropped without an event.
        if (state != 2 && state != 3 && state != 7) return;
        emit_native_event(no_node, ev::Lifecycle{static_cast<core::LifecyclePhase>(state)});
    });
}

void on_status_item(std::int32_t kind, std::uint64_t action) noexcept {
    ffi_guard_void([&] {
        // For kind 1 the action number is ignored; every other kind is treated as a menu line and
        // its action performed.
        if (kind == 1) core::quit_app();  // the tray menu's Exit line
        else core::perform_menu_action(action);
    });
}

// Splits at NUL bytes, with the end of the span closing the last piece. Bytes a, NUL, b give "a"
// at i = 1 and "b" at i = 3, the size. Empty pieces are kept: a trailing NUL adds an empty last
// piece, and an empty span gives one empty piece, so positions in the list stay meaningful.
std::vector<std::string> split_forwarded_arguments(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != 0) continue;
        const auto* first = reinterpret_cast<const char*>(bytes.data()) + start;
        pieces.push_back(decode_utf8_lossy(std::string_view(first, i - start)));
        start = i + 1;
    }
    return pieces;
}

void on_forwarded_launch(const std::uint8_t* bytes, std::int32_t length) noexcept {
    ffi_guard_void([&] {
        // The sign is checked before the cast to size_t, where a negative length would turn into a
        // huge one.
        if (bytes == nullptr || length < 1) return;
        std::vector<std::string> arguments =
            split_forwarded_arguments(std::span(bytes, static_cast<std::size_t>(length)));
        // The directory is only known while the sender's message is handled.
        std::string directory = platform::win32::sent_message_directory().value_or(std::string());
        // The closure owns its strings, since it runs on a later turn and must not reach back into
        // the sender's bytes.
        winui_main_poster([arguments = std::move(arguments), directory = std::move(directory)] {
            core::forwarded_launch(arguments, directory);
        });
    });
}

void on_command(std::uint64_t action) noexcept {
    ffi_guard_void([&] { emit_native_event(no_node, ev::ActionInvoked{action}); });
}

// Raises the same request as on_window_close, but for no_node instead of a window context. Unlike
// the tray's Exit line it does not call quit_app itself.
void on_quit() noexcept {
    ffi_guard_void([&] { emit_native_event(no_node, ev::CloseRequested{}); });
}

namespace {
// The main content is laid out in the room the window leaves below its bars.
bool lay_out_main_content(WindowSize window) {
    double content_width = 0.0;
    double content_height = 0.0;
    yat_xaml_window_content_size(nullptr, &content_width, &content_height);
    // Both sides must be positive for the measured room to count; otherwise the whole window size
    // is used. In an 800 by 600 window, content of 800 by 552 is laid out at 552 high, while a
    // measured 800 by 0 falls back to 800 by 600.
    const bool has_content = content_width > 0.0 && content_height > 0.0;
    const double layout_width = has_content ? content_width : window.width;
    const double layout_height = has_content ? content_height : window.height;
    // False means the tree could not be entered now, which on_main_window_resized takes as the
    // sign to try again later.
    return core::try_with_tree([&](core::TreeHost& tree) { tree.set_main_window_size(layout_width, layout_height); });
}
}  // namespace

void on_main_window_resized(std::uint32_t width, std::uint32_t height) noexcept {
    ffi_guard_void([&] {
        const WindowSize stored{double(width), double(height)};
        // Stored before the event and the layout, because the posted retry reads the size back
        // through main_window_size(). If several resizes arrive before it runs, it lays out for
        // the latest stored size, not for the one that posted it.
        store_main_window_size(stored);
        emit_native_event(no_node, ev::WindowResized{stored.width, stored.height});
        if (lay_out_main_content(stored)) return;
        // The bars changed while the tree was being updated (a page that brings
        // or drops the toolbar): the content takes its new room once that update is over.
        winui_main_poster([] { (void)lay_out_main_content(main_window_size()); });
    });
}

void on_pointer_kind(std::int32_t kind) noexcept {
    ffi_guard_void([&] {
        // 0 and 2 pass unchanged and everything else, negative values included, is reported as 1,
        // so the event carries only 0, 1 or 2.
        const std::uint8_t reported = kind == 0 ? 0 : kind == 2 ? 2 : 1;
        emit_native_event(no_node, ev::InputKindChanged{reported});
    });
}

void on_appearance_changed() noexcept {
    ffi_guard_void([] {
        // The core's theme goes first, so that an observer asking for it during the second call
        // does not find the old one.
        core::refresh_theme();
        refresh_theme_observers();
    });
}

void on_label_link(std::uint64_t context, const char* link) noexcept {
    ffi_guard_void([&] { emit_native_event(context, ev::LinkActivated{copy_shim_text(link)}); });
}

void on_toolbar(std::uint64_t tag, std::int32_t kind, std::int32_t value, const char* text) noexcept {
    ffi_guard_void([&] {
        core::ToolbarEvent change;
        // The kind decides which argument counts: value for 0 and 2, text for 3 and for the
        // default. Kind 1 has no case of its own, so it and any unknown number are reported as a
        // change of the search text.
        switch (kind) {
            case 0:
                change.kind = core::ToolbarEvent::toggle_changed;
                change.toggled = value != 0;
                break;
            case 2:
                change.kind = core::ToolbarEvent::segment_selected;
                // A negative index is raised to 0; there is no upper check here, as the number of
                // segments is not known.
                change.index = value < 0 ? 0 : value;
                break;
            case 3:
                change.kind = core::ToolbarEvent::query_submitted;
                change.text = copy_shim_text(text);
                break;
            default:
                change.kind = core::ToolbarEvent::search_text_changed;
                change.text = copy_shim_text(text);
                break;
        }
        emit_native_event(no_node, ev::ToolbarItem{std::move(change), tag});
    });
}

void on_window_state(std::uint64_t context, std::int32_t state) noexcept {
    ffi_guard_void([&] {
        static constexpr const char* names[] = {"Normal", "Minimized", "Maximized", "Fullscreen"};
        // Anything outside 0 to 3 becomes 0, which keeps the lookup in names within bounds. The
        // log and the event use the same value, so a state of 7 is logged as Normal and sent as 0.
        const std::uint8_t known = state >= 0 && state < 4 ? static_cast<std::uint8_t>(state) : 0;
        YAT_LOG(debug, "yat_toolkit_winui", "xaml: window state now {}", names[known]);
        emit_native_event(context, ev::WindowState{known});
    });
}

void on_reduce_motion_changed() noexcept {
    ffi_guard_void([] { core::refresh_reduce_motion(); });
}

void on_text_scale_changed() noexcept {
    ffi_guard_void([] { core::text_scale_changed(); });
}

}  // namespace yat::winui::callbacks
