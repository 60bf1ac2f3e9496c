/*
 * Finds the positions of a longest strictly increasing subsequence by patience piles, then follows
 * predecessor links back from the last pile.
 */
#include "yat/base/longest_increasing_run.hpp"

#include <algorithm>

namespace yat {

std::vector<std::size_t> longest_increasing_run(std::span<const std::uint64_t> values) {
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::vector<std::size_t> tops;  // position of each pile's top element
    std::vector<std::size_t> predecessor(values.size(), none);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The first top not below the value is replaced, so equal values never extend a run: 3, 1,
        // 2, 2 gives positions 1 and 3.
        auto pile = std::lower_bound(tops.begin(), tops.end(), values[i],
                                     [&](std::size_t top, std::uint64_t v) { return values[top] < v; });
        if (pile != tops.begin()) predecessor[i] = *(pile - 1);
        if (pile == tops.end())
            tops.push_back(i);
        else
            *pile = i;
    }
    std::vector<std::size_t> run;
    for (std::size_t at = tops.empty() ? none : tops.back(); at != none; at = predecessor[at]) run.push_back(at);
    std::reverse(run.begin(), run.end());
    return run;
}

}  // namespace yat
