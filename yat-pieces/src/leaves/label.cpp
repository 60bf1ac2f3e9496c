// Building a label: its node, its link and selection handlers and its bindings.
#include <algorithm>
#include <tuple>

#include "yat/base/guarded.hpp"
#include "yat/core/appearance/appearance.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/decorators/accessibility.hpp"
#include "yat/pieces/leaves/label.hpp"

namespace yat::pieces {

namespace {

// Shared by the build, the bindings and the selection handler.
struct LabelState {
    explicit LabelState(LabelStyle initial) : style(std::move(initial)) {}

    // Styles `text` and remembers what was styled and what is shown.
    spec::StyledText restyle(std::string_view text, std::span<const spec::TextRun> runs) {
        spec::StyledText shown;
        {
            // The read guard ends with this block, before the two texts are written, so no two of
            // the guards are held at once.
            auto current = style.read();
            shown = style_label_text(*current, text, runs);
        }
        *source_text.write() = std::string(text);
        *rendered_text.write() = shown.text;
        return shown;
    }

    // Changed after the build by the scale binding, so that text arriving later is styled with the
    // newest scale.
    Guarded<LabelStyle> style;
    Guarded<std::string> source_text;    // before markdown parsing
    Guarded<std::string> rendered_text;  // as shown
};

using LayoutValues = std::tuple<double, double, std::uint32_t, bool>;

// `relayout` is true for patches that can change the label's size, such as text, font and spacing,
// and false for the colour.
void send(NodeId node, core::LabelPatch patch, bool relayout) {
    core::with_tree([&](core::TreeHost& tree) {
        tree.update_props(node, core::BoxedProps::make(std::move(patch)), relayout);
    });
}

// The plain form drops the runs, so `styled` has to be true for a label whose later texts can
// carry them.
core::LabelPatch text_patch(spec::StyledText shown, bool styled) {
    if (styled) return core::label_patch::StyledText{std::move(shown.text), std::move(shown.runs)};
    return core::label_patch::Text{std::move(shown.text)};
}

// Markdown counts without a look at the text, because the handler is attached once and a later
// text may bring a link.
bool may_contain_link(const Label& label) {
    return label.link || label.on_link || label.markdown ||
           std::ranges::any_of(label.runs, [](const spec::TextRun& run) { return run.link.has_value(); });
}

}  // namespace

// Either hands the label over to a decorated copy of itself or builds the native node. In the
// second case the sources are read once and the text is styled before the node exists; handlers
// and bindings follow. Their closures share the `LabelState`, which keeps it alive after this
// piece is gone.
NodeId Label::build(const NodeId& parent) {
    // Where links inside the text are not fully supported, the whole label is the link.
    if (link && core::supports(core::Cap::TextLinks) != core::SupportLevel::Supported) {
        const std::string url = std::move(*link);
        // The link has to be gone before the label is moved into the descriptor. Otherwise the
        // build of that label would enter this branch again, without end.
        link.reset();
        if (!color) color = ColorSource(spec::Color::themed(spec::ThemeColor::Link));
        AccessibilitySpec as_button;
        as_button.fixed.role = 1;
        auto tap = core::tap_handler([url, handler = on_link] { follow_link(url, handler); });
        return core::build_decorated(core::PieceDescriptor<Label>(std::move(*this))
                                         .push_wrapper(core::modifier::on_tap(std::move(tap)))
                                         .push_wrapper(accessibility(std::move(as_button))),
                                     parent);
    }

    // The system's text scale matters only when there is a cap. It is read untracked because the
    // scale binding below does the following.
    const double text_scale = max_text_scale ? reactive::untrack([] { return core::text_scale_for(); }) : 1.0;
    const double scale_now = effective_label_scale(read_untracked(scale), max_text_scale, text_scale);
    std::optional<spec::Color> color_now;
    if (color) color_now = read_untracked(*color);

    LabelStyle style;
    style.base.font = font;
    style.base.scale = scale_now;
    style.base.italic = italic;
    style.base.monospaced_digits = monospaced_digits;
    style.base.monospaced = monospaced;
    style.base.small_caps = small_caps;
    style.base.old_style_digits = old_style_digits;
    style.base.weight = weight;
    style.link = link;
    style.color = color_now;
    style.underline = underline;
    style.strikethrough = strikethrough;
    style.markdown = markdown;
    // Settled once for the label's life. Markdown counts even if the first text yields no runs,
    // since a later one may.
    const bool styled = markdown || style.covers_whole_text();
    // Has to be taken before `style` is moved into the shared state.
    const core::LabelFont font_now = label_font_of(style.base);
    auto state = std::make_shared<LabelState>(std::move(style));

    spec::StyledText shown = state->restyle(read_untracked(text), runs);
    const LayoutValues layout_now{read_untracked(letter_spacing), read_untracked(line_height),
                                  read_untracked(line_limit), read_untracked(shrink_to_fit)};

    core::LabelProps props;
    props.text = std::move(shown.text);
    props.font = font_now;
    props.runs = std::move(shown.runs);
    props.color = color_now;
    std::tie(props.letter_spacing, props.line_height, props.line_limit, props.shrink_to_fit) = layout_now;
    props.secondary = secondary;
    props.wraps = wraps;
    props.reports_selection = static_cast<bool>(on_select);
    props.alignment = alignment;
    const NodeId node = core::append_native_child(parent, "yat.label", core::PropsRef::of(props), core::LayoutParams{});

    if (may_contain_link(*this)) {
        core::attach_event_handler(node, [own = link, handler = on_link](NodeId, core::NativeEvent event) {
            // An activated link names its own target. A tap names none, so it falls back to the
            // label's link and does nothing without one.
            if (const auto* activated = std::get_if<core::ev::LinkActivated>(&event))
                follow_link(activated->target, handler);
            else if (std::holds_alternative<core::ev::Tap>(event) && own)
                follow_link(*own, handler);
        });
    }
    if (on_select) {
        core::with_tree([&](core::TreeHost& tree) { tree.set_selectable(node, true); });
        core::attach_event_handler(node, [state, handler = on_select](NodeId, core::NativeEvent event) {
            const auto* reported = std::get_if<core::ev::TextSelection>(&event);
            if (!reported) return;
            TextSelection selection;
            {
                // The selection is copied out and the guard released before the handler runs, so a
                // handler that changes this label's text does not meet a held lock.
                auto shown_text = state->rendered_text.read();
                selection = label_selection(*shown_text, reported->start, reported->end);
            }
            (*handler)(selection);
        });
    }

    // Going through `restyle` also updates the remembered texts, so a later selection is cut from
    // what is shown then. The runs given to the label are offsets into the text at build time, so
    // a new text is styled without them.
    bind_text_to_node(std::move(text), node, [state, styled](NodeId target, const std::string& next) {
        send(target, text_patch(state->restyle(next, {}), styled), true);
    });

    if (max_text_scale || is_computed(scale)) {
        bind_value_seeded(
            scale_now,
            [scale = scale, cap = max_text_scale] {
                // Here the text scale is read without `untrack`, unlike in the build. Without a
                // cap it is left out, and 1.0 stands in.
                return effective_label_scale(read(scale), cap, cap ? core::text_scale_for() : 1.0);
            },
            [state, node, styled](double next) {
                spec::TextStyle base;
                {
                    // The new scale is stored and the base style copied under the guard, which is
                    // released before the patches go out and before `restyle` reads the style.
                    auto current = state->style.write();
                    current->base.scale = next;
                    base = current->base;
                }
                // The font patch is enough for a plain label. Styled runs carry the scale in their
                // own style, so their text has to be styled again.
                send(node, core::label_patch::Font{label_font_of(base)}, true);
                if (!styled) return;
                // Copied out because `restyle` writes `source_text` itself and must not be handed
                // a view into it.
                const std::string source = *state->source_text.read();
                send(node, text_patch(state->restyle(source, {}), true), true);
            });
    }
    if (is_computed(letter_spacing) || is_computed(line_height) || is_computed(line_limit) ||
        is_computed(shrink_to_fit)) {
        // The four values travel in one patch, so a change of one sends the others along
        // unchanged.
        bind_value_seeded(
            layout_now,
            [spacing = letter_spacing, height = line_height, limit = line_limit, shrink = shrink_to_fit] {
                return LayoutValues{read(spacing), read(height), read(limit), read(shrink)};
            },
            [node](const LayoutValues& next) {
                const auto& [spacing, height, limit, shrink] = next;
                send(node, core::label_patch::TextLayout{spacing, height, limit, shrink}, true);
            });
    }
    if (color && is_computed(*color)) {
        // `std::get` throws on another alternative, so the `is_computed` check has to come first.
        bind_value([source = std::get<Bound<spec::Color>>(*color)] { return (*source)(); },
                   [node](const spec::Color& next) { send(node, core::label_patch::Colour{next}, false); });
    }
    return node;
}

}  // namespace yat::pieces
