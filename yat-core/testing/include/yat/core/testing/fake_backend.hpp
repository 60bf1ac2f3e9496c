// `FakeBackend`: the in-memory toolkit (in_memory_backend.hpp) on the test's
// `ManualLoop`: its posters post to the process's current manual loop, and its
// run mode runs that loop's queue around the message-loop turn. Posting with no
// manual loop alive drops the task.
#pragma once

#include "yat/core/testing/in_memory_backend.hpp"

namespace yat::core::testing {

class FakeBackend final : public InMemoryBackend {
public:
    FakeBackend();
};

}  // namespace yat::core::testing
