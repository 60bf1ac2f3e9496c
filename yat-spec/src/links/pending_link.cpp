/*
 * Keeps at most one pending link for the whole process, guarded by a mutex. Setting a link
 * replaces the waiting one and then calls the notifier, taking it empties the slot, and peeking
 * copies it.
 */
#include "yat/spec/pending_link.hpp"

#include <atomic>
#include <mutex>
#include <utility>

#include "yat/spec/canvas.hpp"

namespace yat::spec {

namespace {

struct Slot {
    std::mutex mutex;
    std::optional<std::string> link;
};

// Never destroyed: detached threads may hand over a link while the process exits.
Slot& slot() {
    static Slot* instance = new Slot;
    return *instance;
}

std::atomic<void (*)()> notifier{nullptr};

}  // namespace

void set_pending_link(std::string link) {
    // An empty link leaves a waiting one in place and notifies nobody.
    if (link.empty()) return;
    std::optional<std::string> replaced;  // dropped with the slot released
    {
        Slot& s = slot();
        std::lock_guard lock(s.mutex);
        replaced = std::exchange(s.link, std::move(link));
    }
    // Called after the lock is released, so the notifier may itself take the link without
    // deadlocking.
    if (auto* notify = notifier.load(std::memory_order_acquire)) notify();
}

std::optional<std::string> take_pending_link() {
    Slot& s = slot();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.link, std::nullopt);
}

std::optional<std::string> peek_pending_link() {
    Slot& s = slot();
    std::lock_guard lock(s.mutex);
    return s.link;
}

bool set_pending_link_notifier(void (*notify)()) {
    if (notify == nullptr) return false;
    void (*expected)() = nullptr;
    // Succeeds only while no notifier is set, so the first one stays. A link already waiting is
    // not announced here.
    return notifier.compare_exchange_strong(expected, notify, std::memory_order_acq_rel);
}

std::string color_value_text(double red, double green, double blue, double alpha) {
    std::string out = shortest_text(red);
    for (double channel : {green, blue, alpha}) {
        out += ' ';
        out += shortest_text(channel);
    }
    return out;
}

}  // namespace yat::spec
