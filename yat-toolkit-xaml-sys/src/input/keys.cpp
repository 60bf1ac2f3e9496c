// Key handling of elements that are not controls (focusable panels,
// canvases): every press, auto-repeat, release and typed character becomes a
// key name or text with flags for the backend.
//
// A release is reported only when its press was, with the press's text; focus
// leaving the element drops the releases still to come. Whether an event is
// marked handled follows the backend's two answers: whether the element takes
// keys now, and whether it takes every key (else only arrows and digits). An
// element that takes every key keeps keyboard accelerators (menu shortcuts)
// from running while it has focus, except with a Windows key down.
#include <utility>
#include <variant>

#include "host/contained_handler.hpp"
#include "host/guard.hpp"
#include "host/text.hpp"
#include "input/key_records.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/accelerator_processing.hpp"

namespace yat::xaml {

void forget_keys(void* handle);

namespace {

namespace muxi = ::xaml::Microsoft::UI::Xaml::Input;

constexpr int kLeftWindows = 0x5B;
constexpr int kRightWindows = 0x5C;
constexpr int kRightAlt = 0xA5;

// One slot for both entry points of the text-field hook: the last one set wins.
std::variant<std::monostate, YatXamlKeyPreviewFn, YatXamlFieldKeyFn> field_key_hook;

std::map<void*, std::shared_ptr<YatKeyState>>& key_states() {
    static std::map<void*, std::shared_ptr<YatKeyState>> map;
    return map;
}

bool key_is_down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool windows_key_down() { return key_is_down(kLeftWindows) || key_is_down(kRightWindows); }

std::string character_for_key(std::uint32_t key, std::int32_t flags) {
    if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>((flags & kKeyShift) ? key : key + 32));
    auto unit = static_cast<char16_t>(MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) & 0xFFFF);
    if (unit < 0x20 || unit == 0x7F) return {};
    return wide_view_to_utf8(&unit, 1);
}

// Restricted mode: arrows by name with any modifiers, digits without Ctrl or Alt.
std::string restricted_key(std::int32_t key, std::int32_t flags) {
    switch (key) {
        case VK_LEFT:
            return "ArrowLeft";
        case VK_UP:
            return "ArrowUp";
        case VK_RIGHT:
            return "ArrowRight";
        case VK_DOWN:
            return "ArrowDown";
        default:
            break;
    }
    if ((flags & (kKeyControl | kKeyAlt)) != 0 || key < '0') return {};
    if (key <= '9') return std::string(1, static_cast<char>(key));
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return std::string(1, static_cast<char>('0' + key - VK_NUMPAD0));
    return {};
}

struct KeyHandlers {
    uint64_t ctx;
    YatXamlKeyQueryFn keys_wanted;
    YatXamlKeyQueryFn full_keyboard;
    YatXamlKeyFn on_key;
    bool wants_keys() const { return keys_wanted == nullptr || keys_wanted(ctx) != 0; }
    bool wants_all() const { return full_keyboard != nullptr && full_keyboard(ctx) != 0; }
    void report(const std::string& key, const char* text, std::int32_t flags) const {
        if (on_key != nullptr) on_key(ctx, key.c_str(), text, flags);
    }
};

void on_key_down(YatKeyState& state, const KeyHandlers& h, const muxi::KeyRoutedEventArgs& args) {
    auto key = static_cast<std::int32_t>(args.Key());
    state.last_key = key;
    if (!h.wants_keys()) return;
    std::int32_t flags = (args.KeyStatus().WasKeyDown ? kKeyRepeat : 0) | modifier_flags();
    if (!h.wants_all()) {
        std::string name = restricted_key(key, flags);
        if (name.empty()) return;
        h.report(name, nullptr, flags);
        state.pressed_keys[key] = name;
        args.Handled(true);
        return;
    }
    if (windows_key_down()) return;
    if (flags & kKeyControl) flags |= kKeyCommand;
    if (std::string name = key_name(key); !name.empty()) {
        h.report(name, nullptr, flags);
        state.pressed_keys[key] = name;
        args.Handled(true);
        return;
    }
    if ((flags & (kKeyControl | kKeyAlt)) == 0) return;  // the text comes as a character
    if ((flags & kKeyControl) && key_is_down(kRightAlt)) return;  // AltGr types a character too
    if (std::string text = character_for_key(static_cast<std::uint32_t>(key), flags); !text.empty()) {
        h.report(text, nullptr, flags);
        state.pressed_keys[key] = text;
    }
    args.Handled(true);
}

void on_key_up(YatKeyState& state, const KeyHandlers& h, const muxi::KeyRoutedEventArgs& args) {
    auto found = state.pressed_keys.find(static_cast<std::int32_t>(args.Key()));
    if (found == state.pressed_keys.end()) return;
    std::string text = std::move(found->second);
    state.pressed_keys.erase(found);
    std::int32_t flags = modifier_flags() | kKeyReleased;
    if ((flags & kKeyControl) && h.wants_all()) flags |= kKeyCommand;
    h.report(text, nullptr, flags);
    args.Handled(true);
}

void on_character(YatKeyState& state, const KeyHandlers& h, const muxi::CharacterReceivedRoutedEventArgs& args) {
    if (!h.wants_all()) return;
    char16_t units[2] = {args.Character(), 0};
    std::size_t count = 1;
    if (units[0] >= 0xD800 && units[0] <= 0xDBFF) {
        state.pending_high_surrogate = units[0];
        args.Handled(true);
        return;
    }
    if (units[0] >= 0xDC00 && units[0] <= 0xDFFF) {
        if (state.pending_high_surrogate == 0) return args.Handled(true);  // a low half alone is noise
        units[1] = units[0];
        units[0] = std::exchange(state.pending_high_surrogate, char16_t{0});
        count = 2;
    } else {
        state.pending_high_surrogate = 0;
        if (units[0] < 0x20 || units[0] == 0x7F) return;
    }
    std::string text = wide_view_to_utf8(units, count);
    // Control, Alt and the command bit never go with a character.
    std::int32_t flags = (args.KeyStatus().WasKeyDown ? kKeyRepeat : 0) | (modifier_flags() & kKeyShift);
    h.report(text, text.c_str(), flags);
    if (state.last_key >= 0) state.pressed_keys[state.last_key] = text;
    args.Handled(true);
}

}  // namespace

std::int32_t modifier_flags() {
    return (key_is_down(VK_SHIFT) ? kKeyShift : 0) | (key_is_down(VK_CONTROL) ? kKeyControl : 0) | (key_is_down(VK_MENU) ? kKeyAlt : 0);
}

std::string key_name(std::int32_t key) {
    switch (key) {
        case 8: return "Backspace";
        case 9: return "Tab";
        case 13: return "Enter";
        case 27: return "Escape";
        case 33: return "PageUp";
        case 34: return "PageDown";
        case 35: return "End";
        case 36: return "Home";
        case 37: return "ArrowLeft";
        case 38: return "ArrowUp";
        case 39: return "ArrowRight";
        case 40: return "ArrowDown";
        case 45: return "Insert";
        case 46: return "Delete";
        default: break;
    }
    if (key >= 112 && key <= 123) return "F" + std::to_string(key - 111);
    return {};
}

void attach_keys(const mux::UIElement& element, void* handle, uint64_t ctx, YatXamlKeyQueryFn keys_wanted,
                 YatXamlKeyQueryFn full_keyboard, YatXamlKeyFn on_key) {
    auto state = std::make_shared<YatKeyState>();
    key_states()[handle] = state;
    KeyHandlers h{ctx, keys_wanted, full_keyboard, on_key};
    element.KeyDown([state, h](const ::xaml::IInspectable&, const muxi::KeyRoutedEventArgs& args) {
        run_contained([&] { on_key_down(*state, h, args); });
    });
    element.KeyUp([state, h](const ::xaml::IInspectable&, const muxi::KeyRoutedEventArgs& args) {
        run_contained([&] { on_key_up(*state, h, args); });
    });
    element.CharacterReceived(
        [state, h](const ::xaml::IInspectable&, const muxi::CharacterReceivedRoutedEventArgs& args) {
            run_contained([&] { on_character(*state, h, args); });
        });
    element.ProcessKeyboardAccelerators(
        [h](const mux::UIElement&, const muxi::ProcessKeyboardAcceleratorEventArgs& args) {
            run_contained([&] {
                if (h.wants_all() && !windows_key_down()) args.Handled(true);
            });
        });
    element.LostFocus([state](const ::xaml::IInspectable& sender, const mux::RoutedEventArgs& args) {
        run_contained([&] {
            // Focus leaving a descendant keeps the element's presses.
            if (args.OriginalSource() == sender) state->pressed_keys.clear();
        });
    });
}

bool has_key_state(void* handle) { return key_states().contains(handle); }

void forget_keys(void* handle) { key_states().erase(handle); }

bool has_field_key_hook() { return !std::holds_alternative<std::monostate>(field_key_hook); }

bool offer_field_key(uint64_t ctx, const char* key, std::int32_t flags) {
    if (auto* preview = std::get_if<YatXamlKeyPreviewFn>(&field_key_hook))
        return *preview != nullptr && (*preview)(ctx, key, static_cast<uint32_t>(flags)) != 0;
    if (auto* field = std::get_if<YatXamlFieldKeyFn>(&field_key_hook))
        return *field != nullptr && (*field)(ctx, key, flags) != 0;
    return false;
}

namespace body {

char* yat_xaml_name_for_key(int32_t key) { return copy_text(key_name(key).c_str()); }

char* yat_xaml_char_for_key(uint32_t key, int32_t flags) { return copy_text(character_for_key(key, flags).c_str()); }

void yat_xaml_set_key_preview_handler(YatXamlKeyPreviewFn handler) {
    field_key_hook = handler != nullptr ? decltype(field_key_hook)(handler) : std::monostate{};
}

void yat_xaml_set_field_key_handler(YatXamlFieldKeyFn handler) {
    field_key_hook = handler != nullptr ? decltype(field_key_hook)(handler) : std::monostate{};
}

}  // namespace body

}  // namespace yat::xaml
