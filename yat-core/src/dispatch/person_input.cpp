#include "yat/core/dispatch/person_input.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "dispatch/dispatch_group.hpp"
#include "yat/core/runtime/core_record.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {

namespace {

template <class Kind, class... Kinds>
constexpr bool one_of = (std::is_same_v<Kind, Kinds> || ...);

// The platform reports the rest whoever caused them: a window's size or state, focus
// (which the program moves too), hovering, scrolling and viewports, gesture velocities,
// the input device, lifecycle phases, images, a window's close.
template <class Kind>
constexpr bool person_input_kind =
    one_of<Kind, ev::Pressed, ev::TextChanged, ev::Submitted, ev::Toggled, ev::ValueChanged, ev::ValueCommitted,
           ev::Selected, ev::Activated, ev::ListSelection, ev::Tap, ev::LinkActivated, ev::LongPress, ev::DoubleTap,
           ev::Press, ev::Touches, ev::Drag, ev::Pinch, ev::Rotate, ev::Pan, ev::Back, ev::Key, ev::RouteRequested,
           ev::PresentationAnswered, ev::Custom, ev::ActionInvoked, ev::ToolbarItem, ev::SearchChanged,
           ev::SearchValue, ev::SearchSubmitted, ev::RowsMoved, ev::Regroup, ev::RowDelete, ev::NavAction,
           ev::RowSwipe, ev::PopoverDismissed, ev::CoverDismissed, ev::OutlineExpanded, ev::OutlineMove,
           ev::OutlineSelection>;

}  // namespace

bool is_person_input(const NativeEvent& event) {
    return std::visit([](const auto& kind) { return person_input_kind<std::decay_t<decltype(kind)>>; }, event);
}

bool program_at_work() { return core_runtime_available() && (dispatch_group().dispatching || tree_borrowed()); }

bool person_input_in_progress() { return core_runtime_available() && dispatch_group().person_input; }

PersonInputScope::PersonInputScope() : previous_(std::exchange(dispatch_group().person_input, true)) {}

PersonInputScope::~PersonInputScope() {
    if (core_runtime_available()) dispatch_group().person_input = previous_;
}

}  // namespace yat::core
