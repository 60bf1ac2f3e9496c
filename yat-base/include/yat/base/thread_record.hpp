// A per-thread record that is created on first use and fails once destroyed.
//
// The state byte is a trivially destructible thread_local, so it stays readable
// while other thread_locals are torn down: code that runs after the record is gone
// gets a Panic instead of a silently re-created, empty record. The UI thread tears
// its records down explicitly with `destroy()` in a defined order; any record still
// alive at thread exit is destroyed then. A failure inside the record's destructor
// ends the process (`destroy` is noexcept).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <source_location>

#include "yat/base/panic.hpp"

namespace yat {

enum class RecordState : std::uint8_t { not_created, alive, destroyed };

// `Tag` separates two records of the same type.
template <class T, class Tag = T>
class ThreadRecord {
public:
    ThreadRecord() = delete;

    static T& get(std::source_location where = std::source_location::current()) {
        if (state_ == RecordState::alive) [[likely]]
            return *ptr();
        if (state_ == RecordState::destroyed)
            panic("per-thread record used after it was destroyed", where);
        ::new (static_cast<void*>(storage_)) T();
        state_ = RecordState::alive;
        static thread_local Reaper reaper;
        (void)reaper;
        return *ptr();
    }

    // The record when alive, without creating it.
    static T* try_get() noexcept { return state_ == RecordState::alive ? ptr() : nullptr; }

    static RecordState state() noexcept { return state_; }

    // Marks the record destroyed first, then runs its destructor: code the
    // destructor calls sees a destroyed record.
    static void destroy() noexcept {
        if (state_ != RecordState::alive) return;
        state_ = RecordState::destroyed;
        ptr()->~T();
    }

private:
    struct Reaper {
        ~Reaper() { destroy(); }
    };

    static T* ptr() noexcept { return std::launder(reinterpret_cast<T*>(storage_)); }

    static thread_local RecordState state_;
    alignas(T) static thread_local unsigned char storage_[sizeof(T)];
};

template <class T, class Tag>
thread_local RecordState ThreadRecord<T, Tag>::state_ = RecordState::not_created;
template <class T, class Tag>
alignas(T) thread_local unsigned char ThreadRecord<T, Tag>::storage_[sizeof(T)];

}  // namespace yat
