/*
 * Keeps a per-thread table from preference key to boxed signal, where a lookup returns a copy of
 * the box and a store replaces whatever the key held.
 */
#include "typed/typed_signal_cache.hpp"

#include <string>
#include <unordered_map>

#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"

namespace yat::preferences::detail {

namespace {

struct TypedSignalCache {
    Guarded<std::unordered_map<std::string, std::any>> entries;
};

}  // namespace

std::optional<std::any> typed_signal_cache_find(std::string_view key) {
    auto entries = ThreadRecord<TypedSignalCache>::get().entries.read();
    auto found = entries->find(std::string(key));
    if (found == entries->end()) return std::nullopt;
    return found->second;
}

void typed_signal_cache_store(std::string_view key, std::any signal) {
    std::any replaced;  // destroyed after the borrow ends
    auto entries = ThreadRecord<TypedSignalCache>::get().entries.write();
    // A new key starts with an empty box, so first stores and replacements take the same path.
    auto slot = entries->try_emplace(std::string(key)).first;
    replaced = std::exchange(slot->second, std::move(signal));
}

}  // namespace yat::preferences::detail
