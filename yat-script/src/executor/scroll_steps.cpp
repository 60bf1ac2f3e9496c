// `scroll_to`: reveal an element in its scroll container, or scroll a list or a
// scroll container to an edge or an offset. Scrolls without animation, so that the
// next step finds the content where it ends up.
#include <fmt/core.h>

#include <optional>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::script::executor {

namespace {

std::optional<core::ScrollTarget> edge_target(std::string_view edge) {
    if (edge == "top") return core::scroll::Top{};
    if (edge == "bottom") return core::scroll::Bottom{};
    if (edge == "leading") return core::scroll::Leading{};
    if (edge == "trailing") return core::scroll::Trailing{};
    return std::nullopt;
}

}  // namespace

sp::Response scroll_to(const sp::steps::ScrollTo& step) {
    // The element comes first: an unknown edge on a missing element waits for it.
    const Outcome<NodeId> node = resolve_element(step.id);
    if (!node) return node.error();
    std::optional<core::ScrollTarget> target;
    if (step.edge) {
        target = edge_target(*step.edge);
        if (!target)
            return final_failure(
                fmt::format("scroll_to: unknown edge {} (top|bottom|leading|trailing)", debug_quoted(*step.edge)));
    } else if (step.x || step.y) {
        target = core::scroll::Offset{step.x.value_or(0.0), step.y.value_or(0.0)};
    }
    if (!target) {
        if (!core::with_tree([&](core::TreeHost& tree) { return tree.scroll_reveal(*node, false); }))
            return retryable(fmt::format("scroll_to: {} has no enclosing scroll", debug_quoted(step.id)));
    } else if (!core::with_tree([&](core::TreeHost& tree) { return tree.scroll_to(*node, *target, false); })) {
        return retryable(fmt::format("scroll_to: {} does not support this scroll target", debug_quoted(step.id)));
    }
    reactive::drain_effects();
    return sp::Response::success();
}

}  // namespace yat::script::executor
