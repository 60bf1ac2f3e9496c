// What a settings row becomes as a native row: the card's texts, symbol and
// flags, the control beside it, and what a tap on the card does.
#include <utility>

#include "yat/piece_settings/page_pieces.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/piece_settings/row_handlers.hpp"
#include "yat/piece_settings_xaml/settings_row.hpp"
#include "yat/pieces/decorators/sidebar_symbols.hpp"
#include "yat/pieces/leaves/button.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/leaves/slider.hpp"
#include "yat/pieces/leaves/text_field.hpp"
#include "yat/pieces/leaves/toggle.hpp"
#include "yat/reactive/value_binding.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::piece_settings::xaml {

namespace {

using core::BoxedPiece;
using detail::box;
using detail::label_piece;
using detail::stack_piece;

// Turns the description of a settings row into a SettingsRowPiece. `build_control_row` collects
// the row's texts in a RowParts, and `fill_kind` then changes it by the row's kind: a kind with a
// control sets the accessory, while a link without a detail and a navigation row make the card
// itself clickable and set `on_tap`. What was collected is then moved into the piece, so a
// decision that depends on it is taken before the move. `install_settings_rows` registers
// `build_control_row` as the native row renderer.
constexpr std::uint32_t open_link_glyph = 0xE8A7;
constexpr std::uint32_t chevron_glyph = 0xE974;

// A row that names no enabled source gets a constant true, so the controls can take a source
// without a check of their own.
BoolSource enabled_source(const SettingsRow& row) { return row.enabled ? *row.enabled : BoolSource(true); }

// What a control row needs besides its control.
struct RowParts {
    CardProps props;
    // Starts as the row's label; `detail_only` empties it together with `props.title`.
    pieces::TextSource title;
    // Stays null when the card itself is what the user taps.
    BoxedPiece accessory;
    // Stays empty unless the card itself takes the tap; `build_control_row` tests it to decide
    // whether the row node carries the id.
    core::HandlerBody on_tap;
};

// The control carries the row's id; the named controls are labelled by the row.
BoxedPiece control(BoxedPiece piece, const SettingsRow& row, bool labelled) {
    auto decorated = core::decorate(std::move(piece));
    // The closure holds the label's source rather than its present text, so a call reads the text
    // of that moment. The read is untracked, so it subscribes nothing.
    if (labelled)
        decorated = std::move(decorated).accessibility_label(
            [label = row.label] { return pieces::read_untracked(label); });
    if (row.element_id) decorated = std::move(decorated).element_id(*row.element_id);
    return core::box_piece(std::move(decorated));
}

BoxedPiece beside(BoxedPiece first, BoxedPiece second) {
    // A braced vector initializer would copy the pieces; pushing moves each one in.
    std::vector<BoxedPiece> items;
    items.push_back(std::move(first));
    items.push_back(std::move(second));
    return stack_piece(std::move(items), 8, core::StackAxis::horizontal, core::StackAlignment::center);
}

BoxedPiece slider_accessory(const SettingsRow& row, const kind::Slider& slider) {
    pieces::Slider piece(reactive::make_binding_cell(slider.value), slider.min, slider.max);
    piece.step = slider.step;
    piece.enabled = enabled_source(row);
    // The id and the label go onto the slider first; the flex and the minimum width of 140 are
    // wrapped around that.
    BoxedPiece bare = core::box_piece(
        core::decorate(control(box(std::move(piece)), row, true)).push_flex(core::FlexAxis::horizontal).min_width(140.0));
    // Without a format there is no value text, so the slider is the accessory by itself instead of
    // half of a pair.
    if (!slider.format) return bare;
    // Computed from the same source the slider is bound to, so the text follows the slider. The
    // closure copies the source and the format because it can run after the reference to this
    // row's kind has ended.
    BoxedPiece value = box(pieces::Label(
        pieces::computed([value = slider.value, format = slider.format] { return (*format)(value.get()); })));
    return beside(std::move(bare), std::move(value));
}

BoxedPiece button_accessory(const SettingsRow& row, const kind::Action& action) {
    pieces::Button button(row.label);
    button.style = core::ButtonStyle::plain(3);
    // Enabled true with busy true gives false, so the button is off while its action is busy. A
    // row that is not enabled ends the test before busy is read, and an action without a busy
    // source depends on the row alone.
    button.enabled = pieces::computed([enabled = row.enabled, busy = action.busy] {
        return evaluate(enabled) && !(busy && pieces::read(*busy));
    });
    button.action = std::make_shared<const std::function<void()>>(action_press(row.label, action));
    // Not labelled by the row, since the button already shows the row's label as its own text.
    BoxedPiece piece = control(box(std::move(button)), row, false);
    if (!action.busy) return piece;
    // The indicator comes first in the stack, and the row's id stays on the button alone.
    return beside(busy_indicator(*action.busy), std::move(piece));
}

// The card shows only the detail; the label moves to the control.
void detail_only(RowParts& parts) {
    // Both forms of the title have to go: `props.title` is what the card is created with, and
    // `title` is the source bound to the card afterwards. With only one emptied, the card would
    // still be given the label at creation or through the binding.
    parts.props.title.clear();
    parts.title = pieces::TextSource(std::string());
}

// Expects `parts` to hold the row's label and detail already and changes only what the kind needs.
// There is no catch-all handler, so a new alternative in the variant needs its own handler here.
void fill_kind(RowParts& parts, const State& state, const SettingsRow& row) {
    std::visit(
        Overloaded{
            [&](const kind::Toggle& k) {
                pieces::Toggle piece(reactive::make_binding_cell(k.value));
                piece.enabled = enabled_source(row);
                parts.accessory = control(box(std::move(piece)), row, true);
            },
            [&](const kind::Picker& k) {
                pieces::Picker<std::uint64_t> piece(pieces::optional_key_binding(k.selection),
                                                    numbered_options(k.labels));
                piece.enabled = enabled_source(row);
                piece.style = static_cast<std::uint8_t>(k.segmented ? pieces::PickerStyle::Segmented
                                                                    : pieces::PickerStyle::Menu);
                parts.accessory = control(box(std::move(piece)), row, true);
            },
            [&](const kind::Slider& k) { parts.accessory = slider_accessory(row, k); },
            [&](const kind::Stepper& k) {
                // Does not pass through `control`: the enabled source goes to the two buttons and
                // the row's id to `stepper_control`.
                auto [minus, plus] = stepper_buttons(k.value, k.step, k.min, k.max, row.enabled);
                parts.accessory = stepper_control(k.value, std::move(minus), std::move(plus), row.element_id);
            },
            [&](const kind::TextField& k) {
                pieces::TextField piece(reactive::make_binding_cell(k.text));
                piece.placeholder = k.placeholder;
                piece.secure = k.secure;
                piece.enabled = enabled_source(row);
                parts.accessory = core::box_piece(core::decorate(control(box(std::move(piece)), row, true))
                                                      .push_flex(core::FlexAxis::horizontal)
                                                      .min_width(160.0));
            },
            [&](const kind::Action& k) {
                parts.accessory = button_accessory(row, k);
                // Without a detail the card keeps the label, which the button shows too. With the
                // detail "More" the card shows only "More" beside the button.
                if (row.detail) detail_only(parts);
            },
            [&](const kind::Link& k) {
                // The card itself is the link here, and the return leaves the accessory null.
                if (!row.detail) {
                    parts.props.glyph = open_link_glyph;
                    parts.props.clickable = true;
                    parts.on_tap = link_row_handler(k.url, row.enabled, k.confirmation);
                    return;
                }
                detail_only(parts);
                pieces::Label label(row.label);
                label.link = k.url;
                parts.accessory = control(box(std::move(label)), row, false);
            },
            [&](const kind::Navigation& k) {
                parts.props.glyph = chevron_glyph;
                parts.props.clickable = true;
                parts.on_tap = navigation_row_handler(state, row.label, k.page);
            },
            [&](const kind::Value& k) {
                BoxedPiece value = label_piece(k.text, 6, true);
                // The tap belongs to the value and not to the card, so `parts.on_tap` stays empty
                // and the id goes onto the value below.
                if (k.copyable) value = core::box_piece(core::decorate(std::move(value)).on_tap(copy_row_handler(k.text)));
                parts.accessory = control(std::move(value), row, false);
            },
            [&](const kind::Note&) {},
            [&](const kind::Custom&) {},
        },
        row.kind);
}

}  // namespace

BoxedPiece build_control_row(const State& state, const SettingsRow& row) {
    // Decided before any parts are made, so the two empty handlers in `fill_kind` are not reached
    // from here.
    if (std::holds_alternative<kind::Note>(row.kind) || std::holds_alternative<kind::Custom>(row.kind)) return nullptr;
    // The texts are read once, untracked, for the card's first props; the sources themselves go to
    // the piece, which binds them.
    RowParts parts{
        CardProps{pieces::read_untracked(row.label), row.detail ? pieces::read_untracked(*row.detail) : std::string(), 0,
                  false, false},
        row.label, nullptr, {}};
    fill_kind(parts, state, row);
    // Has to be taken before `on_tap` is moved into the piece on the next line.
    const bool row_has_action = static_cast<bool>(parts.on_tap);
    BoxedPiece piece = std::make_unique<SettingsRowPiece>(std::move(parts.props), std::move(parts.title), row.detail,
                                                          std::move(parts.accessory), std::move(parts.on_tap));
    // A card with its own tap has no control to carry the row's id, so the row node carries it.
    // For the other rows the id is already on the control, and setting it here as well would use
    // it twice.
    if (row_has_action && row.element_id) piece = core::box_piece(core::decorate(std::move(piece)).element_id(*row.element_id));
    return piece;
}

void install_settings_rows() {
    install_native_row_renderer(&build_control_row);
    pieces::set_sidebar_symbols_sink(&yat_settings_xaml_sidebar_symbols);
}

}  // namespace yat::piece_settings::xaml
