// `Overloaded`: one callable made of several lambdas, for `std::visit` over a
// variant with one lambda per alternative:
//     std::visit(Overloaded{[](const A& a) { ... }, [](const B& b) { ... }}, value);
#pragma once

namespace yat {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace yat
