// Members of the elements and controls beyond their properties, and what a
// property change means for each class.
#include <algorithm>

#include "layout/layout.hpp"
#include "layout/scrolling.hpp"
#include "model/properties.hpp"
#include "render/render.hpp"
#include "text/text_box.hpp"
#include "values/value_controls.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace media = Microsoft::UI::Xaml::Media;
using namespace impl;

namespace impl {
void focus_left_tree(Node& node);                       // input.cpp
bool focus_element(Node& node, mux::FocusState state);  // keys_and_focus.cpp
void popup_opened(Node& popup, bool open);              // hosting.cpp
void refresh_theme_resources(Node& element);            // reader.cpp
NodePtr island_of(const Node& element);                 // hosting.cpp
void layout_island(Node& island);                       // hosting.cpp
bool application_dark();                                // resources.cpp

namespace {
// Lists of definitions whose changes lay the grid out again.
struct GridDefinitions {
    // The lists are shared pointers because RowDefinitions() and ColumnDefinitions() hand out the
    // same stores. A caller may keep such a list longer than the grid lives.
    std::shared_ptr<TouchedStore<muxc::RowDefinition>> rows = std::make_shared<TouchedStore<muxc::RowDefinition>>();
    std::shared_ptr<TouchedStore<muxc::ColumnDefinition>> cols =
        std::make_shared<TouchedStore<muxc::ColumnDefinition>>();
};

// The TextBlock a ContentControl made to show a content that is not an element.
struct ContentText {
    // Null until a content that needs text is set, and null again once an element or no content
    // takes its place.
    NodePtr text;
};

hstring text_of_content(const Value& v) {
    if (auto s = std::get_if<hstring>(&v)) return *s;
    if (auto dv = std::get_if<double>(&v)) {
        // Enough for "%g", whose longest usual results, such as "-1.23457e+308", take 13
        // characters and the closing zero.
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", *dv);
        return to_hstring(buffer);
    }
    if (auto i = std::get_if<std::int64_t>(&v)) return to_hstring(std::to_string(*i));
    if (auto b = std::get_if<bool>(&v)) return *b ? hstring(u"True") : hstring(u"False");
    if (auto o = std::get_if<IInspectable>(&v); o && *o) return to_hstring(o->node()->cls->name);
    return {};
}

mux::ElementTheme actual_theme(const NodePtr& n) { return as_handle<mux::FrameworkElement>(n).ActualTheme(); }

// After an element's RequestedTheme changed: every element below that follows it
// raises ActualThemeChanged and looks its theme resources up again.
void theme_changed(Node& node, const Value& old_value) {
    NodePtr me = node.me.lock();
    // The old value must be the enum's number as a 64-bit integer: std::get throws for another
    // type.
    auto old_requested = static_cast<mux::ElementTheme>(std::get<std::int64_t>(old_value));
    mux::ElementTheme before = old_requested;
    // Default means the element followed its parent, so its former theme is the parent's actual
    // one, or the application's at the top of a tree.
    if (before == mux::ElementTheme::Default) {
        NodePtr parent = parent_of(node);
        before = parent ? as_handle<mux::FrameworkElement>(parent).ActualTheme()
                        : (application_dark() ? mux::ElementTheme::Dark : mux::ElementTheme::Light);
    }
    // A new request need not change what is seen: going from Default to Dark under a dark parent
    // ends here, with no event and no lookup.
    if (before == actual_theme(me)) return;
    std::vector<NodePtr> stack{me};
    while (!stack.empty()) {
        NodePtr n = stack.back();
        stack.pop_back();
        // Skips the whole branch, as its descendants follow this element and not the changed one.
        // The changed node itself is exempt, since it normally has a request of its own by now.
        if (n != me && class_is(*n, mux::FrameworkElement::class_info()) &&
            get_as<mux::ElementTheme>(*n, P_FrameworkElement_RequestedTheme) != mux::ElementTheme::Default)
            continue;  // keeps its own theme
        if (class_is(*n, mux::FrameworkElement::class_info())) {
            // Resources come before the event, so a handler already sees the new theme's values.
            refresh_theme_resources(*n);
            raise(*n, "ActualThemeChanged", nullptr);
        }
        // Pushed in reverse so that the first child is popped first. The children are read after
        // the event was raised, so ones added by a handler are visited too.
        stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
}

}  // namespace

// Properties are told apart by the address of their record. Every change goes through
// value_property_changed first, and one that matches no branch below needs nothing more here.
void property_changed(Node& node, const PropertyInfo& property, const Value& old_value, const Value& new_value) {
    value_property_changed(node, property, old_value, new_value);
    if (&property == &P_ContentControl_Content) {
        Node& host = content_host(node);
        // Unboxed before the tests, so a boxed string and a plain one are shown alike.
        Value content =
            std::holds_alternative<IInspectable>(new_value) ? unbox(std::get<IInspectable>(new_value)) : new_value;
        auto element = std::get_if<IInspectable>(&content);
        auto& made = state_of<ContentText>(node);
        if (element && *element && is_a(*element->node(), mux::UIElement::class_info())) {
            // Forgetting the made TextBlock lets a later text content start with a new one.
            made.text = nullptr;
            set_single_child(host, element->node());
        } else if (std::holds_alternative<std::monostate>(content)) {
            made.text = nullptr;
            set_single_child(host, nullptr);
        } else {
            // Going from "A" to "B" keeps the TextBlock and changes only its Text. A new one is
            // made the first time, or when something else has taken its place in the host.
            if (!made.text || single_child(host) != made.text) {
                made.text = make_node(muxc::TextBlock::class_info());
                set_single_child(host, made.text);
            }
            set_local(*made.text, P_TextBlock_Text, text_of_content(content));
        }
    } else if (&property == &P_ToggleButton_IsChecked) {
        // A value that isn't a bool, the third state of the button, raises neither event.
        auto b = std::get_if<bool>(&new_value);
        if (b && *b)
            raise_routed_event(node, "Checked");
        else if (b)
            raise_routed_event(node, "Unchecked");
    } else if (&property == &P_TextBox_Text || &property == &P_PasswordBox_Password) {
        // The editing state is brought up to date before handlers run, so they don't meet the old
        // text there.
        text_box_text_changed(node);
        if (&property == &P_PasswordBox_Password) return raise_routed_event(node, "PasswordChanged");
        NodePtr args = make_args(muxc::TextChangedEventArgs::class_info());
        args->event.source = handle_of(node.me.lock());
        raise(node, "TextChanged", handle_of(args));
    } else if (&property == &P_Popup_IsOpen) {
        popup_opened(node, std::get<bool>(new_value));
    } else if (&property == &P_FrameworkElement_RequestedTheme) {
        theme_changed(node, old_value);
    } else if (&property == &P_FrameworkElement_Style) {
        seal_style(new_value);
    } else if (&property == &P_PasswordBox_PasswordChar) {
        text_box_shown_changed(node);
    }
}

}  // namespace impl

// Events of the elements: each name is a handler list on the node.
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::TappedEventHandler, mux::Input::TappedRoutedEventArgs, Tapped)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::TappedEventHandler, mux::Input::TappedRoutedEventArgs, DoubleTapped)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::TappedEventHandler, mux::Input::TappedRoutedEventArgs, RightTapped)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::PointerEventHandler, mux::Input::PointerRoutedEventArgs, PointerPressed)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::PointerEventHandler, mux::Input::PointerRoutedEventArgs, PointerMoved)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::PointerEventHandler, mux::Input::PointerRoutedEventArgs,
                    PointerReleased)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::PointerEventHandler, mux::Input::PointerRoutedEventArgs, PointerEntered)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::PointerEventHandler, mux::Input::PointerRoutedEventArgs, PointerExited)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::PointerEventHandler, mux::Input::PointerRoutedEventArgs,
                    PointerWheelChanged)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::PointerEventHandler, mux::Input::PointerRoutedEventArgs,
                    PointerCaptureLost)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::PointerEventHandler, mux::Input::PointerRoutedEventArgs,
                    PointerCanceled)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::KeyEventHandler, mux::Input::KeyRoutedEventArgs, PreviewKeyDown)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::KeyEventHandler, mux::Input::KeyRoutedEventArgs, PreviewKeyUp)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::KeyEventHandler, mux::Input::KeyRoutedEventArgs, KeyDown)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::KeyEventHandler, mux::Input::KeyRoutedEventArgs, KeyUp)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::Input::CharacterReceivedEventHandler,
                    mux::Input::CharacterReceivedRoutedEventArgs, CharacterReceived)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::RoutedEventHandler, mux::RoutedEventArgs, GotFocus)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::RoutedEventHandler, mux::RoutedEventArgs, LostFocus)
YAT_XAML_EVENT_IMPL(mux::FrameworkElement, mux::RoutedEventHandler, mux::RoutedEventArgs, Loaded)
YAT_XAML_EVENT_IMPL(mux::FrameworkElement, mux::RoutedEventHandler, mux::RoutedEventArgs, Unloaded)
YAT_XAML_EVENT_IMPL(mux::FrameworkElement, mux::SizeChangedEventHandler, mux::SizeChangedEventArgs, SizeChanged)
YAT_XAML_EVENT_IMPL(prim::ButtonBase, mux::RoutedEventHandler, mux::RoutedEventArgs, Click)
YAT_XAML_EVENT_IMPL(prim::ToggleButton, mux::RoutedEventHandler, mux::RoutedEventArgs, Checked)
YAT_XAML_EVENT_IMPL(prim::ToggleButton, mux::RoutedEventHandler, mux::RoutedEventArgs, Unchecked)
YAT_XAML_EVENT_IMPL(muxc::TextBox, muxc::TextChangedEventHandler, muxc::TextChangedEventArgs, TextChanged)
YAT_XAML_EVENT_IMPL(muxc::PasswordBox, mux::RoutedEventHandler, mux::RoutedEventArgs, PasswordChanged)
YAT_XAML_EVENT_IMPL(muxc::TextBox, mux::RoutedEventHandler, mux::RoutedEventArgs, SelectionChanged)
YAT_XAML_EVENT_IMPL(prim::Popup, prim::Popup::PopupEventHandler, IInspectable, Opened)
YAT_XAML_EVENT_IMPL(prim::Popup, prim::Popup::PopupEventHandler, IInspectable, Closed)

event_token mux::FrameworkElement::ActualThemeChanged(const ThemeChangedHandler& handler) const {
    // The handler list is found by this text, so it must match the name raised in theme_changed
    // letter for letter. The wrapper turns the plain sender into the FrameworkElement that the
    // handler expects.
    return add_handler(self(*this), "ActualThemeChanged",
                       [handler](const IInspectable& sender, const IInspectable& args) {
                           handler(sender.as<mux::FrameworkElement>(), args);
                       });
}
void mux::FrameworkElement::ActualThemeChanged(const event_token& token) const {
    remove_handler(self(*this), "ActualThemeChanged", token);
}

namespace Microsoft::UI::Xaml {

// A RoutedEvent here is just a name, the same one the matching event above uses, so AddHandler
// joins the same handler list.
RoutedEvent UIElement::PointerPressedEvent() { return RoutedEvent("PointerPressed"); }
RoutedEvent UIElement::PointerReleasedEvent() { return RoutedEvent("PointerReleased"); }
RoutedEvent UIElement::PointerMovedEvent() { return RoutedEvent("PointerMoved"); }
RoutedEvent UIElement::PointerWheelChangedEvent() { return RoutedEvent("PointerWheelChanged"); }
void UIElement::AddHandler(const RoutedEvent& event, const Input::PointerEventHandler& handler,
                           bool handled_events_too) const {
    // The wrapper converts the arguments to PointerRoutedEventArgs, so only pointer events fit
    // here.
    add_handler(
        self(*this), event.name(),
        [handler](const IInspectable& sender, const IInspectable& args) {
            handler(sender, args.as<Input::PointerRoutedEventArgs>());
        },
        handled_events_too);
}

void UIElement::Measure(Size available) const { measure(self(*this), available.Width, available.Height); }
void UIElement::Arrange(Rect r) const { arrange(self(*this), r.X, r.Y, r.Width, r.Height); }
void UIElement::UpdateLayout() const {
    Node& n = self(*this);
    // A live element has its whole island laid out, not just its own branch.
    if (NodePtr island = n.live ? island_of(n) : nullptr) return layout_island(*island);
    NodePtr top = n.me.lock();
    while (NodePtr p = parent_of(*top)) top = p;
    // Outside a live tree the topmost ancestor is laid out again in the place and size it had: one
    // at (10, 0) sized 200 by 100 gets exactly that again. If both sides are still zero there is
    // no size to work with, and nothing happens.
    if (top->layout.w > 0 || top->layout.h > 0) {
        measure(*top, top->layout.w, top->layout.h);
        arrange(*top, top->layout.x, top->layout.y, top->layout.w, top->layout.h);
    }
}
// A layout pass wanted, not a new look: what the pass moves or resizes notes
// where it was and is painted, and the rest keeps its pixels (a list whose
// source grew beyond its viewport shows the same rows).
void UIElement::InvalidateMeasure() const {
    invalidate_measure(self(*this));
    note_frame_wanted();
}
void UIElement::InvalidateArrange() const { InvalidateMeasure(); }
Size UIElement::DesiredSize() const {
    auto& l = self(*this).layout;
    return {static_cast<float>(l.desired_w), static_cast<float>(l.desired_h)};
}
Size UIElement::RenderSize() const {
    auto& l = self(*this).layout;
    return {static_cast<float>(l.w), static_cast<float>(l.h)};
}
// The result is a fixed offset taken at the time of the call. With this element at (120, 80) and
// the visual at (20, 30) it is (100, 50). A null visual leaves the element's own origin as the
// offset. Later moves don't update it.
Media::GeneralTransform UIElement::TransformToVisual(const UIElement& visual) const {
    auto [x, y] = origin_of(self(*this));
    double vx = 0, vy = 0;
    if (visual) std::tie(vx, vy) = origin_of(self(visual));
    NodePtr t = make_node(Media::GeneralTransform::class_info());
    t->event.x = x - vx;
    t->event.y = y - vy;
    return as_handle<Media::GeneralTransform>(t);
}
bool UIElement::Focus(FocusState state) const {
    take_fault("UIElement.Focus");
    return focus_element(self(*this), state);
}

DependencyObject FrameworkElement::Parent() const {
    NodePtr p = parent_of(self(*this));
    return p ? as_handle<DependencyObject>(p) : DependencyObject(nullptr);
}
// Searches this element first, then its descendants depth first in child order, so the first of
// several equal names wins. Only a locally set Name counts, and no match gives null.
IInspectable FrameworkElement::FindName(const hstring& name) const {
    std::vector<NodePtr> stack{self(*this).me.lock()};
    while (!stack.empty()) {
        NodePtr n = stack.back();
        stack.pop_back();
        if (const Value* held = n->local.find(&P_FrameworkElement_Name); held != nullptr && *held == Value(name))
            return handle_of(n);
        stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
    return nullptr;
}
bool FrameworkElement::IsLoaded() const { return self(*this).loaded; }

}  // namespace Microsoft::UI::Xaml

namespace Microsoft::UI::Xaml::Media {
Point GeneralTransform::TransformPoint(const Point& p) const {
    auto& e = self(*this).event;
    return {static_cast<float>(p.X + e.x), static_cast<float>(p.Y + e.y)};
}
// The transform only shifts, so width and height pass through unchanged.
Rect GeneralTransform::TransformBounds(const Rect& r) const {
    auto& e = self(*this).event;
    return {static_cast<float>(r.X + e.x), static_cast<float>(r.Y + e.y), r.Width, r.Height};
}
}  // namespace Microsoft::UI::Xaml::Media

namespace Microsoft::UI::Xaml::Controls {

UIElementCollection Panel::Children() const {
    return children_as_vector<UIElement>(self(*this).me.lock());
}

Grid::Grid() : Panel(take_node, make_node(class_info())) {
    auto& defs = state_of<GridDefinitions>(*node_);
    // The callback holds the grid's node weakly. The node owns the definitions, which own the
    // lists, which own this callback, so a strong pointer would close a circle and the grid would
    // never be freed. A list changed after the grid is gone finds no owner and does nothing.
    auto relayout = [owner = std::weak_ptr<Node>(node_)] {
        if (NodePtr n = owner.lock()) invalidate_layout(*n);
    };
    defs.rows->touched = relayout;
    defs.cols->touched = relayout;
}
Windows::Foundation::Collections::IVector<RowDefinition> Grid::RowDefinitions() const {
    return Windows::Foundation::Collections::IVector<RowDefinition>(state_of<GridDefinitions>(self(*this)).rows);
}
Windows::Foundation::Collections::IVector<ColumnDefinition> Grid::ColumnDefinitions() const {
    return Windows::Foundation::Collections::IVector<ColumnDefinition>(state_of<GridDefinitions>(self(*this)).cols);
}
// The grid's arrange leaves each track's size in its definition.
double RowDefinition::ActualHeight() const { return self(*this).layout.h; }
// Read from the definition's own layout record, so it's only as fresh as the last arrange of the
// grid.
double ColumnDefinition::ActualWidth() const { return self(*this).layout.w; }

// Applies nothing and reports true each time. The call to self is made without using its result.
bool Control::ApplyTemplate() const {
    self(*this);
    return true;
}

UIElement Border::Child() const {
    NodePtr c = single_child(self(*this));
    return c ? as_handle<UIElement>(c) : UIElement(nullptr);
}
// A null child empties the slot, and a new one replaces the one before, as a border has a single
// child.
void Border::Child(const UIElement& child) const { set_single_child(self(*this), child ? child.node() : nullptr); }

}  // namespace Microsoft::UI::Xaml::Controls

namespace Microsoft::UI::Xaml::Controls::Primitives {
UIElement Popup::Child() const {
    NodePtr c = single_child(self(*this));
    return c ? as_handle<UIElement>(c) : UIElement(nullptr);
}
void Popup::Child(const UIElement& child) const { set_single_child(self(*this), child ? child.node() : nullptr); }
}  // namespace Microsoft::UI::Xaml::Controls::Primitives

}  // namespace xaml
