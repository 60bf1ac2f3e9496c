// What a thread that hosts islands keeps, shared by the island's frames and
// the thread's dispatcher queue and timers: released together when the
// thread's objects are.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "model/node.hpp"

namespace xaml::impl {

struct ThreadHosting {
    std::vector<std::weak_ptr<Node>> islands;
    std::map<UINT_PTR, std::weak_ptr<Node>> timers;
    std::vector<std::pair<std::int64_t, std::function<void(const IInspectable&, const IInspectable&)>>> rendering;
    std::weak_ptr<Node> manager;
    NodePtr queue;                     // the thread's dispatcher queue, kept until the thread's objects are released
    std::vector<NodePtr> controllers;  // made through CoreMessaging.dll
};
inline ThreadHosting& hosting_state() {
    static thread_local ThreadHosting state;
    return state;
}

// Ends the thread's islands, timers and queue: its objects are being released.
void forget_hosting();
// The thread's dispatcher queue takes no more work; what waits is dropped.
void end_queue();

}  // namespace xaml::impl
