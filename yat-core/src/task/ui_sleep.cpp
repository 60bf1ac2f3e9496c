#include "yat/core/task/ui_sleep.hpp"

#include "yat/reactive/posters.hpp"

namespace yat::core {

std::optional<std::monostate> Sleep::poll(Context& cx) {
    // A taken completion leaves the slot closed: a finished sleep stays ready.
    if (fired_.poll(cx)) return std::monostate{};
    if (!armed_) {
        armed_ = true;
        reactive::post_delayed(delay_ms_, [fired = fired_] { fired.complete(std::monostate{}); });
    }
    return std::nullopt;
}

}  // namespace yat::core
