#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <sstream>

#include "yat/core/list/list_update.hpp"

namespace yat::core {
namespace {

namespace lc = list_change;
using Ids = std::vector<std::uint64_t>;
constexpr std::uint64_t A = 1, B = 2, C = 3, D = 4, X = 9;

// Applies the steps in order, as the native list does; inserted items are none.
std::vector<std::optional<std::uint64_t>> apply_steps(const Ids& old_ids, const std::vector<RowChange>& steps) {
    std::vector<std::optional<std::uint64_t>> shown(old_ids.begin(), old_ids.end());
    for (const auto& s : steps) {
        const auto at = [&](std::uint64_t i) { return shown.begin() + static_cast<std::ptrdiff_t>(i); };
        if (s.tag == lc::insert_item) {
            EXPECT_LE(s.position, shown.size());
            shown.insert(at(s.position), std::nullopt);
        } else if (s.tag == lc::delete_item) {
            EXPECT_LT(s.position, shown.size());
            shown.erase(at(s.position));
        } else {
            EXPECT_LT(s.position, shown.size());
            auto item = shown[s.position];
            shown.erase(at(s.position));
            EXPECT_LE(s.second, shown.size());
            shown.insert(at(s.second), item);
        }
    }
    return shown;
}

// The steps turn `old_ids` into `new_ids`: survivors in their new places, inserts
// exactly where the new ids are.
void expect_turns_into(const Ids& old_ids, const Ids& new_ids, const std::vector<RowChange>& steps) {
    auto shown = apply_steps(old_ids, steps);
    ASSERT_EQ(shown.size(), new_ids.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i])
            EXPECT_EQ(*shown[i], new_ids[i]) << "position " << i;
        else
            EXPECT_EQ(std::count(old_ids.begin(), old_ids.end(), new_ids[i]), 0) << "position " << i;
    }
}

TEST(ListDiff, ExactSteps) {
    struct Case {
        const char* name;
        Ids old_ids, new_ids;
        std::optional<std::vector<RowChange>> steps;
    };
    const Case cases[] = {
        {"unchanged", {A, B, C}, {A, B, C}, std::vector<RowChange>{}},
        {"append", {A, B}, {A, B, C, D}, std::vector{lc::insert(2), lc::insert(2)}},
        {"move last to front", {A, B, C}, {C, A, B}, std::vector{lc::move(2, 0)}},
        {"delete", {A, B, C}, {A, C}, std::vector{lc::erase(1)}},
        {"mixed", {A, B, C, D}, {D, X, A}, std::vector{lc::erase(2), lc::erase(1), lc::move(0, 1), lc::insert(1)}},
        {"from empty", {}, {A}, std::nullopt},
        {"to empty", {A}, {}, std::nullopt},
        {"nothing survives", {A, B}, {C, D}, std::nullopt},
        {"duplicate in new", {A, B}, {B, A, B}, std::nullopt},
        {"duplicate in new append", {A}, {A, B, B}, std::nullopt},
        {"duplicate in old", {A, B, A}, {A, B}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto steps = list_diff(c.old_ids, c.new_ids);
        EXPECT_EQ(steps, c.steps) << c.name;
        if (steps) expect_turns_into(c.old_ids, c.new_ids, *steps);
    }
}

// An id twice in the old list means a reload wherever its two places lie against
// the span between the kept ends: on its first or last row, inside it, or both in
// it; with the other place among the kept rows before or after it. The counted
// diff answers the same.
TEST(ListDiff, ARepeatInTheOldListReloadsWhereverItStandsAgainstTheChangedSpan) {
    constexpr std::uint64_t R = 5;  // the repeated id
    struct Case {
        const char* name;
        Ids old_ids, new_ids;
    };
    const Case cases[] = {
        {"first row of the span, again in the kept tail", {1, R, 3, 9, R}, {1, 4, R}},
        {"first row of the span, again in the kept head", {1, R, R, 3, 9}, {1, R, 4}},
        {"last row of the span, again in the kept head", {R, 3, 9, R, 1}, {R, 4, 1}},
        {"last row of the span, again in the kept tail", {1, 3, 9, R, R}, {1, 4, R}},
        {"inside the span, again in the kept head", {R, 3, R, 9, 1}, {R, 4, 1}},
        {"inside the span, again in the kept tail", {1, 3, R, 9, R}, {1, 4, R}},
        {"both on the span's edges, both deleted", {1, R, 3, R, 9}, {1, 4, 9}},
        {"both on the span's edges, one kept", {1, R, 3, R, 9}, {1, 4, R, 6, 9}},
        {"both inside the span", {1, 2, R, 3, R, 6, 9}, {1, 4, R, 9}},
        {"no kept ends", {R, 3, R}, {4, R, 6}},
        {"both in the kept head, rows appended", {1, R, 3, R}, {1, R, 3, R, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list_diff(c.old_ids, c.new_ids), std::nullopt) << "an id twice in the old list answered with steps, not a reload";
        RowIdCounts counts;
        counts.assign(c.old_ids);
        EXPECT_EQ(list_diff(c.old_ids, c.new_ids, counts), std::nullopt) << "the counted diff answered an id twice in the old list with steps";
    }
}

TEST(ListDiff, BudgetOfFiveHundredTwelveSteps) {
    Ids old_ids{1};
    Ids new_ids(513);
    std::iota(new_ids.begin(), new_ids.end(), 1);  // 512 appended
    auto steps = list_diff(old_ids, new_ids);
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->size(), 512u);
    EXPECT_TRUE(std::ranges::all_of(*steps, [](auto s) { return s == lc::insert(1); }));
    new_ids.push_back(1000);  // 513 appended
    EXPECT_EQ(list_diff(old_ids, new_ids), std::nullopt);

    // The general case counts moves, inserts and deletes together.
    Ids many(600);
    std::iota(many.begin(), many.end(), 1);
    Ids reversed(many.rbegin(), many.rend());
    EXPECT_EQ(list_diff(many, reversed), std::nullopt);
}

// Random reorders, inserts, deletes and duplicates: the steps always turn the old
// ids into the new, or the answer is a reload for a reason the rules name.
TEST(ListDiff, AppliedStepsGiveTheNewIds) {
    std::mt19937_64 random(20261213);
    for (int round = 0; round < 400; ++round) {
        const std::size_t n = random() % 40;
        Ids old_ids(n);
        std::iota(old_ids.begin(), old_ids.end(), 100);
        Ids new_ids;
        for (auto id : old_ids)
            if (random() % 5 != 0) new_ids.push_back(id);
        for (std::size_t i = 0, extra = random() % 6; i < extra; ++i)
            new_ids.insert(new_ids.begin() + static_cast<std::ptrdiff_t>(random() % (new_ids.size() + 1)), 500 + i);
        for (std::size_t i = 0, swaps = random() % 4; i < swaps && new_ids.size() > 1; ++i)
            std::swap(new_ids[random() % new_ids.size()], new_ids[random() % new_ids.size()]);
        const bool duplicate = random() % 10 == 0 && !new_ids.empty();
        if (duplicate) new_ids.push_back(new_ids.front());

        auto steps = list_diff(old_ids, new_ids);
        if (!steps) {
            const bool survivor = std::ranges::any_of(new_ids, [&](auto id) { return id < 500; });
            EXPECT_TRUE(duplicate || old_ids.empty() || new_ids.empty() || !survivor) << "round " << round;
            continue;
        }
        EXPECT_FALSE(duplicate) << "round " << round;
        expect_turns_into(old_ids, new_ids, *steps);
    }
}

// The fewest steps any answer needs: every delete and insert, and a move for each
// survivor outside a longest run that keeps its order (found here the slow way).
std::size_t fewest_steps(const Ids& old_ids, const Ids& new_ids) {
    std::vector<std::size_t> survivors;  // new positions, in old order
    for (auto id : old_ids)
        if (auto it = std::ranges::find(new_ids, id); it != new_ids.end())
            survivors.push_back(static_cast<std::size_t>(it - new_ids.begin()));
    std::vector<std::size_t> run(survivors.size(), 1);
    std::size_t longest = 0;
    for (std::size_t i = 0; i < survivors.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j)
            if (survivors[j] < survivors[i]) run[i] = std::max(run[i], run[j] + 1);
        longest = std::max(longest, run[i]);
    }
    return (old_ids.size() - survivors.size()) + (new_ids.size() - survivors.size()) + (survivors.size() - longest);
}

// Random permutations of the survivors, with deletes and inserts mixed in, against
// the oracle above: the steps rebuild the new ids, and there are no more of them
// than needed; a reload only where even the fewest steps pass the budget.
TEST(ListDiff, StepsMatchABruteForceOracleOverRandomPermutations) {
    rc::detail::TestParams params;
    params.seed = 0x11'57D1'FF;
    params.maxSuccess = 300;
    rc::detail::TestMetadata metadata;
    metadata.id = "ListDiff/BruteForceOracle";
    const auto result = rc::detail::checkProperty(
        rc::detail::toProperty([] {
            const auto n = *rc::gen::inRange<std::size_t>(1, 700);
            Ids old_ids(n);
            std::iota(old_ids.begin(), old_ids.end(), 1);
            const auto kept_percent = *rc::gen::inRange(0, 101);
            const auto sort_keys = *rc::gen::container<std::vector<std::uint32_t>>(n, rc::gen::arbitrary<std::uint32_t>());
            const auto keep_draws = *rc::gen::container<std::vector<std::uint32_t>>(n, rc::gen::inRange(0u, 100u));
            // A fully shuffled list, a nearly sorted one, or something between.
            const auto shuffle_percent = *rc::gen::element(0, 2, 10, 100);
            Ids new_ids;
            std::vector<std::pair<std::uint64_t, std::uint64_t>> keyed;
            for (std::size_t i = 0; i < n; ++i) {
                if (keep_draws[i] >= static_cast<std::uint32_t>(kept_percent)) continue;
                const bool shuffled = sort_keys[i] % 100 < static_cast<std::uint32_t>(shuffle_percent);
                keyed.emplace_back(shuffled ? sort_keys[i] % (n * 16) : i * 16, old_ids[i]);
            }
            std::ranges::stable_sort(keyed, {}, &std::pair<std::uint64_t, std::uint64_t>::first);
            for (const auto& [key, id] : keyed) new_ids.push_back(id);
            const auto inserts = *rc::gen::inRange<std::size_t>(0, 40);
            for (std::size_t i = 0; i < inserts; ++i) {
                const auto at = *rc::gen::inRange<std::size_t>(0, new_ids.size() + 1);
                new_ids.insert(new_ids.begin() + static_cast<std::ptrdiff_t>(at), 10'000 + i);
            }

            const auto steps = list_diff(old_ids, new_ids);
            const std::size_t fewest = fewest_steps(old_ids, new_ids);
            if (!steps) {
                RC_ASSERT(new_ids.empty() || keyed.empty() || fewest > list_diff_budget);
                return;
            }
            RC_ASSERT(steps->size() == fewest);
            std::vector<std::optional<std::uint64_t>> shown(old_ids.begin(), old_ids.end());
            for (const auto& s : *steps) {
                const auto at = [&](std::uint64_t i) { return shown.begin() + static_cast<std::ptrdiff_t>(i); };
                if (s.tag == lc::insert_item) {
                    RC_ASSERT(s.position <= shown.size());
                    shown.insert(at(s.position), std::nullopt);
                } else if (s.tag == lc::delete_item) {
                    RC_ASSERT(s.position < shown.size());
                    shown.erase(at(s.position));
                } else {
                    RC_ASSERT(s.position < shown.size());
                    const auto item = shown[s.position];
                    shown.erase(at(s.position));
                    RC_ASSERT(s.second <= shown.size());
                    shown.insert(at(s.second), item);
                }
            }
            RC_ASSERT(shown.size() == new_ids.size());
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const bool right = shown[i] ? *shown[i] == new_ids[i] : new_ids[i] >= 10'000;
                RC_ASSERT(right);
            }
        }),
        metadata, params);
    if (!result.is<rc::detail::SuccessResult>()) {
        std::ostringstream message;
        rc::detail::printResultMessage(result, message);
        FAIL() << message.str();
    }
}

// Kept counts carried through a long chain of edits answer as a diff from scratch
// does at every step: a repeat put in by an edit (or one left in place while
// another part changes) still reloads, and one taken out again no longer does.
TEST(ListDiff, KeptCountsAnswerAsTheWholeListsDo) {
    std::mt19937_64 random(20261216);
    Ids ids(300);
    std::iota(ids.begin(), ids.end(), 1);
    RowIdCounts counts;
    counts.assign(ids);
    std::uint64_t next = 1000;
    const auto at = [&](std::size_t size) { return static_cast<std::ptrdiff_t>(random() % size); };
    int reloads_for_repeats = 0;
    for (int round = 0; round < 3000; ++round) {
        Ids next_ids = ids;
        switch (random() % 8) {
        case 0: next_ids.insert(next_ids.begin() + at(next_ids.size() + 1), next++); break;
        case 1:
            if (!next_ids.empty()) next_ids.erase(next_ids.begin() + at(next_ids.size()));
            break;
        case 2:  // a move
            if (next_ids.size() > 1) {
                const auto from = at(next_ids.size());
                const std::uint64_t id = next_ids[static_cast<std::size_t>(from)];
                next_ids.erase(next_ids.begin() + from);
                next_ids.insert(next_ids.begin() + at(next_ids.size() + 1), id);
            }
            break;
        case 3:  // a repeat: an id shown elsewhere put in again
            if (!next_ids.empty())
                next_ids.insert(next_ids.begin() + at(next_ids.size() + 1), next_ids[static_cast<std::size_t>(at(next_ids.size()))]);
            break;
        case 4:  // repeats taken out: the first of each id kept
        {
            std::set<std::uint64_t> seen;
            std::erase_if(next_ids, [&](std::uint64_t id) { return !seen.insert(id).second; });
            break;
        }
        case 5:  // appended
            for (std::size_t i = 0, n = 1 + random() % 3; i < n; ++i) next_ids.push_back(next++);
            break;
        case 6:  // many rows at once
            std::shuffle(next_ids.begin(), next_ids.end(), random);
            break;
        default:  // emptied now and then, else unchanged
            if (random() % 20 == 0) next_ids.clear();
            if (ids.empty()) next_ids = {next++, next++};
            break;
        }
        const auto kept = list_diff(ids, next_ids, counts);
        const auto whole = list_diff(ids, next_ids);
        ASSERT_EQ(kept, whole) << "round " << round;
        const bool repeats = std::set<std::uint64_t>(next_ids.begin(), next_ids.end()).size() != next_ids.size();
        EXPECT_EQ(counts.repeated() > 0, repeats) << "round " << round;
        if (repeats && !whole && !next_ids.empty() && ids != next_ids) ++reloads_for_repeats;
        ids = std::move(next_ids);
    }
    EXPECT_GT(reloads_for_repeats, 100);
}

}  // namespace
}  // namespace yat::core
