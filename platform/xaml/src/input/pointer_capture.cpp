// Pointer capture of elements, and the pointer an input event is about.
#include "yat/platform/xaml/pointer_capture.hpp"

#include <map>

#include "hosting/island.hpp"
#include "input/pointer_capture_hooks.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxi = Microsoft::UI::Xaml::Input;
using namespace impl;

namespace impl {
namespace {

// Kept on the island node: the element each captured pointer belongs to.
struct PointerCaptures {
    // Keyed by pointer, so a pointer has at most one captor while an element may hold several
    // pointers. The references are weak so that a capture does not keep a removed element alive.
    std::map<std::uint32_t, std::weak_ptr<Node>> by_pointer;
};

// Bubbles from the former captor to the root. The position is the island's recorded press point.
void raise_capture_lost(IslandData& d, const NodePtr& captor, std::uint32_t pointer_id) {
    NodePtr args = make_args(muxi::PointerRoutedEventArgs::class_info());
    args->event.source = handle_of(captor);
    args->event.x = d.press_x;
    args->event.y = d.press_y;
    args->event.device = static_cast<std::int32_t>(d.device);
    args->event.pointer_id = pointer_id;
    for (NodePtr n = captor; n; n = parent_of(*n)) raise(*n, "PointerCaptureLost", handle_of(args), args->event.handled);
}

}  // namespace

NodePtr pointer_captor(Node& island, std::uint32_t pointer_id) {
    auto& captures = state_of<PointerCaptures>(island).by_pointer;
    auto found = captures.find(pointer_id);
    if (found == captures.end()) return nullptr;
    NodePtr captor = found->second.lock();
    // The captor must still be alive, live in the tree and in this same island; an element moved
    // to another island loses its claim here.
    if (captor && captor->live && island_of(*captor).get() == &island) return captor;
    captures.erase(found);  // the element left the island: the pointer is free again
    return nullptr;
}

// Looks the captor up before erasing, as the entry is the sole record of it. Raises nothing
// itself: the caller tells the captor.
NodePtr end_pointer_capture(Node& island, std::uint32_t pointer_id) {
    NodePtr captor = pointer_captor(island, pointer_id);
    state_of<PointerCaptures>(island).by_pointer.erase(pointer_id);
    return captor;
}

}  // namespace impl

namespace Microsoft::UI::Xaml {

bool UIElement::CapturePointer(const Input::Pointer& pointer) const {
    take_fault("UIElement.CapturePointer");
    Node& n = self(*this);
    NodePtr island = n.live ? island_of(n) : nullptr;
    if (!island) return false;
    IslandData& d = island_data(*island);
    // Only a pointer that is down can be held: a hovering mouse has nothing to capture.
    if (!d.press_target || !pointer.IsInContact()) return false;
    // Assigning by id replaces an earlier captor of the same pointer.
    state_of<PointerCaptures>(*island).by_pointer[pointer.PointerId()] = n.me;
    return true;
}

void UIElement::ReleasePointerCapture(const Input::Pointer& pointer) const {
    Node& n = self(*this);
    NodePtr island = island_of(n);
    // An element can release just what it holds itself; a call for another's pointer does nothing.
    if (!island || pointer_captor(*island, pointer.PointerId()).get() != &n) return;
    // The capture is gone before handlers run, so a handler that asks finds the pointer free.
    NodePtr captor = end_pointer_capture(*island, pointer.PointerId());
    raise_capture_lost(island_data(*island), captor, pointer.PointerId());
}

void UIElement::ReleasePointerCaptures() const {
    Node& n = self(*this);
    NodePtr island = island_of(n);
    if (!island) return;
    // Ids are gathered first because each release erases from the map and runs handlers, which
    // would upset a loop over it.
    std::vector<std::uint32_t> held;
    for (auto& [id, weak] : state_of<PointerCaptures>(*island).by_pointer)
        if (weak.lock().get() == &n) held.push_back(id);
    // ReleasePointerCapture checks the holder again, so an id that an earlier handler already
    // released is skipped without a second event.
    for (std::uint32_t id : held) ReleasePointerCapture(Input::Pointer(id, island_data(*island).device, true));
}

}  // namespace Microsoft::UI::Xaml

namespace Microsoft::UI::Xaml::Input {
Input::Pointer PointerRoutedEventArgs::Pointer() const {
    auto& e = self(*this).event;
    // Contact means the left or right button is down; with neither, CapturePointer refuses the
    // pointer.
    bool in_contact = e.buttons.IsLeftButtonPressed || e.buttons.IsRightButtonPressed;
    return Input::Pointer(e.pointer_id, static_cast<UI::Input::PointerDeviceType>(e.device), in_contact);
}
}  // namespace Microsoft::UI::Xaml::Input

}  // namespace xaml
