// The runtime's nodes and the few fields of its record that a read needs, visible
// here so that the common read (a settled value read where its reader read it last
// time) runs inline, without a call into the runtime. Not for direct use: go through
// `Signal` and `Memo`.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <source_location>
#include <utility>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/base/panic.hpp"
#include "yat/reactive/detail/value_cell.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::reactive::detail {

enum class NodeKind : std::uint8_t { signal = 0, memo = 1, effect = 2 };
enum class NodeState : std::uint8_t { clean = 0, check = 1, dirty = 2 };

// A list of keys with its size and capacity beside the storage word (16 bytes,
// against a vector's 24, and a size that is one load): a node's sources and
// subscribers (`KeyList`), the observer stack and the effect queue (`KeyStack`).
// Most nodes read one node and are read by one, so a node's list of capacity one
// keeps its key in the storage word itself: reading it is no load further than the
// node's own line, and such a list allocates nothing. Past one key the keys move
// to the heap, where they stay when the list shrinks, so a list reused for the
// next run or the next node keeps its room. The record's stacks, which grow past
// one at once, keep theirs on the heap from the start and pay no test for where
// the keys are. Pushes stay inline; growing is out of line.
template <bool inline_one>
class BasicKeyList {
public:
    BasicKeyList() noexcept = default;
    BasicKeyList(BasicKeyList&& other) noexcept : word_(other.word_), size_(other.size_), capacity_(other.capacity_) {
        other.forget();
    }
    BasicKeyList& operator=(BasicKeyList&& other) noexcept {
        if (this != &other) {
            release();
            word_ = other.word_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.forget();
        }
        return *this;
    }
    ~BasicKeyList() { release(); }

    void push_back(NodeKey key) {
        if (size_ == capacity_) [[unlikely]]
            grow();
        data()[size_++] = key;
    }
    void pop_back() noexcept { --size_; }
    NodeKey back() const noexcept { return data()[size_ - 1]; }
    bool empty() const noexcept { return size_ == 0; }
    std::size_t size() const noexcept { return size_; }
    void clear() noexcept { size_ = 0; }
    // Shortens the list to its first `count` keys.
    void resize(std::size_t count) noexcept {
        if (count < size_) size_ = static_cast<std::uint32_t>(count);
    }
    NodeKey front() const noexcept { return data()[0]; }
    NodeKey operator[](std::size_t i) const noexcept { return data()[i]; }
    NodeKey& operator[](std::size_t i) noexcept { return data()[i]; }
    const NodeKey* begin() const noexcept { return data(); }
    const NodeKey* end() const noexcept { return data() + size_; }
    NodeKey* begin() noexcept { return data(); }
    NodeKey* end() noexcept { return data() + size_; }
    // Removes the entry at `at`, keeping the order of the rest.
    void erase(NodeKey* at) noexcept {
        std::copy(at + 1, end(), at);
        --size_;
    }
    // Drops the keys `pred` holds for, keeping the others in order.
    template <class Pred>
    void remove_if(Pred pred) {
        NodeKey* keys = data();
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < size_; ++i)
            if (!pred(keys[i])) keys[kept++] = keys[i];
        size_ = kept;
    }

private:
    // The storage word: the one key while the capacity is one, else the heap array
    // (null while there is none).
    union Word {
        NodeKey one{};
        NodeKey* heap;
    };
    static constexpr std::uint32_t first_capacity = inline_one ? 1 : 0;
    bool inline_storage() const noexcept { return inline_one && capacity_ == 1; }
    static Word make_word() noexcept {
        Word word;
        if constexpr (!inline_one) word.heap = nullptr;
        return word;
    }
    NodeKey* data() noexcept { return inline_storage() ? &word_.one : word_.heap; }
    const NodeKey* data() const noexcept { return inline_storage() ? &word_.one : word_.heap; }
    void release() noexcept {
        if (!inline_storage()) delete[] word_.heap;
    }
    // Leaves the list empty, owning nothing.
    void forget() noexcept {
        word_ = make_word();
        size_ = 0;
        capacity_ = first_capacity;
    }
    void grow();
    Word word_ = make_word();
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = first_capacity;
};
using KeyList = BasicKeyList<true>;
using KeyStack = BasicKeyList<false>;
static_assert(sizeof(KeyList) == 16 && sizeof(KeyStack) == 16);

// A node's `tracked` while no run of it is in progress.
inline constexpr std::uint32_t not_tracking = 0xFFFF'FFFFu;

// Laid out by use, one cache line each: what a read, the marking walk and the
// walk down a chain of checked memos touch; the value and the body a refresh
// adds; what only creation, disposal, cleanups and the effect queue's order need.
struct alignas(64) ReactiveNode {
    ReactiveNode() noexcept { ::new (static_cast<void*>(held_storage)) ValueCellBase(nullptr); }

    std::uint32_t version = 0;  // the arena's: odd while the slot holds a live node
    NodeState state = NodeState::clean;
    NodeKind kind = NodeKind::signal;
    std::uint8_t queued = 0;
    std::uint8_t priority = 1;
    std::uint32_t tracked = not_tracking;
    // Whether the owner scope was alive at creation. Disposing a scope removes its
    // nodes, so for a live node this says whether its owner is alive.
    bool owned = false;
    std::uint64_t changed = 0;
    std::uint64_t last_run = 0;
    // In first-read order. A run re-tracks in place: `tracked` counts the entries
    // confirmed by this run's reads so far, and what is left past it when the run
    // ends is unsubscribed then, so a run that reads what the last one read
    // rewrites nothing.
    KeyList sources;
    KeyList subscribers;

    // A value of a type `held_in_node` lives in the cell built here (its type null
    // while there is none); any other in the shared cell `value`.
    alignas(std::uint64_t) unsigned char held_storage[held_cell_size];
    // A memo's function (which carries its equality too) or an effect's body.
    std::shared_ptr<NodeBody> body;
    ScopeKey owner;
    // Run before the node's next run; a separate list so that the common node,
    // with none, pays one pointer here.
    std::unique_ptr<std::vector<Cleanup>> cleanups;

    CellRef value;
    std::uint64_t created = 0;
    SourceLocation created_at;
    std::uint32_t depth = 0;

    ValueCellBase* held() noexcept { return std::launder(reinterpret_cast<ValueCellBase*>(held_storage)); }
    const ValueCellBase* held() const noexcept {
        return std::launder(reinterpret_cast<const ValueCellBase*>(held_storage));
    }
    // The node's cell, wherever it lives; null when it has none.
    ValueCellBase* cell() noexcept {
        auto* in_place = held();
        return in_place->type ? in_place : value.get();
    }
    // Hands the cleanups over, leaving none.
    std::vector<Cleanup> take_cleanups() {
        if (!cleanups) return {};
        auto taken = std::move(*cleanups);
        cleanups.reset();
        return taken;
    }
};
static_assert(sizeof(ReactiveNode) == 192, "three cache lines, the first the hot one");

// The runtime's nodes: a generational arena keyed as `SlotMap` keys them (slot 0
// reserved, a live slot's version odd, freed slots reused last in first out, a
// slot freed at the last odd version retired), holding the nodes in one vector
// with the version inside each, so a lookup is a bounds check and one compare on
// the line the node's hot fields live on.
class NodeArena {
public:
    NodeArena() {
        slots_.emplace_back();
        slots_[0].version = reserved_version;
    }
    NodeArena(NodeArena&& other) noexcept
        : slots_(std::move(other.slots_)), free_(std::move(other.free_)),
          live_(std::exchange(other.live_, 0)), count_(std::exchange(other.count_, 0)) {}
    NodeArena& operator=(NodeArena&&) = delete;

    // A fresh node in a free slot (reused last in, first out); the caller fills it in.
    NodeKey insert() {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
            slots_[index].version += 1;
        } else {
            if (count_ == 0xFFFF'FFFFu) panic("yat-reactive: node arena is full");
            index = count_;
            slots_.emplace_back();
            slots_[index].version = 1;
            count_ += 1;
        }
        ++live_;
        return NodeKey{slots_[index].version, index};
    }

    // What a removed node held that may run the caller's code when released.
    struct Remains {
        CellRef value;
        std::shared_ptr<NodeBody> body;
    };

    // Frees the node's slot, handing back what must be released with the record
    // free; nothing when the key is stale. The slot keeps its lists' storage for
    // the next node, so creating and disposing nodes does not churn the allocator.
    std::optional<Remains> remove(NodeKey key) {
        auto* node = get(key);
        if (!node) return std::nullopt;
        std::optional<Remains> out(
            Remains{std::move(node->value), std::move(node->body)});
        node->sources.clear();
        node->subscribers.clear();
        node->cleanups.reset();
        node->state = NodeState::clean;
        node->kind = NodeKind::signal;
        node->queued = 0;
        node->priority = 1;
        node->tracked = not_tracking;
        node->depth = 0;
        node->changed = 0;
        node->last_run = 0;
        node->owner = ScopeKey{};
        node->created = 0;
        node->created_at = SourceLocation{};
        node->owned = false;
        ::new (static_cast<void*>(node->held_storage)) ValueCellBase(nullptr);
        // Retired at the last odd version: wrapping to 0 would let stale keys name new
        // nodes (and the none key name the slot).
        if (key.version != 0xFFFF'FFFFu) {
            node->version = key.version + 1;
            free_.push_back(key.index);
        } else {
            node->version = reserved_version;
        }
        --live_;
        return out;
    }

    // One compare on the version: a live slot's is odd, a free one's even (the
    // reserved slot's and a retired one's too, never 0), and a node's key carries
    // the odd version of its slot, so only the node's own key matches.
    // The key is split from one integer word: taken field by field, a key just
    // loaded is moved through a vector register first, which a walk from node to
    // node waits on at every step.
    ReactiveNode* get(NodeKey key) noexcept {
        static_assert(std::endian::native == std::endian::little, "the split takes the version from the low half");
        auto bits = std::bit_cast<std::uint64_t>(key);
        auto index = static_cast<std::uint32_t>(bits >> 32);
        if (index >= count_) return nullptr;
        auto& slot = slots_[index];
        return slot.version == static_cast<std::uint32_t>(bits) ? &slot : nullptr;
    }
    const ReactiveNode* get(NodeKey key) const noexcept { return const_cast<NodeArena*>(this)->get(key); }
    bool contains(NodeKey key) const noexcept { return get(key) != nullptr; }
    ReactiveNode& at(NodeKey key, std::source_location where = std::source_location::current()) {
        if (auto* node = get(key)) return *node;
        panic("yat-reactive: stale node key used", where);
    }

    // Calls fn(node) for every live node, in slot order.
    template <class F>
    void for_each(F&& fn) {
        for (std::uint32_t i = 1; i < count_; ++i)
            if (slots_[i].version & 1u) fn(slots_[i]);
    }

    std::uint32_t size() const noexcept { return live_; }
    // Slot count, the reserved slot included.
    std::uint32_t capacity_slots() const noexcept { return count_; }

private:
    // The version of the reserved slot and of retired ones: even (free) and not 0,
    // which the none key carries.
    static constexpr std::uint32_t reserved_version = 0xFFFF'FFFEu;
    std::vector<ReactiveNode> slots_;
    std::vector<std::uint32_t> free_;
    std::uint32_t live_ = 0;
    std::uint32_t count_ = 1;  // slots_.size(), kept at hand for the lookup
};


// What an inline read needs of the thread's runtime record, which derives from it.
struct ReadRecord {
    // The exclusive hold: set while a runtime step runs (see runtime_record.hpp).
    bool taken = false;
    NodeArena nodes;
    // The running observers, innermost last; an untracked region pushes the none key.
    KeyStack observers;
    // The innermost observer's node, or null when not known: set when a run starts
    // and on a read that looks it up, cleared whenever the observer stack changes
    // otherwise and on every insertion into or removal from the arena (which may
    // move or free it). Spares a read the lookup of its reader.
    ReactiveNode* reader = nullptr;
};

// The calling thread's record while it is alive, null before it is created and
// after it is destroyed (then a read takes the slow path, which fails).
inline thread_local ReadRecord* live_read_record = nullptr;

// A read the reader's last run made at the same place: nothing to write but the
// cursor.
inline bool track_read_again(ReadRecord& rt, NodeKey source) noexcept {
    auto* reader = rt.reader;
    if (!reader) [[unlikely]] {
        if (rt.observers.empty()) return true;
        NodeKey observer = rt.observers.back();
        if (observer.is_none()) return true;
        reader = rt.nodes.get(observer);
        if (!reader) return false;
        rt.reader = reader;
    }
    // A node reading itself fails the compare (it is never its own source): the
    // slow path, which tracks nothing for it, has the last word. The keys are
    // compared as one word.
    if (reader->tracked >= reader->sources.size() ||
        std::bit_cast<std::uint64_t>(reader->sources[reader->tracked]) != std::bit_cast<std::uint64_t>(source))
        return false;
    reader->tracked += 1;
    return true;
}

// The inline read: the value of a settled node (a clean memo, or a signal) of
// type T, read where its reader read it last time, or null when the read needs
// the runtime (the record busy or gone, a disposed or stale node, a memo to bring
// up to date, a first or moved read). Such a read fails nothing, runs no code of
// the caller's and changes nothing but the reader's cursor, so it needs no hold.
template <class T>
const T* settled_value(NodeKey key, bool tracked) noexcept {
    auto* rt = live_read_record;
    if (!rt || rt->taken) [[unlikely]]
        return nullptr;
    auto* node = rt->nodes.get(key);
    if (!node) [[unlikely]]
        return nullptr;
    const ValueCellBase* cell;
    if constexpr (held_in_node<T>) {
        cell = node->held();  // never null: its type is null while there is no value
    } else {
        cell = node->value.get();
        if (!cell) [[unlikely]]
            return nullptr;
    }
    if (node->state != NodeState::clean || cell->type != type_id<T>()) [[unlikely]]
        return nullptr;
    if (tracked && !track_read_again(*rt, key)) [[unlikely]]
        return nullptr;
    return &static_cast<const ValueCell<T>&>(*cell).value;
}

// The copying read through the runtime (`copy_signal_value` or `copy_memo_value`);
// out of line, so that the inline read before it needs no frame of its own.
using CopyRead = bool (*)(NodeKey key, bool tracked, const void* type, CopyOut copy, void* out);
template <class T>
[[gnu::noinline]] T copy_through_runtime(CopyRead read, NodeKey key, SourceLocation created_at, bool tracked,
                                         SourceLocation where) {
    return copy_with<T>([&](const void* type, CopyOut copy, void* out) { return read(key, tracked, type, copy, out); },
                        created_at, where);
}

// A copy of a signal's value: inline when it is settled and read as last time.
template <class T>
T read_clone(NodeKey key, const SourceLocation& created_at, bool tracked, const SourceLocation& where) {
    if constexpr (copied_under_hold<T>) {
        if (const T* value = settled_value<T>(key, tracked)) [[likely]]
            return *value;
        return copy_through_runtime<T>(&copy_signal_value, key, created_at, tracked, where);
    } else {
        auto cell = typed_cell<T>(track_signal_value(key, tracked));
        if (!cell) fail_disposed_read(created_at, where);
        ReadBorrow borrow(*cell);
        return cell->value;
    }
}

}  // namespace yat::reactive::detail
