// X11 keyboard input as the window layer's key strokes: the key's virtual-key
// code from its unshifted keysym, the text from xkbcommon's keyboard state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

#include "yat/platform/win32/input.hpp"

namespace yat::platform::win32::x11 {

// The virtual-key code of an unshifted keysym, 0 for a key the system has none for.
WORD virtual_key_of(std::uint32_t keysym);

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

private:
    Keyboard() = default;
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace yat::platform::win32::x11
