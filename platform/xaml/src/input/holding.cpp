// Press-and-hold from touch and pen contacts, stepped by the island's frame
// ticks, and the cursors elements carry.
#include "yat/platform/xaml/holding.hpp"

#include <cmath>

#include "hosting/island.hpp"
#include "input/holding_hooks.hpp"
#include "layout/layout.hpp"
#include "model/properties.hpp"
#include "popups/menus.hpp"
#include "yat/platform/xaml/drag_box.hpp"

namespace xaml {

namespace mui = Microsoft::UI::Input;
using namespace impl;

namespace impl {
namespace {

constexpr ULONGLONG kHoldMs = 500;

// One contact's press on an island. The weak pointers keep neither node alive. armed means the
// press can still start or cancel a hold; started means Started was raised and its end is still
// owed.
struct Hold {
    std::weak_ptr<Node> island;
    std::weak_ptr<Node> target;
    double x = 0, y = 0;
    ULONGLONG since = 0;
    bool armed = false;
    bool started = false;
    mui::PointerDeviceType device = mui::PointerDeviceType::Touch;
};
std::vector<Hold>& holds() {
    static thread_local std::vector<Hold> list;
    return list;
}
void forget_holds() { holds().clear(); }
// Finds the island's record or adds one, first dropping those whose island is gone. The reference
// points into a vector, so it lasts only until a later call adds or drops a record.
Hold& hold_of(Node& island) {
    auto& list = holds();
    std::erase_if(list, [](const Hold& h) { return h.island.expired(); });
    for (Hold& h : list)
        if (h.island.lock().get() == &island) return h;
    at_release(&forget_holds);
    list.emplace_back().island = island.me;
    return list.back();
}

struct HoldingArgsData {
    mui::HoldingState state = mui::HoldingState::Started;
};

// Bubbles one shared args object from the target to the root. Handled is read afresh at each step,
// so a handler that sets it changes how the ancestors are raised.
void raise_holding(const NodePtr& target, mui::HoldingState state, const Hold& h, double x, double y) {
    NodePtr args = make_args(mux::Input::HoldingRoutedEventArgs::class_info());
    args->event.source = handle_of(target);
    args->event.x = x;
    args->event.y = y;
    args->event.device = static_cast<std::int32_t>(h.device);
    state_of<HoldingArgsData>(*args).state = state;
    for (NodePtr n = target; n; n = parent_of(*n)) raise(*n, "Holding", handle_of(args), args->event.handled);
}

// Measures from the press point, not from the last move, so slow drift adds up.
bool beyond_drag_box(Node& island, const Hold& h, double x, double y) {
    return !yat::platform::xaml::drag_box(island_data(island).scale).holds(x - h.x, y - h.y);
}

}  // namespace

// A left press restarts the record whatever the device; a move can only end it. Other messages
// pass by, the release being hold_released's.
void hold_pointer(Node& island, UINT message, const NodePtr& hit, double x, double y, mui::PointerDeviceType device) {
    if (message == WM_LBUTTONDOWN) {
        Hold& h = hold_of(island);
        bool holds_at_all = device != mui::PointerDeviceType::Mouse && hit;
        h.target = hit;
        h.x = x;
        h.y = y;
        h.since = GetTickCount64();
        h.device = device;
        h.started = false;
        // A mouse press or one that hits nothing stays unarmed; holds_at_all also guards the
        // dereference of hit.
        h.armed = holds_at_all && get_as<bool>(*hit, P_UIElement_IsHoldingEnabled);
        return;
    }
    if (message != WM_MOUSEMOVE) return;
    Hold& h = hold_of(island);
    // Leaving the drag box disarms for good: coming back does not rearm, and Canceled is raised at
    // most once a press.
    if (!h.armed || !beyond_drag_box(island, h, x, y)) return;
    h.armed = false;
    NodePtr target = h.target.lock();
    if (h.started && target) raise_holding(target, mui::HoldingState::Canceled, h, h.x, h.y);
    h.started = false;
}

bool hold_released(Node& island, double x, double y) {
    Hold& h = hold_of(island);
    bool started = h.started;
    // Cleared before any early return, so no later frame starts a hold for a contact already
    // lifted.
    h.armed = h.started = false;
    NodePtr target = h.target.lock();
    // False lets the caller go on to its ordinary tap handling.
    if (!started || !target) return false;
    // Completed carries the release point; the RightTapped and context menu below use the press
    // point.
    raise_holding(target, mui::HoldingState::Completed, h, x, y);
    // A hold stands for the right button: RightTapped, then the context menu unless handled.
    NodePtr args = make_args(mux::Input::TappedRoutedEventArgs::class_info());
    args->event.source = handle_of(target);
    args->event.x = h.x;
    args->event.y = h.y;
    args->event.device = static_cast<std::int32_t>(h.device);
    for (NodePtr n = target; n; n = parent_of(*n)) raise(*n, "RightTapped", handle_of(args), args->event.handled);
    if (!args->event.handled) request_context(target, std::pair{h.x, h.y});
    return true;
}

void holding_frame(Node& island) {
    Hold& h = hold_of(island);
    // Pressed at tick 10000, a frame at 10490 does nothing and one at 10510 starts the hold;
    // frames after that stop at started.
    if (!h.armed || h.started || GetTickCount64() - h.since < kHoldMs) return;
    NodePtr target = h.target.lock();
    if (!target || !target->live) {
        h.armed = false;
        return;
    }
    // armed stays set, so a later move out of the drag box can still cancel.
    h.started = true;
    raise_holding(target, mui::HoldingState::Started, h, h.x, h.y);
}

}  // namespace impl

namespace Microsoft::UI::Input {
namespace {
// CreateFromHCursor fills only the handle and Create only the shape, so the other field keeps its
// default: null or Arrow. The handle is stored as given and is not destroyed here.
struct CursorData {
    HCURSOR handle = nullptr;
    InputSystemCursorShape shape = InputSystemCursorShape::Arrow;
};
}  // namespace
YAT_XAML_CLASS_RECORD(InputCursor, IInspectable, "InputCursor")
YAT_XAML_CLASS_RECORD(InputSystemCursor, InputCursor, "InputSystemCursor")
InputCursor InputCursor::CreateFromHCursor(HCURSOR cursor) {
    take_fault("InputCursor.CreateFromHCursor");
    if (!cursor) throw hresult_error(E_INVALIDARG);
    NodePtr n = make_node(class_info());
    state_of<CursorData>(*n).handle = cursor;
    return as_handle<InputCursor>(n);
}
HCURSOR InputCursor::Handle() const { return state_of<CursorData>(self(*this)).handle; }
InputSystemCursor InputSystemCursor::Create(InputSystemCursorShape shape) {
    NodePtr n = make_node(class_info());
    state_of<CursorData>(*n).shape = shape;
    return as_handle<InputSystemCursor>(n);
}
InputSystemCursorShape InputSystemCursor::CursorShape() const { return state_of<CursorData>(self(*this)).shape; }
}  // namespace Microsoft::UI::Input

namespace Microsoft::UI::Xaml {
namespace {
// Kept per element; null until a cursor is set.
struct ElementCursor {
    UI::Input::InputCursor cursor{nullptr};
};
}  // namespace
UI::Input::InputCursor UIElement::ProtectedCursor() const { return state_of<ElementCursor>(self(*this)).cursor; }
void UIElement::ProtectedCursor(const UI::Input::InputCursor& cursor) const {
    take_fault("UIElement.ProtectedCursor");
    state_of<ElementCursor>(self(*this)).cursor = cursor;
}
YAT_XAML_EVENT_IMPL(UIElement, Input::HoldingEventHandler, Input::HoldingRoutedEventArgs, Holding)
}  // namespace Microsoft::UI::Xaml

namespace Microsoft::UI::Xaml::Input {
YAT_XAML_CLASS_RECORD(HoldingRoutedEventArgs, RoutedEventArgs, "HoldingRoutedEventArgs")
UI::Input::HoldingState HoldingRoutedEventArgs::HoldingState() const {
    return state_of<HoldingArgsData>(self(*this)).state;
}
UI::Input::PointerDeviceType HoldingRoutedEventArgs::PointerDeviceType() const {
    return static_cast<UI::Input::PointerDeviceType>(self(*this).event.device);
}
// Without relative_to the point stays in island coordinates. With an element at origin (100, 50),
// an event at (120, 80) gives (20, 30).
Point HoldingRoutedEventArgs::GetPosition(const UIElement& relative_to) const {
    auto& e = self(*this).event;
    double ox = 0, oy = 0;
    if (relative_to) std::tie(ox, oy) = origin_of(self(relative_to));
    return {static_cast<float>(e.x - ox), static_cast<float>(e.y - oy)};
}
bool HoldingRoutedEventArgs::Handled() const { return self(*this).event.handled; }
void HoldingRoutedEventArgs::Handled(bool value) const { self(*this).event.handled = value; }
}  // namespace Microsoft::UI::Xaml::Input

}  // namespace xaml
