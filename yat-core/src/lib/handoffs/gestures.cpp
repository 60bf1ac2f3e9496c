#include "yat/core/dispatch_handoffs.hpp"

namespace yat::core::handoff {

// The gesture recognisers are not built yet: events pass through unchanged and
// anchors are dropped.
std::vector<CoreEvent> gesture_stage(CoreEvent event, double) {
    std::vector<CoreEvent> out;
    out.push_back(std::move(event));
    return out;
}
void record_gesture_anchor(NodeId, Point, std::uint8_t) {}
void cancel_presses_on_disabled() {}

}  // namespace yat::core::handoff
