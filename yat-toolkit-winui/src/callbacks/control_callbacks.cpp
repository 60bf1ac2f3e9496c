// Reports of single controls: buttons, toggles, sliders, fields, labels,
// navigation, scrolling, covers, inspectors, popovers, loads and frames.
#include <string>

#include "callbacks/shim_text.hpp"
#include "yat/core/frame/frames.hpp"
#include "yat/spec/ffi_guard.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/callbacks/emit.hpp"
#include "yat/winui/state/backend_state.hpp"
#include "yat/winui/state/posters.hpp"
#include "yat/winui/state/relayout.hpp"
#include "yat/winui/viewops/view_operations.hpp"

namespace yat::winui::callbacks {

namespace ev = core::ev;
using spec::ffi_guard_void;

namespace {

// The byte offset reached when `units` UTF-16 units of `text` have been walked;
// the text's length when it ends first.
std::uint64_t byte_offset_of_utf16(std::string_view text, std::int32_t units) {
    const std::int64_t wanted = units < 0 ? 0 : units;
    std::int64_t walked = 0;
    std::size_t pos = 0;
    while (pos < text.size() && walked < wanted) {
        const DecodedScalar scalar = decode_utf8_scalar(text, pos);
        const std::size_t length = scalar.length == 0 ? 1 : scalar.length;
        walked += scalar.length != 0 && scalar.scalar >= 0x10000 ? 2 : 1;
        pos += length;
    }
    return pos;
}

// Controls whose load completes work of their node: one posted task settles the
// whole batch, laying out the nodes that are still live in one tree access.
void settle_loaded_nodes() { relayout_live_nodes(take_loaded_nodes()); }

}  // namespace

void on_button_click(std::uint64_t context) noexcept {
    // A button with an attached menu shows it instead; no button has one yet.
    ffi_guard_void([&] { emit_native_event(context, ev::Pressed{}); });
}

void on_toggle(std::uint64_t context, std::int32_t on) noexcept {
    ffi_guard_void([&] { emit_native_event(context, ev::Toggled{on != 0}); });
}

void on_slider(std::uint64_t context, double value, std::int32_t phase) noexcept {
    ffi_guard_void([&] {
        emit_native_event(context, ev::ValueChanged{value});
        if (phase != 0) emit_native_event(context, ev::ValueCommitted{value});
    });
}

void on_field_text(std::uint64_t context, const char* text) noexcept {
    ffi_guard_void([&] {
        std::string copied = copy_shim_text(text);
        // The backend's own writes must not come back as user edits.
        if (take_pending_text(context, copied)) return;
        emit_native_event(context, ev::TextChanged{std::move(copied)});
    });
}

void on_text_area_text(std::uint64_t context, const char* text) noexcept {
    ffi_guard_void([&] { emit_native_event(context, ev::TextChanged{copy_shim_text(text)}); });
}

void on_text_field_size(std::uint64_t context) noexcept {
    ffi_guard_void([&] { text_field_size_body(context); });
}

void on_label_selection(std::uint64_t context, std::int32_t start, std::int32_t end) noexcept {
    ffi_guard_void([&] {
        const std::optional<std::string> text = label_text_of(context);
        const std::uint64_t from = text ? byte_offset_of_utf16(*text, start) : 0;
        const std::uint64_t to = text ? byte_offset_of_utf16(*text, end) : 0;
        emit_native_event(context, ev::TextSelection{from, to});
    });
}

void on_nav_selection(std::uint64_t context, std::int32_t index) noexcept {
    ffi_guard_void([&] {
        if (const auto target = nav_selection_target(context)) emit_native_event(*target, ev::Selected{index});
    });
}

void on_nav_size(std::uint64_t context, std::int32_t area, std::int32_t width, std::int32_t height) noexcept {
    ffi_guard_void([&] {
        if (width < 1 || height < 1) return;
        for (std::uint64_t target : nav_area_targets(context, area))
            emit_native_event(target, ev::Resized{{double(width), double(height)}});
        if (area != 0) return;
        // The content area grew or shrank (the window resized, a page brought
        // or dropped the toolbar): its pages are laid out in its room, once the
        // layout pass that reported it is over.
        winui_main_poster([context] { resize_split_view_pages(context); });
    });
}

void on_nav_back(std::uint64_t context) noexcept {
    ffi_guard_void([&] { emit_native_event(context, ev::Back{0}); });
}

void on_nav_tab(std::uint64_t context, std::int32_t command, std::int32_t index, const char* text) noexcept {
    ffi_guard_void([&] {
        const char* name = command == 0 ? "yat:tab-new" : command == 1 ? "yat:tab-close" : "yat:tab-move";
        emit_native_event(context, ev::Custom{copy_shim_text(text), name, double(index)});
    });
}

void on_index_selected(std::uint64_t context, std::int32_t index) noexcept {
    ffi_guard_void([&] { emit_native_event(context, ev::Selected{index}); });
}

void on_scroll(std::uint64_t context, std::int32_t phase, double x, double y) noexcept {
    ffi_guard_void([&] {
        if (phase == 0) {
            emit_native_event(context, ev::ScrollOffset{x, y});
        } else if (phase == 1) {
            const std::uint8_t state = x >= 1.0 && x < 2.0 ? 1 : x >= 2.0 && x < 3.0 ? 2 : 0;  // NaN: 0
            emit_native_event(context, ev::ScrollPhase{state});
        } else {
            emit_native_event(context, ev::ScrollZoom{x});
        }
    });
}

void on_cover_escape(std::uint64_t context) noexcept {
    ffi_guard_void([&] { emit_native_event(top_cover_node().value_or(context), ev::Back{0}); });
}

void on_inspector_size(std::uint64_t context, std::int32_t pane, std::int32_t width, std::int32_t height) noexcept {
    ffi_guard_void([&] {
        if (width < 1 || height < 1) return;
        if (const auto host = inspector_host(context, pane))
            emit_native_event(*host, ev::Resized{{double(width), double(height)}});
    });
}

void on_control_loaded(std::uint64_t context) noexcept {
    ffi_guard_void([&] {
        if (add_loaded_node(context)) winui_main_poster([] { settle_loaded_nodes(); });
    });
}

void on_popover_dismissed(std::uint64_t context) noexcept {
    ffi_guard_void([&] { emit_native_event(context, ev::PopoverDismissed{}); });
}

void on_frame(std::uint64_t request, double time) noexcept {
    ffi_guard_void([&] {
        winui_main_poster([request, time] { core::fire_frame_request(request, std::nullopt, time); });
    });
}

}  // namespace yat::winui::callbacks
