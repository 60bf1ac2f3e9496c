// A per-thread record that is created on first use and fails once destroyed.
//
// The state byte and the record's address are trivially destructible
// thread_locals, so they stay readable while other thread_locals are torn down:
// code that runs after the record is gone gets a Panic ("cannot access a Thread
// Local Storage value during or after destruction") instead of a silently
// re-created, empty record. The UI thread tears its records down explicitly with
// `destroy()` in a defined order; any record still alive at thread exit is
// destroyed then. A failure inside the record's destructor ends the process
// (`destroy` is noexcept).
//
// Creation may reach the record again (a constructor that uses it): the nested
// access builds and stores its own value; when the outer construction finishes,
// the earlier value is released and the newer one kept.
#pragma once

#include <cstdint>
#include <memory>
#include <source_location>
#include <utility>

#include "yat/base/panic.hpp"

namespace yat {

enum class RecordState : std::uint8_t { not_created, alive, destroyed };

inline constexpr const char* thread_record_destroyed_message =
    "cannot access a Thread Local Storage value during or after destruction";

// `Tag` separates two records of the same type.
template <class T, class Tag = T>
class ThreadRecord {
public:
    ThreadRecord() = delete;

    static T& get(std::source_location where = std::source_location::current()) {
        if (state_ == RecordState::alive) [[likely]]
            return *record_;
        if (state_ == RecordState::destroyed) panic(thread_record_destroyed_message, where);
        return create();
    }

    // The record when alive, without creating it.
    static T* try_get() noexcept { return state_ == RecordState::alive ? record_ : nullptr; }

    // The record, created on first use; nothing once it was destroyed.
    static T* get_or_null() {
        if (state_ == RecordState::alive) [[likely]]
            return record_;
        if (state_ == RecordState::destroyed) return nullptr;
        return &create();
    }

    static RecordState state() noexcept { return state_; }

    // Marks the record destroyed first, then runs its destructor: code the
    // destructor calls sees a destroyed record.
    static void destroy() noexcept {
        if (state_ != RecordState::alive) return;
        state_ = RecordState::destroyed;
        delete std::exchange(record_, nullptr);
    }

private:
    struct Reaper {
        ~Reaper() { destroy(); }
    };

    static T& create() {
        auto fresh = std::make_unique<T>();
        switch (state_) {
        case RecordState::not_created:
            record_ = fresh.release();
            state_ = RecordState::alive;
            register_reaper();
            break;
        case RecordState::alive:  // built again while we were building: keep the newer
            delete std::exchange(record_, fresh.release());
            break;
        case RecordState::destroyed:
            abort_process("fatal runtime error: unreachable, aborting");
        }
        return *record_;
    }

    static void register_reaper() {
        static thread_local Reaper reaper;
        (void)reaper;
    }

    static thread_local RecordState state_;
    static thread_local T* record_;
};

template <class T, class Tag>
thread_local RecordState ThreadRecord<T, Tag>::state_ = RecordState::not_created;
template <class T, class Tag>
thread_local T* ThreadRecord<T, Tag>::record_ = nullptr;

}  // namespace yat
