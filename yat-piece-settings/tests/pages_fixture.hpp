// The settings pages' fixture: the real tree over the fake backend behind a
// recording host that keeps every node's kind, creation props, layout and the
// input patches, so a test can walk what a page built. Dialogs, windows and
// opened URLs are the fake's and the core's.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/layout/stack_layout.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/core/run/run.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/services.hpp"

namespace yat::piece_settings::testing {

// Hooks two answers of the recording host, so that creating a node and patching its props still
// reach the inner host while a copy stays here. Tests call start() first, since `real` is null and
// nothing is recorded until then, then build() a piece, drive it and ask the queries. Those join
// the kept lists with the live tree, because the lists also hold nodes that were removed since.
// Creation props and later patches are kept apart and never merged.
class PagesTest : public core::testing::TreeFixture {
public:
    void start(double width = 800.0, double height = 600.0) {
        make_tree(width, height, true);
        real = recording->inner();
        recording->answers.create_node = [this](std::string_view kind, core::PropsRef props,
                                                std::shared_ptr<core::Layout> layout, core::LayoutParams params,
                                                bool native, bool boundary, ScopeKey owner) {
            // The inner host hands out the id, so the record is made after the call. `layout` is
            // passed on without a move because the next line still casts it.
            const NodeId id = real->create_node(kind, props, layout, params, native, boundary, owner);
            Created created{id, std::string(kind), {}, std::dynamic_pointer_cast<core::StackLayout>(layout)};
            // A props type missing from this list leaves `created.props` empty, and props<P>()
            // then returns nullopt for that node. A test that reads another type needs it added
            // here.
            keep<core::LabelProps, core::ButtonProps, core::ToggleProps, core::SliderProps, core::PickerProps,
                 core::TextFieldProps, core::ImageProps, core::ProgressProps, core::ContainerProps, core::NavPageProps>(created.props,
                                                                                                   props);
            nodes.push_back(std::move(created));
            return id;
        };
        recording->answers.update_props = [this](NodeId node, core::BoxedProps props, bool relayout) {
            // Copied before `props` is moved into the inner host below. Label patches have their
            // own list, so sent<core::LabelPatch>() finds none.
            if (const auto* p = props.get<core::LabelPatch>()) label_patches.emplace_back(node, *p);
            std::any input;
            keep<core::TogglePatch, core::SliderPatch, core::PickerPatch, core::TextFieldPatch>(input, props.ref());
            if (input.has_value()) input_patches.emplace_back(node, std::move(input));
            real->update_props(node, std::move(props), relayout);
        };
        pieces::install_services();
    }

    NodeId build(core::BoxedPiece piece) { return core::build_boxed_piece(std::move(piece), tree->main_root()); }

    // `props` is a copy from creation and no patch changes it: a label built with "2" and patched
    // to "3" still reads "2" here. `stack` shares the layout object, so spacing() reads its
    // present value.
    struct Created {
        NodeId id;
        std::string kind;
        std::any props;
        std::shared_ptr<core::StackLayout> stack;  // none for other layouts
    };

    // The pointer goes into `nodes` and dangles once a new node makes the vector grow. A removed
    // node is still found.
    const Created* created(NodeId id) const {
        for (const auto& node : nodes)
            if (node.id == id) return &node;
        return nullptr;
    }
    template <class P>
    std::optional<P> props(NodeId id) const {
        const Created* node = created(id);
        if (!node) return std::nullopt;
        // The pointer form of any_cast gives null for another type instead of throwing.
        if (const P* p = std::any_cast<P>(&node->props)) return *p;
        return std::nullopt;
    }
    // The stack spacing of a node, when its layout is a stack.
    std::optional<double> spacing(NodeId id) const {
        const Created* node = created(id);
        if (!node || !node->stack) return std::nullopt;
        return node->stack->spacing();
    }
    std::optional<NodeId> find(const std::string& element_id) const { return tree->find_by_element_id(element_id); }
    // A missing id fails the test but does not stop it; the caller goes on with a default NodeId.
    NodeId get(const std::string& element_id) const {
        const auto node = find(element_id);
        EXPECT_TRUE(node) << "no node with the element id " << element_id;
        return node.value_or(NodeId{});
    }
    bool under(NodeId node, NodeId ancestor) const {
        // Starts at the node itself, so a node counts as under itself.
        for (std::optional<NodeId> at = node; at; at = tree->parent(*at))
            if (*at == ancestor) return true;
        return false;
    }
    // The live nodes of a kind under `root` (itself included), in creation order.
    std::vector<NodeId> of_kind(NodeId root, std::string_view kind) const {
        // Entries outlive their nodes, so the tree is asked for the kind again to drop the removed
        // ones.
        std::vector<NodeId> out;
        for (const auto& node : nodes)
            if (node.kind == kind && tree->kind(node.id) && under(node.id, root)) out.push_back(node.id);
        return out;
    }
    // The label texts under `root` as built, in creation order.
    std::vector<std::string> texts(NodeId root) const {
        std::vector<std::string> out;
        for (NodeId label : of_kind(root, "yat.label")) out.push_back(props<core::LabelProps>(label)->text);
        return out;
    }
    std::vector<std::string> element_ids(NodeId root) const {
        std::vector<std::string> out;
        for (const auto& node : nodes)
            if (under(node.id, root))
                if (auto id = tree->node_element_id(node.id)) out.push_back(*id);
        return out;
    }

    // The input patches of one type sent to `node`, in order.
    template <class T>
    std::vector<T> sent(NodeId node) const {
        std::vector<T> out;
        for (const auto& [target, patch] : input_patches)
            if (target == node)
                if (const T* p = std::any_cast<T>(&patch)) out.push_back(*p);
        return out;
    }

    core::TreeHost* real = nullptr;
    std::vector<Created> nodes;
    std::vector<std::pair<NodeId, core::LabelPatch>> label_patches;
    // One list for the four input patch types, in order of arrival; sent<T>() picks a type out by
    // its any_cast.
    std::vector<std::pair<NodeId, std::any>> input_patches;

private:
    template <class... P>
    static void keep(std::any& into, const core::PropsRef& props) {
        (
            [&] {
                // The fold tries the types in turn; with no match `into` keeps what it had.
                if (const auto* p = props.get<P>()) into = *p;
            }(),
            ...);
    }
};

}  // namespace yat::piece_settings::testing
