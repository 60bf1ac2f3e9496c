// The waits: each attempt answers at once, and the dispatcher repeats a retryable
// answer within the step's window.
#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"

namespace yat::script::executor {

// The same check as asserting visibility, with the wait's own window.
sp::Response wait_for(const sp::steps::WaitFor& step) {
    if (Outcome<void> visible = require_visible_frame(step.id); !visible) return visible.error();
    return sp::Response::success();
}

sp::Response wait_idle() {
    if (Outcome<void> settled = settle_check(); !settled) return settled.error();
    return sp::Response::success();
}

}  // namespace yat::script::executor
