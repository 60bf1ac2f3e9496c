// Model keys and their 64-bit ids.
//
// An integer key below 2^63 is its own id. Every other key (a 128-bit unique id,
// a text, a pair of ids naming a link row) is interned: it gets bit 63 plus its
// index in the process-wide interner, issued in order of first interning and
// valid for the life of the process. Ids are never written to the database; keys
// travel there as their SQL values.
//
// The interner is shared by every thread behind a reader-writer lock. A failure
// while it is being written poisons it, and any later use ends the process
// ("key interner poisoned").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "yat/model/change.hpp"

namespace yat::model {

inline constexpr KeyId interned_bit = KeyId{1} << 63;

struct IntKey {
    std::uint64_t value = 0;  // below 2^63
    friend bool operator==(const IntKey&, const IntKey&) = default;
};
struct UidKey {
    std::uint64_t high = 0;  // the first eight bytes, most significant first
    std::uint64_t low = 0;
    friend bool operator==(const UidKey&, const UidKey&) = default;
};
struct TextKey {
    std::shared_ptr<const std::string> text;
    friend bool operator==(const TextKey& a, const TextKey& b) {
        return a.text == b.text || (a.text && b.text && *a.text == *b.text);
    }
};
struct PairKey {
    KeyId left = 0;
    KeyId right = 0;
    friend bool operator==(const PairKey&, const PairKey&) = default;
};

// Tags 0 to 3.
using ModelKey = std::variant<IntKey, UidKey, TextKey, PairKey>;

inline TextKey text_key(std::string text) { return TextKey{std::make_shared<const std::string>(std::move(text))}; }

KeyId key_id(const ModelKey& key);
// The interner forms; always answers an id with bit 63 set.
KeyId intern_key(const UidKey& key);
KeyId intern_key(const TextKey& key);
KeyId intern_key(const PairKey& key);
// The key an id stands for; none for an interned id that was never issued.
std::optional<ModelKey> resolve_key(KeyId id);

}  // namespace yat::model
