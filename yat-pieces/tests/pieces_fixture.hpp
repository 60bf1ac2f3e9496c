// The pieces' fixture: the real tree over the fake backend behind a recording
// host that keeps what the pieces hand over (creation props, patches,
// accessibility updates, opacities) and passes every call on to the tree. The
// piece services are installed, and routes given to `navigate` are collected by a
// nav host that takes them all.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/core/run/run.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/services.hpp"

namespace yat::pieces::testing {

class PiecesTest : public core::testing::TreeFixture {
public:
    // Installs the recorded tree and the services; call first in the body.
    void start(double width = 800.0, double height = 600.0) {
        make_tree(width, height, true);
        real = recording->inner();
        keep_what_pieces_send();
        install_services();
        core::register_nav_host(core::NavHost{.navigate_to = [this](const std::string& route) {
            navigated.push_back(route);
            return true;
        }});
    }

    // Builds under the main root.
    NodeId build(core::BoxedPiece piece) { return core::build_boxed_piece(std::move(piece), tree->main_root()); }

    template <class Patch>
    std::vector<Patch> patches_of(NodeId node) const {
        std::vector<Patch> out;
        for (const auto& [target, boxed] : patches)
            if (target == node)
                if (const auto* patch = std::get_if<Patch>(&boxed)) out.push_back(*patch);
        return out;
    }

    core::TreeHost* real = nullptr;
    // Creation props by node bits.
    std::map<std::uint64_t, core::LabelProps> label_props;
    std::map<std::uint64_t, core::ContainerProps> container_props;
    using AnyPatch = std::variant<core::LabelPatch, core::ContainerUpdate, core::ProgressPatch, core::TextFieldPatch>;
    std::vector<std::pair<NodeId, AnyPatch>> patches;
    std::vector<bool> relayouts;  // one per entry of `patches`
    std::vector<std::pair<NodeId, spec::AccessibilityPatch>> accessibility;
    std::vector<std::pair<NodeId, double>> opacities;
    std::vector<std::string> navigated;

private:
    void keep_what_pieces_send() {
        auto& answers = recording->answers;
        answers.create_node = [this](std::string_view kind, core::PropsRef props, std::shared_ptr<core::Layout> layout,
                                     core::LayoutParams params, bool native, bool boundary, ScopeKey owner) {
            const NodeId id = real->create_node(kind, props, std::move(layout), params, native, boundary, owner);
            if (const auto* label = props.get<core::LabelProps>()) label_props[id.bits()] = *label;
            if (const auto* container = props.get<core::ContainerProps>()) container_props[id.bits()] = *container;
            return id;
        };
        answers.update_props = [this](NodeId node, core::BoxedProps props, bool relayout) {
            if (const auto* p = props.get<core::LabelPatch>()) keep(node, *p, relayout);
            if (const auto* p = props.get<core::ContainerUpdate>()) keep(node, *p, relayout);
            if (const auto* p = props.get<core::ProgressPatch>()) keep(node, *p, relayout);
            if (const auto* p = props.get<core::TextFieldPatch>()) keep(node, *p, relayout);
            real->update_props(node, std::move(props), relayout);
        };
        answers.set_accessibility = [this](NodeId node, spec::AccessibilityPatch patch) {
            accessibility.emplace_back(node, patch);
            real->set_accessibility(node, std::move(patch));
        };
        answers.set_opacity = [this](NodeId node, double value) {
            opacities.emplace_back(node, value);
            real->set_opacity(node, value);
        };
    }
    void keep(NodeId node, AnyPatch patch, bool relayout) {
        patches.emplace_back(node, std::move(patch));
        relayouts.push_back(relayout);
    }
};

// A native leaf to decorate: one "yat.label" node without props.
struct NativeLeaf {
    NodeId build(const NodeId& parent) {
        return core::append_native_child(parent, "yat.label", core::PropsRef(), core::LayoutParams{});
    }
};

}  // namespace yat::pieces::testing
