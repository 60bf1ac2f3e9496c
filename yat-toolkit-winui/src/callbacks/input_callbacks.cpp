// Pointer, gesture, focus and key reports of single controls.
#include <charconv>
#include <string_view>
#include <vector>

#include "callbacks/shim_text.hpp"
#include "yat/spec/ffi_guard.hpp"
#include "yat/spec/keys.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/callbacks/emit.hpp"

namespace yat::winui::callbacks {

namespace ev = core::ev;
using spec::ffi_guard;
using spec::ffi_guard_void;

namespace {

// The meaning of `a` and `b` depends on `kind`: a pair for drags, pans and velocity, while pinch
// and rotate read only `a`. An unknown kind still yields an event, because the default case turns
// it into a drag.
core::NativeEvent gesture_event(std::int32_t kind, double x, double y, double a, double b) {
    const core::Point at{x, y};
    auto phase_of = [](std::int32_t k, std::int32_t first) { return static_cast<std::uint8_t>(k - first); };
    switch (kind) {
        case 0: return ev::Tap{at};
        case 1: return ev::Drag{at, {0.0, 0.0}, 0};
        case 3: return ev::Drag{at, {a, b}, 2};
        case 4: return ev::LongPress{at};
        // Consecutive kinds encode the phase as the distance from the first of their group, so 5,
        // 6 and 7 become 0, 1 and 2. Renumbering one group means changing its base too.
        case 5: case 6: case 7: return ev::Pinch{a, at, phase_of(kind, 5)};
        case 8: return ev::Pan{{a, b}, at, 1};
        case 10: case 11: case 12: return ev::Hover{at, phase_of(kind, 10)};
        case 13: case 14: case 15: return ev::Rotate{a, at, phase_of(kind, 13)};
        case 16: return ev::DoubleTap{at};
        case 17: case 18: return ev::Press{at, kind == 17};
        case 19: return ev::GestureVelocity{{a, b}, 5};
        default: return ev::Drag{at, {a, b}, 1};  // 2, 9 and every report not listed: a moving pan
    }
}

// Flags of a key report: bits 0-3 the modifiers, bits 8-9 the phase (1 and 2
// kept, anything else 0); a negative value counts as 0.
std::uint32_t key_flags(std::int64_t flags) { return flags < 0 ? 0u : static_cast<std::uint32_t>(flags); }
// Flags 0x201 give phase bits 2, hence Released, with modifier bits 1 left for the caller to mask
// out. Phase bits 3 fall back to Pressed.
spec::KeyPhase key_phase(std::uint32_t flags) {
    const std::uint32_t bits = (flags >> 8) & 0x3u;
    return bits == 1 ? spec::KeyPhase::Repeated : bits == 2 ? spec::KeyPhase::Released : spec::KeyPhase::Pressed;
}

// Succeeds only when the number fills the entire field: "12" passes, while "12px", " 12" and an
// empty field fail. `out` may already be written when the result is false, as with "12px", so
// callers must check the result first.
template <class T>
bool parse_whole(std::string_view field, T& out) {
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, out);
    return error == std::errc() && stop == end;
}

// One sample of the trace: "id,phase,x,y,pressure,kind" (the id may carry "+").
std::optional<core::Touch> parse_trace_sample(std::string_view record) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = record.find(',', start);
        // Without a further comma the count is computed from npos, and substr clamps it to the
        // rest of the record. An empty record therefore gives one empty field and a trailing comma
        // gives an empty last one.
        fields.push_back(record.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (fields.size() != 6) return std::nullopt;
    std::string_view id_text = fields[0];
    // from_chars rejects a leading plus, so one is stripped here; "++5" still fails.
    if (!id_text.empty() && id_text.front() == '+') id_text.remove_prefix(1);
    std::uint64_t id = 0;
    std::uint64_t phase = 0;
    double x = 0, y = 0, pressure = 0;
    std::int64_t kind = 0;
    if (!parse_whole(id_text, id)) return std::nullopt;
    // Phase is the one field that may be empty, and it then stays 0.
    if (!fields[1].empty() && !parse_whole(fields[1], phase)) return std::nullopt;
    if (!parse_whole(fields[2], x) || !parse_whole(fields[3], y) || !parse_whole(fields[4], pressure) ||
        !parse_whole(fields[5], kind))
        return std::nullopt;
    // Kinds 0 and 2 pass through; any other value, negative ones included, becomes 1.
    const auto device = static_cast<std::uint8_t>(kind == 0 ? 0 : kind == 2 ? 2 : 1);
    // The text order differs from the order of Touch, which starts with the position. Phases above
    // 4 are clamped before narrowing, since a plain cast would turn 256 into 0.
    return core::Touch{x, y, id, pressure, static_cast<std::uint8_t>(phase > 4 ? 4 : phase), device};
}

}  // namespace

void on_gesture(std::uint64_t context, std::int32_t kind, double x, double y, double a, double b) noexcept {
    ffi_guard_void([&] { emit_native_event(context, gesture_event(kind, x, y, a, b)); });
}

// Samples are separated by ";" and sent together as one event in their text order. A malformed
// sample is dropped alone, without discarding its neighbours.
void on_trace(std::uint64_t context, const char* samples) noexcept {
    ffi_guard_void([&] {
        if (samples == nullptr) return;
        std::vector<core::Touch> touches;
        std::string_view text(samples);
        // For "a;b" the records start at 0 and 2, then start becomes 4, past the size of 3, and
        // the loop ends. Stepping beyond the last end is what stops it.
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = std::min(text.find(';', start), text.size());
            if (auto touch = parse_trace_sample(text.substr(start, end - start))) touches.push_back(*touch);
            start = end + 1;
        }
        if (!touches.empty()) emit_native_event(context, ev::Touches{std::move(touches)});
    });
}

void on_focus(std::uint64_t context, std::int32_t value) noexcept {
    ffi_guard_void([&] {
        // Value 2 reports a submission and no focus change; 0 means focus lost and every other
        // value means focus gained.
        if (value == 2) emit_native_event(context, ev::Submitted{});
        else emit_native_event(context, ev::FocusChanged{value != 0});
    });
}

// Reads the same lookup that on_key_preview consults before claiming a key press, so the two
// answers must stay in step.
std::int32_t on_keys_wanted(std::uint64_t context) noexcept {
    return ffi_guard(std::int32_t{0}, [&] { return std::int32_t{spec::view_flag_map_lookup(context)}; });
}

std::int32_t on_keys_handled(std::uint64_t context) noexcept {
    return ffi_guard(std::int32_t{0}, [&] { return std::int32_t{spec::view_flag_lookup(context)}; });
}

void on_key(std::uint64_t context, const char* key, const char* text, std::int32_t flags) noexcept {
    ffi_guard_void([&] {
        if (key == nullptr) return;
        const std::string name = copy_shim_text(key);
        const std::uint32_t bits = key_flags(flags);
        std::optional<std::string> typed;
        // A null `text` leaves the optional empty, which keeps "no text" distinct from an empty
        // string.
        if (text != nullptr) typed = copy_shim_text(text);
        ev::Key event{std::move(typed), spec::key_from_name(name), spec::KeyPhase::Pressed,
                      static_cast<std::uint8_t>(bits & 0xFu)};
        emit_native_event(context, std::move(event).with_phase(key_phase(bits)));
    });
}

// Returns 1 exactly when an event was emitted, 0 when the key was left alone. Flags 0xFFFFFFFF are
// read as -1 and so count as 0: no modifiers, Pressed.
std::int32_t on_key_preview(std::uint64_t context, const char* key, std::uint32_t flags) noexcept {
    return ffi_guard(std::int32_t{0}, [&]() -> std::int32_t {
        if (key == nullptr) return 0;
        const std::string name = copy_shim_text(key);
        // The shim reports signed flags through an unsigned slot.
        const std::uint32_t bits = key_flags(static_cast<std::int32_t>(flags));
        spec::KeyPhase phase = key_phase(bits);
        // A release skips the name, modifier and view checks and is reported for any key. Presses
        // and repeats go on only for an unmodified Escape, ArrowDown or ArrowUp that the view's
        // flag lookup accepts.
        if (phase != spec::KeyPhase::Released) {
            const bool arrow_or_escape = name == "Escape" || name == "ArrowDown" || name == "ArrowUp";
            if ((bits & 0xFu) != 0 || !arrow_or_escape || !spec::view_flag_map_lookup(context)) return 0;
        }
        ev::Key event{std::nullopt, spec::key_from_name(name), spec::KeyPhase::Pressed, 0};
        emit_native_event(context, std::move(event).with_phase(phase));
        return 1;
    });
}

}  // namespace yat::winui::callbacks
