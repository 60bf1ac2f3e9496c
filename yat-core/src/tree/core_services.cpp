#include "tree/core_services.hpp"

#include "yat/core/gesture.hpp"
#include "yat/core/layout_direction.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core::services {

ScopeKey root_scope() { return reactive::root_scope(); }

void dispose_scope(ScopeKey scope) { reactive::dispose_scope(scope); }

void forget_node(NodeId node) { forget_gesture_state(node); }

bool locale_is_rtl() { return core::locale_is_rtl(); }

}  // namespace yat::core::services
