// Props updates and node values: what the pieces' effects push to the native
// controls, mirrored into the node's automation state on the way, and the
// per-node transitions every native change animates with.
#include <bit>

#include "tree/core_services.hpp"
#include "tree/tree.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/tree/native_props.hpp"

namespace yat::core {

namespace {

constexpr std::uint64_t no_index = ~std::uint64_t{0};

double index_as_value(std::uint64_t index) { return static_cast<double>(std::bit_cast<std::int64_t>(index)); }

// Copies what automation reads of a props update into the node's state. Only the
// rows of the update's own type apply; other variants mirror nothing.
void mirror_props(AutomationSnapshot& state, const BoxedProps& props) {
    auto ignore = [](const auto&) {};
    if (const auto* p = props.get<LabelPatch>()) {
        std::visit(Overloaded{[&](const label_patch::Text& v) { state.text = v.text; },
                              [&](const label_patch::StyledText& v) { state.text = v.text; },
                              [&](const label_patch::Font& v) { state.label_font = v.font.words(); }, ignore},
                   *p);
    } else if (const auto* p = props.get<ButtonPatch>()) {
        std::visit(Overloaded{[&](const button_patch::Title& v) { state.text = v.title; },
                              [&](const button_patch::TitleImage& v) { state.text = v.title; },
                              [&](const button_patch::Enabled& v) { state.enabled = v.enabled; },
                              [&](const button_patch::Prominent& v) { state.state = v.prominent; }, ignore},
                   *p);
    } else if (const auto* p = props.get<TogglePatch>()) {
        std::visit(Overloaded{[&](const toggle_patch::On& v) { state.state = v.on; },
                              [&](const toggle_patch::Enabled& v) { state.enabled = v.enabled; }},
                   *p);
    } else if (const auto* p = props.get<SliderPatch>()) {
        std::visit(Overloaded{[&](const slider_patch::Value& v) { state.value = v.value; },
                              [&](const slider_patch::Enabled& v) { state.enabled = v.enabled; }},
                   *p);
    } else if (const auto* p = props.get<PickerPatch>()) {
        std::visit(Overloaded{[&](const picker_patch::Selected& v) {
                                  state.index_value = v.index;
                                  state.value = static_cast<double>(v.index);
                              },
                              [&](const picker_patch::Options& v) { state.items.assign(v.labels.begin(), v.labels.end()); },
                              [&](const picker_patch::Enabled& v) { state.enabled = v.enabled; }},
                   *p);
        // The shown text follows the selection over the current items.
        const std::int64_t signed_index = std::bit_cast<std::int64_t>(state.index_value.value_or(0));
        const auto i = static_cast<std::uint64_t>(signed_index > 0 ? signed_index : 0);
        state.text = i < state.items.size() ? state.items[i] : std::string();
    } else if (const auto* p = props.get<TextFieldPatch>()) {
        std::visit(Overloaded{[&](const text_field_patch::Text& v) { state.text = v.text; },
                              [&](const text_field_patch::Enabled& v) { state.enabled = v.enabled; }, ignore},
                   *p);
    } else if (const auto* p = props.get<TextAreaPatch>()) {
        if (const auto* text = std::get_if<text_area_patch::Text>(p)) state.text = text->text;
    } else if (const auto* p = props.get<ProgressPatch>()) {
        std::visit(Overloaded{[&](const progress_patch::Indeterminate&) {
                                  state.state = true;
                                  state.value = 0.0;
                              },
                              [&](const progress_patch::Value& v) {
                                  state.state = false;
                                  state.value = v.value;
                              },
                              ignore},
                   *p);
    } else if (const auto* p = props.get<NavMenuPatch>()) {
        if (const auto* selection = std::get_if<nav_menu_patch::Selection>(p)) {
            state.index_value = selection->index.value_or(no_index);
            state.value = index_as_value(*state.index_value);
        }
    } else if (const auto* p = props.get<NavMenuUpdate>()) {
        std::optional<std::optional<std::uint64_t>> selected;
        if (const auto* rows = std::get_if<nav_menu_update::Rows>(p)) selected = rows->selected;
        if (const auto* selection = std::get_if<nav_menu_update::Selected>(p)) selected = selection->index;
        if (selected) {
            state.index_value = selected->value_or(no_index);
            state.value = index_as_value(*state.index_value);
        }
    }
}

}  // namespace

void Tree::set_layout_bits(NodeId id, std::uint64_t bits) {
    Node* n = node(id);
    if (!n) return;
    // The tree's operation only ever sets the flag part; the layout module's own
    // helper also clears it.
    const bool flag = n->layout_params.layout_bits.flag;
    apply_layout_bits(n->layout_params.layout_bits, bits);
    n->layout_params.layout_bits.flag = n->layout_params.layout_bits.flag || flag;
    // Its parent reads them as it places it.
    mark_arrange_upward(id);
}

void Tree::copy_node_flag(NodeId destination, NodeId source) {
    const Node* s = node(source);
    const std::uint8_t flag = s ? s->layout_params.edge_to_edge : 0;
    if (Node* d = node(destination)) {
        d->layout_params.edge_to_edge = flag;
        mark_arrange_upward(destination);
    }
}

void Tree::set_optional_u64(NodeId id, std::optional<std::uint64_t> value) {
    Node* n = node(id);
    if (!n) return;
    n->automation.index_value = value.value_or(no_index);
    n->automation.value = index_as_value(*n->automation.index_value);
}

void Tree::set_value_and_text(NodeId id, double value, std::string_view text) {
    Node* n = node(id);
    if (!n) return;
    n->automation.value = value;
    // Into the buffer the record has: a text area's record is written at every
    // key, and a fresh copy of a long note would fault in fresh pages each time.
    n->automation.text.assign(text);
}

void Tree::update_props(NodeId id, BoxedProps props, bool needs_layout) {
    Node* n = node(id);
    if (!n) return;
    mirror_props(n->automation, props);

    if (n->native_view) {
        const NativeHandle view = *n->native_view;
        const std::string kind = n->kind;
        const std::optional<Transition> transition = effective_transition(id);
        // Controls inside a disabled subtree stay disabled natively, whatever the
        // piece asks; the node keeps the piece's own flag.
        if (!disabled_.empty() && props_enables_control(props)) {
            for (NodeId current = id; const Node* c = node(current); current = c->parent) {
                if (disabled_.contains(current)) {
                    if (BoxedProps disabled = enabled_patch(kind, false); !disabled.empty()) props = std::move(disabled);
                    break;
                }
                if (c->parent.is_null() || c->parent == current) break;
            }
        }
        backend_->update_native(view, kind, props, transition);
        if (kind == "yat.button")
            if (const Node* after = node(id); after && after->automation_id_applied)
                backend_->set_automation_id(view, after->automation.automation_id.value_or(std::string()));
    }
    if (needs_layout) mark_needs_layout(id);
}

void Tree::set_transition(NodeId id, std::optional<Transition> transition) {
    Node* n = node(id);
    if (!n) return;
    const bool had = n->transition.has_value();
    n->transition = transition;
    if (!had && transition) ++transition_count_;
    else if (had && !transition && transition_count_ > 0) --transition_count_;
}

FrameRequestHandle Tree::request_frame(NodeId id, FrameCallback callback) {
    const Node* n = node(id);
    if (!n) return {};
    // The view that stands for the node, else the window's: a frame is the
    // display's, any view of the window times it.
    std::optional<NativeHandle> view = n->native_view;
    if (!view)
        if (auto found = representative_native(id)) view = found->view;
    if (!view)
        if (const Node* root = node(main_window().root)) view = root->native_view;
    if (!view) return {};
    return backend_->request_frame(*view, std::move(callback));
}

}  // namespace yat::core
