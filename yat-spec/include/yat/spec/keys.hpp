// Key names and key events shared by the native backend and the automation
// engine, and the per-thread sets of views that take certain keys themselves.
//
// The sets are UI-thread state; changing one while it is being read on the same
// thread is a programming error (a Panic).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace yat::spec {

enum class KeyKind : std::uint8_t {
    Char = 0,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    Enter,
    Tab,
    Escape,
    Backspace,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    F,
    Unidentified,
};

struct Key {
    KeyKind kind = KeyKind::Unidentified;
    // `Char`: the character. `Unidentified`: the first character of the name
    // it came from, 0 for an empty one.
    char32_t character = 0;
    std::uint8_t number = 0;  // `F`: 1..12

    static Key of_char(char32_t c) { return {KeyKind::Char, c, 0}; }
    static Key function(std::uint8_t n) { return {KeyKind::F, 0, n}; }
    friend bool operator==(const Key&, const Key&) = default;
};

// "ArrowLeft" … "Insert", "Space", "F1".."F12" (also "F+12", "F012"), any single
// character; names are case-sensitive and everything else is `Unidentified`.
Key key_from_name(std::string_view name);

enum class KeyPhase : std::uint8_t { Pressed = 0, Repeated = 1, Released = 2 };

struct KeyEvent {
    std::optional<std::string> text;  // what the key produced
    Key key;
    KeyPhase phase = KeyPhase::Pressed;
    std::uint8_t modifiers = 0;

    // A released key produces no text.
    KeyEvent with_phase(KeyPhase phase) &&;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// One entry of the backend's pointer trace.
struct PointerSample {
    std::uint64_t pointer_id = 0;
    std::uint8_t phase = 0;
    double x = 0;
    double y = 0;
    double pressure = 0;        // 0..1
    std::uint8_t device = 0;    // 0, 1 or 2

    PointerSample with_pressure(double value) const;
};

// Views that take Escape and the vertical arrows themselves (`KEY_TARGETS`),
// and those among them whose canvas marks key events handled (`KEY_HANDLED`).
bool view_flag_map_lookup(std::uint64_t id);
bool view_flag_lookup(std::uint64_t id);
// The tree calls it whenever a node is removed.
void view_flags_forget(std::uint64_t id);
void mark_key_target(std::uint64_t id);
void mark_key_handled(std::uint64_t id);

}  // namespace yat::spec
