// What the input family keeps for keyboard focus and keys, shared by the key
// handling (keys.cpp) and the focus operations (focus.cpp).
//
// An element's key state lives from `attach_keys` until its handle is
// destroyed; the handlers hold it too. The text-field key hook is one
// process-wide slot, set through either of its two entry points. UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "yat/platform/xaml/controls.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::xaml {

// Key flags reported with a key.
inline constexpr std::int32_t kKeyShift = 0x1;
inline constexpr std::int32_t kKeyControl = 0x2;
inline constexpr std::int32_t kKeyAlt = 0x4;
inline constexpr std::int32_t kKeyCommand = 0x8;
inline constexpr std::int32_t kKeyRepeat = 0x100;
inline constexpr std::int32_t kKeyReleased = 0x200;

struct YatKeyState {
    // The text reported for each key whose press was reported and whose release is still to come.
    std::map<std::int32_t, std::string> pressed_keys;
    std::int32_t last_key = -1;
    char16_t pending_high_surrogate = 0;
};

// Creates the element's key state under the handle and attaches its key handling.
void attach_keys(const ::xaml::Microsoft::UI::Xaml::UIElement& element, void* handle, uint64_t ctx,
                 YatXamlKeyQueryFn keys_wanted, YatXamlKeyQueryFn full_keyboard, YatXamlKeyFn on_key);
bool has_key_state(void* handle);

// The Shift, Ctrl and Alt bits of the system key state now.
std::int32_t modifier_flags();
// The special key's name ("Escape", "F1"), empty for any other key.
std::string key_name(std::int32_t key);

// Offers a text-field key to the hook; false when no hook is set or it declined.
bool offer_field_key(uint64_t ctx, const char* key, std::int32_t flags);
bool has_field_key_hook();

// Moves focus away to the main window's parking element; false without one.
bool park_focus();

namespace testing {
void reset_pointer_kind();
}  // namespace testing

}  // namespace yat::xaml
