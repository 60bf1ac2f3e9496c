/*
 * Delivers a node's event to the current sink at once, or through the main poster, in which case
 * the sink is looked up only when the posted task runs.
 */
#include "yat/winui/callbacks/emit.hpp"

#include <utility>

#include "yat/winui/state/backend_state.hpp"
#include "yat/winui/state/posters.hpp"

namespace yat::winui {

void emit_native_event(std::uint64_t node, core::NativeEvent event) {
    // The local shared_ptr keeps the sink alive for the whole call.
    const std::shared_ptr<const core::EventSink> sink = event_sink();
    if (!sink || !*sink) return;
    (*sink)(node, std::move(event));
}

void post_native_event(std::uint64_t node, core::NativeEvent event) {
    winui_main_poster([node, event = std::move(event)]() mutable { emit_native_event(node, std::move(event)); });
}

}  // namespace yat::winui
