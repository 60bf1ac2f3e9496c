// The label's pure steps: styling a text into runs, the effective size multiplier,
// the font record and the reported selection.
#include <algorithm>
#include <cmath>

#include "yat/base/log.hpp"
#include "yat/pieces/leaves/label.hpp"

namespace yat::pieces {

namespace {

// `start` and `end` are byte offsets into the shown text, with `end` excluded.
spec::TextRun base_run(const LabelStyle& style, std::uint64_t start, std::uint64_t end) {
    spec::TextRun run;
    run.style = style.base;
    run.link = style.link;
    run.foreground = style.color;
    run.underline = style.underline;
    run.strikethrough = style.strikethrough;
    run.start = start;
    run.end = end;
    return run;
}

// Valid runs become a cover of the whole text: gaps get base runs, and every run
// takes the label's decorations and link where it has none of its own.
std::vector<spec::TextRun> cover_whole_text(const LabelStyle& style, std::uint64_t length,
                                            std::vector<spec::TextRun> runs) {
    std::vector<spec::TextRun> covered;
    // Between, before and after n runs there are at most n + 1 gaps, so 2n + 1 entries always
    // suffice.
    covered.reserve(runs.size() * 2 + 1);
    std::uint64_t covered_to = 0;
    for (spec::TextRun& run : runs) {
        // Works only on runs in order and without overlap. For a length of 10 and one run from 3
        // to 5, the result is 0 to 3, 3 to 5 and 5 to 10.
        if (run.start > covered_to) covered.push_back(base_run(style, covered_to, run.start));
        if (!run.underline) run.underline = style.underline;
        if (!run.strikethrough) run.strikethrough = style.strikethrough;
        if (!run.link) run.link = style.link;
        covered_to = run.end;
        covered.push_back(std::move(run));
    }
    if (covered_to < length) covered.push_back(base_run(style, covered_to, length));
    return covered;
}

}  // namespace

spec::StyledText style_label_text(const LabelStyle& style, std::string_view text,
                                  std::span<const spec::TextRun> runs) {
    spec::StyledText shown;
    if (style.markdown) {
        // The caller's runs are not used with markdown: parsing can remove marker characters,
        // which would shift their offsets.
        shown = spec::parse_markdown_inline(text, style.base.font);
    } else {
        shown.text = std::string(text);
        shown.runs.assign(runs.begin(), runs.end());
    }
    // Has to come before the cover, which relies on valid runs. If they are dropped, a label with
    // a style of its own still gets one base run over a text that is not empty.
    if (auto error = spec::validate_text_runs(shown.text, shown.runs)) {
        YAT_LOG(warn, "yat_pieces::leaves", "label runs ignored: {}; the text renders unstyled", *error);
        shown.runs.clear();
    }
    if (style.covers_whole_text()) shown.runs = cover_whole_text(style, shown.text.size(), std::move(shown.runs));
    return shown;
}

double effective_label_scale(double scale, std::optional<double> max_text_scale, double text_scale) noexcept {
    double effective = std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
    if (max_text_scale && *max_text_scale < text_scale) effective *= *max_text_scale / text_scale;
    return effective;
}

core::LabelFont label_font_of(const spec::TextStyle& style) {
    core::LabelFont font;
    font.text_style = style.font.style;
    font.custom_size = style.font.size;
    font.family = style.font.family;
    if (style.weight) font.weight = static_cast<std::uint8_t>(*style.weight);
    font.italic = style.italic;
    font.second_flag = style.monospaced_digits;
    font.typography = {style.small_caps, style.old_style_digits};
    font.scale = style.scale;
    font.monospaced = style.monospaced;
    return font;
}

// Clamps the reported byte range to the text and gives an empty selection if nothing is left or an
// edge falls inside a UTF-8 character. In "aé", which is three bytes, 1 to 3 selects "é", while 0
// to 2 selects nothing.
TextSelection label_selection(std::string_view shown, std::uint64_t start, std::uint64_t end) {
    const std::uint64_t length = shown.size();
    const std::uint64_t s = std::min(start, length);
    const std::uint64_t e = std::min(end, length);
    const auto continues_character = [&](std::uint64_t at) {
        // The end of the text is a valid edge and has no byte to look at, so the length is checked
        // first.
        return at < length && (static_cast<unsigned char>(shown[at]) & 0xC0) == 0x80;
    };
    if (e <= s || (s != 0 && continues_character(s)) || continues_character(e)) return {};
    return {std::string(shown.substr(s, e - s)), s, e};
}

}  // namespace yat::pieces
