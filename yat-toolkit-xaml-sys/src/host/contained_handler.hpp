// The body of a XAML event handler of the shim: a platform failure inside it
// ends that run of the handler, before any callback to the backend, and never
// reaches the control that raised the event.
#pragma once

#include <new>

namespace yat::xaml {

template <class F>
void run_contained(F&& body) noexcept {
    try {
        body();
    } catch (...) {
        // Nothing to undo: a handler reports last, after everything it changed.
    }
}

}  // namespace yat::xaml
