#include "yat/core/dispatch_handoffs.hpp"

namespace yat::core::handoff {

// The text pieces' props are not built yet: no kind has a native text update.
std::optional<BoxedProps> text_props_update(std::string_view, std::string) { return std::nullopt; }

}  // namespace yat::core::handoff
