// Styled text: a label's text as plain pieces and styled runs, in order.
#include <cmath>

#include "styles/style_state.hpp"
#include "yat/base/convert.hpp"
#include "yat/base/utf8.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/labels.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

void add_plain_run(void* label, std::string_view text) {
    const ShimText shim = to_c_string(text);
    // Plain text carries no flags, and 1000 per mille is the label's unscaled size.
    yat_xaml_label_runs_add(label, shim.c_str(), 0, 0, 0, 1000, "");
}

// Packs the run's styles into bits that combine freely: italic with underline gives 2 + 64 = 66.
// Bits 4 and 5 tell that a color is present, separately from its value.
std::int32_t run_flags(const spec::TextRun& run) {
    std::int32_t flags = 0;
    if (run.style.weight && *run.style.weight >= spec::FontWeight::Semibold) flags |= 1 << 0;
    if (run.style.italic) flags |= 1 << 1;
    if (run.style.monospaced) flags |= 1 << 2;
    if (run.strikethrough) flags |= 1 << 3;
    if (run.foreground) flags |= 1 << 4;
    if (run.background) flags |= 1 << 5;
    if (run.underline) flags |= 1 << 6;
    if (run.style.small_caps) flags |= 1 << 7;
    if (run.style.old_style_digits) flags |= 1 << 8;
    return flags;
}

void add_text_run(void* label, std::string_view text, const spec::TextRun& run, const spec::Theme& theme) {
    const ShimText shim = to_c_string(text.substr(run.start, run.end - run.start));
    const ShimText link = to_c_string(run.link.value_or(std::string()));
    yat_xaml_label_runs_add(label, shim.c_str(), run_flags(run), to_argb(run.foreground, theme),
                            to_argb(run.background, theme), size_per_mille(run.style.scale), link.c_str());
}

// Literal colors are the same in every theme, so only a run with a non-literal foreground or
// background needs rewriting when the theme changes.
bool run_colors_follow_theme(std::span<const spec::TextRun> runs) {
    for (const spec::TextRun& run : runs)
        if ((run.foreground && !run.foreground->is_literal()) || (run.background && !run.background->is_literal()))
            return true;
    return false;
}

}  // namespace

// Rounds to whole thousandths, so a scale of 1.25 gives 1250; a result too large for the integer
// type saturates.
std::int32_t size_per_mille(double scale) noexcept { return saturating_cast<std::int32_t>(std::round(scale * 1000.0)); }

void set_styled_text(NativeHandle label, std::string text, std::vector<spec::TextRun> runs) {
    // The callback holds its own copies of the text and runs, because it can run long after this
    // call has returned.
    keep_theme_current(label, ThemeSlot::styled_text, run_colors_follow_theme(runs),
                       [text, runs](NativeHandle el, const spec::Theme& theme) { write_runs(el, text, runs, theme); });
    write_runs(label, text, runs, spec::Theme::current());
}

// Run offsets are bytes into the text. With "Hello world" and one run from 0 to 5, "Hello" is
// added styled and " world" follows as plain text.
void write_runs(NativeHandle label, std::string_view text, std::span<const spec::TextRun> runs,
                const spec::Theme& theme) {
    {
        // The mark is updated on every write, so label_text can tell whether the label is plain.
        auto marked = style_state().labels_with_runs.write();
        if (runs.empty()) marked->erase(label);
        else marked->insert(label);
    }
    void* el = shim_element(label);
    if (runs.empty()) {
        const ShimText shim = to_c_string(text);
        yat_xaml_label_set_text(el, shim.c_str());
        return;
    }
    yat_xaml_label_runs_clear(el, label_node_or_none(label));
    // End of the text written so far. It moves only past accepted runs; the text of a skipped run
    // falls into the next plain piece.
    std::size_t p = 0;
    for (const spec::TextRun& run : runs) {
        // A run out of order or overlapping the previous one would repeat text.
        if (run.start > run.end || run.start < p || run.end > text.size() || !is_char_boundary(text, run.start) ||
            !is_char_boundary(text, run.end))
            continue;
        if (p < run.start && is_char_boundary(text, p)) add_plain_run(el, text.substr(p, run.start - p));
        add_text_run(el, text, run, theme);
        p = run.end;
    }
    // Adds what follows the last accepted run, or the whole text as one plain piece if none was
    // accepted.
    if (p == 0 || (p <= text.size() && is_char_boundary(text, p))) add_plain_run(el, text.substr(p));
}

}  // namespace yat::winui
