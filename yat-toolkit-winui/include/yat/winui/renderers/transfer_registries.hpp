// Per-element registrations that leave with their element.
//
// An `ElementRegistry` maps a native element handle to a value and takes the
// element's entry out by itself when the element is released (it listens to the
// design-spec library's view-destroyed notices), so no registration outlives its
// element and a later element that gets the same handle starts clean. The
// backend's drag sources and drop targets live in two of them, created together
// on first use of a thread. Each use borrows the map for one operation; a nested
// write (a handler coming back into the registry) is a Panic.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "yat/base/guarded.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::winui {

using core::NativeHandle;

template <class V>
class ElementRegistry {
public:
    using Listener = std::shared_ptr<const std::function<void(V)>>;

    explicit ElementRegistry(Listener listener = nullptr) : listener_(std::move(listener)) {}

    std::optional<V> get(NativeHandle element) {
        auto entries = entries_.read();
        auto found = entries->find(element);
        if (found == entries->end()) return std::nullopt;
        return found->second;
    }
    void insert(NativeHandle element, V value) { entries_.write()->insert_or_assign(element, std::move(value)); }
    // The entry, removed; with a listener the value goes to it and the caller gets none.
    std::optional<V> take(NativeHandle element) {
        std::optional<V> taken;
        {
            auto entries = entries_.write();
            auto found = entries->find(element);
            if (found == entries->end()) return std::nullopt;
            taken.emplace(std::move(found->second));
            entries->erase(found);
        }
        if (!listener_) return taken;
        (*listener_)(std::move(*taken));
        return std::nullopt;
    }

private:
    Guarded<std::unordered_map<NativeHandle, V>> entries_;
    Listener listener_;
};

// Calls the listener with each element this thread releases, before its handle
// can be reused.
void listen_for_released_elements(std::shared_ptr<const std::function<void(std::uint64_t)>> listener);

// A registry of this thread that forgets an element's entry when the element is
// released; what the entry held is dropped then.
template <class V>
std::shared_ptr<ElementRegistry<V>> listened_element_registry() {
    auto registry = std::make_shared<ElementRegistry<V>>();
    listen_for_released_elements(
        std::make_shared<const std::function<void(std::uint64_t)>>([registry](std::uint64_t handle) {
            (void)registry->take(handle);
        }));
    return registry;
}

// The drag sources' and drop targets' registries of this thread.
ElementRegistry<core::DragSourceProvider>& drag_sources();
ElementRegistry<core::DropTargetConfig>& drop_targets();

// Keeps what the framework gave for the element and makes it a drag source (a
// drop target) in the shim; a later call replaces both.
void register_drag_source(NativeHandle element, core::DragSourceProvider provider);
void register_drop_target(NativeHandle element, core::DropTargetConfig config);

// Moves both registrations of a replaced element (a text field rebuilt for
// secure entry) to its replacement, and makes the replacement a drag source or
// drop target in the shim only for what the old element was.
void move_transfer_registrations(NativeHandle old_element, NativeHandle new_element);

}  // namespace yat::winui
