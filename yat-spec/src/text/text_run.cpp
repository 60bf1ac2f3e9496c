/*
 * Checks text runs against the UTF-8 text they cover and clamps text ranges to a text. Run
 * positions count bytes, while clamp_text_range counts characters, so offsets of one kind must not
 * be passed to the other.
 */
#include "yat/spec/text_run.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "yat/base/utf8.hpp"

namespace yat::spec {

std::optional<std::string> validate_text_runs(std::string_view text, std::span<const TextRun> runs) {
    std::uint64_t previous_end = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const TextRun& run = runs[i];
        // Equality passes, so a run may begin right where the last one ended; gaps and empty runs
        // pass too.
        if (run.start < previous_end)
            return fmt::format(
                "run {} starts at {} but the previous run ends at {} \u2014 runs must be ascending and non-overlapping",
                i, run.start, previous_end);
        if (run.end > text.size()) return fmt::format("run {} ends at {} but the text is {} bytes", i, run.end, text.size());
        if (run.end < run.start) return fmt::format("run {} has an inverted range {}..{}", i, run.start, run.end);
        // Both ends are within the text here (start ≤ end ≤ size).
        if (!is_char_boundary(text, run.start) || !is_char_boundary(text, run.end))
            return fmt::format("run {} range {}..{} splits a multi-byte character", i, run.start, run.end);
        previous_end = run.end;
    }
    return std::nullopt;
}

std::pair<std::uint64_t, std::uint64_t> clamp_text_range(std::uint64_t start, std::uint64_t end,
                                                         std::string_view text) noexcept {
    const std::uint64_t count = utf8_char_count(text);
    start = std::min(start, count);
    end = std::min(end, count);
    // Swapping after the clamp puts a reversed range in order: 9..2 on a text of 5 characters
    // becomes 5..2, then 2..5.
    if (start > end) std::swap(start, end);
    return {start, end};
}

}  // namespace yat::spec
