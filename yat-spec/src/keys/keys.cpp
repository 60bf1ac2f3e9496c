/*
 * Turns key names into Key values, adjusts key and pointer events, and keeps two sets of view ids
 * in a ThreadRecord. A name is tried against the fixed table, then as the space key, a function
 * key and a single character, and ends as Unidentified when nothing fits. The second id set only
 * counts together with the first, so both are cleared at once when a view is forgotten.
 */
#include "yat/spec/keys.hpp"
#include "yat/base/utf8.hpp"

#include <array>
#include <charconv>
#include <unordered_set>

#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"

namespace yat::spec {
namespace {

constexpr std::array<std::pair<std::string_view, KeyKind>, 14> named_keys = {{
    {"ArrowLeft", KeyKind::ArrowLeft},
    {"ArrowRight", KeyKind::ArrowRight},
    {"ArrowUp", KeyKind::ArrowUp},
    {"ArrowDown", KeyKind::ArrowDown},
    {"Enter", KeyKind::Enter},
    {"Tab", KeyKind::Tab},
    {"Escape", KeyKind::Escape},
    {"Backspace", KeyKind::Backspace},
    {"Delete", KeyKind::Delete},
    {"Home", KeyKind::Home},
    {"End", KeyKind::End},
    {"PageUp", KeyKind::PageUp},
    {"PageDown", KeyKind::PageDown},
    {"Insert", KeyKind::Insert},
}};

// Accepts 1 to 12 after the F, with one optional plus sign: "F5", "F+5" and "F05" all give 5,
// while "F13" and "F5x" give nothing.
std::optional<std::uint8_t> function_key_number(std::string_view name) {
    if (name.size() < 2 || name[0] != 'F') return std::nullopt;
    std::string_view digits = name.substr(1);
    if (digits.front() == '+') digits.remove_prefix(1);
    // "F+" has no characters left after the sign, so emptiness is tested before front() is read.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first non-digit without an error, so the end pointer has to be
    // checked as well.
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    if (value < 1 || value > 12) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

struct ViewFlags {
    Guarded<std::unordered_set<std::uint64_t>> key_targets;
    Guarded<std::unordered_set<std::uint64_t>> key_handled;
};

ViewFlags& view_flags() { return ThreadRecord<ViewFlags>::get(); }

}  // namespace

Key key_from_name(std::string_view name) {
    for (const auto& [text, kind] : named_keys)
        if (name == text) return Key{kind, 0, 0};
    if (name == "Space") return Key::of_char(U' ');
    if (const auto number = function_key_number(name)) return Key::function(*number);
    const DecodedScalar first = decode_utf8_scalar(name, 0);
    // The whole name must be one scalar: "a" becomes a character key, while "ab" decodes one byte
    // of two and falls through to Unidentified. A lone "F" also arrives here, being too short for
    // a function key.
    if (first.length != 0 && first.length == name.size()) return Key::of_char(first.scalar);
    return Key{KeyKind::Unidentified, first.scalar, 0};
}

KeyEvent KeyEvent::with_phase(KeyPhase new_phase) && {
    phase = new_phase;
    // A released key carries no text; other phases keep what the event had.
    if (new_phase == KeyPhase::Released) text.reset();
    return std::move(*this);
}

PointerSample PointerSample::with_pressure(double value) const {
    PointerSample sample = *this;
    // NaN fails both comparisons and becomes 0.0; 1.7 becomes 1.0 and -0.2 becomes 0.0.
    sample.pressure = value >= 1.0 ? 1.0 : value > 0.0 ? value : 0.0;
    return sample;
}

bool view_flag_map_lookup(std::uint64_t id) { return view_flags().key_targets.read()->contains(id); }

bool view_flag_lookup(std::uint64_t id) {
    ViewFlags& flags = view_flags();
    // A handled mark counts only while the id is also a key target.
    return flags.key_handled.read()->contains(id) && flags.key_targets.read()->contains(id);
}

void view_flags_forget(std::uint64_t id) {
    ViewFlags& flags = view_flags();
    flags.key_targets.write()->erase(id);
    flags.key_handled.write()->erase(id);
}

void mark_key_target(std::uint64_t id) { view_flags().key_targets.write()->insert(id); }
void mark_key_handled(std::uint64_t id) { view_flags().key_handled.write()->insert(id); }

}  // namespace yat::spec
