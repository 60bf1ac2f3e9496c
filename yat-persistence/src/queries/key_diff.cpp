/*
 * Turns an old and a new key list into ordered edits a list view can replay, or into an unchanged
 * or reset answer.
 */
#include <algorithm>
#include <unordered_set>

#include "yat/persistence/query.hpp"

namespace yat::persistence {

// Leaves the fresh list in stored, even when the answer is a reset. For 1,2,3 to 3,1,4 the result
// is remove 2 at 1, move 1 from 0 to 1, insert 4 at 2.
KeyDiff diff_keys(std::vector<KeyId>& stored, std::vector<KeyId> fresh) {
    if (stored == fresh) return KeysUnchanged{};
    std::vector<KeyId> old = std::exchange(stored, std::move(fresh));
    const std::vector<KeyId>& now = stored;
    const std::unordered_set<KeyId> now_set(now.begin(), now.end());
    const std::unordered_set<KeyId> old_set(old.begin(), old.end());

    std::vector<KeyId> kept_old, kept_new;
    for (KeyId k : old)
        if (now_set.contains(k)) kept_old.push_back(k);
    for (KeyId k : now)
        if (old_set.contains(k)) kept_new.push_back(k);

    std::vector<DiffOp> ops;
    // Runs from the end so that a removal never shifts an index still to be emitted.
    for (std::size_t i = old.size(); i-- > 0;)
        if (!now_set.contains(old[i])) ops.push_back(DiffRemove{i, old[i]});

    std::vector<KeyId> work = kept_old;
    if (work != kept_new) {
        const auto j = static_cast<std::size_t>(
            std::mismatch(work.begin(), work.end(), kept_new.begin()).first - work.begin());
        bool moved = false;
        // A single move shows at the first mismatch as either the key that left or the one that
        // arrived: 1,2,3 to 3,1,2 fails with 1 and succeeds with 3.
        for (KeyId candidate : {work[j], kept_new[j]}) {
            const auto from = static_cast<std::size_t>(std::find(work.begin(), work.end(), candidate) - work.begin());
            const auto to = static_cast<std::size_t>(std::find(kept_new.begin(), kept_new.end(), candidate) - kept_new.begin());
            std::vector<KeyId> attempt = work;
            attempt.erase(attempt.begin() + static_cast<std::ptrdiff_t>(from));
            attempt.insert(attempt.begin() + static_cast<std::ptrdiff_t>(to), candidate);
            if (attempt == kept_new) {
                ops.push_back(DiffMove{from, to, candidate});
                work = std::move(attempt);
                moved = true;
                break;
            }
        }
        if (!moved) return KeysReset{};
    }
    for (std::size_t i = 0; i < now.size(); ++i)
        if (!old_set.contains(now[i])) ops.push_back(DiffInsert{i, now[i]});
    return ops;
}

}  // namespace yat::persistence
