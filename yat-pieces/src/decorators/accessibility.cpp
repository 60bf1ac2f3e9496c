/*
 * Puts accessibility texts and a flag on a node that is already built. Fixed parts and the first
 * reading of the sources go out together in one patch; after that, a computed source has its own
 * binding, which sends a patch holding just its field. Both wrappers build the inner piece first,
 * because the patch needs its node, and return that same node without adding a container.
 */
#include "yat/pieces/decorators/accessibility.hpp"

#include <array>
#include <string>

#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/sources/bindings.hpp"

namespace yat::pieces {

namespace {

using Patch = spec::AccessibilityPatch;
using TextField = std::optional<std::string> Patch::*;

void send(NodeId node, Patch patch) {
    core::with_tree([&](core::TreeHost& tree) { tree.set_accessibility(node, std::move(patch)); });
}

}  // namespace

void apply_accessibility(NodeId node, AccessibilitySpec spec) {
    // The fixed patch is the base; a source that is present overwrites the fixed entry for its
    // field.
    Patch update = spec.fixed;
    const std::array<std::pair<std::optional<TextSource>*, TextField>, 3> texts{
        {{&spec.label, &Patch::label}, {&spec.value, &Patch::value}, {&spec.hint, &Patch::hint}}};
    for (const auto& [source, field] : texts)
        if (*source) update.*field = read_untracked(**source);
    if (spec.flag) update.extra = read_untracked(*spec.flag);
    // The send below moves the patch away, and the bindings still need the values as their seeds.
    const Patch applied = update;
    send(node, std::move(update));

    // The flag was filled above under the same condition, so dereferencing it here cannot hit an
    // empty optional.
    if (spec.flag && is_computed(*spec.flag)) {
        bind_value_seeded(*applied.extra, [source = std::get<Bound<bool>>(*spec.flag)] { return (*source)(); },
                          [node](bool flag) {
                              Patch only_flag;
                              only_flag.extra = flag;
                              send(node, std::move(only_flag));
                          });
    }
    for (const auto& entry : texts) {
        const std::optional<TextSource>& source = *entry.first;
        const TextField field = entry.second;
        // A source that is not computed has been sent already and needs no binding.
        if (!source || !is_computed(*source)) continue;
        bind_value_seeded(*(applied.*field), [closure = std::get<Bound<std::string>>(*source)] { return (*closure)(); },
                          [node, field](const std::string& text) {
                              Patch only_text;
                              only_text.*field = text;
                              send(node, std::move(only_text));
                          });
    }
}

core::Wrapper accessibility(AccessibilitySpec spec) {
    return core::make_wrapper([spec = std::move(spec)](core::BoxedPiece inner, const NodeId& parent) mutable {
        const NodeId node = core::build_boxed_piece(std::move(inner), parent);
        apply_accessibility(node, std::move(spec));
        return node;
    });
}

core::Wrapper accessibility_wrapper(MakeAccessibilitySpec make_spec) {
    return core::make_wrapper(
        [make_spec = std::move(make_spec)](core::BoxedPiece inner, const NodeId& parent) mutable {
            const NodeId node = core::build_boxed_piece(std::move(inner), parent);
            // The spec is made after the inner piece is built, on the wrapper's own run.
            apply_accessibility(node, make_spec());
            return node;
        });
}

}  // namespace yat::pieces
