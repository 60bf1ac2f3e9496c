// Every element under a point of an island, as the projection's
// VisualTreeHelper.FindAllElementsInHostCoordinates answers it: topmost first
// (higher ZIndex, then later children, children before their parent), within
// one subtree. With `include_all_elements`, elements that are not hit-test
// visible count too; Collapsed elements and their subtrees never do.
#pragma once

#include <vector>

#include "yat/platform/xaml/ui.hpp"

namespace xaml::Microsoft::UI::Xaml::Media {
// `point` is in the island's client coordinates (DIPs); `subtree` must be shown in an island.
std::vector<UIElement> FindAllElementsInHostCoordinates(Point point, const UIElement& subtree,
                                                        bool include_all_elements);
}  // namespace xaml::Microsoft::UI::Xaml::Media
