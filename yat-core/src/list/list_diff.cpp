#include <algorithm>
#include <bit>
#include <utility>

#include "yat/base/longest_increasing_run.hpp"
#include "yat/core/list/list_update.hpp"

namespace yat::core {

namespace {

constexpr std::uint64_t none = ~std::uint64_t{0};

// Ids to positions in one flat table (open addressing, linear probing): a diff
// runs on every change of a list, and a node allocated per row cost more than the
// diff itself.
class PositionIndex {
public:
    explicit PositionIndex(std::size_t count)
        : slots_(std::bit_ceil(std::max<std::size_t>(16, 2 * count)), Slot{0, none}), mask_(slots_.size() - 1) {}
    // False when the id is there already.
    bool insert(std::uint64_t id, std::uint64_t position) {
        for (std::size_t i = start(id);; i = (i + 1) & mask_) {
            if (slots_[i].position == none) {
                slots_[i] = {id, position};
                return true;
            }
            if (slots_[i].id == id) return false;
        }
    }
    std::uint64_t find(std::uint64_t id) const {
        for (std::size_t i = start(id);; i = (i + 1) & mask_) {
            if (slots_[i].position == none || slots_[i].id == id) return slots_[i].position;
        }
    }

private:
    struct Slot {
        std::uint64_t id;
        std::uint64_t position;
    };
    // Row ids may be small counters as well as hashes: mixed, so neighbours spread.
    std::size_t start(std::uint64_t id) const {
        return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
    }
    std::vector<Slot> slots_;
    std::size_t mask_;
};

bool has_duplicates(std::span<const std::uint64_t> ids) {
    PositionIndex seen(ids.size());
    for (auto id : ids)
        if (!seen.insert(id, 0)) return true;
    return false;
}

// Which slots hold an item, counted in O(log n) (a Fenwick tree).
class OccupiedSlots {
public:
    explicit OccupiedSlots(std::size_t slots) : sums_(slots + 1, 0) {}
    void add(std::uint64_t slot, std::int64_t delta) {
        for (std::size_t i = slot + 1; i < sums_.size(); i += i & (~i + 1)) sums_[i] += delta;
    }
    // The occupied slots ahead of `slot`.
    std::uint64_t count_before(std::uint64_t slot) const {
        std::int64_t sum = 0;
        for (std::size_t i = slot; i > 0; i -= i & (~i + 1)) sum += sums_[i];
        return static_cast<std::uint64_t>(sum);
    }

private:
    std::vector<std::int64_t> sums_;
};

}  // namespace

// The steps between two spans of rows that sit at `offset` in their lists; none
// for a reload. `kept_ends`: rows outside the spans stay in place, so a span
// whose rows all go is still a list of steps.
std::optional<std::vector<RowChange>> steps_between(std::span<const std::uint64_t> old_ids,
                                                    std::span<const std::uint64_t> new_ids, std::uint64_t offset,
                                                    bool kept_ends) {
    PositionIndex new_index(new_ids.size());
    for (std::uint64_t i = 0; i < new_ids.size(); ++i)
        if (!new_index.insert(new_ids[i], i)) return std::nullopt;

    // Deletes come out in descending old positions, so each applies to what the
    // previous left. An old id found twice claims one new index twice; one deleted
    // twice shows among the deleted ids.
    std::vector<RowChange> steps;
    std::vector<std::uint64_t> survivors;  // new indexes of surviving items, in old order
    std::vector<bool> claimed(new_ids.size(), false);
    std::vector<std::uint64_t> deleted_ids;
    for (std::size_t i = old_ids.size(); i-- > 0;) {
        if (const std::uint64_t found = new_index.find(old_ids[i]); found != none) {
            if (claimed[found]) return std::nullopt;
            claimed[found] = true;
            survivors.push_back(found);
        } else {
            steps.push_back(list_change::erase(offset + i));
            deleted_ids.push_back(old_ids[i]);
        }
    }
    if (has_duplicates(deleted_ids)) return std::nullopt;
    std::reverse(survivors.begin(), survivors.end());
    if (survivors.empty() && !kept_ends) return std::nullopt;

    const std::size_t deletes = steps.size();
    // Deletes and inserts alone past the budget: a reload, without looking for moves.
    if (deletes + (new_ids.size() - survivors.size()) > list_diff_budget) return std::nullopt;
    std::vector<bool> stable(new_ids.size(), false);
    std::size_t stable_count = 0;
    for (std::size_t at : longest_increasing_run(survivors)) {
        stable[survivors[at]] = true;
        ++stable_count;
    }
    if (new_ids.size() - stable_count + deletes > list_diff_budget) return std::nullopt;

    // Each item gets a fixed slot for where it starts (survivors, in old order) and
    // for where it ends up: just before its successor, which is in place by then.
    // The slots of the items between two stable ones sit right before the second,
    // so a position is the number of occupied slots ahead of the item's slot.
    std::vector<std::uint64_t> start_slot(new_ids.size(), none);
    std::vector<std::uint64_t> end_slot(new_ids.size(), none);
    std::uint64_t slots = 0;
    std::uint64_t placed = 0;  // new indexes below this have their end slot
    auto place_up_to = [&](std::uint64_t limit) {
        for (; placed < limit; ++placed) end_slot[placed] = slots++;
    };
    for (auto p : survivors) {
        if (stable[p]) {
            place_up_to(p);
            start_slot[p] = end_slot[p] = slots++;
            placed = p + 1;
        } else {
            start_slot[p] = slots++;
        }
    }
    place_up_to(new_ids.size());

    OccupiedSlots occupied(slots);
    for (auto p : survivors) occupied.add(start_slot[p], 1);
    for (std::uint64_t p = new_ids.size(); p-- > 0;) {
        if (stable[p]) continue;
        if (start_slot[p] != none) {
            const std::uint64_t j = occupied.count_before(start_slot[p]);
            occupied.add(start_slot[p], -1);
            const std::uint64_t k = occupied.count_before(end_slot[p]);
            occupied.add(end_slot[p], 1);
            if (k != j) steps.push_back(list_change::move(offset + j, offset + k));
        } else {
            steps.push_back(list_change::insert(offset + occupied.count_before(end_slot[p])));
            occupied.add(end_slot[p], 1);
        }
    }
    return steps;
}

namespace {

// The rows that keep their place at the start and at the end of both lists.
struct KeptEnds {
    std::size_t head = 0;
    std::size_t tail = 0;
};

KeptEnds kept_ends(std::span<const std::uint64_t> old_ids, std::span<const std::uint64_t> new_ids) {
    const std::size_t shorter = std::min(old_ids.size(), new_ids.size());
    KeptEnds ends;
    while (ends.head < shorter && old_ids[ends.head] == new_ids[ends.head]) ++ends.head;
    while (ends.tail < shorter - ends.head &&
           old_ids[old_ids.size() - 1 - ends.tail] == new_ids[new_ids.size() - 1 - ends.tail])
        ++ends.tail;
    return ends;
}

// The steps between two different lists; `repeats_ruled_out` when neither holds an
// id twice, which the caller knows from kept counts.
std::optional<std::vector<RowChange>> diff_rows(std::span<const std::uint64_t> old_ids,
                                                std::span<const std::uint64_t> new_ids, KeptEnds ends,
                                                bool repeats_ruled_out) {
    if (old_ids.empty() || new_ids.empty()) return std::nullopt;

    if (ends.head == old_ids.size() && new_ids.size() > old_ids.size()) {
        const std::size_t appended = new_ids.size() - old_ids.size();
        if (appended > list_diff_budget || (!repeats_ruled_out && has_duplicates(new_ids))) return std::nullopt;
        return std::vector<RowChange>(appended, list_change::insert(old_ids.size()));
    }

    // Rows that keep their place at either end take no step, so only the span
    // between them is diffed: one change in a long list costs a comparison per row,
    // not a table lookup and an ordering of every row. Duplicates are still looked
    // for over both whole lists, as they mean a reload wherever they are.
    const auto [head, tail] = ends;
    // A long span gains nothing from its ends, and a second table of its rows beside
    // the one of the whole list is memory for nothing.
    const std::size_t span = std::max(old_ids.size(), new_ids.size()) - head - tail;
    if (head + tail == 0 || span > list_diff_budget) return steps_between(old_ids, new_ids, 0, false);
    if (!repeats_ruled_out) {
        // A kept row is in both lists, so one table of the new ids finds every repeat
        // but those within the old span, which the span's own diff finds.
        PositionIndex new_index(new_ids.size());
        for (std::uint64_t i = 0; i < new_ids.size(); ++i)
            if (!new_index.insert(new_ids[i], i)) return std::nullopt;
        const std::uint64_t span_end = new_ids.size() - tail;
        for (std::size_t i = head; i < old_ids.size() - tail; ++i)
            if (const std::uint64_t found = new_index.find(old_ids[i]);
                found != none && (found < head || found >= span_end))
                return std::nullopt;
    }
    return steps_between(old_ids.subspan(head, old_ids.size() - head - tail),
                         new_ids.subspan(head, new_ids.size() - head - tail), head, true);
}

}  // namespace

std::optional<std::vector<RowChange>> list_diff(std::span<const std::uint64_t> old_ids,
                                                std::span<const std::uint64_t> new_ids) {
    if (std::ranges::equal(old_ids, new_ids)) return std::vector<RowChange>{};
    return diff_rows(old_ids, new_ids, kept_ends(old_ids, new_ids), false);
}

// Every repeat in either list means a reload, whichever path the diff takes (a
// repeat in the old list is one in the new too unless the span between the kept
// ends holds it), so the counts before and after answer for both whole lists.
std::optional<std::vector<RowChange>> list_diff(std::span<const std::uint64_t> old_ids,
                                                std::span<const std::uint64_t> new_ids, RowIdCounts& counts) {
    if (std::ranges::equal(old_ids, new_ids)) return std::vector<RowChange>{};
    const KeptEnds ends = kept_ends(old_ids, new_ids);
    const bool repeated_before = counts.repeated() > 0;
    const std::size_t old_span = old_ids.size() - ends.head - ends.tail;
    const std::size_t new_span = new_ids.size() - ends.head - ends.tail;
    // Past half the rows, counting the new list afresh is the cheaper way.
    if (old_span + new_span > new_ids.size() / 2) {
        counts.assign(new_ids);
    } else {
        for (auto id : old_ids.subspan(ends.head, old_span)) counts.remove(id);
        for (auto id : new_ids.subspan(ends.head, new_span)) counts.add(id);
    }
    if (repeated_before || counts.repeated() > 0) return std::nullopt;
    return diff_rows(old_ids, new_ids, ends, true);
}

// ---- Kept counts ----------------------------------------------------------------------

// Open addressing with linear probing, as the position table above; an id whose
// count falls to 0 keeps its slot (a probe must not stop there), and the table is
// rebuilt from the live ids once half its slots are taken.
std::size_t RowIdCounts::slot_of(std::uint64_t id) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 32) & mask;; i = (i + 1) & mask)
        if (slots_[i].count == unused || slots_[i].id == id) return i;
}

void RowIdCounts::grow(std::size_t ids) {
    std::vector<Slot> live = std::exchange(slots_, std::vector<Slot>(std::bit_ceil(std::max<std::size_t>(16, 3 * ids)),
                                                                     Slot{0, unused}));
    used_ = 0;
    for (const Slot& slot : live) {
        if (slot.count == unused || slot.count == 0) continue;
        slots_[slot_of(slot.id)] = slot;
        ++used_;
    }
}

void RowIdCounts::assign(std::span<const std::uint64_t> ids) {
    slots_.assign(std::bit_ceil(std::max<std::size_t>(16, 2 * ids.size())), Slot{0, unused});
    used_ = 0;
    repeated_ = 0;
    for (auto id : ids) add(id);
}

void RowIdCounts::add(std::uint64_t id) {
    if (2 * (used_ + 1) > slots_.size()) grow(used_ + 1);
    Slot& slot = slots_[slot_of(id)];
    if (slot.count == unused) {
        slot = {id, 0};
        ++used_;
    }
    if (++slot.count == 2) ++repeated_;
}

void RowIdCounts::remove(std::uint64_t id) {
    if (slots_.empty()) return;
    Slot& slot = slots_[slot_of(id)];
    if (slot.count == unused || slot.count == 0) return;
    if (slot.count-- == 2) --repeated_;
}

}  // namespace yat::core
