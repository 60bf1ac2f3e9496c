// A weak reference to a stand-in object, as the projection's `weak_ref`:
// it does not keep the object alive, and `get()` answers null once it is gone.
#pragma once

#include <memory>

#include "yat/platform/xaml/base.hpp"

namespace xaml {

template <class T>
class weak_ref {
public:
    weak_ref() = default;
    weak_ref(std::nullptr_t) {}
    explicit weak_ref(const T& object) : node_(object.node()) {}
    T get() const {
        impl::NodePtr node = node_.lock();
        return node ? T(impl::take_node, std::move(node)) : T(nullptr);
    }

private:
    std::weak_ptr<impl::Node> node_;
};

template <class T>
weak_ref<T> make_weak(const T& object) {
    return weak_ref<T>(object);
}

}  // namespace xaml
