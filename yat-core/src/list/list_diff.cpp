#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "yat/base/longest_increasing_run.hpp"
#include "yat/core/list/list_update.hpp"

namespace yat::core {

namespace {

bool has_duplicates(std::span<const std::uint64_t> ids) {
    std::unordered_set<std::uint64_t> seen;
    seen.reserve(ids.size());
    for (auto id : ids)
        if (!seen.insert(id).second) return true;
    return false;
}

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

    std::unordered_map<std::uint64_t, std::uint64_t> new_index;
    new_index.reserve(new_ids.size());
    for (std::uint64_t i = 0; i < new_ids.size(); ++i)
        if (!new_index.emplace(new_ids[i], i).second) return std::nullopt;

    // Deletes come out in descending old positions, so each applies to what the
    // previous left.
    std::vector<RowChange> steps;
    std::vector<std::uint64_t> survivors;  // new indexes of surviving items, in old order
    std::unordered_set<std::uint64_t> seen;
    seen.reserve(old_ids.size());
    for (std::size_t i = old_ids.size(); i-- > 0;) {
        if (!seen.insert(old_ids[i]).second) return std::nullopt;
        if (auto found = new_index.find(old_ids[i]); found != new_index.end())
            survivors.push_back(found->second);
        else
            steps.push_back(list_change::erase(i));
    }
    std::reverse(survivors.begin(), survivors.end());
    if (survivors.empty()) return std::nullopt;

    const std::size_t deletes = steps.size();
    std::vector<bool> stable(new_ids.size(), false);
    std::size_t stable_count = 0;
    for (std::size_t at : longest_increasing_run(survivors)) {
        stable[survivors[at]] = true;
        ++stable_count;
    }
    if (new_ids.size() - stable_count + deletes > list_diff_budget) return std::nullopt;

    std::vector<bool> survived(new_ids.size(), false);
    for (auto p : survivors) survived[p] = true;
    // Walking the new indexes downwards, each item is put just before its successor,
    // which is already in place; the list ends as 0, 1, ..., n - 1.
    std::vector<std::uint64_t> current = survivors;
    auto position_of = [&](std::uint64_t value) {
        return static_cast<std::uint64_t>(std::find(current.begin(), current.end(), value) - current.begin());
    };
    for (std::uint64_t p = new_ids.size(); p-- > 0;) {
        if (stable[p]) continue;
        if (survived[p]) {
            const std::uint64_t j = position_of(p);
            current.erase(current.begin() + static_cast<std::ptrdiff_t>(j));
            const std::uint64_t k = position_of(p + 1);
            current.insert(current.begin() + static_cast<std::ptrdiff_t>(k), p);
            if (k != j) steps.push_back(list_change::move(j, k));
        } else {
            const std::uint64_t j = position_of(p + 1);
            current.insert(current.begin() + static_cast<std::ptrdiff_t>(j), p);
            steps.push_back(list_change::insert(j));
        }
    }
    return steps;
}

}  // namespace yat::core
