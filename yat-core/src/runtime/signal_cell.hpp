// A set-once cell holding a reactive handle (signal or trigger), filled on first
// use. Filling it from inside its own filling is the fatal "reentrant init".
#pragma once

#include <optional>
#include <utility>

#include "yat/base/panic.hpp"

namespace yat::core {

template <class Handle>
class SignalCell {
public:
    bool filled() const noexcept { return handle_.has_value(); }
    const std::optional<Handle>& get() const noexcept { return handle_; }

    // The handle, made by `make` on first use.
    template <class Make>
    Handle get_or_fill(Make&& make) {
        if (handle_) return *handle_;
        Handle made = std::forward<Make>(make)();
        if (handle_) panic("reentrant init");
        handle_ = made;
        return made;
    }

private:
    std::optional<Handle> handle_;
};

}  // namespace yat::core
