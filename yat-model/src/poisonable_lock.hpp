// A reader-writer lock that remembers a failure while it was written.
//
// `std::shared_mutex` has no poisoning: a writer that unwinds leaves data half
// changed and the next user would read it as if whole. Here a write guard that is
// destroyed during unwinding marks the lock poisoned, and every later acquire ends
// the process with the lock's message.
#pragma once

#include <exception>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "yat/base/panic.hpp"

namespace yat::model {

class PoisonableLock {
public:
    explicit PoisonableLock(const char* poisoned_message) : message_(poisoned_message) {}

    class ReadGuard {
    public:
        explicit ReadGuard(PoisonableLock& lock) : lock_(lock.mutex_) { lock.check(); }

    private:
        std::shared_lock<std::shared_mutex> lock_;
    };

    class WriteGuard {
    public:
        explicit WriteGuard(PoisonableLock& lock) : owner_(lock), lock_(lock.mutex_), exceptions_(std::uncaught_exceptions()) {
            lock.check();
        }
        ~WriteGuard() {
            if (std::uncaught_exceptions() > exceptions_) owner_.poisoned_ = true;
        }

    private:
        PoisonableLock& owner_;
        std::unique_lock<std::shared_mutex> lock_;
        int exceptions_;
    };

    ReadGuard read() { return ReadGuard(*this); }
    WriteGuard write() { return WriteGuard(*this); }
    bool poisoned() const noexcept { return poisoned_; }

private:
    void check() const {
        if (poisoned_) abort_process(std::string(message_) + ": poisoned lock: another task failed inside");
    }

    std::shared_mutex mutex_;
    const char* message_;
    bool poisoned_ = false;  // written only under the exclusive lock
};

}  // namespace yat::model
