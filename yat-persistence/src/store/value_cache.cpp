/*
 * Holds column texts under a byte budget and drops the oldest insertions first. A map finds the
 * text, a queue keeps the keys in insertion order and a running total tracks the bytes; inserts
 * and invalidations go through one removal step that keeps the three in agreement. Lookups do not
 * change the order.
 */
#include "yat/persistence/value_cache.hpp"

#include <algorithm>

namespace yat::persistence {

std::size_t ValueCache::KeyHash::operator()(const ValueKey& key) const noexcept {
    return hasher({key.model, key.record}) ^ (hasher(std::string_view(key.column)) * 0x9E3779B97F4A7C15ull);
}

void ValueCache::remove(const ValueKey& key) {
    auto found = entries_.find(key);
    if (found == entries_.end()) return;
    total_ -= found->second->size();
    entries_.erase(found);
    queue_.erase(std::find(queue_.begin(), queue_.end(), key));
}

void ValueCache::insert(ValueKey key, std::shared_ptr<const std::string> text, std::uint64_t budget) {
    remove(key);
    if (text->size() > budget) return;  // the earlier text is gone all the same
    total_ += text->size();
    queue_.push_back(key);
    entries_.emplace(std::move(key), std::move(text));
    // With a budget of 10 and texts of 6 and 4 held, adding 3 makes 13, so the 6 goes and 7
    // remain.
    while (total_ > budget && !queue_.empty()) {
        // Copied because remove() erases the queue element itself.
        auto oldest = queue_.front();
        remove(oldest);
    }
}

void ValueCache::invalidate_record(ModelId model, KeyId record) {
    std::vector<ValueKey> doomed;
    for (const auto& key : queue_)
        if (key.model == model && key.record == record) doomed.push_back(key);
    for (const auto& key : doomed) remove(key);
}

void ValueCache::invalidate_model(ModelId model) {
    std::vector<ValueKey> doomed;
    for (const auto& key : queue_)
        if (key.model == model) doomed.push_back(key);
    for (const auto& key : doomed) remove(key);
}

std::shared_ptr<const std::string> ValueCache::get(const ValueKey& key) const {
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second;
}

}  // namespace yat::persistence
