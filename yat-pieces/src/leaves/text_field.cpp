/*
 * Creates a native text field and keeps it and a bound string in step. Typed text reaches the
 * binding through the event handler; bound text reaches the node through a seeded binding that
 * recognises the field's own reports. Two slots link these directions: one holds the last reported
 * text, the other text typed but not yet committed. Secure fields take a separate path, so that
 * the typed password is not sent back to the node.
 */
#include "yat/pieces/leaves/text_field.hpp"

#include <memory>
#include <utility>

#include "inputs/input_patch.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/pieces/sources/bindings.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {

namespace {

void send_text_field_patch(NodeId node, core::TextFieldPatch patch) { send_input_patch(node, std::move(patch), false); }

// The traits go through their own tree call and not through a props patch, always as a whole
// record.
void send_traits(NodeId node, const core::TextInputTraits& traits) {
    core::with_tree([&](core::TreeHost& tree) { tree.set_secure(node, traits); });
}

}  // namespace

NodeId TextField::build(const NodeId& parent) {
    const std::string text = reactive::binding_value_untracked(value);
    core::TextFieldProps props;
    props.text = text;
    if (placeholder) props.placeholder = read_untracked(*placeholder);
    props.enabled = read_untracked(enabled);
    core::LayoutParams params;
    params.fills_width = 1;
    const NodeId node = core::append_native_child(parent, "yat.text_field", core::PropsRef::of(props), params);

    bind_flag_to_node(enabled, node, [](NodeId target, bool flag) {
        send_text_field_patch(target, core::TextFieldPatch(core::text_field_patch::Enabled{flag}));
    });

    // The length limit, input option and content kind are fixed at build time; only the two flags
    // can change later. One function makes both the first record and the later ones, so they
    // cannot drift apart.
    auto traits_of = [max = max_chars, option = input_option, kind = content_kind](bool is_secure, bool is_read_only) {
        return core::TextInputTraits{max, is_secure, is_read_only, option, kind};
    };
    const core::TextInputTraits traits = traits_of(read_untracked(secure), read_untracked(read_only));
    // Default traits are not sent, so a plain field costs no extra call.
    if (traits != core::TextInputTraits{}) send_traits(node, traits);
    if (is_computed(secure) || is_computed(read_only))
        bind_value_seeded(
            traits, [traits_of, secure = secure, read_only = read_only] { return traits_of(read(secure), read(read_only)); },
            [node](const core::TextInputTraits& next) { send_traits(node, next); });

    // Both slots are shared with the event handler: it receives them below as `last_reported` and
    // `pending`.
    const core::TextSlot echo = core::make_text_slot();
    const core::TextSlot pending = core::make_text_slot();
    const auto holds_text = std::make_shared<bool>(!text.empty());
    bind_value_seeded(text, [cell = value] { return reactive::binding_value(cell); },
                      [node, echo, pending, secure = secure, holds_text](const std::string& next) {
                          // Taking the echo also clears it, so one report accounts for one change
                          // and a later one is not mistaken for typing.
                          const bool from_native = core::take_text(echo) == next;
                          // A change from elsewhere wins over what the user typed
                          // and has not committed yet.
                          if (!from_native) core::take_text(pending);
                          // Updated on every path, since the secure branch compares against it
                          // next time. Typing "a" and then "ab" stays at holding and sends
                          // nothing; clearing the field flips it and sends an empty text.
                          const bool was_holding = std::exchange(*holds_text, !next.empty());
                          if (from_native && read_untracked(secure)) {
                              // The field shows what was typed already: the password
                              // is not handed back. The tree hears only whether it
                              // holds a text (automation reads it as a mask).
                              if (was_holding != !next.empty())
                                  send_text_field_patch(node, core::TextFieldPatch(core::text_field_patch::Text{
                                                                  next.empty() ? "" : core::secure_text_mask, true}));
                              return;
                          }
                          // `from_native` goes along with the text, so the receiver can tell an
                          // echo of the field's own text from a change made elsewhere.
                          send_text_field_patch(node, core::TextFieldPatch(core::text_field_patch::Text{next, from_native}));
                      });
    // Text still waiting to be committed is dropped when the owning scope ends, so it is not
    // delivered afterwards.
    reactive::on_cleanup([pending] { core::take_text(pending); });

    core::TextFieldTargets targets;
    targets.write = core::sink_to(value);
    // The bound text goes back as a change from elsewhere: the echo is dropped, so
    // the field shows it instead of the refused text.
    targets.reapply = [node, cell = value, echo] {
        core::take_text(echo);
        send_text_field_patch(node, core::TextFieldPatch(core::text_field_patch::Text{
                                        reactive::binding_value_untracked(cell), false}));
    };
    if (on_submit) targets.on_submit = [action = on_submit] { (*action)(); };
    targets.max_length = max_chars;
    targets.push_text = [](NodeId field, const std::string& cut) {
        // Sent as not coming from the field, since the field still shows the uncut text and has to
        // be changed.
        send_text_field_patch(field, core::TextFieldPatch(core::text_field_patch::Text{cut, false}));
    };
    // These must be the very slots the text binding captured; with others it would take each typed
    // text for a change from elsewhere.
    targets.last_reported = echo;
    targets.pending = pending;
    core::attach_event_handler(node, core::text_field_handler(std::move(targets)));

    // The source is moved out here, which is possible because its first value went into the props
    // at the start.
    if (placeholder)
        bind_text_to_node(std::move(*placeholder), node, [](NodeId target, const std::string& next) {
            send_text_field_patch(target, core::TextFieldPatch(core::text_field_patch::Placeholder{next}));
        });
    // Range and text are passed as functions, so both are read when a request is served and not at
    // build time. A request without a range is not bound.
    if (select_request && select_request->range)
        bind_selection_request(SelectionRequest{select_request->trigger,
                                                [range = select_request->range] { return (*range)(); },
                                                [cell = value] { return reactive::binding_value_untracked(cell); }},
                               node);
    return node;
}

}  // namespace yat::pieces
