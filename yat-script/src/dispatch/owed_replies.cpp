#include "dispatch/owed_replies.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "yat/base/log.hpp"

namespace yat::script {

namespace {

struct Ledger {
    std::mutex mutex;
    std::condition_variable settled;
    std::size_t owed = 0;
};

Ledger& ledger() {
    static Ledger* const leaked = new Ledger;
    return *leaked;
}

std::atomic<long long> exit_limit_ms{0};

void await_at_exit() {
    const std::chrono::milliseconds limit(exit_limit_ms.load());
    std::size_t owed = 0;
    {
        const std::lock_guard lock(ledger().mutex);
        owed = ledger().owed;
    }
    if (owed == 0) return;
    YAT_LOG(debug, "yat_script", "yat-script: the process's end waits for {} automation reply line(s) to be written",
            owed);
    if (!await_owed_replies(limit))
        YAT_LOG(warn, "yat_script", "yat-script: the process ends with an automation reply unwritten after {} ms",
                limit.count());
}

}  // namespace

OwedReply OwedReply::count_in() {
    OwedReply reply;
    const std::lock_guard lock(ledger().mutex);
    ++ledger().owed;
    reply.owed_ = true;
    return reply;
}

OwedReply::OwedReply(OwedReply&& other) noexcept : owed_(std::exchange(other.owed_, false)) {}

OwedReply& OwedReply::operator=(OwedReply&& other) noexcept {
    if (this != &other) {
        settle();
        owed_ = std::exchange(other.owed_, false);
    }
    return *this;
}

void OwedReply::settle() noexcept {
    if (!std::exchange(owed_, false)) return;
    Ledger& book = ledger();
    {
        const std::lock_guard lock(book.mutex);
        --book.owed;
    }
    book.settled.notify_all();
}

bool await_owed_replies(std::chrono::milliseconds limit) {
    Ledger& book = ledger();
    std::unique_lock lock(book.mutex);
    return book.settled.wait_for(lock, limit, [&] { return book.owed == 0; });
}

void await_owed_replies_at_exit(std::chrono::milliseconds limit) {
    static const bool registered = [limit] {
        exit_limit_ms = limit.count();
        return std::atexit(await_at_exit) == 0;
    }();
    (void)registered;
}

}  // namespace yat::script
