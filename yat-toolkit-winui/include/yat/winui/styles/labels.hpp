// Label colour, line limits, fitting and styled runs.
//
// A single-line label with truncation is fitted by the backend: it keeps the
// full text and the last width the layout gave it (`LabelFit`) and shows the
// longest shortened text that fits, with "…" at the end (mode 0), the start
// (mode 1) or the middle (else); the accessible name always stays the full text.
// A label whose text was last set with runs is marked, so reading its text back
// says it is not plain. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yat/core/tree/tree_types.hpp"
#include "yat/spec/color.hpp"
#include "yat/spec/text_run.hpp"

namespace yat::winui {

using core::NativeHandle;

struct LabelFit {
    std::string full_text;
    double width = 0.0;     // the last available width; 0 before the first layout
    std::uint8_t mode = 0;  // 0 tail, 1 head, else middle
};

struct LabelLines {
    double letter_spacing = 0.0;
    double line_height = 0.0;
    std::uint32_t max_lines = 0;  // 0: no limit
    std::optional<std::uint8_t> truncation;  // the fitting mode; none: the label is not truncated
};

// Which node a label belongs to (its link callbacks' context).
void remember_label_node(NativeHandle label, std::uint64_t node);
// Forgets a released label's node and the node's selectable text (a label is
// never rebuilt, so no other element shows its node).
void forget_label_node(NativeHandle label);
// The label's node; all bits set when none was recorded.
std::uint64_t label_node_or_none(NativeHandle label);

void apply_label_color(NativeHandle label, const spec::Color& color);
void apply_label_lines(NativeHandle label, bool wrap, const LabelLines& lines, std::string_view text,
                       bool fitting_allowed);
void fit_label_text(NativeHandle label, double width);
void label_text_changed(NativeHandle label, std::string_view text);
// The label's full text and whether it is plain (not fitted text is read back from the shim).
std::pair<std::string, bool> label_text(NativeHandle label);
bool has_label_fit(NativeHandle label);
// The width the label was last fitted to; 0 when not fitted (or not yet laid out).
double label_fit_width(NativeHandle label);

// Runs: registers a theme observer when a run's colour follows the theme, then writes.
void set_styled_text(NativeHandle label, std::string text, std::vector<spec::TextRun> runs);
void write_runs(NativeHandle label, std::string_view text, std::span<const spec::TextRun> runs,
                const spec::Theme& theme);
// The run's relative size as the shim takes it: per mille, rounded, saturated, NaN 0.
std::int32_t size_per_mille(double scale) noexcept;

}  // namespace yat::winui
