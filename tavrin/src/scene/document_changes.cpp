/*
 * Keeps a bounded record of document writes, so that a reader can learn which documents changed
 * since it last looked. An entry spans the write stamps before and after one write and holds the
 * document it replaced; `between` chains entries from one stamp to another. A cursor remembers the
 * stamp its reader last saw, and an empty answer tells that reader to rebuild from the whole map.
 */
#include "tavrin/scene/document_changes.hpp"

#include <algorithm>
#include <utility>

#include "yat/reactive/write_stamp.hpp"

namespace tavrin {

namespace {

// Counts text alone, not the containers' own memory; a write that replaced nothing counts 0.
std::size_t text_bytes(const std::optional<Document>& document) {
    if (!document) return 0;
    std::size_t bytes = document->id.size();
    for (const auto& [name, field] : document->fields) {
        bytes += name.size();
        for (const auto& [actor, value] : field.tips) bytes += actor.size() + value.size();
    }
    return bytes;
}

}  // namespace

void DocumentChanges::record(std::uint64_t before, std::uint64_t after, std::string id,
                             std::optional<Document> replaced) {
    const std::size_t bytes = text_bytes(replaced);
    // The oldest entries go first. With a limit of 100 and entries of 60 and 30, a new one of 50
    // drops the 60, as 30 + 50 fits. One larger than the whole limit empties the record and is
    // still kept, alone.
    while (!entries_.empty() && (entries_.size() == kept || bytes_ + bytes > kept_bytes)) {
        bytes_ -= entries_.front().bytes;
        entries_.pop_front();
    }
    entries_.push_back(Entry{before, after, std::move(id), std::move(replaced), bytes});
    bytes_ += bytes;
}

// The `before` pointers lead into the kept entries, so they must not be used after a later
// `record` may have dropped those.
std::optional<std::vector<DocumentChange>> DocumentChanges::between(std::uint64_t from, std::uint64_t to) const {
    std::vector<DocumentChange> changes;
    if (from == to) return changes;
    auto entry = std::ranges::lower_bound(entries_, from, {}, &Entry::before);
    if (entry == entries_.end() || entry->before != from) return std::nullopt;
    std::uint64_t reached = from;
    for (; entry != entries_.end() && reached != to; ++entry) {
        // A stamp that does not join up means a write went unrecorded: 5 to 6 followed by 7 to 8
        // cannot answer for 5 to 8.
        if (entry->before != reached) return std::nullopt;
        changes.push_back({entry->id, entry->replaced ? &*entry->replaced : nullptr});
        reached = entry->after;
    }
    if (reached != to) return std::nullopt;
    // The first write of an id holds what a reader at `from` saw of it.
    std::ranges::stable_sort(changes, {}, &DocumentChange::id);
    auto repeated = std::ranges::unique(changes, {}, &DocumentChange::id);
    changes.erase(repeated.begin(), repeated.end());
    return changes;
}

std::optional<std::vector<DocumentChange>> ChangeCursor::advance(const DocumentChanges* changes,
                                                                 yat::NodeKey documents) {
    const std::uint64_t now = yat::reactive::write_stamp(documents);
    // The cursor moves on even when the answer is empty, so the caller must rebuild then; the next
    // call covers only later writes.
    const std::optional<std::uint64_t> seen = std::exchange(seen_, now);
    if (!seen || !changes) return std::nullopt;
    return changes->between(*seen, now);
}

}  // namespace tavrin
