// `VStack` and `HStack`: a column or a row of child pieces, the views' usual way
// to compose pieces.
//
// The children are a fixed group of pieces of any kinds, in order: descriptors
// (built with their modifiers), boxed pieces, pieces held by value, records that
// build themselves, a `std::vector<BoxedPiece>` (the list form) and nested
// `std::tuple`s. A tuple or a list inside the group adds its pieces in place,
// directly under the stack, without a node of its own, so (A, (B, C), D) gives the
// stack the four children A, B, C, D. Every stack builds through the one
// `Container::build`: one "yat.container" node with the default look and a stack
// layout; nothing about it is reactive.
//
//     build_decorated(decorate(VStack(title, card, std::tuple{note, more}).spacing(16)).padding_all(8), parent);
//
// The stack is a record that builds itself, so modifiers apply to it through a
// descriptor. The one trap: a stack of a single stack of the same kind deduces as
// a copy (`VStack(VStack(a))` is `VStack(a)`); name the type, or wrap the inner
// one in a descriptor. UI thread only.
#pragma once

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "yat/core/layout/stack_layout.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"

namespace yat::pieces {

namespace stack_detail {

template <class T>
inline constexpr bool is_tuple = false;
template <class... T>
inline constexpr bool is_tuple<std::tuple<T...>> = true;

// True for a single argument that is `Self` or a child list: a copy, a move or
// the list constructor, never a group of one.
template <class Self, class... C>
inline constexpr bool is_one_of = false;
template <class Self, class C>
inline constexpr bool is_one_of<Self, C> = std::is_same_v<std::remove_cvref_t<C>, Self> ||
                                          std::is_same_v<std::remove_cvref_t<C>, std::vector<core::BoxedPiece>>;

// A record that builds itself, held until the stack builds it.
template <class P>
class RecordPiece final : public core::Piece {
public:
    explicit RecordPiece(P props) : props_(std::move(props)) {}
    NodeId build(const NodeId& parent) override {
        P props = std::move(props_);
        return core::build_props<P>(std::move(props), parent);
    }

private:
    P props_;
};

template <class C>
void add_child(std::vector<core::BoxedPiece>& out, C&& child) {
    using T = std::remove_cvref_t<C>;
    if constexpr (is_tuple<T>) {
        std::apply([&](auto&&... inner) { (add_child(out, std::move(inner)), ...); }, std::move(child));
    } else if constexpr (std::is_same_v<T, std::vector<core::BoxedPiece>>) {
        for (core::BoxedPiece& piece : child) out.push_back(std::move(piece));
    } else if constexpr (std::is_same_v<T, core::BoxedPiece>) {
        out.push_back(std::move(child));
    } else if constexpr (std::is_base_of_v<core::Piece, T>) {
        out.push_back(std::make_unique<T>(std::move(child)));
    } else {
        static_assert(core::PieceProps<T>, "a stack child must be a piece, a descriptor, a tuple or a list");
        out.push_back(std::make_unique<RecordPiece<T>>(std::move(child)));
    }
}

}  // namespace stack_detail

// The children of a group, boxed in build order with tuples and lists flattened.
template <class... C>
std::vector<core::BoxedPiece> stack_children(C&&... children) {
    std::vector<core::BoxedPiece> out;
    out.reserve(sizeof...(C));
    (stack_detail::add_child(out, std::forward<C>(children)), ...);
    return out;
}

// One stack over a child group; `Axis` is fixed by the piece type, `Self` is it.
template <class Self, core::StackAxis Axis, class... C>
class Stack {
public:
    explicit Stack(C... children) : children_(std::move(children)...) {}

    Self spacing(double gap) && {
        spacing_ = gap;
        return std::move(static_cast<Self&>(*this));
    }
    Self alignment(core::StackAlignment alignment) && {
        alignment_ = alignment;
        return std::move(static_cast<Self&>(*this));
    }

    NodeId build(const NodeId& parent) && {
        std::vector<core::BoxedPiece> boxed =
            std::apply([](auto&... children) { return stack_children(std::move(children)...); }, children_);
        return Container::build(Container{std::move(boxed), spacing_, alignment_, Axis}, parent);
    }

private:
    std::tuple<C...> children_;
    double spacing_ = 0.0;
    core::StackAlignment alignment_ = core::StackAlignment::start;
};

template <class... C>
struct VStack final : Stack<VStack<C...>, core::StackAxis::vertical, C...> {
    explicit VStack(C... children) : Stack<VStack, core::StackAxis::vertical, C...>(std::move(children)...) {}
};
template <class... C>
VStack(C...) -> VStack<C...>;

template <class... C>
struct HStack final : Stack<HStack<C...>, core::StackAxis::horizontal, C...> {
    explicit HStack(C... children) : Stack<HStack, core::StackAxis::horizontal, C...>(std::move(children)...) {}
};
template <class... C>
HStack(C...) -> HStack<C...>;

}  // namespace yat::pieces
