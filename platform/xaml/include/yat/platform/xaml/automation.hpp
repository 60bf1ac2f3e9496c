// Accessibility of the XAML stand-in: the AutomationProperties an element
// carries for assistive technology, and the automation peers that read them
// together with what a control shows (its name, role, value, toggle state).
//
// Peers: FrameworkElementAutomationPeer::CreatePeerForElement makes an
// element's peer once and keeps it with the element; FromElement answers it
// only once made. Panels and Borders have no peer (null), as the real
// framework's layout containers. A peer's patterns (GetPattern) are the value,
// range value and toggle providers its control supports; null otherwise.
// Notifications a peer raises are recorded for tests (driver.hpp).
// The trap: a PasswordBox's peer has no value pattern and never names itself
// after the password, so no reader of automation sees the secret.
#pragma once

#include "yat/platform/xaml/controls.hpp"

namespace xaml::Microsoft::UI::Xaml::Automation {

enum class AccessibilityView : std::int32_t { Raw = 0, Control = 1, Content = 2 };
enum class AutomationLiveSetting : std::int32_t { Off = 0, Polite = 1, Assertive = 2 };
enum class AutomationHeadingLevel : std::int32_t {
    None = 0, Level1 = 1, Level2 = 2, Level3 = 3, Level4 = 4, Level5 = 5, Level6 = 6, Level7 = 7, Level8 = 8, Level9 = 9
};
enum class ToggleState : std::int32_t { Off = 0, On = 1, Indeterminate = 2 };

class AutomationProperties {
public:
    static const impl::ClassInfo& class_info();
    YAT_XAML_ATTACHED_PROPERTY(hstring, Name)
    YAT_XAML_ATTACHED_PROPERTY(hstring, AutomationId)
    YAT_XAML_ATTACHED_PROPERTY(hstring, HelpText)
    YAT_XAML_ATTACHED_PROPERTY(hstring, ItemStatus)
    YAT_XAML_ATTACHED_PROPERTY(hstring, LocalizedControlType)
    YAT_XAML_ATTACHED_PROPERTY(AutomationHeadingLevel, HeadingLevel)
    // Content by default; Raw leaves the element out of the control and content views.
    YAT_XAML_ATTACHED_PROPERTY(AccessibilityView, AccessibilityView)
    YAT_XAML_ATTACHED_PROPERTY(AutomationLiveSetting, LiveSetting)
};

}  // namespace xaml::Microsoft::UI::Xaml::Automation

namespace xaml::Microsoft::UI::Xaml::Automation::Provider {

class IValueProvider : public IInspectable {
    YAT_XAML_HANDLE(IValueProvider, IInspectable)
    hstring Value() const;
    bool IsReadOnly() const;
};
class IRangeValueProvider : public IInspectable {
    YAT_XAML_HANDLE(IRangeValueProvider, IInspectable)
    double Value() const;
    double Minimum() const;
    double Maximum() const;
};
class IToggleProvider : public IInspectable {
    YAT_XAML_HANDLE(IToggleProvider, IInspectable)
    Automation::ToggleState ToggleState() const;
};

}  // namespace xaml::Microsoft::UI::Xaml::Automation::Provider

namespace xaml::Microsoft::UI::Xaml::Automation::Peers {

enum class AutomationControlType : std::int32_t {
    Button = 0, Calendar = 1, CheckBox = 2, ComboBox = 3, Edit = 4, Hyperlink = 5, Image = 6, ListItem = 7, List = 8,
    Menu = 9, MenuBar = 10, MenuItem = 11, ProgressBar = 12, RadioButton = 13, ScrollBar = 14, Slider = 15,
    Spinner = 16, StatusBar = 17, Tab = 18, TabItem = 19, Text = 20, ToolBar = 21, ToolTip = 22, Tree = 23,
    TreeItem = 24, Custom = 25, Group = 26, Thumb = 27, DataGrid = 28, DataItem = 29, Document = 30,
    SplitButton = 31, Window = 32, Pane = 33, Header = 34, HeaderItem = 35, Table = 36, TitleBar = 37, Separator = 38
};
enum class PatternInterface : std::int32_t { Invoke = 0, Selection = 1, Value = 2, RangeValue = 3, Toggle = 15 };
enum class AutomationNotificationKind : std::int32_t {
    ItemAdded = 0, ItemRemoved = 1, ActionCompleted = 2, ActionAborted = 3, Other = 4
};
enum class AutomationNotificationProcessing : std::int32_t {
    ImportantAll = 0, ImportantMostRecent = 1, All = 2, MostRecent = 3, CurrentThenMostRecent = 4
};

class AutomationPeer : public IInspectable {
    YAT_XAML_HANDLE(AutomationPeer, IInspectable)
    // AutomationProperties.Name, else what the control shows as text (a
    // TextBlock's Text, a content control's string content); never a password.
    hstring GetName() const;
    hstring GetAutomationId() const;
    hstring GetHelpText() const;
    hstring GetItemStatus() const;
    AutomationControlType GetAutomationControlType() const;
    // AutomationProperties.LocalizedControlType, else the control type's own words ("button", "edit").
    hstring GetLocalizedControlType() const;
    AutomationHeadingLevel GetHeadingLevel() const;
    AutomationLiveSetting GetLiveSetting() const;
    bool IsEnabled() const;
    // False for elements out of the control view (AccessibilityView Raw).
    bool IsControlElement() const;
    // A provider of that pattern (as<IValueProvider>() and so on), or null.
    IInspectable GetPattern(PatternInterface pattern) const;
    void RaiseNotificationEvent(AutomationNotificationKind kind, AutomationNotificationProcessing processing,
                                const hstring& displayString, const hstring& activityId) const;
};

class FrameworkElementAutomationPeer : public AutomationPeer {
    YAT_XAML_HANDLE(FrameworkElementAutomationPeer, AutomationPeer)
    // The element's peer once made, else null.
    static AutomationPeer FromElement(const UIElement& element);
    // The element's peer, made on first use; null for panels and borders.
    static AutomationPeer CreatePeerForElement(const UIElement& element);
    UIElement Owner() const;
};

}  // namespace xaml::Microsoft::UI::Xaml::Automation::Peers

namespace yat::platform::xaml::testing {

// A notification a peer raised, as assistive technology would hear it.
struct AutomationNotification {
    ::xaml::Microsoft::UI::Xaml::UIElement element;
    ::xaml::Microsoft::UI::Xaml::Automation::Peers::AutomationNotificationKind kind;
    ::xaml::Microsoft::UI::Xaml::Automation::Peers::AutomationNotificationProcessing processing;
    ::xaml::hstring text;
    ::xaml::hstring activity_id;
};
// The notifications this thread's peers raised since the last call, oldest first.
std::vector<AutomationNotification> take_automation_notifications();

}  // namespace yat::platform::xaml::testing
