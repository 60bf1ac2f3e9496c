// A generational arena: values live inline in slots, reached by keys that go
// stale when their slot is freed.
//
// Slot 0 is reserved, so no live key has index 0. A slot is occupied exactly while
// its version is odd; freeing adds one, reuse adds one more (1, then 3). Freed slots
// are reused last in, first out. A slot freed at the last odd version cannot take
// another value without its version wrapping to a number an old key still carries,
// so it is retired instead: it never returns to the free list.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <utility>
#include <variant>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/base/panic.hpp"

namespace yat {

template <class T, class Key>
class SlotMap {
public:
    static constexpr std::uint32_t default_slot_limit = 0xFFFF'FFFFu;

    // `slot_limit` is the most slots the arena may hold (the reserved one included);
    // `first_version` lets tests start new slots near the end of the version range.
    explicit SlotMap(std::uint32_t slot_limit = default_slot_limit, std::uint32_t first_version = 1)
        : slot_limit_(slot_limit), first_version_(first_version | 1u) {
        slots_.push_back(Slot{0, std::monostate{}});
        free_head_ = 1;
    }

    Key insert(T value, std::source_location where = std::source_location::current()) {
        if (free_head_ < slots_.size()) {
            auto index = free_head_;
            auto& slot = slots_[index];
            free_head_ = std::get<std::uint32_t>(slot.content);
            slot.version += 1;
            slot.content.template emplace<T>(std::move(value));
            ++live_;
            return Key{slot.version, index};
        }
        if (slots_.size() >= slot_limit_) panic("SlotMap is full", where);
        auto index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(Slot{first_version_, std::move(value)});
        free_head_ = static_cast<std::uint32_t>(slots_.size());
        ++live_;
        return Key{first_version_, index};
    }

    // Takes the value out; nothing when the key is stale.
    std::optional<T> remove(Key key) {
        if (!contains(key)) return std::nullopt;
        auto& slot = slots_[key.index];
        std::optional<T> out(std::move(std::get<T>(slot.content)));
        slot.version += 1;
        if (key.version == 0xFFFF'FFFFu) {
            // Retired: the version wrapped to 0 would let stale keys name new values.
            slot.content.template emplace<std::uint32_t>(0);
        } else {
            slot.content.template emplace<std::uint32_t>(free_head_);
            free_head_ = key.index;
        }
        --live_;
        return out;
    }

    bool contains(Key key) const noexcept {
        return key.version != 0 && key.index < slots_.size() && slots_[key.index].version == key.version &&
               (key.version & 1u);
    }

    T* get(Key key) noexcept { return contains(key) ? &std::get<T>(slots_[key.index].content) : nullptr; }
    const T* get(Key key) const noexcept {
        return contains(key) ? &std::get<T>(slots_[key.index].content) : nullptr;
    }

    // For keys that must be live: a stale one is a programming error.
    T& at(Key key, std::source_location where = std::source_location::current()) {
        if (auto* value = get(key)) return *value;
        panic("invalid SlotMap key used", where);
    }
    const T& at(Key key, std::source_location where = std::source_location::current()) const {
        if (auto* value = get(key)) return *value;
        panic("invalid SlotMap key used", where);
    }

    std::uint32_t size() const noexcept { return live_; }
    bool empty() const noexcept { return live_ == 0; }
    // Slot count, the reserved slot included.
    std::uint32_t capacity_slots() const noexcept { return static_cast<std::uint32_t>(slots_.size()); }

    // Calls fn(key, value) for every live value, in slot order.
    template <class F>
    void for_each(F&& fn) {
        for (std::uint32_t i = 1; i < slots_.size(); ++i)
            if (slots_[i].version & 1u) fn(Key{slots_[i].version, i}, std::get<T>(slots_[i].content));
    }

private:
    struct Slot {
        std::uint32_t version;
        std::variant<std::monostate, T, std::uint32_t> content;  // value, or next free index
    };

    std::vector<Slot> slots_;
    std::uint32_t free_head_ = 1;
    std::uint32_t live_ = 0;
    std::uint32_t slot_limit_;
    std::uint32_t first_version_;
};

}  // namespace yat
