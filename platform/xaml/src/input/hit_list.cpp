/*
 * Lists the elements under a point, front to back, by a recursive walk that visits a node's
 * children before the node itself. Offsets add up on the way down, and children are tested even
 * where they stick out of their parent's box. A skipped node takes its whole subtree with it.
 */
#include "yat/platform/xaml/hit_list.hpp"

#include <algorithm>

#include "layout/layout.hpp"
#include "model/node.hpp"
#include "model/properties.hpp"

namespace xaml::Microsoft::UI::Xaml::Media {

namespace {

using impl::Node;
using impl::NodePtr;

void collect(const NodePtr& node, double x, double y, double ox, double oy, bool all, std::vector<UIElement>& out) {
    if (impl::collapsed(*node)) return;
    bool element = impl::class_is(*node, UIElement::class_info());
    if (element && !all && !impl::get_as<bool>(*node, impl::P_UIElement_IsHitTestVisible)) return;
    double nx = ox + node->layout.x, ny = oy + node->layout.y;
    std::vector<std::pair<std::int32_t, std::size_t>> order;
    for (std::size_t i = 0; i < node->children.size(); ++i)
        order.emplace_back(impl::get_as<std::int32_t>(*node->children[i], impl::P_Canvas_ZIndex), i);
    // Children with ZIndex 0, 1, 0 are visited in the index order 1, 2, 0.
    std::ranges::stable_sort(
        order, [](auto& a, auto& b) { return a.first > b.first || (a.first == b.first && a.second > b.second); });
    for (auto& [z, i] : order) collect(node->children[i], x, y, nx, ny, all, out);
    if (element && x >= nx && y >= ny && x < nx + node->layout.w && y < ny + node->layout.h)
        out.push_back(impl::as_handle<UIElement>(node));
}

}  // namespace

std::vector<UIElement> FindAllElementsInHostCoordinates(Point point, const UIElement& subtree,
                                                        bool include_all_elements) {
    std::vector<UIElement> out;
    if (!subtree) return out;
    Node& root = impl::self(subtree);
    auto [ox, oy] = impl::origin_of(root);
    // collect adds the root's own layout offset again, so it is taken off first: origin 100 with
    // offset 10 passes 90.
    collect(root.me.lock(), point.X, point.Y, ox - root.layout.x, oy - root.layout.y, include_all_elements, out);
    return out;
}

}  // namespace xaml::Microsoft::UI::Xaml::Media
