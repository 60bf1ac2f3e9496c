// The settings row on the WinUI toolkit: a "yat-piece-settings.row" node drawn
// by the shim's native settings card, with at most one child, the row's control
// (the accessory), placed beside the card's text or below it.
//
// The renderer table is what the application hands the backend at start-up,
// first among the tables. `SettingsRowPiece` builds the node; its layout keeps
// 16 around the text, 16 between text and control, and rows at least 68 high,
// whole numbers. Over any other toolkit the piece never calls the shim: the card
// handle is known only for nodes the renderer made.
//
//     auto piece = std::make_unique<SettingsRowPiece>(CardProps{"Sync", "", 0, false, false},
//                                                     row.label, row.detail, std::move(toggle), nullptr);
//
// `build_control_row` makes the row of a settings row without an image; none
// for a row with nothing to show natively (a note or a custom row), which the
// settings pages then build from generic pieces. `install_settings_rows` makes
// it this thread's native row renderer and sends the settings sidebar's symbols
// to the shim (the application calls it before the run).
//
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/piece_settings/row_card.hpp"
#include "yat/piece_settings/settings_pages.hpp"
#include "yat/winui/renderers/renderers.hpp"

namespace yat::piece_settings::xaml {

// The renderers this library contributes, settings row first.
winui::RendererTable renderer_table();
winui::PieceRenderer settings_row_renderer();

// Sizes of one row at a width, from its card and its control.
struct RowMetrics {
    double content_width = 0;     // the row less 16 on each side
    double accessory_width = 0;   // 0 without a control
    double accessory_height = 0;  // 0 without a control
    double text_width = 0;
    double text_height = 0;
    bool stacked = false;  // the control goes below the text
};

// The row's layout; `card` is the native card once the node has one (0 for none).
class SettingsRowLayout final : public core::Layout {
public:
    explicit SettingsRowLayout(core::SharedCell<core::NativeHandle> card) : card_(std::move(card)) {}
    RowMetrics metrics(core::LayoutChildren& cx, std::span<const NodeId> children, double width) const;
    core::Size measure(core::LayoutChildren& cx, std::span<const NodeId> children,
                       core::Proposal proposal) const override;
    void place(core::LayoutChildren& cx, std::span<const NodeId> children, core::Rect rect) const override;
    std::optional<double> baseline(core::LayoutChildren&, std::span<const NodeId>, double, double) const override {
        return std::nullopt;
    }
    // Placing lays the native card's text out too, at what it shows then.
    bool places_by_unmarked_state() const override { return true; }

private:
    core::SharedCell<core::NativeHandle> card_;
};

class SettingsRowPiece final : public core::Piece {
public:
    SettingsRowPiece(CardProps props, pieces::TextSource title, std::optional<pieces::TextSource> subtitle,
                     core::BoxedPiece accessory, core::HandlerBody on_tap);
    NodeId build(const NodeId& parent) override;

private:
    CardProps props_;
    pieces::TextSource title_;
    std::optional<pieces::TextSource> subtitle_;
    core::BoxedPiece accessory_;
    core::HandlerBody on_tap_;
};

core::BoxedPiece build_control_row(const State& state, const SettingsRow& row);
void install_settings_rows();

}  // namespace yat::piece_settings::xaml
