// The widgets' fixture: the pieces' fixture, also keeping the creation props and
// patches of the widget kinds (buttons, progress, images, dividers, covers,
// navigation and search field nodes) in the order they were handed over.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "pieces_fixture.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/windows/window_record.hpp"

namespace yat::pieces::testing {

// Wraps the create and update handlers of the recording's answers so that each call is noted here
// and still forwarded to the handler that was there before. A test calls `start_widgets` first,
// builds its tree, then queries by node id and by the exact props or patch type. The handlers
// capture `this`, so they must not be called once the fixture is gone.
class WidgetsTest : public PiecesTest {
public:
    void start_widgets(double width = 800.0, double height = 600.0) {
        start(width, height);
        auto& answers = recording->answers;
        // The capture is evaluated before the assignment, so `next` holds the former handler and
        // the new one does not call itself.
        answers.create_node = [this, next = answers.create_node](std::string_view kind, core::PropsRef props,
                                                                 std::shared_ptr<core::Layout> layout,
                                                                 core::LayoutParams params, bool native, bool boundary,
                                                                 ScopeKey owner) {
            // Forwarding comes first because the id under which the props are kept is its result.
            const NodeId id = next(kind, props, std::move(layout), params, native, boundary, owner);
            keep_props<core::ButtonProps, core::ProgressProps, core::ImageProps, core::DividerProps,
                       core::CoverProps>(id, props);
            // Kept for every creation, even when the props are of none of the types listed above.
            params_of.emplace_back(id, params);
            return id;
        };
        answers.update_props = [this, next = answers.update_props](NodeId node, core::BoxedProps props, bool relayout) {
            // Must precede the forwarding call, which moves `props` away.
            keep_patch<core::ButtonPatch, core::ProgressPatch, core::ImagePatch, core::CoverPatch, core::NavPageUpdate,
                       core::SearchFieldPatch>(node, props);
            next(node, std::move(props), relayout);
        };
    }

    template <class T>
    std::vector<T> sent(NodeId node) const {
        std::vector<T> out;
        // The pointer form of `any_cast` gives null on another type instead of throwing: after a
        // `ButtonPatch` and an `ImagePatch` for one node, `sent<ButtonPatch>` returns one entry.
        for (const auto& [target, value] : widget_patches)
            if (target == node)
                if (const T* patch = std::any_cast<T>(&value)) out.push_back(*patch);
        return out;
    }
    template <class T>
    std::optional<T> created(NodeId node) const {
        for (const auto& [target, value] : widget_props)
            if (target == node)
                if (const T* props = std::any_cast<T>(&value)) return *props;
        return std::nullopt;
    }
    // An unknown node yields default params, indistinguishable here from a node created with
    // defaults.
    core::LayoutParams params(NodeId node) const {
        for (const auto& [target, value] : params_of)
            if (target == node) return value;
        return {};
    }

    std::vector<std::pair<NodeId, std::any>> widget_props;
    std::vector<std::pair<NodeId, std::any>> widget_patches;
    std::vector<std::pair<NodeId, core::LayoutParams>> params_of;

private:
    template <class... T>
    void keep_props(NodeId id, const core::PropsRef& props) {
        (
            [&] {
                // `std::any` stores a copy, so the entry does not depend on how long `props`
                // lives. Types that do not match add nothing.
                if (const auto* p = props.get<T>()) widget_props.emplace_back(id, *p);
            }(),
            ...);
    }
    template <class... T>
    void keep_patch(NodeId id, const core::BoxedProps& props) {
        (
            [&] {
                if (const auto* p = props.get<T>()) widget_patches.emplace_back(id, *p);
            }(),
            ...);
    }
};

}  // namespace yat::pieces::testing
