// `ui_sleep`: a timer future that completes on the UI thread.
//
//     co_await ui_sleep(150);
//
// Nothing happens before its first poll, which arms a timer through the delayed
// poster; the timer completes the sleep on the UI thread and wakes the task. A
// sleep of 0 ms is pending on its first poll and ready once the timer ran. A
// finished sleep stays ready. Dropping a sleep does not disarm its timer: it still
// fires, into a state nobody waits on.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "yat/core/task/completion_slot.hpp"
#include "yat/core/task/future.hpp"

namespace yat::core {

class Sleep {
public:
    explicit Sleep(std::uint32_t delay_ms) : delay_ms_(delay_ms) {}

    // Panics without an installed delayed poster.
    std::optional<std::monostate> poll(Context& cx);

private:
    CompletionSlot<std::monostate> fired_;
    std::uint32_t delay_ms_;
    bool armed_ = false;
};

inline Sleep ui_sleep(std::uint32_t delay_ms) { return Sleep(delay_ms); }

}  // namespace yat::core
