// Manipulations injected by tests, and the element-level input state of
// UIElement that is no property of the stand-in's tables: the manipulation
// mode, IsDoubleTapEnabled, and tab stops of elements that are not controls;
// and the inline that embeds an element in text.
#include "yat/platform/xaml/manipulation.hpp"

#include "input/element_input_hooks.hpp"
#include "model/properties.hpp"
#include "yat/platform/xaml/controls.hpp"
#include "yat/platform/xaml/documents.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxi = Microsoft::UI::Xaml::Input;
using namespace impl;

namespace impl {
namespace {

// Side state attached to a UIElement's node through state_of. The manipulation mode and double_tap
// serve controls and other elements alike, while tab_stop and focus_visuals count just for
// elements that are not controls, since a control keeps those two in its property table.
struct ElementInput {
    muxi::ManipulationModes mode = muxi::ManipulationModes::System;
    bool double_tap = true;
    bool tab_stop = false;
    bool focus_visuals = false;
};

// Hung on the node of a manipulation event's arguments, beside the event record that carries the
// position and the handled flag. raise_args fills it before any handler runs.
struct ManipulationArgsData {
    muxi::ManipulationDelta cumulative{};
    muxi::ManipulationDelta delta{};
    muxi::ManipulationVelocities velocities{};
    // Shared by all the events of one manipulate() call, so Complete() on any of their arguments
    // reaches the loop there. Complete() dereferences it, so it must be set before the arguments
    // are handed out.
    std::shared_ptr<bool> completed;
};

bool is_control(const Node& n) { return class_is(n, mux::Controls::Control::class_info()); }

}  // namespace

// Answers false for a control even when its IsTabStop is true, because that value lives in
// P_Control_IsTabStop and not here. The const_cast is there because state_of is given a mutable
// node; the flag itself is just read.
bool element_tab_stop(const Node& node) {
    return !is_control(node) && state_of<ElementInput>(const_cast<Node&>(node)).tab_stop;
}

}  // namespace impl

namespace Microsoft::UI::Xaml {
muxi::ManipulationModes UIElement::ManipulationMode() const { return state_of<ElementInput>(self(*this)).mode; }
// The fault point comes before the write, so a fault that throws leaves the old mode in place.
// manipulate() reads this mode to decide whether the element hears anything.
void UIElement::ManipulationMode(muxi::ManipulationModes mode) const {
    take_fault("UIElement.ManipulationMode");
    state_of<ElementInput>(self(*this)).mode = mode;
}
bool UIElement::IsDoubleTapEnabled() const { return state_of<ElementInput>(self(*this)).double_tap; }
void UIElement::IsDoubleTapEnabled(bool value) const { state_of<ElementInput>(self(*this)).double_tap = value; }
// Getter and setter must pick the store by the same is_control test, or a value written to one
// would be read back from the other.
bool UIElement::IsTabStop() const {
    Node& n = self(*this);
    return is_control(n) ? get_as<bool>(n, P_Control_IsTabStop) : state_of<ElementInput>(n).tab_stop;
}
// For a control this sets a local value in the property table, where the getter looks for it; any
// other element has the flag in ElementInput.
void UIElement::IsTabStop(bool value) const {
    take_fault("UIElement.IsTabStop");
    Node& n = self(*this);
    if (is_control(n))
        set_local(n, P_Control_IsTabStop, Value(value));
    else
        state_of<ElementInput>(n).tab_stop = value;
}
// Split like IsTabStop: property table for controls, ElementInput for the rest.
bool UIElement::UseSystemFocusVisuals() const {
    Node& n = self(*this);
    return is_control(n) ? get_as<bool>(n, P_Control_UseSystemFocusVisuals) : state_of<ElementInput>(n).focus_visuals;
}
void UIElement::UseSystemFocusVisuals(bool value) const {
    Node& n = self(*this);
    if (is_control(n))
        set_local(n, P_Control_UseSystemFocusVisuals, Value(value));
    else
        state_of<ElementInput>(n).focus_visuals = value;
}
YAT_XAML_EVENT_IMPL(UIElement, muxi::ManipulationStartedEventHandler, muxi::ManipulationStartedRoutedEventArgs,
                    ManipulationStarted)
YAT_XAML_EVENT_IMPL(UIElement, muxi::ManipulationDeltaEventHandler, muxi::ManipulationDeltaRoutedEventArgs,
                    ManipulationDelta)
YAT_XAML_EVENT_IMPL(UIElement, muxi::ManipulationCompletedEventHandler, muxi::ManipulationCompletedRoutedEventArgs,
                    ManipulationCompleted)
RoutedEvent UIElement::PointerEnteredEvent() { return RoutedEvent("PointerEntered"); }
RoutedEvent UIElement::PointerExitedEvent() { return RoutedEvent("PointerExited"); }
RoutedEvent UIElement::PointerCanceledEvent() { return RoutedEvent("PointerCanceled"); }
// The string is the key that ties the identifier to the raising code: raise_capture_lost raises
// "PointerCaptureLost" under this same spelling, so the two must change together.
RoutedEvent UIElement::PointerCaptureLostEvent() { return RoutedEvent("PointerCaptureLost"); }
}  // namespace Microsoft::UI::Xaml

namespace Microsoft::UI::Xaml::Documents {
YAT_XAML_CLASS_RECORD(InlineUIContainer, Inline, "InlineUIContainer")
InlineUIContainer::InlineUIContainer() : Inline(take_node, make_node(class_info())) {}
}  // namespace Microsoft::UI::Xaml::Documents

namespace Microsoft::UI::Xaml::Input {
// Fills in WasKeyDown alone. key_message takes it from bit 30 of the message's lParam: the first
// press of a key gives false, the repeats while it is held give true, and a key-up gives false
// because the bit is combined with `down`.
Windows::UI::Core::CorePhysicalKeyStatus KeyRoutedEventArgs::KeyStatus() const {
    Windows::UI::Core::CorePhysicalKeyStatus status;
    status.WasKeyDown = self(*this).event.key_was_down;
    return status;
}
// Here the bit is taken from the character message itself, so a character typed by a held key
// reports true from its second arrival on.
Windows::UI::Core::CorePhysicalKeyStatus CharacterReceivedRoutedEventArgs::KeyStatus() const {
    Windows::UI::Core::CorePhysicalKeyStatus status;
    status.WasKeyDown = self(*this).event.key_was_down;
    return status;
}

YAT_XAML_CLASS_RECORD(ManipulationStartedRoutedEventArgs, RoutedEventArgs, "ManipulationStartedRoutedEventArgs")
YAT_XAML_CLASS_RECORD(ManipulationDeltaRoutedEventArgs, RoutedEventArgs, "ManipulationDeltaRoutedEventArgs")
YAT_XAML_CLASS_RECORD(ManipulationCompletedRoutedEventArgs, RoutedEventArgs, "ManipulationCompletedRoutedEventArgs")

namespace {
ManipulationArgsData& data(const IInspectable& args) { return state_of<ManipulationArgsData>(self(args)); }
// Where the event happened, narrowed to the floats of Point: the origin for Started, the step's
// position for Delta, and the last delivered step's position for Completed.
Point position(const IInspectable& args) {
    auto& e = self(args).event;
    return {static_cast<float>(e.x), static_cast<float>(e.y)};
}
}  // namespace

Point ManipulationStartedRoutedEventArgs::Position() const { return position(*this); }
ManipulationDelta ManipulationStartedRoutedEventArgs::Cumulative() const { return data(*this).cumulative; }
// Called from a Started handler, this stops the manipulation before its first step: no Delta
// follows, and Completed is raised at the origin.
void ManipulationStartedRoutedEventArgs::Complete() const { *data(*this).completed = true; }
bool ManipulationStartedRoutedEventArgs::Handled() const { return self(*this).event.handled; }
void ManipulationStartedRoutedEventArgs::Handled(bool value) const { self(*this).event.handled = value; }

Point ManipulationDeltaRoutedEventArgs::Position() const { return position(*this); }
ManipulationDelta ManipulationDeltaRoutedEventArgs::Cumulative() const { return data(*this).cumulative; }
ManipulationDelta ManipulationDeltaRoutedEventArgs::Delta() const { return data(*this).delta; }
// Steps are raised just as the caller listed them, with no inertia phase after them; the velocity
// is handed over through Velocities() on Completed instead.
bool ManipulationDeltaRoutedEventArgs::IsInertial() const { return false; }
// Ends the manipulation after the current event. That event still finishes its way up the tree,
// since the flag is looked at between steps and not between elements.
void ManipulationDeltaRoutedEventArgs::Complete() const {
    take_fault("ManipulationDeltaRoutedEventArgs.Complete");
    *data(*this).completed = true;
}
bool ManipulationDeltaRoutedEventArgs::Handled() const { return self(*this).event.handled; }
void ManipulationDeltaRoutedEventArgs::Handled(bool value) const { self(*this).event.handled = value; }

Point ManipulationCompletedRoutedEventArgs::Position() const { return position(*this); }
ManipulationDelta ManipulationCompletedRoutedEventArgs::Cumulative() const { return data(*this).cumulative; }
ManipulationVelocities ManipulationCompletedRoutedEventArgs::Velocities() const { return data(*this).velocities; }
bool ManipulationCompletedRoutedEventArgs::IsInertial() const { return false; }
bool ManipulationCompletedRoutedEventArgs::Handled() const { return self(*this).event.handled; }
void ManipulationCompletedRoutedEventArgs::Handled(bool value) const { self(*this).event.handled = value; }
}  // namespace Microsoft::UI::Xaml::Input

}  // namespace xaml

namespace yat::platform::xaml::testing {

using namespace ::xaml::impl;
namespace muxi = ::xaml::Microsoft::UI::Xaml::Input;

void manipulate(const ::xaml::Microsoft::UI::Xaml::UIElement& element, ::xaml::Windows::Foundation::Point origin,
                std::span<const ManipulationStep> steps, ::xaml::Windows::Foundation::Point velocity) {
    constexpr auto takes = muxi::ManipulationModes::TranslateX | muxi::ManipulationModes::TranslateY |
                           muxi::ManipulationModes::Rotate | muxi::ManipulationModes::Scale;
    // One of the four bits is enough, whichever kind of movement the steps hold. With none of them
    // set nothing is raised, not even Started.
    if ((element.ManipulationMode() & takes) == muxi::ManipulationModes::None) return;
    // A strong reference, so the target outlives handlers that take it out of the tree or drop
    // their own references to it.
    NodePtr target = self(element).me.lock();
    auto completed = std::make_shared<bool>(false);
    muxi::ManipulationDelta last{};
    // Makes fresh arguments for one event and bubbles them. `last` is captured by reference, so
    // the delta is measured against the step delivered before this one.
    auto raise_args = [&](const ::xaml::impl::ClassInfo& cls, const char* event, ::xaml::Windows::Foundation::Point at,
                          const muxi::ManipulationDelta& delta) {
        NodePtr args = make_args(cls);
        args->event.source = handle_of(target);
        args->event.x = at.X;
        args->event.y = at.Y;
        auto& d = state_of<ManipulationArgsData>(*args);
        d.cumulative = delta;
        // Steps carry totals since the start, and the delta is the change from the previous total:
        // translation and rotation subtract, scale divides. X going from 10 to 25 gives 15, and
        // scale going from 1.5 to 3 gives 2. A previous scale of 0 is replaced by 1 to avoid
        // dividing by zero.
        d.delta = {{delta.Translation.X - last.Translation.X, delta.Translation.Y - last.Translation.Y},
                   delta.Scale / (last.Scale != 0 ? last.Scale : 1.0f),
                   delta.Rotation - last.Rotation};
        d.velocities.Linear = velocity;
        d.completed = completed;
        // The handled flag is read anew for each element, so an ancestor is raised with what the
        // handlers below it decided. The walk does not stop at a handled event.
        for (NodePtr n = target; n; n = parent_of(*n)) raise(*n, event, handle_of(args), args->event.handled);
    };
    raise_args(muxi::ManipulationStartedRoutedEventArgs::class_info(), "ManipulationStarted", origin, last);
    ::xaml::Windows::Foundation::Point at = origin;
    for (const ManipulationStep& step : steps) {
        // Tested before each step, so it catches a Complete() from Started as well as from the
        // previous Delta.
        if (*completed) break;
        muxi::ManipulationDelta now{step.translation, step.scale, step.rotation};
        raise_args(muxi::ManipulationDeltaRoutedEventArgs::class_info(), "ManipulationDelta", step.position, now);
        // Must follow the raise: updated earlier, `last` would equal `now` and the translation and
        // rotation deltas would come out as zero.
        last = now;
        at = step.position;
    }
    // Raised after an early Complete() and with an empty step list too, so a Started has its
    // Completed. Its cumulative value is that of the last step delivered.
    raise_args(muxi::ManipulationCompletedRoutedEventArgs::class_info(), "ManipulationCompleted", at, last);
}

}  // namespace yat::platform::xaml::testing
