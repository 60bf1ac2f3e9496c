// The byte-budgeted cache of lazy-column values.
//
// Lazy columns are read back as NULL, so their latest written values are kept
// here, oldest evicted first once the texts exceed the budget. A text longer than
// the whole budget is not kept at all.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "yat/persistence/pending_edits.hpp"

namespace yat::persistence {

struct ValueKey {
    ModelId model = 0;
    KeyId record = 0;
    std::string column;
    friend bool operator==(const ValueKey&, const ValueKey&) = default;
};

class ValueCache {
public:
    static constexpr std::uint64_t default_budget = 33'554'432;  // 32 MiB

    void insert(ValueKey key, std::shared_ptr<const std::string> text, std::uint64_t budget);
    void remove(const ValueKey& key);
    void invalidate_record(ModelId model, KeyId record);
    void invalidate_model(ModelId model);

    std::shared_ptr<const std::string> get(const ValueKey& key) const;
    std::uint64_t total() const noexcept { return total_; }
    std::size_t size() const noexcept { return entries_.size(); }

private:
    struct KeyHash {
        RandomSipHasher hasher;
        std::size_t operator()(const ValueKey& key) const noexcept;
    };

    std::unordered_map<ValueKey, std::shared_ptr<const std::string>, KeyHash> entries_;
    std::deque<ValueKey> queue_;  // insertion order, oldest first
    std::uint64_t total_ = 0;
};

}  // namespace yat::persistence
