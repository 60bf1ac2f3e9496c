// A process-wide value that is set once and never destroyed.
//
// The value is intentionally leaked: detached threads (the memory sampler, the
// automation server, network completions) may still reach it while the process
// exits, so it must never be torn down under them. A second `set` keeps the first
// value and releases the newcomer.
#pragma once

#include <atomic>
#include <memory>

namespace yat {

template <class T>
class SetOnce {
public:
    constexpr SetOnce() noexcept = default;
    SetOnce(const SetOnce&) = delete;
    SetOnce& operator=(const SetOnce&) = delete;

    // True when this call set the value.
    bool set(std::unique_ptr<T> value) noexcept {
        T* expected = nullptr;
        if (!value_.compare_exchange_strong(expected, value.get(), std::memory_order_acq_rel)) return false;
        (void)value.release();
        return true;
    }

    T* get() const noexcept { return value_.load(std::memory_order_acquire); }
    explicit operator bool() const noexcept { return get() != nullptr; }

private:
    std::atomic<T*> value_{nullptr};
};

}  // namespace yat
