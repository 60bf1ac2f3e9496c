/*
 * Gives equal keys one process-wide KeyId and turns ids back into keys. Integer keys bypass the
 * table and use their own value; the other kinds go through intern, which searches under the
 * shared lock and appends under the exclusive one. An id is interned_bit plus a position in the
 * append-only keys, so it stays valid while the process runs.
 */
#include <vector>
#include <unordered_map>

#include "poisonable_lock.hpp"
#include "yat/base/siphash.hpp"
#include "yat/model/keys.hpp"

namespace yat::model {

namespace {

using InternedKey = std::variant<UidKey, TextKey, PairKey>;

// Text is hashed by its bytes, so separate objects with equal text get one hash. The xor only
// keeps UidKey{1, 2} and PairKey{1, 2} from sharing a hash; the variant already compares them
// unequal.
struct InternedKeyHash {
    RandomSipHasher hasher;
    std::size_t operator()(const InternedKey& key) const noexcept {
        return std::visit(
            [&](const auto& k) -> std::size_t {
                using K = std::decay_t<decltype(k)>;
                if constexpr (std::is_same_v<K, UidKey>) return hasher({k.high, k.low}) ^ 0x1;
                else if constexpr (std::is_same_v<K, TextKey>) return hasher(std::string_view(*k.text));
                else return hasher({k.left, k.right}) ^ 0x2;
            },
            key);
    }
};

struct KeyInterner {
    PoisonableLock lock{"key interner poisoned"};
    std::vector<InternedKey> keys;  // one per issued id, in id order
    std::unordered_map<InternedKey, KeyId, InternedKeyHash> index;
};

// Created once, on first use, and never destroyed: other threads may intern while
// the process exits.
KeyInterner& interner() {
    static KeyInterner* instance = new KeyInterner();
    return *instance;
}

KeyId intern(const InternedKey& key) {
    auto& table = interner();
    {
        auto guard = table.lock.read();
        if (auto found = table.index.find(key); found != table.index.end()) return found->second;
    }
    // The shared guard must be gone by now: std::shared_mutex cannot be upgraded, and waiting here
    // while still holding it would deadlock.
    auto guard = table.lock.write();
    // Another thread may have added it between the two locks.
    if (auto found = table.index.find(key); found != table.index.end()) return found->second;
    // With two keys stored the next id is interned_bit | 2, the slot that push_back fills.
    const KeyId id = interned_bit | table.keys.size();
    table.keys.push_back(key);
    table.index.emplace(key, id);
    return id;
}

}  // namespace

KeyId intern_key(const UidKey& key) { return intern(key); }
KeyId intern_key(const TextKey& key) { return intern(key); }
KeyId intern_key(const PairKey& key) { return intern(key); }

KeyId key_id(const ModelKey& key) {
    return std::visit(
        [](const auto& k) -> KeyId {
            if constexpr (std::is_same_v<std::decay_t<decltype(k)>, IntKey>) return k.value;
            else return intern_key(k);
        },
        key);
}

std::optional<ModelKey> resolve_key(KeyId id) {
    if (id < interned_bit) return IntKey{id};
    auto& table = interner();
    // A concurrent intern may reallocate keys, so the lock is held until the key is copied out.
    auto guard = table.lock.read();
    const std::uint64_t index = id - interned_bit;
    if (index >= table.keys.size()) return std::nullopt;
    return std::visit([](const auto& k) -> ModelKey { return k; }, table.keys[index]);
}

}  // namespace yat::model
