// Bindings: a value that pieces read (tracked or not) and write without knowing
// where it lives.
//
// Every signal is a binding (`SignalBinding`); the planner's field bindings are
// another kind. A piece keeps the binding it was given in a binding cell, a signal
// holding a shared binding, so that the binding can be replaced in one place. The
// cell itself is always read untracked: an effect that reads a value through a
// cell re-runs when the bound value changes, never because the cell was given
// another binding.
//
//     auto cell = make_binding_cell(create_signal(std::string("draft")));
//     create_effect([=] { show(binding_value(cell)); });  // follows the text
//     binding_write_if_changed(cell, std::string("draft"));  // sends nothing
//
// A read through a disposed cell or signal fails with the runtime's read-of-disposed
// message; a write to a disposed signal is dropped and its call site recorded.
#pragma once

#include <memory>
#include <utility>

#include "yat/reactive/signal.hpp"

namespace yat::reactive {

template <class T>
class ValueBinding {
public:
    virtual ~ValueBinding() = default;
    // The current value; the running observer subscribes to what it depends on.
    virtual T get() const = 0;
    virtual T get_untracked() const = 0;
    // Answers whether the value was kept; a refused value leaves the bound one, so
    // a control that showed it has to show the bound value again.
    virtual bool set(T value) const = 0;
    // Whether the bound value is `value`, tracked as `get` is. A binding whose
    // value lies in a larger store compares it there, without the copy `get` makes.
    virtual bool holds(const T& value) const { return get() == value; }
};

template <class T>
class SignalBinding final : public ValueBinding<T> {
public:
    explicit SignalBinding(Signal<T> signal) : signal_(signal) {}
    T get() const override { return signal_.get(); }
    T get_untracked() const override { return signal_.get_untracked(); }
    bool set(T value) const override {
        signal_.set(std::move(value));
        return true;
    }
    Signal<T> signal() const noexcept { return signal_; }

private:
    Signal<T> signal_;
};

template <class T>
using BindingCell = Signal<std::shared_ptr<ValueBinding<T>>>;

// A cell holding `signal` as its binding, owned by the current owner. Its creation
// site is this line, not the caller's.
template <class T>
BindingCell<T> make_binding_cell(Signal<T> signal) {
    std::shared_ptr<ValueBinding<T>> binding = std::make_shared<SignalBinding<T>>(signal);
    return create_signal(std::move(binding), SourceLocation::current());
}

// A cell holding `binding` (an application's own kind), owned by the current owner.
template <class T>
BindingCell<T> make_binding_cell(std::shared_ptr<ValueBinding<T>> binding,
                                 SourceLocation where = SourceLocation::current()) {
    return create_signal(std::move(binding), where);
}

// The binding the cell holds now, read without subscribing to the cell.
template <class T>
std::shared_ptr<ValueBinding<T>> binding_of(BindingCell<T> cell) {
    return cell.get_untracked();
}

// The bound value, tracked: the caller subscribes to the value, not to the cell.
template <class T>
T binding_value(BindingCell<T> cell) {
    return binding_of(cell)->get();
}

template <class T>
T binding_value_untracked(BindingCell<T> cell) {
    return binding_of(cell)->get_untracked();
}

// Whether the bound value is `value`, tracked.
template <class T>
bool binding_holds(BindingCell<T> cell, const T& value) {
    return binding_of(cell)->holds(value);
}

// Answers whether the binding kept the value.
template <class T>
bool binding_write(BindingCell<T> cell, T value) {
    return binding_of(cell)->set(std::move(value));
}

// Writes only when the value differs from the bound one by the type's `==` (a NaN
// is never equal, so it is always written). An equal value counts as kept.
template <class T>
bool binding_write_if_changed(BindingCell<T> cell, T value) {
    auto binding = binding_of(cell);
    if (binding->get_untracked() == value) return true;
    return binding->set(std::move(value));
}

}  // namespace yat::reactive
