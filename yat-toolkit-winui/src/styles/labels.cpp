/*
 * Keeps a label's color, line settings and shortened text in step with its full text. A label that
 * truncates on a single line has a fit record holding the full text, the truncation mode and the
 * last width; a new text or width shortens again from that full text, never from what is shown. A
 * separate per-thread map ties labels to nodes, so that a changed text can also update the text
 * remembered for its node. Guards on these maps are let go before the label is measured or
 * written.
 */
#include "yat/winui/styles/labels.hpp"

#include <algorithm>
#include <vector>

#include "callbacks/shim_text.hpp"
#include "styles/style_state.hpp"
#include "yat/base/utf8.hpp"
#include "yat/winui/state/backend_state.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

// This map is a record of its own, outside the style state, so forget_element_styles doesn't clear
// it; forget_label_node does.
Guarded<std::unordered_map<NativeHandle, std::uint64_t>>& label_nodes() {
    struct LabelNodes {
        Guarded<std::unordered_map<NativeHandle, std::uint64_t>> map;
    };
    return ThreadRecord<LabelNodes>::get().map;
}

// Returns a copy, so the caller holds no guard while using it.
std::optional<LabelFit> label_fit(NativeHandle label) {
    auto fits = style_state().label_fits.read();
    auto found = fits->find(label);
    if (found == fits->end()) return std::nullopt;
    return found->second;
}

// The accessible name is passed separately, so a shortened label can still carry its full text as
// its name.
void set_text_and_name(NativeHandle label, std::string_view text, std::string_view name) {
    const ShimText shown = to_c_string(text);
    const ShimText accessible = to_c_string(name);
    yat_xaml_label_set_text_and_name(shim_element(label), shown.c_str(), accessible.c_str());
}

bool fits_width(NativeHandle label, const std::string& text, double width) {
    const ShimText shim = to_c_string(text);
    return yat_xaml_label_measure_text(shim_element(label), shim.c_str()) <= width;
}

// The text keeping `k` of the scalars, with the ellipsis where the mode puts it.
std::string shortened(const std::vector<std::string_view>& scalars, std::size_t k, std::uint8_t mode) {
    static constexpr std::string_view ellipsis = "\u2026";
    auto join = [&](std::size_t from, std::size_t to) {
        std::string out;
        for (std::size_t i = from; i < to; ++i) out += scalars[i];
        return out;
    };
    const std::size_t n = scalars.size();
    if (mode == 0) return join(0, k) + std::string(ellipsis);
    if (mode == 1) return std::string(ellipsis) + join(n - k, n);
    // In the middle mode the front gets the odd scalar: with k = 5, "abcdefghij" keeps three in
    // front and two behind, giving "abc…ij".
    const std::size_t back = k / 2;
    return join(0, k - back) + std::string(ellipsis) + join(n - back, n);
}

// The pieces are views into the given text, which must outlive them.
std::vector<std::string_view> split_scalars(std::string_view text) {
    std::vector<std::string_view> scalars;
    for (std::size_t pos = 0; pos < text.size();) {
        const DecodedScalar scalar = decode_utf8_scalar(text, pos);
        // A scalar that can't be decoded counts as one byte, so the loop always advances.
        const std::size_t length = scalar.length == 0 ? 1 : scalar.length;
        scalars.push_back(text.substr(pos, length));
        pos += length;
    }
    return scalars;
}

}  // namespace

void remember_label_node(NativeHandle label, std::uint64_t node) {
    label_nodes().write()->insert_or_assign(label, node);
}

// Drops the label's link to its node, and with it the text remembered for that node. A label
// without a link is left alone.
void forget_label_node(NativeHandle label) {
    std::optional<std::uint64_t> node;
    {
        auto nodes = label_nodes().write();
        auto found = nodes->find(label);
        if (found == nodes->end()) return;
        node = found->second;
        nodes->erase(found);
    }
    forget_label_text(*node);
}

void apply_label_color(NativeHandle label, const spec::Color& color) {
    yat_xaml_label_set_color(shim_element(label), to_argb(color, spec::Theme::current()));
    // Only a color that depends on the theme needs to be set again after a theme change.
    keep_theme_current(label, ThemeSlot::label_color, !color.is_literal(),
                       [color](NativeHandle el, const spec::Theme& theme) {
                           yat_xaml_label_set_color(shim_element(el), to_argb(color, theme));
                       });
}

void apply_label_lines(NativeHandle label, bool wrap, const LabelLines& lines, std::string_view text,
                       bool fitting_allowed) {
    // The shim takes a signed count, so larger limits are capped at the greatest signed value
    // instead of turning negative.
    const auto max_lines = static_cast<std::int32_t>(std::min<std::uint32_t>(lines.max_lines, 2147483647u));
    yat_xaml_label_set_lines(shim_element(label), wrap ? 1 : 0, max_lines, lines.letter_spacing, lines.line_height);
    // Without wrapping the label is a single line whatever its line limit says.
    const bool single_line = !wrap || lines.max_lines == 1;
    if (fitting_allowed && single_line && lines.truncation) {
        double kept_width = 0.0;
        {
            auto fits = style_state().label_fits.write();
            LabelFit& fit = (*fits)[label];
            fit.full_text = std::string(text);
            fit.mode = *lines.truncation;
            // The width from an earlier fit survives new settings, so the text can be shortened at
            // once. Without a positive width, the label waits for fit_label_text to bring one.
            kept_width = fit.width;
        }
        if (kept_width > 0) fit_label_text(label, kept_width);
        return;
    }
    bool had_fit = false;
    {
        auto fits = style_state().label_fits.write();
        had_fit = fits->erase(label) != 0;
    }
    // A label that loses its fit may be showing shortened text, so the full text is put back.
    if (had_fit) set_text_and_name(label, text, text);
}

// Shows the full text if it fits, otherwise the longest shortened form found by binary search over
// the number of scalars kept. The width is stored first, for later text changes. Does nothing for
// a label without a fit.
void fit_label_text(NativeHandle label, double width) {
    std::optional<LabelFit> fit;
    {
        auto fits = style_state().label_fits.write();
        auto found = fits->find(label);
        if (found == fits->end()) return;
        found->second.width = width;
        fit = found->second;
    }
    const std::string& full = fit->full_text;
    if (fits_width(label, full, width)) {
        set_text_and_name(label, full, full);
        return;
    }
    const std::vector<std::string_view> scalars = split_scalars(full);
    const std::size_t n = scalars.size();
    std::size_t k = 0;
    if (n > 1) {
        std::size_t low = 0;
        // Keeping all n scalars is ruled out, since the full text was just found too wide.
        std::size_t high = n - 1;
        for (;;) {
            // With low 3 and high 4 this gives 4. The lower middle would give 3 again, and a
            // fitting 3 would leave the range unchanged forever. It also keeps k above 0, so k - 1
            // can't wrap.
            k = high + low - (high + low) / 2;  // the upper middle
            if (fits_width(label, shortened(scalars, k, fit->mode), width)) {
                low = k;
                if (k >= high) break;
            } else {
                high = k - 1;
                if (low >= high) {
                    k = low;
                    break;
                }
            }
        }
    }
    // If no scalar can be kept, k is 0 and the ellipsis stands alone, without being measured.
    set_text_and_name(label, shortened(scalars, k, fit->mode), full);
}

void label_text_changed(NativeHandle label, std::string_view text) {
    std::optional<std::uint64_t> node;
    {
        auto nodes = label_nodes().read();
        if (auto found = nodes->find(label); found != nodes->end()) node = found->second;
    }
    // Only a node that already has a remembered text is updated; none is started here.
    if (node && label_text_of(*node)) remember_label_text(*node, std::string(text));
    double width = 0.0;
    {
        auto fits = style_state().label_fits.write();
        auto found = fits->find(label);
        if (found == fits->end()) return;
        found->second.full_text = std::string(text);
        width = found->second.width;
    }
    if (width > 0) fit_label_text(label, width);
}

// Returns the full text even while a shortened form is shown. The flag is false when the label has
// no fit and is marked as having styled runs.
std::pair<std::string, bool> label_text(NativeHandle label) {
    if (auto fit = label_fit(label)) return {std::move(fit->full_text), true};
    std::string text = take_shim_text(yat_xaml_label_text(shim_element(label))).value_or(std::string());
    const bool plain = !style_state().labels_with_runs.read()->contains(label);
    return {std::move(text), plain};
}

bool has_label_fit(NativeHandle label) { return label_fit(label).has_value(); }

double label_fit_width(NativeHandle label) {
    const std::optional<LabelFit> fit = label_fit(label);
    return fit ? fit->width : 0.0;
}

// All bits set stands for a label with no node.
std::uint64_t label_node_or_none(NativeHandle label) {
    auto nodes = label_nodes().read();
    auto found = nodes->find(label);
    return found == nodes->end() ? ~std::uint64_t{0} : found->second;
}

}  // namespace yat::winui
