#include "yat/pieces/structure/child_region.hpp"

#include <optional>

#include "yat/core/layout/box_layouts.hpp"
#include "yat/pieces/structure/switch.hpp"

namespace yat::pieces {

NodeId ChildRegion::build(const NodeId& parent) {
    // The key is the branch to show: none while the condition is false and there is
    // no false branch.
    const bool has_false_branch = static_cast<bool>(when_false_);
    auto key = [condition = std::move(condition_), has_false_branch]() -> std::optional<bool> {
        const bool value = (*condition)();
        if (!value && !has_false_branch) return std::nullopt;
        return value;
    };
    auto branch = [when_true = std::move(when_true_), when_false = std::move(when_false_)](const bool& value) {
        return value ? (*when_true)() : (*when_false)();
    };
    Switch<bool> region(std::make_shared<const std::function<std::optional<bool>()>>(std::move(key)),
                        std::make_shared<const std::function<BoxedPiece(const bool&)>>(std::move(branch)),
                        SwitchNode{std::make_shared<core::OriginLayout>(), core::LayoutParams{}});
    return region.build(parent);
}

}  // namespace yat::pieces
