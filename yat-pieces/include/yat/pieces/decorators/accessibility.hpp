// The accessibility decorator: sets the accessibility record of the wrapped
// piece's own node (it adds no node).
//
// The fixed part is applied as it is; the label, value and hint texts and the
// last flag are read when the piece is built and, when computed, kept current by
// one binding each, which sends an update changing only its own field. A text is
// set or left unchanged: nothing here clears one.
//
//     label.push_wrapper(accessibility(AccessibilitySpec{.fixed = {.role = 1}}));
//     add_accessibility_wrapper(std::move(field), [kind] { return name_field_spec(kind); });
//
// The second form makes its spec only at the build, after the wrapped piece was
// built, from what the callable captured.
//
// UI thread only.
#pragma once

#include <functional>
#include <optional>

#include "yat/core/piece/descriptor.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/spec/native_registries.hpp"

namespace yat::pieces {

struct AccessibilitySpec {
    std::optional<FlagSource> flag{};       // the record's last flag; absent: the fixed part's
    spec::AccessibilityPatch fixed{};       // texts, role, identifier and flags as they are
    std::optional<TextSource> label{};      // the accessible name
    std::optional<TextSource> value{};
    std::optional<TextSource> hint{};
};

core::Wrapper accessibility(AccessibilitySpec spec);

// The decorator's work on a node that exists already.
void apply_accessibility(NodeId node, AccessibilitySpec spec);

// Runs `make_spec` once, when the wrapped piece has been built.
using MakeAccessibilitySpec = std::move_only_function<AccessibilitySpec()>;
core::Wrapper accessibility_wrapper(MakeAccessibilitySpec make_spec);

template <class P>
core::PieceDescriptor<P> add_accessibility_wrapper(core::PieceDescriptor<P> descriptor, MakeAccessibilitySpec make_spec) {
    return std::move(descriptor).push_wrapper(accessibility_wrapper(std::move(make_spec)));
}

}  // namespace yat::pieces
