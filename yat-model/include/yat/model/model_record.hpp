// The per-thread model record: who listens to model changes on this thread.
//
// Listeners are called in subscription order with every change built on the
// thread. A notification copies the listener list before calling anyone, so a
// listener may subscribe, unsubscribe or notify again; a listener added during a
// call is not called for the change in progress. Everything here is per thread
// and unsynchronised.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "yat/model/change.hpp"

namespace yat::model {

using ChangeListener = std::function<void(const Change&)>;

// A fresh id for a subscription: the thread's counter, then incremented.
std::uint64_t next_listener_id();

void subscribe(std::uint64_t listener_id, std::shared_ptr<const ChangeListener> listener);
// Removes every listener with that id. Does nothing once the thread's record is gone.
void unsubscribe(std::uint64_t listener_id);
bool has_listeners();

// The label copied into every change built on this thread ("database" marks
// changes that only mirror what the database already holds).
std::optional<std::string> current_origin();
void set_current_origin(std::optional<std::string> origin);

}  // namespace yat::model
