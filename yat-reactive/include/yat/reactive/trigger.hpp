// Triggers: valueless signals around data kept outside the runtime.
//
// Call `track()` where the outside data is read and `notify()` after it changed, so
// that the effects and memos that read it re-run. A trigger shares the signal write
// path: a notification stamps it, marks its subscribers dirty and, outside a batch
// and a drain, posts one drain. Tracking or notifying a disposed trigger does nothing
// (a notification records its call site). Owned like a signal by the scope current
// at creation.
#pragma once

#include <cstdint>

#include "yat/reactive/detail/value_cell.hpp"

namespace yat::reactive {

class Trigger {
public:
    constexpr Trigger() noexcept = default;
    constexpr Trigger(NodeKey key, SourceLocation created_at) noexcept : key_(key), created_at_(created_at) {}

    NodeKey key() const noexcept { return key_; }
    const SourceLocation& created_at() const noexcept { return created_at_; }

    // Subscribes the running observer; nothing outside a run or when disposed.
    void track() const;
    void notify() const;

    friend constexpr bool operator==(const Trigger& a, const Trigger& b) noexcept { return a.key_ == b.key_; }

private:
    NodeKey key_{};
    SourceLocation created_at_{};
};

Trigger create_trigger(SourceLocation where = SourceLocation::current());
Trigger create_trigger_under(ScopeKey owner, SourceLocation where = SourceLocation::current());

}  // namespace yat::reactive
