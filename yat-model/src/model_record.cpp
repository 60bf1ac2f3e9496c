/*
 * Keeps the change listeners and the current origin in the calling thread's record, where
 * deliver_change and notify pick them up.
 */
#include "model_record.hpp"

#include <algorithm>

namespace yat::model {

std::uint64_t next_listener_id() { return ThreadModelRecord::get().next_listener_id++; }

void subscribe(std::uint64_t listener_id, std::shared_ptr<const ChangeListener> listener) {
    ThreadModelRecord::get().listeners.write()->emplace_back(listener_id, std::move(listener));
}

// Drops every entry with this id, since one id may be subscribed several times. A thread without a
// record has nothing to drop, just as has_listeners answers false for it.
void unsubscribe(std::uint64_t listener_id) {
    auto* record = ThreadModelRecord::try_get();
    if (!record) return;
    std::erase_if(*record->listeners.write(), [&](const auto& entry) { return entry.first == listener_id; });
}

bool has_listeners() {
    auto* record = ThreadModelRecord::try_get();
    return record && !record->listeners.read()->empty();
}

std::optional<std::string> current_origin() {
    auto* record = ThreadModelRecord::try_get();
    return record ? record->origin : std::nullopt;
}

void set_current_origin(std::optional<std::string> origin) { ThreadModelRecord::get().origin = std::move(origin); }

}  // namespace yat::model
