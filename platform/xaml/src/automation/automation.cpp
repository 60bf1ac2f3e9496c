// Automation properties and peers: what assistive technology reads of an
// element, and the notifications it is told.
#include <utility>

#include "model/properties.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/imagery.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/navigation.hpp"
#include "yat/platform/xaml/value_controls.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace automation = Microsoft::UI::Xaml::Automation;
namespace peers = Microsoft::UI::Xaml::Automation::Peers;
namespace provider = Microsoft::UI::Xaml::Automation::Provider;
using namespace impl;

// Answers what assistive technology asks of an element by reading the element at the time of the
// question, so peers and providers hold no copies that could go stale. CreatePeerForElement makes
// at most one peer per element and stores it there; GetPattern makes a fresh provider on each
// call. Both find their element through a weak pointer, and owner_of throws once it is gone.
// Notifications go no further than a per-thread list, which take_automation_notifications hands
// over and empties.
YAT_XAML_CLASS_RECORD(automation::AutomationProperties, IInspectable, "AutomationProperties")
YAT_XAML_CLASS_RECORD(peers::AutomationPeer, IInspectable, "AutomationPeer")
YAT_XAML_CLASS_RECORD(peers::FrameworkElementAutomationPeer, peers::AutomationPeer, "FrameworkElementAutomationPeer")
YAT_XAML_CLASS_RECORD(provider::IValueProvider, IInspectable, "IValueProvider")
YAT_XAML_CLASS_RECORD(provider::IRangeValueProvider, IInspectable, "IRangeValueProvider")
YAT_XAML_CLASS_RECORD(provider::IToggleProvider, IInspectable, "IToggleProvider")

namespace {

// A peer or provider knows its element weakly: the element keeps its peer.
struct PeerOwner {
    std::weak_ptr<Node> element;
};
// The strong half of the pair. With the peer's pointer back being weak, element and peer do not
// keep each other alive.
struct ElementPeer {
    NodePtr peer;
};

// One list per thread: a notification is seen only by code that asks on the thread that raised it.
std::vector<yat::platform::xaml::testing::AutomationNotification>& notifications() {
    static thread_local std::vector<yat::platform::xaml::testing::AutomationNotification> raised;
    return raised;
}
void forget_notifications() { notifications().clear(); }

// Serves peers and providers alike, as both carry a PeerOwner. The returned handle keeps the
// element alive while the caller reads from it.
mux::UIElement owner_of(const IInspectable& peer) {
    NodePtr element = state_of<PeerOwner>(self(peer)).element.lock();
    if (!element) throw hresult_error(E_ILLEGAL_METHOD_CALL);  // the element is gone
    return as_handle<mux::UIElement>(element);
}

NodePtr make_bound(const ClassInfo& cls, const mux::UIElement& element) {
    NodePtr node = make_node(cls);
    state_of<PeerOwner>(*node).element = element.node();
    return node;
}

// The control types by class, most derived first.
peers::AutomationControlType control_type_of(const mux::UIElement& e) {
    using T = peers::AutomationControlType;
    // The first match wins, so order matters: a radio button is also a ButtonBase and a tree view
    // item also a ListViewItem, and testing the base first would report the plainer type.
    if (e.try_as<muxc::RadioButton>()) return T::RadioButton;
    if (e.try_as<muxc::TreeViewItem>()) return T::TreeItem;
    if (e.try_as<muxc::TabViewItem>()) return T::TabItem;
    if (e.try_as<muxc::ListViewItem>()) return T::ListItem;
    if (e.try_as<muxc::MenuFlyoutItemBase>()) return T::MenuItem;
    // Reached after radio buttons are taken out, so the remaining ButtonBase classes, toggle
    // buttons included, read as buttons. ToggleSwitch is named separately because it does not
    // derive from ButtonBase.
    if (e.try_as<prim::ButtonBase>() || e.try_as<muxc::ToggleSwitch>()) return T::Button;
    if (e.try_as<muxc::Slider>()) return T::Slider;
    if (e.try_as<muxc::ProgressBar>()) return T::ProgressBar;
    if (e.try_as<muxc::TextBox>() || e.try_as<muxc::PasswordBox>()) return T::Edit;
    if (e.try_as<muxc::ComboBox>()) return T::ComboBox;
    if (e.try_as<muxc::TextBlock>()) return T::Text;
    if (e.try_as<muxc::Image>()) return T::Image;
    if (e.try_as<muxc::TreeView>()) return T::Tree;
    if (e.try_as<muxc::TabView>()) return T::Tab;
    if (e.try_as<muxc::ListView>()) return T::List;
    if (e.try_as<muxc::MenuBar>()) return T::MenuBar;
    if (e.try_as<muxc::ScrollViewer>()) return T::Pane;
    // Elements with no entry above, such as panels, are reported as custom.
    return T::Custom;
}

hstring control_type_words(peers::AutomationControlType type) {
    using T = peers::AutomationControlType;
    switch (type) {
    case T::Button: return u"button";
    case T::RadioButton: return u"radio button";
    case T::TreeItem: return u"tree item";
    case T::TabItem: return u"tab item";
    case T::ListItem: return u"list item";
    case T::MenuItem: return u"menu item";
    case T::Slider: return u"slider";
    case T::ProgressBar: return u"progress bar";
    case T::Edit: return u"edit";
    case T::ComboBox: return u"combo box";
    case T::Text: return u"text";
    case T::Image: return u"image";
    case T::Tree: return u"tree";
    case T::Tab: return u"tab";
    case T::List: return u"list";
    case T::MenuBar: return u"menu bar";
    case T::Pane: return u"pane";
    default: return u"custom";
    }
}

}  // namespace

namespace Microsoft::UI::Xaml::Automation::Peers {

hstring AutomationPeer::GetName() const {
    mux::UIElement e = owner_of(*this);
    hstring name = AutomationProperties::GetName(e);
    // A name set on the element wins over its content. A password box stops here even when the
    // name is empty, so nothing is derived from the control itself.
    if (!name.empty() || e.try_as<muxc::PasswordBox>()) return name;
    if (auto text = e.try_as<muxc::TextBlock>()) return text.Text();
    // Content gives a name only when it is a string: a button showing "Save" is named Save, while
    // one that holds a panel falls through to the empty name.
    if (auto content = e.try_as<muxc::ContentControl>())
        if (Value shown = unbox(content.Content()); auto* words = std::get_if<hstring>(&shown)) return *words;
    return {};
}
hstring AutomationPeer::GetAutomationId() const { return AutomationProperties::GetAutomationId(owner_of(*this)); }
hstring AutomationPeer::GetHelpText() const { return AutomationProperties::GetHelpText(owner_of(*this)); }
hstring AutomationPeer::GetItemStatus() const { return AutomationProperties::GetItemStatus(owner_of(*this)); }
AutomationControlType AutomationPeer::GetAutomationControlType() const { return control_type_of(owner_of(*this)); }
hstring AutomationPeer::GetLocalizedControlType() const {
    mux::UIElement e = owner_of(*this);
    hstring set = AutomationProperties::GetLocalizedControlType(e);
    // Wording set on the element comes first; the built-in words follow the control type, so a
    // slider without its own wording is a "slider".
    return set.empty() ? control_type_words(control_type_of(e)) : set;
}
AutomationHeadingLevel AutomationPeer::GetHeadingLevel() const {
    return AutomationProperties::GetHeadingLevel(owner_of(*this));
}
AutomationLiveSetting AutomationPeer::GetLiveSetting() const {
    return AutomationProperties::GetLiveSetting(owner_of(*this));
}
bool AutomationPeer::IsEnabled() const {
    auto control = owner_of(*this).try_as<muxc::Control>();
    // Only controls can be disabled here; an element of another kind, such as a text block, counts
    // as enabled.
    return !control || control.IsEnabled();
}
bool AutomationPeer::IsControlElement() const {
    // Only the Raw view takes an element out; the other views leave it a control element.
    return AutomationProperties::GetAccessibilityView(owner_of(*this)) != AccessibilityView::Raw;
}

// Null means the element does not support the pattern, and so do patterns not listed in the
// switch. Two calls give two provider objects, which agree because both read the same element.
IInspectable AutomationPeer::GetPattern(PatternInterface pattern) const {
    mux::UIElement e = owner_of(*this);
    bool supported = false;
    switch (pattern) {
    case PatternInterface::Value: supported = e.try_as<muxc::TextBox>() != nullptr; break;  // never a PasswordBox
    case PatternInterface::RangeValue: supported = e.try_as<prim::RangeBase>() != nullptr; break;
    case PatternInterface::Toggle:
        supported = e.try_as<prim::ToggleButton>() != nullptr || e.try_as<muxc::ToggleSwitch>() != nullptr;
        break;
    default: break;
    }
    if (!supported) return nullptr;
    // Unsupported patterns have already returned, so the last branch can only be Toggle.
    const ClassInfo& cls = pattern == PatternInterface::Value        ? Provider::IValueProvider::class_info()
                           : pattern == PatternInterface::RangeValue ? Provider::IRangeValueProvider::class_info()
                                                                     : Provider::IToggleProvider::class_info();
    return handle_of(make_bound(cls, e));
}

void AutomationPeer::RaiseNotificationEvent(AutomationNotificationKind kind, AutomationNotificationProcessing processing,
                                            const hstring& displayString, const hstring& activityId) const {
    take_fault("AutomationPeer.RaiseNotificationEvent");
    // owner_of throws when the element is gone, before anything is added, so a failed call leaves
    // no entry.
    notifications().push_back({owner_of(*this), kind, processing, displayString, activityId});
    at_release(&forget_notifications);
}

AutomationPeer FrameworkElementAutomationPeer::FromElement(const UIElement& element) {
    // Looks only: the answer is null until CreatePeerForElement has made a peer for this element.
    NodePtr peer = state_of<ElementPeer>(self(element)).peer;
    return peer ? as_handle<AutomationPeer>(peer) : AutomationPeer(nullptr);
}

AutomationPeer FrameworkElementAutomationPeer::CreatePeerForElement(const UIElement& element) {
    take_fault("FrameworkElementAutomationPeer.CreatePeerForElement");
    auto& kept = state_of<ElementPeer>(self(element));
    if (!kept.peer) {
        // Panels and borders get no peer. Nothing is stored for them, so FromElement answers null
        // as well.
        if (element.try_as<muxc::Panel>() || element.try_as<muxc::Border>()) return nullptr;
        kept.peer = make_bound(FrameworkElementAutomationPeer::class_info(), element);
    }
    return as_handle<AutomationPeer>(kept.peer);
}

UIElement FrameworkElementAutomationPeer::Owner() const { return owner_of(*this); }

}  // namespace Microsoft::UI::Xaml::Automation::Peers

namespace Microsoft::UI::Xaml::Automation::Provider {

// The cast relies on GetPattern, which hands out a value provider only for a TextBox.
hstring IValueProvider::Value() const { return owner_of(*this).as<muxc::TextBox>().Text(); }
bool IValueProvider::IsReadOnly() const { return owner_of(*this).as<muxc::TextBox>().IsReadOnly(); }
// Here too the cast holds because GetPattern checks for a RangeBase first.
double IRangeValueProvider::Value() const { return owner_of(*this).as<prim::RangeBase>().Value(); }
double IRangeValueProvider::Minimum() const { return owner_of(*this).as<prim::RangeBase>().Minimum(); }
double IRangeValueProvider::Maximum() const { return owner_of(*this).as<prim::RangeBase>().Maximum(); }
Automation::ToggleState IToggleProvider::ToggleState() const {
    mux::UIElement e = owner_of(*this);
    // A toggle switch has two states and is no ToggleButton, so it is settled before the cast
    // below, which would fail on it.
    if (auto toggle = e.try_as<muxc::ToggleSwitch>()) return toggle.IsOn() ? ToggleState::On : ToggleState::Off;
    auto checked = e.as<prim::ToggleButton>().IsChecked();
    // IsChecked is nullable: null is the third state, distinct from false.
    if (!checked) return ToggleState::Indeterminate;
    return checked.Value() ? ToggleState::On : ToggleState::Off;
}

}  // namespace Microsoft::UI::Xaml::Automation::Provider

}  // namespace xaml

namespace yat::platform::xaml::testing {
std::vector<AutomationNotification> take_automation_notifications() {
    // Moves the list out and leaves an empty one, so a second call returns only what was raised in
    // between.
    return std::exchange(::xaml::notifications(), {});
}
}  // namespace yat::platform::xaml::testing
