// The modifiers' parameter types and the wrappers and callbacks they push.
//
// `PieceDescriptor`'s builder methods (descriptor.hpp) convert their arguments into
// one of the values made here and push it; nothing below runs before the build.
// Each wrapper, when called by the decorated build, boxes the piece made so far
// with the modifier's parameters as a wrapper piece; building that piece creates
// its node (or none), builds the wrapped piece and applies the modifier.
//
// Bound parameters (a shared callable instead of a fixed value) are read once
// without subscribing at build; an effect under the building owner then keeps the
// node current, touching the tree only when the value changed. Values are not
// validated: insets and weights pass unchanged; a size side that is not finite and
// above zero becomes 0.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/element_id/element_id.hpp"
#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/geometry.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/core/tree/props.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/spec/color.hpp"

namespace yat::core {

template <class T>
using Bound = std::shared_ptr<const std::function<T()>>;
template <class T>
Bound<T> bound(std::function<T()> source) {
    return std::make_shared<const std::function<T()>>(std::move(source));
}

// Every bindable input of a piece: the value itself, or a shared callable that
// computes it (copies share the callable).
template <class T>
using ValueSource = std::variant<T, Bound<T>>;

using PaddingValue = ValueSource<EdgeInsets>;
using Dimension = std::optional<ValueSource<double>>;
using FlagValue = ValueSource<bool>;
using PaintValue = ValueSource<spec::Paint>;

// A step of the spacing scale: 0 = 4, 1 = 8, 2 = 12, 3 = 16, 4 = 24.
enum class SpacingStep : std::uint8_t { xs = 0, s = 1, m = 2, l = 3, xl = 4 };
double spacing_value(SpacingStep step) noexcept;

// Which directions a flexible piece fills: 0 horizontal, 1 vertical, 2 both.
enum class FlexAxis : std::uint8_t { horizontal = 0, vertical = 1, both = 2 };

using SharedAction = std::shared_ptr<const std::function<void()>>;

// A wrapper for modifiers defined above the core: its piece runs `build` with the
// wrapped piece and the parent; dropped unbuilt, it releases `build`'s captures,
// then the wrapped piece.
using WrapperBuild = std::move_only_function<NodeId(BoxedPiece inner, const NodeId& parent)>;
Wrapper make_wrapper(WrapperBuild build);

namespace modifier {

// Wrappers: each builds a node of its own and answers it ...
Wrapper padding(PaddingValue insets);
Wrapper flex(FlexAxis axis);
Wrapper size(Dimension width, Dimension height);
Wrapper align(BoxAlignment alignment);
Wrapper overlay(BoxedPiece piece, BoxAlignment alignment);
Wrapper background(PaintValue paint);
Wrapper corner_radius(double radius);
// The wrapped piece is offered at most (at least) this width and is never wider
// (narrower); a bound width is followed.
Wrapper max_width(ValueSource<double> width);
Wrapper min_width(ValueSource<double> width);
// ... or answers the wrapped piece's node.
Wrapper context_menu(ContextMenuProvider menu);
Wrapper enabled(FlagValue flag);
Wrapper on_tap(HandlerBody body);
Wrapper toolbar(BoxedProps source);
Wrapper searchable(BoxedProps config);
Wrapper accessibility_label(std::function<std::string()> label);
Wrapper tree_row(BoxedProps row);

// On-built callbacks, run with the inner node.
OnBuilt element_id(ElementId id);
OnBuilt bound_element_id(const ElementIdDecl& decl, reactive::Signal<std::string> key);
// The key a closure answers (tracked); while it answers none the id stays as set.
OnBuilt bound_element_id(const ElementIdDecl& decl, Bound<std::optional<std::string>> key);

}  // namespace modifier

}  // namespace yat::core
