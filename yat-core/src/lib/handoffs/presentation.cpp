#include "yat/core/dispatch_handoffs.hpp"

namespace yat::core::handoff {

// The presentation module is not built yet: answers are dropped.
void answer_presentation(std::uint64_t, PresentationAnswer) {}

}  // namespace yat::core::handoff
