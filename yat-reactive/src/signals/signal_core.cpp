// The untyped steps of signal and trigger reads and writes.
#include "runtime/runtime_record.hpp"
#include "yat/reactive/trigger.hpp"
#include "yat/reactive/write_stamp.hpp"

namespace yat::reactive {

namespace detail {

namespace {

NodeKey insert_with_cell(ReactiveRuntime& rt, ScopeKey owner, CellRef cell, const SourceLocation& created_at) {
    NodeKey key = insert_node(rt, NodeKind::signal, owner, created_at);
    rt.nodes.at(key).value = std::move(cell);
    return key;
}

}  // namespace

NodeKey insert_value_node(CellRef cell, const SourceLocation& created_at) {
    Take rt;
    return insert_with_cell(*rt, rt->owner, std::move(cell), created_at);
}

NodeKey insert_value_node_under(ScopeKey owner, CellRef cell, const SourceLocation& created_at) {
    Take rt;
    return insert_with_cell(*rt, owner, std::move(cell), created_at);
}

CellRef track_signal_value(NodeKey key, bool tracked) {
    Take rt;
    auto* node = rt->nodes.get(key);
    if (!node) return nullptr;
    if (tracked && !track_read_again(*rt, key)) track_read(*rt, key, *node);
    return node->value;
}

bool copy_signal_value(NodeKey key, bool tracked, const void* type, CopyOut copy, void* out) {
    Take rt;
    auto* node = rt->nodes.get(key);
    if (!node) return false;
    if (tracked && !track_read_again(*rt, key)) track_read(*rt, key, *node);
    auto* cell = node->cell();
    if (!cell || cell->type != type) return false;
    copy(*cell, out);
    return true;
}

NodeKey insert_held_value_node(const ScopeKey* owner, PlaceCell place, const void* value,
                               const SourceLocation& created_at) {
    Take rt;
    NodeKey key = insert_node(*rt, NodeKind::signal, owner ? *owner : rt->owner, created_at);
    place(rt->nodes.at(key).held_storage, value);
    return key;
}

void end_held_read(NodeKey key) noexcept {
    auto* rt = runtime_for_undo();
    if (!rt) return;
    // Nothing when the node went meanwhile: its slot was reset then.
    if (auto* node = rt->nodes.get(key); node && node->held()->borrows > 0) node->held()->borrows -= 1;
}

namespace {

// The calling thread's record while it is alive (one load), else as `get` makes
// or refuses it.
ReactiveRuntime& record_for_write(const SourceLocation& where) {
    if (auto* rt = live_read_record) [[likely]]
        return static_cast<ReactiveRuntime&>(*rt);
    return RuntimeSlot::get(where);
}

ReactiveRuntime* live_record_for_write() noexcept { return static_cast<ReactiveRuntime*>(live_read_record); }

}  // namespace

WriteScope::WriteScope(NodeKey key, const SourceLocation& where) : key_(key) {
    auto& rt = record_for_write(where);
    if (rt.taken) panic("yat-reactive: runtime already borrowed (reactive call made while the runtime is in use)", where);
    rt.taken = true;
    held_ = true;
    auto* node = rt.nodes.get(key);
    if (!node) {
        // A write to a disposed signal only records where it was made.
        record_disposed_write(rt, where);
        release();
        return;
    }
    node_ = node;
    cell_ = node->cell();
}

WriteScope::~WriteScope() { release(); }

void WriteScope::release() noexcept {
    if (!held_) return;
    held_ = false;
    if (auto* rt = live_record_for_write()) rt->taken = false;
}

SharedCallback WriteScope::commit(bool changed) {
    SharedCallback poster;
    if (changed && held_) poster = stamp_and_schedule(*live_record_for_write(), key_, *node_);
    release();
    return poster;
}

}  // namespace detail

std::uint64_t write_stamp(NodeKey signal) {
    Take rt;
    auto* node = rt->nodes.get(signal);
    return node ? node->changed : 0;
}

Trigger create_trigger(SourceLocation where) {
    return Trigger(detail::insert_value_node(std::make_shared<detail::ValueCell<std::uint64_t>>(0u), where), where);
}

Trigger create_trigger_under(ScopeKey owner, SourceLocation where) {
    return Trigger(
        detail::insert_value_node_under(owner, std::make_shared<detail::ValueCell<std::uint64_t>>(0u), where), where);
}

void Trigger::track() const {
    Take rt;
    track_read(*rt, key_);
}

void Trigger::notify() const {
    // A notification of a disposed trigger records this one site, whoever calls.
    static constexpr SourceLocation site = SourceLocation::current();
    detail::WriteScope scope(key_, site);
    auto* cell = scope.typed<std::uint64_t>();
    if (!scope.cell()) return;
    {
        detail::WriteBorrow borrow(*scope.cell(), site);
        if (cell) cell->value += 1;  // wraps at 2^64
    }
    detail::call_poster(scope.commit(cell != nullptr));
}

}  // namespace yat::reactive
