/*
 * Keeps link rows with an index from interned pair id to row position, both guarded by the store's
 * lock, and reports removals as changes. Upserts announce themselves only through the version.
 * remove captures payloads around the erase, rebuilds the index, bumps the version and then
 * delivers two changes on the calling thread. Interning takes the interner's lock inside the
 * store's, so code holding the interner's lock must not enter a store.
 */
#include "yat/model/record_store.hpp"

#include <any>

#include "model_record.hpp"
#include "poisonable_lock.hpp"
#include "yat/base/panic.hpp"
#include "yat/model/keys.hpp"
#include "yat/model/notify.hpp"

namespace yat::model {

RecordStore::RecordStore() : lock_(std::make_unique<PoisonableLock>("store poisoned")) {}
RecordStore::~RecordStore() = default;

std::vector<LinkRow> RecordStore::rows() const {
    auto guard = lock_->read();
    return rows_;
}

RecordStoreHandle::RecordStoreHandle(std::shared_ptr<RecordStore> store, std::uint64_t model_type_id)
    : store_(std::move(store)), model_(model_type_id) {}

std::optional<double> RecordStoreHandle::position_of(KeyId left, KeyId right) const {
    auto& s = *store_;
    auto guard = s.lock_->read();
    // The index is keyed by id, so a pair asked for the first time gets a lasting id even when no
    // row has it.
    const KeyId id = intern_key(PairKey{left, right});
    auto found = s.index_.find(id);
    if (found == s.index_.end() || found->second >= s.rows_.size()) return std::nullopt;
    return s.rows_[found->second].position;
}

bool RecordStoreHandle::lacks(KeyId row_id) const {
    auto& s = *store_;
    auto guard = s.lock_->read();
    auto found = s.index_.find(row_id);
    return found == s.index_.end() || found->second >= s.rows_.size();
}

void RecordStoreHandle::upsert_rows(std::vector<LinkRow> rows) const {
    auto& s = *store_;
    {
        auto guard = s.lock_->write();
        for (const auto& row : rows) {
            const KeyId id = intern_key(PairKey{row.left, row.right});
            auto found = s.index_.find(id);
            if (found != s.index_.end() && found->second < s.rows_.size()) {
                s.rows_[found->second] = row;
            } else {
                // Set before the push, while size() is still the position the new row will get.
                s.index_[id] = s.rows_.size();
                s.rows_.push_back(row);
            }
        }
        rows.clear();
    }
    s.version_.fetch_add(1, std::memory_order_acq_rel);
}

namespace {

// Works from the rows alone, so the answer does not depend on the index. The cost is one interner
// lookup per row examined.
std::optional<std::size_t> scan(const std::vector<LinkRow>& rows, KeyId id) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (intern_key(PairKey{rows[i].left, rows[i].right}) == id) return i;
    return std::nullopt;
}

template <class T>
std::shared_ptr<const std::any> payload(T value) {
    return std::make_shared<const std::any>(std::move(value));
}

}  // namespace

// An id without an index entry removes no row, yet the version still moves and both changes go
// out.
void RecordStoreHandle::remove(std::string_view label, ChangeKind kind, KeyId id) const {
    auto& s = *store_;
    // Read once so the payload steps before and after the erase agree. Outside an operation both
    // payloads stay null and the scans are skipped.
    const bool in_operation = model_operation_in_progress();
    std::shared_ptr<const std::any> first, second;
    {
        auto guard = s.lock_->write();
        std::optional<std::size_t> before;
        if (in_operation) {
            before = scan(s.rows_, id);
            auto mapped = s.index_.find(id);
            if (kind == ChangeKind::Removed && mapped != s.index_.end() && mapped->second < s.rows_.size())
                first = payload(s.rows_[mapped->second]);
        }
        auto reindex = [&] {
            s.index_.clear();
            for (std::size_t i = 0; i < s.rows_.size(); ++i)
                s.index_[intern_key(PairKey{s.rows_[i].left, s.rows_[i].right})] = i;
            s.index_stale_ = false;
        };
        if (auto mapped = s.index_.find(id); mapped != s.index_.end()) {
            const std::size_t at = mapped->second;
            s.index_.erase(mapped);
            if (at >= s.rows_.size()) panic("record store index points past its rows");
            // Later rows move down by one: erasing position 0 of three turns positions 1 and 2
            // into 0 and 1, so the whole index is rebuilt.
            s.rows_.erase(s.rows_.begin() + static_cast<std::ptrdiff_t>(at));
            reindex();
        } else if (s.index_stale_) {
            reindex();
        }
        if (in_operation) {
            auto after = scan(s.rows_, id);
            switch (kind) {
                case ChangeKind::Inserted:
                    // The cast fixes the stored type: std::any_cast needs an exact match, and
                    // std::size_t is not the same type as std::uint64_t on every platform.
                    if (after) first = payload(static_cast<std::uint64_t>(*after));
                    if (auto mapped = s.index_.find(id); mapped != s.index_.end() && mapped->second < s.rows_.size())
                        second = payload(s.rows_[mapped->second]);
                    break;
                case ChangeKind::Removed:
                    if (before) second = payload(static_cast<std::uint64_t>(*before));
                    break;
                case ChangeKind::Moved:
                    if (before) first = payload(static_cast<std::uint64_t>(*before));
                    if (after) second = payload(static_cast<std::uint64_t>(*after));
                    break;
                case ChangeKind::Updated: break;
            }
        }
    }
    // The store's lock is released by here, so a listener run by deliver_change may read this
    // store again.
    s.version_.fetch_add(1, std::memory_order_acq_rel);

    // The store's node in this thread's tree: the path [model] as readers track it.
    auto& record = ThreadModelRecord::get();
    TreeKey node{};
    {
        auto tree = record.tree.read();
        if (auto found = tree->children.find({TreeKey{}.bits(), model_}); found != tree->children.end())
            node = found->second;
    }
    // One value serves both deliveries, even if a listener of the first changes the flag.
    const bool quiet = record.quiet;
    Change row_change{{model_, id}, std::string(label), std::move(first), std::move(second), record.origin, kind};
    // When the model has a node, readers of [model, id] and of [model] are bumped here; the second
    // delivery reaches those of [model, all_records], and [model] again.
    deliver_change(record, std::move(row_change), quiet, {node.bits(), id}, node);
    Change collection{{model_, all_records}, std::string(label), nullptr, nullptr, record.origin, kind};
    deliver_change(record, std::move(collection), quiet, {node.bits(), all_records}, node);
}

}  // namespace yat::model
