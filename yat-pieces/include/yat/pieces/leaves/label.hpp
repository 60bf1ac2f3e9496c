// `Label`: the text piece, one "yat.label" node showing a plain or styled text.
//
// Styling comes from explicit runs over the text's bytes, from inline markdown
// (then the explicit runs are not used), or from label-wide decorations and a
// link, which make the runs cover the whole text. Invalid runs are not an error:
// they are logged and dropped, and the text renders unstyled. Every input is read
// once without subscribing at build; only computed inputs are bound (the font
// also when the size is capped against the system text scale), and the four text
// layout values share one binding. A later computed text is restyled without its
// explicit runs.
//
// A link shows inside the text where the tree fully supports text links;
// elsewhere the label becomes a tap target with the button role, coloured as a
// link unless it has a colour. A link "#route" navigates in-app; others open with
// the platform's handler, unless `on_link` takes them.
//
//     Label label(localized(LocalizedText("yat_settings_done")));
//     label.underline = spec::Decoration{};
//     const NodeId node = core::build_boxed_piece(std::make_unique<Label>(std::move(label)), parent);
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yat/core/piece/piece.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/pieces/sources/bindings.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/spec/markdown.hpp"
#include "yat/spec/text_run.hpp"

namespace yat::pieces {

// What the user selected in a selectable label: byte offsets into the shown text.
struct TextSelection {
    std::string text;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    friend bool operator==(const TextSelection&, const TextSelection&) = default;
};
using SelectHandler = std::shared_ptr<const std::function<void(const TextSelection&)>>;

// Alignment: 0 leading, 1 centre, 2 trailing, 3 justified.
struct Label final : core::Piece {
    explicit Label(TextSource text_) : text(std::move(text_)) {}

    TextSource text;
    std::vector<spec::TextRun> runs;
    bool markdown = false;
    spec::Font font = spec::Font::text_style(6);
    std::optional<spec::FontWeight> weight;  // none: the font's own
    bool italic = false;
    bool monospaced = false;
    bool monospaced_digits = false;
    bool small_caps = false;
    bool old_style_digits = false;
    std::optional<ColorSource> color;  // none: the tree's text colour
    bool secondary = false;
    std::optional<spec::Decoration> underline;  // for text without one of its own
    std::optional<spec::Decoration> strikethrough;
    std::optional<std::string> link;  // the whole label links here
    LinkHandler on_link;
    SelectHandler on_select;  // set: the text is selectable
    LengthSource scale = 1.0;
    std::optional<double> max_text_scale;  // cap on the system text scale's effect
    ValueSource<std::uint32_t> line_limit = std::uint32_t{0};  // 0: no limit
    bool wraps = true;
    BoolSource shrink_to_fit = false;
    LengthSource letter_spacing = 0.0;  // ems
    LengthSource line_height = 0.0;     // multiple of the size; 0 or less: the font's own
    std::uint8_t alignment = 0;

    // Creates the node under `parent` and answers it (also in the tap form of a link,
    // whose decorators act on the label's own node).
    NodeId build(const NodeId& parent) override;
};

// What the styling step reads of a built label.
struct LabelStyle {
    spec::TextStyle base;  // the label's font, effective scale, flags and weight
    std::optional<std::string> link;
    std::optional<spec::Color> color;
    std::optional<spec::Decoration> underline;
    std::optional<spec::Decoration> strikethrough;
    bool markdown = false;

    bool covers_whole_text() const noexcept { return link || underline || strikethrough; }
};

// The shown text and its runs: markdown parsed, runs validated (invalid ones are
// logged and dropped), and, with a link or a decoration, gaps filled with base runs
// and the label's link and decorations given to runs that have none.
spec::StyledText style_label_text(const LabelStyle& style, std::string_view text, std::span<const spec::TextRun> runs);

// A size multiplier that is not finite and above zero acts as 1; with a cap below
// the system text scale, the multiplier shrinks by cap / scale.
double effective_label_scale(double scale, std::optional<double> max_text_scale, double text_scale) noexcept;

// The font record the tree and the backend read of a text style.
core::LabelFont label_font_of(const spec::TextStyle& style);

// The selection the user made, clamped to the text; offsets that are inverted or
// split a character give an empty selection at 0.
TextSelection label_selection(std::string_view shown, std::uint64_t start, std::uint64_t end);

}  // namespace yat::pieces
