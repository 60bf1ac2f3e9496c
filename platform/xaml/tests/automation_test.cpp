/*
 * Checks the automation peers that stand for elements: the names and types they report, the
 * patterns they offer, the attached properties they pass on and the notifications they raise. Each
 * test makes or loads elements inside run, gets a peer for them from CreatePeerForElement and
 * compares its answers with what was set on the element. Several values are changed only after the
 * peer or provider was obtained, which holds it to the element's present state and not to a copy
 * from its making. Notifications go through the driver, which hands them out once.
 */
#include <functional>

#include "xaml_fixture.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/value_controls.hpp"

namespace xaml_tests {
namespace {

namespace automation = mux::Automation;
namespace peers = mux::Automation::Peers;
namespace provider = mux::Automation::Provider;
using peers::AutomationControlType;
using peers::FrameworkElementAutomationPeer;
using peers::PatternInterface;

TEST(AutomationTest, PeersNameAndClassifyWhatTheControlsShow) {
    run([] {
        struct Case {
            const char* what;
            mux::UIElement element;
            const char16_t* name;
            AutomationControlType type;
            const char16_t* words;
        };
        muxc::Button save;
        save.Content(box_value(hstring(u"Save")));
        muxc::Button labelled;
        labelled.Content(box_value(hstring(u"x")));
        // A name set in code wins over the content: the button shows "x", yet its peer must answer
        // "Close".
        automation::AutomationProperties::SetName(labelled, u"Close");
        muxc::Button icon;
        icon.Content(muxc::TextBlock());  // not a string: no name from it
        muxc::TextBlock text;
        text.Text(u"Hello");
        muxc::PasswordBox secret;
        // The table expects an empty name for this box, so the password cannot be read out through
        // GetName.
        secret.Password(u"hunter2");
        muxc::TextBox box;
        box.Text(u"typed");
        muxc::Slider slider;
        // This replaces only the spoken words. The control type in the table is still Slider,
        // while the localized type reads "volume".
        automation::AutomationProperties::SetLocalizedControlType(slider, u"volume");
        // The rows with an empty name cover controls that hold a value or non-text content but no
        // label. What was typed into a text box is its value, so it must not turn up as its name.
        // A ToggleSwitch is classed as a Button, though it offers the Toggle pattern.
        const Case cases[] = {
            {"button", save, u"Save", AutomationControlType::Button, u"button"},
            {"named button", labelled, u"Close", AutomationControlType::Button, u"button"},
            {"icon button", icon, u"", AutomationControlType::Button, u"button"},
            {"text block", text, u"Hello", AutomationControlType::Text, u"text"},
            {"password box", secret, u"", AutomationControlType::Edit, u"edit"},
            {"text box", box, u"", AutomationControlType::Edit, u"edit"},
            {"toggle switch", muxc::ToggleSwitch(), u"", AutomationControlType::Button, u"button"},
            {"slider", slider, u"", AutomationControlType::Slider, u"volume"},
            {"progress bar", muxc::ProgressBar(), u"", AutomationControlType::ProgressBar, u"progress bar"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            auto peer = FrameworkElementAutomationPeer::CreatePeerForElement(c.element);
            // ASSERT_TRUE returns from the lambda, so a missing peer ends the whole table here
            // instead of being called through null.
            ASSERT_TRUE(peer);
            EXPECT_EQ(peer.GetName(), hstring(c.name));
            EXPECT_EQ(peer.GetAutomationControlType(), c.type);
            EXPECT_EQ(peer.GetLocalizedControlType(), hstring(c.words));
        }
    });
}

TEST(AutomationTest, PatternsReadValuesRangesAndTogglesButNeverAPassword) {
    run([] {
        muxc::TextBox box;
        box.Text(u"typed");
        box.IsReadOnly(true);
        auto value = FrameworkElementAutomationPeer::CreatePeerForElement(box)
                         .GetPattern(PatternInterface::Value)
                         .as<provider::IValueProvider>();
        EXPECT_EQ(value.Value(), hstring(u"typed"));
        EXPECT_TRUE(value.IsReadOnly());

        muxc::PasswordBox secret;
        secret.Password(u"hunter2");
        auto secret_peer = FrameworkElementAutomationPeer::CreatePeerForElement(secret);
        // A null result is how a peer says it lacks a pattern. The number streamed out tells which
        // of the three failed.
        for (auto pattern : {PatternInterface::Value, PatternInterface::RangeValue, PatternInterface::Toggle})
            EXPECT_FALSE(secret_peer.GetPattern(pattern)) << static_cast<int>(pattern);

        muxc::Slider slider;
        // 200 differs from a slider's usual maximum of 100, so the check on Maximum cannot pass on
        // the default.
        slider.Maximum(200);
        slider.Value(30);
        auto range = FrameworkElementAutomationPeer::CreatePeerForElement(slider)
                         .GetPattern(PatternInterface::RangeValue)
                         .as<provider::IRangeValueProvider>();
        EXPECT_EQ(range.Value(), 30);
        EXPECT_EQ(range.Maximum(), 200);
        slider.Value(45);
        EXPECT_EQ(range.Value(), 45);  // a provider reads the control live

        prim::ToggleButton toggle;
        auto toggled = FrameworkElementAutomationPeer::CreatePeerForElement(toggle)
                           .GetPattern(PatternInterface::Toggle)
                           .as<provider::IToggleProvider>();
        // The reference to bool can be null, which gives a row its third state: neither checked
        // nor unchecked, to be read as Indeterminate.
        struct Row {
            ::xaml::Windows::Foundation::IReference<bool> checked;
            automation::ToggleState state;
        };
        // The one provider obtained above serves all three rows, so each answer has to come from
        // the toggle's state at that moment.
        for (const Row& r : {Row{true, automation::ToggleState::On}, Row{false, automation::ToggleState::Off},
                             Row{nullptr, automation::ToggleState::Indeterminate}}) {
            toggle.IsChecked(r.checked);
            EXPECT_EQ(toggled.ToggleState(), r.state);
        }
        // A ToggleSwitch keeps its state in IsOn and not in IsChecked, but must answer through the
        // same provider interface.
        muxc::ToggleSwitch on_off;
        on_off.IsOn(true);
        EXPECT_EQ(FrameworkElementAutomationPeer::CreatePeerForElement(on_off)
                      .GetPattern(PatternInterface::Toggle)
                      .as<provider::IToggleProvider>()
                      .ToggleState(),
                  automation::ToggleState::On);
        // The slider has the RangeValue pattern but not this one, so patterns follow the kind of
        // control.
        EXPECT_FALSE(FrameworkElementAutomationPeer::CreatePeerForElement(slider).GetPattern(PatternInterface::Toggle));
    });
}

TEST(AutomationTest, PropertiesComeFromCodeAndMarkupAndPeersAreMadeOnce) {
    run([] {
        auto root = mux::Markup::XamlReader::Load(
                        u"<StackPanel xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\">"
                        u"<TextBlock Text=\"Inbox\" AutomationProperties.HeadingLevel=\"Level2\" "
                        u"AutomationProperties.AutomationId=\"inbox-title\" AutomationProperties.LiveSetting=\"Polite\"/>"
                        u"</StackPanel>")
                        .as<muxc::StackPanel>();
        EXPECT_FALSE(FrameworkElementAutomationPeer::CreatePeerForElement(root)) << "a panel has no peer";
        auto title = root.Children().GetAt(0);
        // FromElement only looks up a peer that exists, so this check has to come before
        // CreatePeerForElement makes one. From then on both calls must return that same peer.
        EXPECT_FALSE(FrameworkElementAutomationPeer::FromElement(title));
        auto peer = FrameworkElementAutomationPeer::CreatePeerForElement(title);
        EXPECT_EQ(FrameworkElementAutomationPeer::FromElement(title), peer);
        EXPECT_EQ(FrameworkElementAutomationPeer::CreatePeerForElement(title), peer);
        EXPECT_EQ(peer.as<FrameworkElementAutomationPeer>().Owner(), title);
        EXPECT_EQ(peer.GetHeadingLevel(), automation::AutomationHeadingLevel::Level2);
        EXPECT_EQ(peer.GetAutomationId(), hstring(u"inbox-title"));
        EXPECT_EQ(peer.GetLiveSetting(), automation::AutomationLiveSetting::Polite);

        // Checked before the view is set to Raw below, so that the later false is shown to come
        // from that change.
        EXPECT_TRUE(peer.IsControlElement());
        automation::AutomationProperties::SetHelpText(title, u"Unread mail");
        automation::AutomationProperties::SetItemStatus(title, u"3 new");
        // Raw takes the element out of the control view, which turns IsControlElement from true to
        // false on the peer already held.
        automation::AutomationProperties::SetAccessibilityView(title, automation::AccessibilityView::Raw);
        EXPECT_EQ(peer.GetHelpText(), hstring(u"Unread mail"));
        EXPECT_EQ(peer.GetItemStatus(), hstring(u"3 new"));
        EXPECT_FALSE(peer.IsControlElement());

        muxc::Button button;
        auto button_peer = FrameworkElementAutomationPeer::CreatePeerForElement(button);
        EXPECT_TRUE(button_peer.IsEnabled());
        button.IsEnabled(false);
        EXPECT_FALSE(button_peer.IsEnabled());
    });
}

TEST(AutomationTest, NotificationsAreHeardAndAPeerOutlivingItsElementRefuses) {
    run([] {
        // Declared outside the block so that the peer lives on when the block's TextBlock is gone.
        peers::AutomationPeer orphan = nullptr;
        {
            muxc::TextBlock status;
            auto peer = FrameworkElementAutomationPeer::CreatePeerForElement(status);
            peer.RaiseNotificationEvent(peers::AutomationNotificationKind::ActionCompleted,
                                        peers::AutomationNotificationProcessing::ImportantMostRecent, u"Saved",
                                        u"save-done");
            // Taking the notifications also empties the list, so a second take must find nothing.
            auto heard = driver::take_automation_notifications();
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].element, status);
            EXPECT_EQ(heard[0].kind, peers::AutomationNotificationKind::ActionCompleted);
            EXPECT_EQ(heard[0].processing, peers::AutomationNotificationProcessing::ImportantMostRecent);
            EXPECT_EQ(heard[0].text, hstring(u"Saved"));
            EXPECT_EQ(heard[0].activity_id, hstring(u"save-done"));
            EXPECT_TRUE(driver::take_automation_notifications().empty());
            // Only the peer is carried out of the block. The element and the heard list, whose
            // entry refers to it, both end at the closing brace.
            orphan = peer;
        }
        // With its owner gone the peer must raise an error, where an empty name would look like a
        // valid answer.
        EXPECT_THROW(orphan.GetName(), hresult_error);
    });
}

}  // namespace
}  // namespace xaml_tests
