// Weak references to XAML objects, as the projection's `weak_ref` and
// `make_weak`: a handler that must reach an object without keeping it alive
// (and without making a cycle through the object's own handlers) holds one.
//
// `get()` answers the object while some handle or its parent still holds it,
// else an empty handle. Same thread rules as the handles themselves.
#pragma once

#include <memory>

#include "yat/platform/xaml/base.hpp"

namespace xaml {

template <class T>
class weak_ref {
public:
    weak_ref() = default;
    weak_ref(std::nullptr_t) noexcept {}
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
