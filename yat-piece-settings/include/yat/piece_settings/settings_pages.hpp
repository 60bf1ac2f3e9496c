// The settings window's pages as pieces: one piece per row (its control bound to
// the row's signals), a card per section, a column of sections per group, the
// scrolled page of a group, the row that opens a group on the stack layout's root
// page, and the list steps that decide which records reach them.
//
// A row without an icon is first offered to the native row renderer installed on
// this thread (none answers until the host has one); the layout here is the
// portable one, used for rows with an icon and for what the renderer declines.
// Every control's enabled state follows the row's `enabled` source, asked each
// time; the row's element id goes to the row's control (to the value label of a
// stepper, whose buttons get "pref_decrement" / "pref_increment" keyed by the
// row's whole id text). A row's `visible` and a group's `available` closures are
// asked when a page is built; a group with dynamic sections rebuilds its page
// whenever what they read changes.
//
//     core::build_boxed_piece(settings_group_page(state, state->groups[0], true), window_root);
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/core/piece/piece.hpp"
#include "yat/pieces/inputs/picker.hpp"
#include "yat/piece_settings/settings_registry.hpp"

namespace yat::piece_settings {

using State = std::shared_ptr<SettingsState>;

// ---- Rows -------------------------------------------------------------------------------

core::BoxedPiece render_settings_row(const State& state, const SettingsRow& row);
// The label, with the detail in a smaller secondary line under it.
core::BoxedPiece row_title_column(const SettingsRow& row);
// The title (at most 360 wide) and the control, 12 apart, filling the width.
core::BoxedPiece row_layout(core::BoxedPiece title, core::BoxedPiece control);

// "−" and "+": a step down to at least `min`, up to at most `max` (a NaN bound
// leaves the result unclamped), each enabled while `enabled` holds and the value
// is above `min` / below `max` (a NaN bound keeps that button disabled).
std::pair<core::BoxedPiece, core::BoxedPiece> stepper_buttons(reactive::Signal<double> value, double step, double min,
                                                              double max, std::optional<BoolSource> enabled);
// The integer part as decimal text: saturated to 64 bits, NaN as 0.
std::string stepper_label_text(double value);
// A turning progress indicator that stands only while `busy` holds.
core::BoxedPiece busy_indicator(BoolSource busy);
// "−", the value label and "+", 8 apart; with a row id the buttons are keyed by it.
core::BoxedPiece stepper_control(reactive::Signal<double> value, core::BoxedPiece minus, core::BoxedPiece plus,
                                 const std::optional<core::ElementId>& row_id);

// ---- Native rows --------------------------------------------------------------------------

// Builds a row without an icon as the host's own control, or answers none.
using NativeRowRenderer = std::function<core::BoxedPiece(const State&, const SettingsRow&)>;
// Replaces this thread's renderer; an empty one declines every row.
void install_native_row_renderer(NativeRowRenderer renderer);

// ---- Sections and groups ------------------------------------------------------------------

// The pieces of the visible rows, in order.
std::vector<core::BoxedPiece> section_row_pieces(const State& state, const std::vector<SettingsRow>& rows);
// The section's card with its header and footer; none when no row is visible.
std::optional<core::BoxedPiece> section_piece(const State& state, const SettingsSection& section);
// The group's section cards and footer, 16 apart, keyed "prefs_group" by its id.
core::BoxedPiece group_sections_column(const State& state, const SettingsGroup& group);
// The column padded (20 when `padded`, else 16) in a scroll; with dynamic sections
// a region rebuilt from a fresh materialisation whenever what it read changes.
core::BoxedPiece settings_group_page(const State& state, const SettingsGroup& group, bool padded);
// The picture, the title (and subtitle) and "›"; a tap pushes the group's page.
core::BoxedPiece group_navigation_row(const State& state, const SettingsGroup& group);
std::vector<core::BoxedPiece> group_navigation_rows(const State& state, const std::vector<const SettingsGroup*>& groups);

// A group's page source: each call counts (the first answers 1) and materialises
// the group afresh.
using GroupPageSource = std::shared_ptr<const std::function<std::pair<std::shared_ptr<const SettingsGroup>, std::uint64_t>()>>;
GroupPageSource group_page_source(SettingsGroup group);

// ---- List steps ---------------------------------------------------------------------------

// The available groups, in order, each asked once; `without_own_card` skips the
// groups with a card of their own without asking them.
std::vector<const SettingsGroup*> visible_groups(const std::vector<SettingsGroup>& groups, bool without_own_card = false);
// One SVG path per group: a built-in symbol's, else the empty text.
std::vector<std::string> sidebar_symbol_paths(const std::vector<const SettingsGroup*>& groups);
// The paths joined by U+001F, as the native sidebar takes them.
std::string joined_sidebar_symbols(const std::vector<const SettingsGroup*>& groups);
// Each label with its position, from 0.
std::vector<pieces::PickerOption<std::uint64_t>> numbered_options(const std::vector<TextSource>& labels);

}  // namespace yat::piece_settings
