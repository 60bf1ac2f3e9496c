// Touch pans of scroll viewers and refused view changes, injected by tests.
#include "yat/platform/xaml/direct_manipulation.hpp"

#include "layout/scrolling.hpp"

namespace xaml::impl {
namespace {
struct ViewRefusals {
    int left = 0;
};
void raise_manipulation(Node& viewer, const char* event) {
    raise(viewer, event, handle_of(make_args(Microsoft::UI::Xaml::RoutedEventArgs::class_info())));
}
}  // namespace

bool take_view_refusal(Node& viewer) {
    auto& refusals = state_of<ViewRefusals>(viewer);
    if (refusals.left <= 0) return false;
    --refusals.left;
    return true;
}
}  // namespace xaml::impl

namespace yat::platform::xaml::testing {

using namespace ::xaml::impl;

void pan_viewer(const ::xaml::Microsoft::UI::Xaml::Controls::ScrollViewer& viewer,
                std::span<const ::xaml::Windows::Foundation::Point> dragged,
                std::span<const ::xaml::Windows::Foundation::Point> inertia) {
    Node& n = self(viewer);
    raise_manipulation(n, "DirectManipulationStarted");
    for (auto at : dragged) pan_view_step(n, at.X, at.Y, false);
    for (auto at : inertia) pan_view_step(n, at.X, at.Y, true);
    // The view comes to rest before the manipulation reports its end.
    raise_view_settled(n);
    raise_manipulation(n, "DirectManipulationCompleted");
}

void refuse_view_changes(const ::xaml::Microsoft::UI::Xaml::Controls::ScrollViewer& viewer, int count) {
    state_of<ViewRefusals>(self(viewer)).left = count;
}

}  // namespace yat::platform::xaml::testing
