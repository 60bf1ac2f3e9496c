// Styled text runs: byte ranges of a label's UTF-8 text with their own style.
//
// Runs come from the inline markdown parser or from the application. A label
// checks them with `validate_text_runs` before handing them to the toolkit; an
// invalid list is dropped as a whole and the plain text is shown.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "yat/spec/color.hpp"
#include "yat/spec/font.hpp"

namespace yat::spec {

// The style part of a run, and the label's base style.
struct TextStyle {
    Font font;
    double scale = 1.0;  // relative to the label's own size
    bool italic = false;
    bool monospaced_digits = false;
    bool monospaced = false;
    bool small_caps = false;
    bool old_style_digits = false;
    std::optional<FontWeight> weight;  // none: inherit; Semibold and above draw bold
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// An underline or strikethrough that is set: in the text's colour when `color`
// is none. `style` is handed to the tree unchanged.
struct Decoration {
    std::optional<Color> color;
    std::uint64_t style = 0;
    friend bool operator==(const Decoration&, const Decoration&) = default;
};

struct TextRun {
    TextStyle style;
    std::optional<std::string> link;  // shown as a clickable link
    std::optional<Color> foreground;
    std::optional<Color> background;
    std::optional<Decoration> underline;
    std::optional<Decoration> strikethrough;
    std::uint64_t start = 0;  // first byte of the run
    std::uint64_t end = 0;    // byte just after it
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// None when the runs are sorted, do not overlap, lie inside the text and start
// and end on character boundaries; else the message of the first failing check.
std::optional<std::string> validate_text_runs(std::string_view text, std::span<const TextRun> runs);

// Both positions clamped to the text's character count, in ascending order.
std::pair<std::uint64_t, std::uint64_t> clamp_text_range(std::uint64_t start, std::uint64_t end,
                                                         std::string_view text) noexcept;

}  // namespace yat::spec
