/*
 * Turns a SettingsRow into a tree of pieces. render_settings_row is the entry: a row with an icon
 * goes to icon_row, other rows are offered to the installed native renderer, and what that leaves
 * falls to portable_row, which picks a builder by the row's kind. The builders bind their controls
 * to the row's own signals and sources, so later changes show without a rebuild. Where a control
 * has a separate title, row_title_column and row_layout put the two side by side. The installed
 * renderer lives in the settings record and is the one thing kept between calls.
 */
#include "yat/piece_settings/settings_pages.hpp"

#include <cmath>

#include "yat/piece_settings/page_pieces.hpp"
#include "registry/settings_record.hpp"
#include "yat/base/convert.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/piece_settings/element_ids.hpp"
#include "yat/piece_settings/row_handlers.hpp"
#include "yat/pieces/dialogs/clipboard_text.hpp"
#include "yat/pieces/image/image.hpp"
#include "yat/pieces/leaves/button.hpp"
#include "yat/pieces/leaves/slider.hpp"
#include "yat/pieces/leaves/text_field.hpp"
#include "yat/pieces/leaves/toggle.hpp"
#include "yat/pieces/structure/switch.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::piece_settings {

namespace {

using core::BoxedPiece;
using detail::box;
using detail::label_piece;
using detail::stack_piece;

constexpr std::string_view minus_sign = "\u2212";

// Hands on the source itself, not its present value, so a control keeps following a reactive
// condition after it is built. A row without a condition counts as enabled.
BoolSource row_enabled(const SettingsRow& row) {
    if (!row.enabled) return true;
    return *row.enabled;
}

// The id goes on the piece passed in, so the caller decides what it names: the toggle itself in
// toggle_control, but the whole tappable stack in navigation_control. Without an id the piece
// comes back undecorated.
BoxedPiece with_row_id(BoxedPiece piece, const SettingsRow& row) {
    if (!row.element_id) return piece;
    return core::box_piece(core::decorate(std::move(piece)).element_id(*row.element_id));
}

BoxedPiece detail_label(const TextSource& text) { return label_piece(text, 8, true); }

BoxedPiece toggle_control(const SettingsRow& row, const kind::Toggle& toggle) {
    pieces::Toggle piece(reactive::make_binding_cell(toggle.value));
    piece.enabled = row_enabled(row);
    return row_layout(row_title_column(row), with_row_id(box(std::move(piece)), row));
}

BoxedPiece picker_control(const SettingsRow& row, const kind::Picker& picker) {
    pieces::Picker<std::uint64_t> piece(pieces::optional_key_binding(picker.selection), numbered_options(picker.labels));
    piece.enabled = row_enabled(row);
    piece.style = static_cast<std::uint8_t>(picker.segmented ? pieces::PickerStyle::Segmented : pieces::PickerStyle::Menu);
    return row_layout(row_title_column(row), with_row_id(box(std::move(piece)), row));
}

// The row id is put on the slider before the width and the value label are added, so it names the
// slider and not the pair. The label is built only if the row has a format.
BoxedPiece slider_control(const SettingsRow& row, const kind::Slider& slider) {
    pieces::Slider piece(reactive::make_binding_cell(slider.value), slider.min, slider.max);
    piece.step = slider.step;
    piece.enabled = row_enabled(row);
    BoxedPiece control = core::box_piece(
        core::decorate(with_row_id(box(std::move(piece)), row)).min_width(200.0).max_width(200.0));
    if (slider.format) {
        // value.get() inside computed subscribes the label, so the text follows the slider. The
        // lambda holds its own copies because it can run after this function has returned.
        auto value_label = core::decorate(box(pieces::Label(pieces::computed(
                                              [value = slider.value, format = slider.format] {
                                                  return (*format)(value.get());
                                              }))))
                               .size(52.0);
        // Keyed by the row id's text, so the value labels of two sliders stay apart as long as
        // their row ids differ.
        if (row.element_id)
            value_label = std::move(value_label)
                              .element_id(core::keyed_element_id(declared_element_id("pref_value"), row.element_id->text));
        std::vector<BoxedPiece> items;
        items.push_back(std::move(control));
        items.push_back(core::box_piece(std::move(value_label)));
        control = stack_piece(std::move(items), 8, core::StackAxis::horizontal, core::StackAlignment::center);
    }
    return row_layout(row_title_column(row), std::move(control));
}

BoxedPiece text_field_control(const SettingsRow& row, const kind::TextField& field) {
    pieces::TextField piece(reactive::make_binding_cell(field.text));
    piece.placeholder = field.placeholder;
    piece.secure = field.secure;
    piece.enabled = row_enabled(row);
    auto control = core::decorate(with_row_id(box(std::move(piece)), row))
                       .push_flex(core::FlexAxis::horizontal)
                       .min_width(160.0);
    return row_layout(row_title_column(row), core::box_piece(std::move(control)));
}

// The row's label is the button's own text, so no title column is built; a detail text takes the
// title's place. The row id stays on the button even when the busy indicator stands beside it.
BoxedPiece action_control(const SettingsRow& row, const kind::Action& action) {
    pieces::Button button(row.label);
    // Both conditions are read inside computed, so the button follows them live. With enabled true
    // and busy true the result is true && !true, so the button is off; without a busy source only
    // enabled counts.
    button.enabled = pieces::computed([enabled = row.enabled, busy = action.busy] {
        return evaluate(enabled) && !(busy && pieces::read(*busy));
    });
    button.action = std::make_shared<const std::function<void()>>(action_press(row.label, action));
    BoxedPiece control = with_row_id(box(std::move(button)), row);
    if (action.busy) {
        std::vector<BoxedPiece> items;
        items.push_back(busy_indicator(*action.busy));
        items.push_back(std::move(control));
        control = stack_piece(std::move(items), 8, core::StackAxis::horizontal, core::StackAlignment::center);
    }
    if (row.detail) return row_layout(detail_label(*row.detail), std::move(control));
    return control;
}

BoxedPiece link_control(const SettingsRow& row, const kind::Link& link) {
    pieces::Label label(row.label);
    label.link = link.url;
    BoxedPiece control = with_row_id(box(std::move(label)), row);
    if (row.detail) return row_layout(detail_label(*row.detail), std::move(control));
    return control;
}

BoxedPiece navigation_control(const State& state, const SettingsRow& row, const kind::Navigation& navigation) {
    std::vector<BoxedPiece> items;
    items.push_back(row_title_column(row));
    items.push_back(label_piece(TextSource(std::string("\u203A")), 6, true));
    auto stack = core::decorate(stack_piece(std::move(items), 12, core::StackAxis::horizontal, core::StackAlignment::center))
                     .push_flex(core::FlexAxis::horizontal)
                     .on_tap(navigation_row_handler(state, row.label, navigation.page));
    return with_row_id(core::box_piece(std::move(stack)), row);
}

BoxedPiece value_control(const SettingsRow& row, const kind::Value& value) {
    BoxedPiece control = label_piece(value.text, 6, true);
    if (value.copyable) {
        pieces::Button copy{TextSource(std::string())};
        copy.image = std::optional<spec::MenuImage>(spec::MenuImage::symbol(37));
        copy.icon_only = true;
        // The text is read at the press, so a changing value is copied as it stands then, not as
        // it was at build time.
        copy.action = std::make_shared<const std::function<void()>>(
            [text = value.text] { (void)pieces::clipboard_set_text(pieces::read_untracked(text)); });
        std::vector<BoxedPiece> items;
        items.push_back(std::move(control));
        items.push_back(box(std::move(copy)));
        control = stack_piece(std::move(items), 4, core::StackAxis::horizontal, core::StackAlignment::center);
    }
    return row_layout(row_title_column(row), with_row_id(std::move(control), row));
}

// There is no catch-all handler, so a kind added to the variant without a handler here fails to
// compile. std::visit also needs one common return type, which is why the handlers yield a
// BoxedPiece.
BoxedPiece portable_row(const State& state, const SettingsRow& row) {
    return std::visit(
        Overloaded{
            [&](const kind::Toggle& k) { return toggle_control(row, k); },
            [&](const kind::Picker& k) { return picker_control(row, k); },
            [&](const kind::Slider& k) { return slider_control(row, k); },
            [&](const kind::Stepper& k) {
                auto [minus, plus] = stepper_buttons(k.value, k.step, k.min, k.max, row.enabled);
                return row_layout(row_title_column(row),
                                  stepper_control(k.value, std::move(minus), std::move(plus), row.element_id));
            },
            [&](const kind::TextField& k) { return text_field_control(row, k); },
            [&](const kind::Action& k) { return action_control(row, k); },
            [&](const kind::Link& k) { return link_control(row, k); },
            [&](const kind::Navigation& k) { return navigation_control(state, row, k); },
            [&](const kind::Value& k) { return value_control(row, k); },
            [&](const kind::Note&) { return with_row_id(label_piece(row.label, 8, true), row); },
            [&](const kind::Custom& k) {
                return with_row_id(k.build ? (*k.build)() : pieces::empty_piece(), row);
            },
        },
        row.kind);
}

// The caller must have checked row.icon, which is dereferenced here without a test. A link becomes
// one tappable stack whose handler also takes the enabled source and the confirmation; for other
// kinds the icon is put in front of what portable_row builds.
BoxedPiece icon_row(const State& state, const SettingsRow& row) {
    BoxedPiece icon = detail::picture(*row.icon, 40, 9);
    std::vector<BoxedPiece> items;
    items.push_back(std::move(icon));
    if (const auto* link = std::get_if<kind::Link>(&row.kind)) {
        items.push_back(row_title_column(row));
        items.push_back(label_piece(TextSource(std::string("\u2197")), 6, true));
        auto stack = core::decorate(stack_piece(std::move(items), 12, core::StackAxis::horizontal,
                                                core::StackAlignment::center))
                         .push_flex(core::FlexAxis::horizontal)
                         .on_tap(link_row_handler(link->url, row.enabled, link->confirmation));
        return with_row_id(core::box_piece(std::move(stack)), row);
    }
    items.push_back(portable_row(state, row));
    return core::box_piece(
        core::decorate(stack_piece(std::move(items), 12, core::StackAxis::horizontal, core::StackAlignment::center))
            .push_flex(core::FlexAxis::horizontal));
}

}  // namespace

// ---- Rows ----------------------------------------------------------------------------------

BoxedPiece render_settings_row(const State& state, const SettingsRow& row) {
    // Rows with an icon never reach the native renderer. For the others, the renderer may decline
    // a row by returning an empty piece, and the portable version is built instead.
    if (row.icon) return icon_row(state, row);
    NativeRowRenderer renderer = detail::settings_record().native_rows;  // a copy: it may reach the record
    if (renderer) {
        if (BoxedPiece native = renderer(state, row)) return native;
    }
    return portable_row(state, row);
}

BoxedPiece row_title_column(const SettingsRow& row) {
    BoxedPiece title = label_piece(row.label, 6, false);
    if (!row.detail) return title;
    std::vector<BoxedPiece> items;
    items.push_back(std::move(title));
    items.push_back(detail_label(*row.detail));
    return stack_piece(std::move(items), 2, core::StackAxis::vertical, core::StackAlignment::start);
}

BoxedPiece row_layout(BoxedPiece title, BoxedPiece control) {
    std::vector<BoxedPiece> items;
    items.push_back(core::box_piece(core::decorate(std::move(title)).max_width(360.0)));
    items.push_back(std::move(control));
    return core::box_piece(
        core::decorate(stack_piece(std::move(items), 12, core::StackAxis::horizontal, core::StackAlignment::center))
            .push_flex(core::FlexAxis::horizontal));
}

// Each button guards one bound twice: it is disabled at the bound, and its action clamps the last
// step. With value 9, step 2 and max 10, plus computes 11 and stores 10, after which value < max
// is false and plus is disabled. With value 1, step 2 and min 0, minus computes -1 and stores 0.
std::pair<BoxedPiece, BoxedPiece> stepper_buttons(reactive::Signal<double> value, double step, double min, double max,
                                                  std::optional<BoolSource> enabled) {
    // fmax / fmin pass the other number over a NaN bound: the step stays unclamped.
    pieces::Button minus{TextSource(std::string(minus_sign))};
    minus.enabled = pieces::computed([value, min, enabled] { return evaluate(enabled) && value.get() > min; });
    minus.action = std::make_shared<const std::function<void()>>(
        [value, step, min] { value.set(std::fmax(value.get_untracked() - step, min)); });
    pieces::Button plus{TextSource(std::string("+"))};
    plus.enabled = pieces::computed([value, max, enabled] { return evaluate(enabled) && value.get() < max; });
    plus.action = std::make_shared<const std::function<void()>>(
        [value, step, max] { value.set(std::fmin(value.get_untracked() + step, max)); });
    return {box(std::move(minus)), box(std::move(plus))};
}

// The value passes through a 64-bit integer, so a step of 0.5 changes the signal without a
// fraction ever showing.
std::string stepper_label_text(double value) { return std::to_string(saturating_cast<std::int64_t>(value)); }

// With a row id, the label takes that id itself and the buttons take ids keyed by its text, so the
// three stay distinct. Without one, no ids are set here.
BoxedPiece stepper_control(reactive::Signal<double> value, BoxedPiece minus, BoxedPiece plus,
                           const std::optional<core::ElementId>& row_id) {
    auto label = core::decorate(box(pieces::Label(pieces::computed([value] { return stepper_label_text(value.get()); }))));
    if (row_id) {
        minus = core::box_piece(core::decorate(std::move(minus))
                                    .element_id(core::keyed_element_id(declared_element_id("pref_decrement"), row_id->text)));
        plus = core::box_piece(core::decorate(std::move(plus))
                                   .element_id(core::keyed_element_id(declared_element_id("pref_increment"), row_id->text)));
        label = std::move(label).element_id(*row_id);
    }
    std::vector<BoxedPiece> items;
    items.push_back(std::move(minus));
    items.push_back(core::box_piece(std::move(label)));
    items.push_back(std::move(plus));
    return stack_piece(std::move(items), 8, core::StackAxis::horizontal, core::StackAlignment::center);
}

// The switch key is either true or absent, never false, so the second function can ignore its
// argument.
BoxedPiece busy_indicator(BoolSource busy) {
    return pieces::Switch<bool>::make(
        [busy = std::move(busy)]() -> std::optional<bool> {
            if (pieces::read(busy)) return true;
            return std::nullopt;
        },
        [](const bool&) -> BoxedPiece {
            pieces::Progress progress;
            progress.animating = true;
            return box(std::move(progress));
        });
}

void install_native_row_renderer(NativeRowRenderer renderer) {
    // The old renderer is destroyed on return, when the record already holds the new one, so code
    // run by its destructor finds the new renderer in place. Installing an empty renderer brings
    // back the portable rows.
    NativeRowRenderer previous = std::exchange(detail::settings_record().native_rows, std::move(renderer));
}

// The key of an option is its position: labels System, English, Deutsch get 0, 1, 2. Reordering or
// inserting labels therefore changes what an existing selection means.
std::vector<pieces::PickerOption<std::uint64_t>> numbered_options(const std::vector<TextSource>& labels) {
    std::vector<pieces::PickerOption<std::uint64_t>> options;
    options.reserve(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) options.push_back({static_cast<std::uint64_t>(i), labels[i]});
    return options;
}

}  // namespace yat::piece_settings
