// The settings row's piece and layout.
#include <cmath>
#include <utility>

#include "settings_row_cards.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/piece_settings_xaml/settings_row.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::piece_settings::xaml {

namespace {

// Sizes a settings row, positions its text and control, and builds its node. `metrics` makes the
// decisions, and both `measure` and `place` call it, so for the same width the height and the
// positions agree. `build` creates the node with its layout first and only then learns the native
// handle, which reaches the layout through a cell they share; while the cell holds 0, `place`
// skips the shim.
constexpr double inset = 16;        // around the text, and between text and control
constexpr double text_floor = 140;  // the text width below which the row stacks
constexpr double minimum_height = 68;
constexpr double unproposed_width = 480;

}  // namespace

RowMetrics SettingsRowLayout::metrics(core::LayoutChildren& cx, std::span<const NodeId> children,
                                      double width) const {
    RowMetrics m;
    // A row narrower than 32 has no content width rather than a negative one.
    m.content_width = std::fmax(width - 2 * inset, 0.0);
    const double c = m.content_width;
    if (children.empty()) {
        // Measured for the card's sake; the text takes the whole width.
        (void)cx.intrinsic_size(core::Proposal{});
        m.text_width = c;
    } else {
        const NodeId accessory = children.front();
        double a = cx.measure_child(accessory, core::Proposal{}).width;
        // A filling control gets at least 45% of the content width, but that minimum never takes
        // the last 140 from the text: with c = 200 it is min(90, 60) = 60.
        if (cx.child_params(accessory).fills_width != 0)
            a = std::fmax(a, std::fmin(0.45 * c, std::fmax(c - text_floor, 0.0)));
        // A control wider than the content is cut to it: 150 in 100 gives 100.
        m.accessory_width = std::isnan(c) ? a : std::fmin(a, c);
        // Measured again at its final width, because the height may depend on the width.
        m.accessory_height = cx.measure_child(accessory, core::Proposal{m.accessory_width, std::nullopt}).height;
        const double natural_text = cx.intrinsic_size(core::Proposal{}).width;
        const double beside = std::fmax(c - m.accessory_width - inset, 0.0);
        // A control of no width needs no gap, so the text keeps the whole content width.
        const double available = m.accessory_width > 0 ? beside : c;
        // Text needs its natural width or 140, whichever is less. With 131.4 left, text of 100
        // stays beside the control and text of 200 goes above it.
        m.stacked = std::fmin(natural_text, text_floor) > available;
        m.text_width = m.stacked ? c : available;
    }
    // Comes last because the text's height depends on the width chosen above.
    m.text_height = cx.intrinsic_size(core::Proposal{m.text_width, std::nullopt}).height;
    return m;
}

core::Size SettingsRowLayout::measure(core::LayoutChildren& cx, std::span<const NodeId> children,
                                      core::Proposal proposal) const {
    const double width = proposal.width.value_or(unproposed_width);
    const RowMetrics m = metrics(cx, children, width);
    const double height = m.stacked ? m.text_height + inset + m.accessory_height
                                    : std::fmax(m.text_height, m.accessory_height);
    return {width, std::ceil(std::fmax(height + 2 * inset, minimum_height))};
}

void SettingsRowLayout::place(core::LayoutChildren& cx, std::span<const NodeId> children, core::Rect rect) const {
    const RowMetrics m = metrics(cx, children, rect.width);
    const core::NativeHandle card = *card_->read();
    // Only a card the renderer made is a shim element.
    if (card != 0)
        yat_settings_xaml_card_layout(reinterpret_cast<void*>(card), inset, m.stacked ? inset : 0, m.text_width,
                                      m.stacked ? m.text_height : rect.height);
    if (children.empty()) return;
    // Right-aligned, 16 from the edge: 480 - 16 - 60 = 404. In a narrow row it goes no further
    // left than 16.
    const double x = std::fmax(rect.width - inset - m.accessory_width, inset);
    // Stacked, a text 20 high puts the control at 52; beside the text, a control 32 high in a row
    // of 68 is centred at 18.
    const double y = m.stacked ? m.text_height + 2 * inset : std::fmax((rect.height - m.accessory_height) / 2, 0.0);
    cx.place_child(children.front(), {x, y, m.accessory_width, m.accessory_height});
}

SettingsRowPiece::SettingsRowPiece(CardProps props, pieces::TextSource title,
                                   std::optional<pieces::TextSource> subtitle, core::BoxedPiece accessory,
                                   core::HandlerBody on_tap)
    : props_(std::move(props)),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)),
      accessory_(std::move(accessory)),
      on_tap_(std::move(on_tap)) {}

NodeId SettingsRowPiece::build(const NodeId& parent) {
    auto card = core::make_shared_cell<core::NativeHandle>(0);
    core::LayoutParams params;
    params.fills_width = 1;
    const NodeId node = core::append_child_with_handlers(parent, row_card_kind, core::PropsRef::of(props_),
                                                         std::make_shared<SettingsRowLayout>(card), params, false);
    const std::optional<core::NativeHandle> view =
        core::with_tree([&](core::TreeHost& tree) { return tree.native_handle(node); });
    // `place` casts what the cell holds to a shim pointer, so a handle from another toolkit must
    // not get in.
    if (view && made_cards().contains(*view)) *card->write() = *view;
    if (accessory_) core::build_boxed_piece(std::move(accessory_), node);
    if (on_tap_) core::attach_event_handler(node, std::move(on_tap_));
    // The sources, the accessory and the handler are moved out along the way, so a piece can be
    // built only once.
    bind_card_text(node, std::move(title_), std::move(subtitle_));
    return node;
}

}  // namespace yat::piece_settings::xaml
