/*
 * Names event variants, gesture kinds and capabilities by looking them up in constant tables, and
 * unpacks a key event from its packed code. Each table is indexed by position, so its order must
 * match that of the type it describes, and a new entry belongs at the same place in both.
 */
#include <array>

#include "yat/core/events/native_event.hpp"
#include "yat/core/gesture/gesture_kind.hpp"
#include "yat/core/tree/capability.hpp"

namespace yat::core {

std::string_view event_name(const NativeEvent& event) noexcept {
    // The fixed size makes a surplus name a compile error, but a name left out would shift the
    // later ones and leave an empty view at the end.
    static constexpr std::array<std::string_view, 65> names{
        "Pressed", "TextChanged", "Submitted", "Toggled", "ValueChanged", "ValueCommitted",
        "Selected", "Activated", "Flag", "Code", "ListSelection", "FocusChanged", "Tap",
        "LinkActivated", "TextSelection", "LongPress", "DoubleTap", "Press", "Touches",
        "GestureVelocity", "InputKindChanged", "Rect", "Drag", "Pinch", "Rotate", "Pan", "Hover",
        "ScrollOffset", "ScrollPhase", "ScrollZoom", "VisibleRows", "ListNotice", "Resized",
        "Back", "PaneVisible", "Key", "WindowResized", "RouteRequested", "PresentationAnswered",
        "ImageLoaded", "ImageData", "ImageDecoded", "ImageEncoded", "Custom", "ActionInvoked",
        "ToolbarItem", "SearchChanged", "SearchValue", "Count", "SearchSubmitted", "Lifecycle",
        "CloseRequested", "WindowActivated", "WindowState", "RowsMoved", "Regroup", "RowDelete",
        "NavAction", "RowSwipe", "PopoverDismissed", "CoverDismissed", "Mode", "OutlineExpanded",
        "OutlineMove", "OutlineSelection"};
    return names[event.index()];
}

ev::Key key_event(std::optional<std::string> text, spec::Key key, std::uint32_t code) {
    // Bits 8 and 9 carry the phase, bits 0 to 3 the modifiers: 0x205 gives phase 2 and modifiers
    // 5, while 0x300 holds phase 3, which falls back to 0.
    const auto phase = static_cast<std::uint8_t>((code >> 8) & 0x3u);
    ev::Key event;
    event.text = std::move(text);
    event.key = key;
    event.phase = static_cast<spec::KeyPhase>(phase == 1 || phase == 2 ? phase : 0);
    event.modifiers = static_cast<std::uint8_t>(code & 0xFu);
    return event;
}

std::string_view gesture_kind_name(GestureKind kind) noexcept {
    static constexpr std::array<std::string_view, 10> names{
        "Tap", "LongPress", "DoubleTap", "Press", "Touches", "Drag", "Hover", "Pinch", "Rotate", "Pan"};
    const auto i = static_cast<std::size_t>(kind);
    return i < names.size() ? names[i] : std::string_view("Unknown");
}

std::string_view cap_name(Cap cap) noexcept {
    static constexpr std::array cap_names{
#define YAT_CAP(code, name) std::string_view(#name),
#include "yat/core/tree/capability.def"
#undef YAT_CAP
    };
    const auto i = static_cast<std::size_t>(cap);
    // An out-of-range value gives an empty view here, not "Unknown".
    return i < cap_names.size() ? cap_names[i] : std::string_view();
}

}  // namespace yat::core
