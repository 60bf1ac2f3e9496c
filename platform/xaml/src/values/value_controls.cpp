// RadioButton, ToggleSwitch, Slider and the progress indicators: their class
// records, events, change rules and what the user does to them.
#include "values/value_controls.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "layout/layout.hpp"
#include "model/properties.hpp"
#include "yat/platform/win32/input.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
using impl::ClassInfo;

// Gives radio buttons, toggle switches, sliders and other ranges their behaviour. Pointer and key
// input ends in setting a property; coerce_for_class holds a range's Value within its limits, and
// value_property_changed answers a change by raising events, refreshing the switch's text or
// unchecking other radio buttons. What concerns combo boxes and pickers is handed on to their own
// functions.
YAT_XAML_CLASS_RECORD(prim::RangeBaseValueChangedEventArgs, mux::RoutedEventArgs, "RangeBaseValueChangedEventArgs")
YAT_XAML_CLASS_RECORD(prim::RangeBase, muxc::Control, "RangeBase")
YAT_XAML_CLASS_RECORD(muxc::RadioButton, prim::ToggleButton, "RadioButton")
YAT_XAML_CLASS_RECORD(muxc::ToggleSwitch, muxc::Control, "ToggleSwitch")
YAT_XAML_CLASS_RECORD(muxc::Slider, prim::RangeBase, "Slider")
YAT_XAML_CLASS_RECORD(muxc::ProgressBar, prim::RangeBase, "ProgressBar")
YAT_XAML_CLASS_RECORD(muxc::ProgressRing, muxc::Control, "ProgressRing")
YAT_XAML_CLASS_RECORD(muxc::ComboBoxItem, muxc::ContentControl, "ComboBoxItem")
YAT_XAML_CLASS_RECORD(muxc::ComboBoxTextSubmittedEventArgs, IInspectable, "ComboBoxTextSubmittedEventArgs")
YAT_XAML_CLASS_RECORD(muxc::ComboBox, muxc::Control, "ComboBox")

namespace impl {

namespace {
struct RangeChange {
    double old_value = 0, new_value = 0;
};
// The text a toggle switch shows beside its track.
struct SwitchText {
    NodePtr text;
};

void update_switch_text(Node& toggle) {
    NodePtr text = state_of<SwitchText>(toggle).text;
    // There is no text until the ToggleSwitch constructor has recorded its child.
    if (!text) return;
    bool on = get_as<bool>(toggle, P_ToggleSwitch_IsOn);
    auto content = get_as<IInspectable>(toggle, on ? P_ToggleSwitch_OnContent : P_ToggleSwitch_OffContent);
    set_local(*text, P_TextBlock_Text, item_text(content));
}

// A radio button just checked: the others of its group are unchecked.
void uncheck_group(Node& radio) {
    hstring group = get_as<hstring>(radio, P_RadioButton_GroupName);
    NodePtr me = radio.me.lock();
    std::vector<NodePtr> others;
    // Without a name, the group is the unnamed radio buttons under the same parent. With one, it
    // is every radio button of that name in the whole tree, however deeply nested.
    if (group.empty()) {
        if (NodePtr parent = parent_of(radio))
            for (const NodePtr& c : parent->children)
                if (c != me && class_is(*c, muxc::RadioButton::class_info()) &&
                    get_as<hstring>(*c, P_RadioButton_GroupName).empty())
                    others.push_back(c);
    } else {
        // Climbs to the root, from which the whole tree is then walked with an explicit stack.
        NodePtr top = me;
        while (NodePtr p = parent_of(*top)) top = p;
        std::vector<NodePtr> stack{top};
        while (!stack.empty()) {
            NodePtr n = stack.back();
            stack.pop_back();
            if (n != me && class_is(*n, muxc::RadioButton::class_info()) && get_as<hstring>(*n, P_RadioButton_GroupName) == group)
                others.push_back(n);
            stack.insert(stack.end(), n->children.begin(), n->children.end());
        }
    }
    // The others were gathered first, so nothing that happens while unchecking can disturb the
    // walk over the tree. Setting false does not lead back into this function, which runs only for
    // a button that became true.
    for (const NodePtr& o : others)
        if (auto checked = get_as<Windows::Foundation::IReference<bool>>(*o, P_ToggleButton_IsChecked);
            checked && checked.Value())
            set_local(*o, P_ToggleButton_IsChecked, false);
}

double snapped(const Node& slider, double value) {
    double minimum = get_as<double>(slider, P_RangeBase_Minimum), maximum = get_as<double>(slider, P_RangeBase_Maximum);
    double step = get_as<double>(slider, P_Slider_StepFrequency);
    // Steps are counted from Minimum, not from zero. In a range of 0 to 100 with steps of 40, 50
    // is 1.25 steps and becomes 40, while 100 is 2.5 steps, rounds to 120 and is brought back to
    // 100 below. A step of zero or less turns snapping off.
    if (step > 0) value = minimum + std::round((value - minimum) / step) * step;
    // std::clamp needs its low bound not to exceed the high one, so a Maximum below Minimum counts
    // as equal to Minimum.
    return std::clamp(value, minimum, std::max(minimum, maximum));
}

// The user moved a slider's value: snapped to its steps, kept in its range.
void user_value(Node& slider, double value) { set_local(slider, P_RangeBase_Value, snapped(slider, value)); }

void slider_at(Node& slider, double x) {
    auto [ox, oy] = origin_of(slider);
    // The thumb's centre can travel the slider's width less one thumb, half a thumb being kept
    // free at each end.
    double travel = slider.layout.w - kSliderThumb;
    // Positions beyond either end count as that end, and a slider no wider than its thumb gives 0
    // instead of dividing by zero. A fraction of 0.25 in a range of 0 to 200 asks for 50, which
    // user_value then snaps.
    double fraction = travel > 0 ? std::clamp((x - ox - kSliderThumb / 2) / travel, 0.0, 1.0) : 0.0;
    double minimum = get_as<double>(slider, P_RangeBase_Minimum), maximum = get_as<double>(slider, P_RangeBase_Maximum);
    user_value(slider, minimum + fraction * (maximum - minimum));
}

bool control_enabled(const Node& n) { return get_as<bool>(n, P_Control_IsEnabled); }
}  // namespace

// Includes `node` itself, so a hit on a part inside a control and a hit on the control both find
// the control.
NodePtr nearest_of(NodePtr node, const ClassInfo& cls) {
    for (; node; node = parent_of(*node))
        if (class_is(*node, cls)) return node;
    return nullptr;
}

void raise_routed_event(Node& node, const char* event) {
    NodePtr args = make_args(mux::RoutedEventArgs::class_info());
    args->event.source = handle_of(node.me.lock());
    raise(node, event, handle_of(args));
}

hstring item_text(const IInspectable& item) {
    if (!item) return {};
    // An item that is a content control is described by its content, and recursion handles
    // controls nested in one another.
    if (is_a(*item.node(), muxc::ContentControl::class_info()))
        return item_text(get_as<IInspectable>(*item.node(), P_ContentControl_Content));
    Value v = unbox(item);
    if (auto s = std::get_if<hstring>(&v)) return *s;
    if (auto i = std::get_if<std::int64_t>(&v)) return to_hstring(std::to_string(*i));
    if (auto d = std::get_if<double>(&v)) {
        char buffer[32];
        // This format keeps six significant digits and drops trailing zeros: 2.50 becomes 2.5, and
        // 1234567 becomes 1.23457e+06.
        std::snprintf(buffer, sizeof buffer, "%g", *d);
        return to_hstring(buffer);
    }
    if (auto b = std::get_if<bool>(&v)) return *b ? hstring(u"True") : hstring(u"False");
    // Anything that is not a string, number or boolean shows its class name.
    return to_hstring(item.node()->cls->name);
}

bool value_control_watches(const PropertyInfo& p) {
    // Properties are told apart by the address of their PropertyInfo, not by name.
    return &p == &P_RangeBase_Value || &p == &P_RangeBase_Minimum || &p == &P_RangeBase_Maximum ||
           &p == &P_ToggleSwitch_IsOn || &p == &P_ToggleSwitch_OnContent || &p == &P_ToggleSwitch_OffContent ||
           &p == &P_ComboBox_IsDropDownOpen || &p == &P_ComboBox_IsEditable || &p == &P_ComboBox_Text ||
           &p == &P_ComboBox_PlaceholderText || picker_watches(p);
}

Value coerce_for_class(const Node& node, const PropertyInfo& property, Value value) {
    auto d = std::get_if<double>(&value);
    // Only a double meant for Value is adjusted; everything else passes through unchanged.
    if (!d || &property != &P_RangeBase_Value) return value;
    double minimum = get_as<double>(node, P_RangeBase_Minimum), maximum = get_as<double>(node, P_RangeBase_Maximum);
    return std::clamp(*d, minimum, std::max(minimum, maximum));
}

void value_property_changed(Node& node, const PropertyInfo& property, const Value& old_value, const Value& new_value) {
    if (&property == &P_ToggleButton_IsChecked && class_is(node, muxc::RadioButton::class_info())) {
        // Only a change to true clears the group. Unchecking a button, or leaving it without a
        // value, does not touch the others.
        if (auto b = std::get_if<bool>(&new_value); b && *b) uncheck_group(node);
    } else if (&property == &P_RangeBase_Value) {
        NodePtr args = make_args(prim::RangeBaseValueChangedEventArgs::class_info());
        args->event.source = handle_of(node.me.lock());
        // An old or new value that is not a double is reported as NaN.
        auto number = [](const Value& v) { return std::get_if<double>(&v) ? std::get<double>(v) : kNaN; };
        state_of<RangeChange>(*args) = {number(old_value), number(new_value)};
        raise(node, "ValueChanged", handle_of(args));
    } else if (&property == &P_RangeBase_Minimum || &property == &P_RangeBase_Maximum) {
        // The range moved: the value follows into it (and reports that).
        double value = get_as<double>(node, P_RangeBase_Value);
        Value kept = coerce_for_class(node, P_RangeBase_Value, value);
        // Set only if the new range excludes the value. Lowering Maximum to 50 moves a value of 80
        // to 50, while a value of 30 stays and raises no ValueChanged.
        if (!same_value(kept, Value(value))) set_local(node, P_RangeBase_Value, kept);
    } else if (&property == &P_ToggleSwitch_IsOn) {
        update_switch_text(node);
        raise_routed_event(node, "Toggled");
    } else if (&property == &P_ToggleSwitch_OnContent || &property == &P_ToggleSwitch_OffContent) {
        update_switch_text(node);
    } else if (class_is(node, muxc::ComboBox::class_info())) {
        combo_changed(node, property, new_value);
    } else if (picker_watches(property)) {
        picker_changed(node, property, new_value);
    }
}

bool value_control_hits(const Node& n) {
    return class_is(n, muxc::ToggleSwitch::class_info()) || class_is(n, muxc::Slider::class_info()) ||
           class_is(n, muxc::ComboBox::class_info()) || class_is(n, muxc::ComboBoxItem::class_info()) ||
           class_is(n, muxc::CalendarView::class_info());
}

bool value_control_hits_at(const Node& n, double x, double) {
    // A toggle switch takes hits only left of kSwitchWidth; other classes take them at any
    // position.
    return !class_is(n, muxc::ToggleSwitch::class_info()) || x < kSwitchWidth;
}

void value_control_pointer(IslandData& island, const NodePtr& target, UINT message, double x, double) {
    if (!target) return;
    if (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE) {
        if (NodePtr slider = nearest_of(target, muxc::Slider::class_info()); slider && control_enabled(*slider))
            slider_at(*slider, x);
    }
    // The switch flips on release, and only if the press began in the same switch. Pressing one
    // switch and releasing over another changes neither.
    if (message == WM_LBUTTONUP && island.press_target) {
        NodePtr toggle = nearest_of(target, muxc::ToggleSwitch::class_info());
        if (toggle && control_enabled(*toggle) && toggle == nearest_of(island.press_target, muxc::ToggleSwitch::class_info()))
            set_local(*toggle, P_ToggleSwitch_IsOn, !get_as<bool>(*toggle, P_ToggleSwitch_IsOn));
    }
    combo_pointer(island, target, message);
}

bool value_control_key(Node& target, WORD key) {
    // A disabled control leaves the key unhandled, whereas an element that is not a Control has no
    // enabled state to check and goes on.
    if (!class_is(target, mux::UIElement::class_info()) || (class_is(target, muxc::Control::class_info()) && !control_enabled(target)))
        return false;
    if (class_is(target, muxc::ToggleSwitch::class_info()) && key == VK_SPACE) {
        set_local(target, P_ToggleSwitch_IsOn, !get_as<bool>(target, P_ToggleSwitch_IsOn));
        return true;
    }
    if (class_is(target, muxc::Slider::class_info())) {
        // Arrows move by SmallChange and the page keys by LargeChange, Page Up towards Maximum.
        // The result passes through user_value, so it is snapped and cannot leave the range.
        double value = get_as<double>(target, P_RangeBase_Value);
        double small = get_as<double>(target, P_RangeBase_SmallChange);
        double large = get_as<double>(target, P_RangeBase_LargeChange);
        switch (key) {
            case VK_LEFT:
            case VK_DOWN: user_value(target, value - small); return true;
            case VK_RIGHT:
            case VK_UP: user_value(target, value + small); return true;
            case VK_PRIOR: user_value(target, value + large); return true;
            case VK_NEXT: user_value(target, value - large); return true;
            case VK_HOME: user_value(target, get_as<double>(target, P_RangeBase_Minimum)); return true;
            case VK_END: user_value(target, get_as<double>(target, P_RangeBase_Maximum)); return true;
            default: return false;
        }
    }
    // Gets the keys that no toggle switch or slider took, including keys other than Space on a
    // switch.
    return combo_key(target, key);
}

}  // namespace impl

using namespace impl;

namespace Microsoft::UI::Xaml::Controls::Primitives {
double RangeBaseValueChangedEventArgs::OldValue() const { return state_of<RangeChange>(self(*this)).old_value; }
double RangeBaseValueChangedEventArgs::NewValue() const { return state_of<RangeChange>(self(*this)).new_value; }
YAT_XAML_EVENT_IMPL(RangeBase, RangeBaseValueChangedEventHandler, RangeBaseValueChangedEventArgs, ValueChanged)
}  // namespace Microsoft::UI::Xaml::Controls::Primitives

namespace Microsoft::UI::Xaml::Controls {
RadioButton::RadioButton() : ToggleButton(take_node, make_node(class_info())) {}
ToggleSwitch::ToggleSwitch() : Control(take_node, make_node(class_info())) {
    NodePtr text = make_node(TextBlock::class_info());
    insert_child(*node_, 0, text);
    // Recorded separately from the child list, so update_switch_text finds the text without
    // relying on its position among the children.
    state_of<SwitchText>(*node_).text = text;
}
YAT_XAML_EVENT_IMPL(ToggleSwitch, RoutedEventHandler, RoutedEventArgs, Toggled)
Slider::Slider() : RangeBase(take_node, make_node(class_info())) {}
ProgressBar::ProgressBar() : RangeBase(take_node, make_node(class_info())) {}
ProgressRing::ProgressRing() : Control(take_node, make_node(class_info())) {}
ComboBoxItem::ComboBoxItem() : ContentControl(take_node, make_node(class_info())) {}
}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
