// X11 keyboard input as the window layer's key strokes: the key's virtual-key
// code from its unshifted keysym, the text from xkbcommon's keyboard state.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

#include "yat/platform/win32/input.hpp"

namespace yat::platform::win32::x11 {

// The virtual-key code of an unshifted keysym, 0 for a key the system has none for.
WORD virtual_key_of(std::uint32_t keysym);

// The modifiers and buttons held by an event's `state`: Shift, Control, Mod1
// (Alt; AltGr is a level of its own there, typing, not Alt), Mod4 (the Windows
// keys) and buttons 1 to 3.
Held held_of(std::uint16_t state);

// The display's keyboard map and modifier state. Used by the presenter's input
// thread alone.
class Keyboard {
public:
    // Nothing when the display has no XKB extension.
    static std::unique_ptr<Keyboard> open(xcb_connection_t* connection);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // The stroke of a key press or release with the modifiers and group the event
    // carries (its `state`, as they were just before it); nothing for a key
    // without a virtual-key code.
    std::optional<KeyStroke> stroke(xcb_keycode_t key, bool down, std::uint16_t modifiers);
    // The virtual keys of the key codes down in a QueryKeymap answer.
    std::bitset<256> keys_down(const std::uint8_t (&keymap)[32]) const;

private:
    Keyboard() = default;
    WORD key_of(xcb_keycode_t key) const;  // its virtual key, 0 for none
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace yat::platform::win32::x11
