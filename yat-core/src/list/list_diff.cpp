#include <algorithm>
#include <utility>

#include "yat/base/longest_increasing_run.hpp"
#include "yat/core/list/list_update.hpp"

namespace yat::core {

namespace {

// Flat sorted vectors rather than hash tables: a diff runs on every change of a
// list, and allocating a node per row cost more than the diff itself.
bool has_duplicates(std::span<const std::uint64_t> ids) {
    std::vector<std::uint64_t> sorted(ids.begin(), ids.end());
    std::ranges::sort(sorted);
    return std::ranges::adjacent_find(sorted) != sorted.end();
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

std::optional<std::vector<RowChange>> list_diff(std::span<const std::uint64_t> old_ids,
                                                std::span<const std::uint64_t> new_ids) {
    if (std::ranges::equal(old_ids, new_ids)) return std::vector<RowChange>{};
    if (old_ids.empty() || new_ids.empty()) return std::nullopt;

    if (new_ids.size() > old_ids.size() && std::ranges::equal(old_ids, new_ids.first(old_ids.size()))) {
        const std::size_t appended = new_ids.size() - old_ids.size();
        if (appended > list_diff_budget || has_duplicates(new_ids)) return std::nullopt;
        return std::vector<RowChange>(appended, list_change::insert(old_ids.size()));
    }

    // (id, new index), ordered by id.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> new_index(new_ids.size());
    for (std::uint64_t i = 0; i < new_ids.size(); ++i) new_index[i] = {new_ids[i], i};
    std::ranges::sort(new_index);
    const auto same_id = [](const auto& a, const auto& b) { return a.first == b.first; };
    if (std::ranges::adjacent_find(new_index, same_id) != new_index.end()) return std::nullopt;

    // Deletes come out in descending old positions, so each applies to what the
    // previous left. An old id found twice claims one new index twice; one deleted
    // twice shows among the deleted ids.
    std::vector<RowChange> steps;
    std::vector<std::uint64_t> survivors;  // new indexes of surviving items, in old order
    std::vector<bool> claimed(new_ids.size(), false);
    std::vector<std::uint64_t> deleted_ids;
    for (std::size_t i = old_ids.size(); i-- > 0;) {
        auto found = std::ranges::lower_bound(new_index, old_ids[i], {}, &std::pair<std::uint64_t, std::uint64_t>::first);
        if (found != new_index.end() && found->first == old_ids[i]) {
            if (claimed[found->second]) return std::nullopt;
            claimed[found->second] = true;
            survivors.push_back(found->second);
        } else {
            steps.push_back(list_change::erase(i));
            deleted_ids.push_back(old_ids[i]);
        }
    }
    if (has_duplicates(deleted_ids)) return std::nullopt;
    std::reverse(survivors.begin(), survivors.end());
    if (survivors.empty()) return std::nullopt;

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
    constexpr std::uint64_t none = ~std::uint64_t{0};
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
            if (k != j) steps.push_back(list_change::move(j, k));
        } else {
            steps.push_back(list_change::insert(occupied.count_before(end_slot[p])));
            occupied.add(end_slot[p], 1);
        }
    }
    return steps;
}

}  // namespace yat::core
