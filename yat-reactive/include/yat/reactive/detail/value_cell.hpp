// The typed value cells behind signals, memos and triggers, and the few untyped
// runtime steps their inline read and write paths are built from. Not for direct
// use: go through `Signal`, `Memo` and `Trigger`.
//
// A cell is shared (`std::shared_ptr`): the node holds one reference and every read
// or write in progress holds another, so a value outlives the disposal of its node
// until the last operation using it ends. The borrow counter refuses a write while a
// read of the same cell is in flight.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>

#include "yat/base/keys.hpp"
#include "yat/base/panic.hpp"

namespace yat::reactive {

using yat::NodeId;
using yat::NodeKey;
using yat::ScopeKey;
using SourceLocation = std::source_location;

// "file:line:column", as every diagnostic of the runtime prints a call site.
std::string location_display(const SourceLocation& where);

namespace detail {

// A run-time type identity: the address of a per-type variable.
template <class T>
inline constexpr char type_tag = 0;
template <class T>
constexpr const void* type_id() noexcept {
    return &type_tag<T>;
}

// A node's body (an effect's or a memo's function). Pinned by a count for each run
// in progress instead of a shared reference taken per run: a body whose node is
// disposed while it runs is parked by the runtime until its last run returns.
struct NodeBody {
    virtual ~NodeBody() = default;
    std::uint32_t runs = 0;
};

struct ValueCellBase {
    explicit ValueCellBase(const void* type_identity) noexcept : type(type_identity) {}
    const void* type;
    std::intptr_t borrows = 0;  // 0 free, n > 0 readers, -1 a write in progress
};

template <class T>
struct ValueCell : ValueCellBase {
    template <class... Args>
    explicit ValueCell(Args&&... args) : ValueCellBase(type_id<T>()), value(std::forward<Args>(args)...) {}
    T value;
};

using CellRef = std::shared_ptr<ValueCellBase>;

// A value of a small trivially copyable type lives in its node, in a cell built in
// place there: no allocation and no shared count, and a read is one load from the
// node. Reads that outlive the hold (`with`, `try_with`, `try_get`) work on a copy,
// with the node's cell borrowed meanwhile so that writes are refused as for a
// shared cell. A memo stores its new value in place: a reader holds a copy.
inline constexpr std::size_t held_value_size = 16;
template <class T>
inline constexpr bool held_in_node =
    std::is_trivially_copyable_v<T> && sizeof(T) <= held_value_size && alignof(T) <= alignof(std::uint64_t);
inline constexpr std::size_t held_cell_size = sizeof(ValueCellBase) + held_value_size;
using SharedCallback = std::shared_ptr<const std::function<void()>>;

[[noreturn]] void fail_disposed_read(const SourceLocation& created_at, const SourceLocation& where);
[[noreturn]] void fail_write_in_flight(const SourceLocation& where);

// A shared read of a cell for the life of the guard.
class ReadBorrow {
public:
    explicit ReadBorrow(ValueCellBase& cell) noexcept : cell_(cell) { ++cell_.borrows; }
    ReadBorrow(const ReadBorrow&) = delete;
    ReadBorrow& operator=(const ReadBorrow&) = delete;
    ~ReadBorrow() { --cell_.borrows; }

private:
    ValueCellBase& cell_;
};

// The write mark on a cell; refuses to start while a read is in flight.
class WriteBorrow {
public:
    WriteBorrow(ValueCellBase& cell, const SourceLocation& where) : cell_(cell) {
        if (cell_.borrows != 0) fail_write_in_flight(where);
        cell_.borrows = -1;
    }
    WriteBorrow(const WriteBorrow&) = delete;
    WriteBorrow& operator=(const WriteBorrow&) = delete;
    ~WriteBorrow() { cell_.borrows = 0; }

private:
    ValueCellBase& cell_;
};

struct ReactiveNode;

// Creates a node of kind signal under the current owner holding `cell`.
NodeKey insert_value_node(CellRef cell, const SourceLocation& created_at);
NodeKey insert_value_node_under(ScopeKey owner, CellRef cell, const SourceLocation& created_at);

// Creates a node of kind signal holding its value in place: `place` builds the
// cell from `*value` in the node (under `owner` when given, else the current one).
using PlaceCell = void (*)(void* storage, const void* value) noexcept;
template <class T>
void place_cell(void* storage, const void* value) noexcept {
    static_assert(sizeof(ValueCell<T>) <= held_cell_size && alignof(ValueCell<T>) <= alignof(std::uint64_t));
    ::new (storage) ValueCell<T>(*static_cast<const T*>(value));
}
NodeKey insert_held_value_node(const ScopeKey* owner, PlaceCell place, const void* value,
                               const SourceLocation& created_at);

// The read prologue: subscribes the running observer (when `tracked`) and hands
// back a new reference to the node's cell, or nothing for a disposed node.
CellRef track_signal_value(NodeKey key, bool tracked);

// A copy of a value whose copying runs none of the caller's code can be made with
// the record held, sparing the shared reference a read otherwise takes.
template <class T>
inline constexpr bool copied_under_hold = std::is_trivially_copyable_v<T>;
using CopyOut = void (*)(const ValueCellBase& cell, void* out) noexcept;
template <class T>
void copy_value_out(const ValueCellBase& cell, void* out) noexcept {
    ::new (out) T(static_cast<const ValueCell<T>&>(cell).value);
}
// The read prologue with the copy made under the hold: false for a disposed node
// or a cell of another type. The inline read (`settled_value`) comes first.
bool copy_signal_value(NodeKey key, bool tracked, const void* type, CopyOut copy, void* out);

// Runs a copying read into raw storage and hands the value back.
template <class T, class Read>
T copy_with(Read&& read, const SourceLocation& created_at, const SourceLocation& where) {
    alignas(T) unsigned char out[sizeof(T)];
    if (!std::forward<Read>(read)(type_id<T>(), &copy_value_out<T>, static_cast<void*>(out)))
        fail_disposed_read(created_at, where);
    return *std::launder(reinterpret_cast<T*>(out));
}

// The reads of a value held in its node that outlive the hold: the value copied
// out (the memo brought up to date first) and its cell borrowed until the guard
// ends; empty for a disposed node or a value of another type.
bool begin_held_read(NodeKey key, bool memo, bool tracked, const void* type, CopyOut copy, void* out);
void end_held_read(NodeKey key) noexcept;

template <class T>
class HeldRead {
public:
    HeldRead(NodeKey key, bool memo, bool tracked)
        : key_(key), ok_(begin_held_read(key, memo, tracked, type_id<T>(), &copy_value_out<T>, out_)) {}
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;
    ~HeldRead() {
        if (ok_) end_held_read(key_);
    }
    explicit operator bool() const noexcept { return ok_; }
    const T& value() const noexcept { return *std::launder(reinterpret_cast<const T*>(out_)); }

private:
    NodeKey key_;
    bool ok_;
    alignas(T) unsigned char out_[sizeof(T)];
};

template <class T>
std::shared_ptr<ValueCell<T>> typed_cell(CellRef cell) noexcept {
    if (!cell || cell->type != type_id<T>()) return nullptr;
    return std::static_pointer_cast<ValueCell<T>>(std::move(cell));
}

// `try_get` of a signal or memo: a copy of the value, nothing for a disposed node.
// `shared_cell()` is the read prologue that hands back a shared cell.
template <class T, class SharedCell>
std::optional<T> try_copy(NodeKey key, bool memo, SharedCell&& shared_cell) {
    if constexpr (held_in_node<T>) {
        HeldRead<T> read(key, memo, true);
        if (!read) return std::nullopt;
        return read.value();
    } else {
        auto cell = typed_cell<T>(std::forward<SharedCell>(shared_cell)());
        if (!cell) return std::nullopt;
        ReadBorrow borrow(*cell);
        return cell->value;
    }
}

// One write: holds the runtime record from construction until `commit` (or
// destruction). A disposed node leaves `cell()` empty and records `where` among
// the disposed writes.
class WriteScope {
public:
    WriteScope(NodeKey key, const SourceLocation& where);
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
    ~WriteScope();

    ValueCellBase* cell() const noexcept { return cell_; }
    template <class T>
    ValueCell<T>* typed() const noexcept {
        return cell_ && cell_->type == type_id<T>() ? static_cast<ValueCell<T>*>(cell_) : nullptr;
    }

    // When `changed`: stamps the node, marks its subscribers dirty and, outside a
    // batch and a drain, schedules one drain. Releases the record and hands back
    // the drain poster to call, if one is due.
    SharedCallback commit(bool changed);

private:
    void release() noexcept;
    NodeKey key_;
    ReactiveNode* node_ = nullptr;  // stays put: nothing can add nodes while the record is held
    ValueCellBase* cell_ = nullptr;
    bool held_ = false;
};

// Calls the drain poster handed back by a write, if any.
inline void call_poster(const SharedCallback& poster) {
    if (poster && *poster) (*poster)();
}

// The typed reads shared by signals and memos (`read_clone`, with its inline
// step, is in node_arena.hpp).

// The closure's result is returned by value: a reference into the cell would
// outlive the read.
template <class T, class F>
auto read_with(NodeKey key, const SourceLocation& created_at, bool tracked, const SourceLocation& where,
                         F&& fn) {
    if constexpr (held_in_node<T>) {
        HeldRead<T> read(key, false, tracked);
        if (!read) fail_disposed_read(created_at, where);
        return std::forward<F>(fn)(read.value());
    } else {
        auto cell = typed_cell<T>(track_signal_value(key, tracked));
        if (!cell) fail_disposed_read(created_at, where);
        ReadBorrow borrow(*cell);
        return std::forward<F>(fn)(std::as_const(cell->value));
    }
}

}  // namespace detail
}  // namespace yat::reactive
