// Accessibility: roles, names and states written and read back through one
// record, the visible state and frame under a window, and announcements.
#include <cstdlib>
#include <string>

#include "surfaces_support.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/documents.hpp"
#include "yat/platform/xaml/imagery.hpp"
#include "yat/platform/xaml/value_controls.hpp"

namespace accessibility_tests {
namespace {

using namespace surfaces_tests;
namespace automation = mux::Automation;
namespace peers = mux::Automation::Peers;
using automation::AutomationProperties;

// The record's texts as owned strings ("<null>" for none), freed at once.
struct Read {
    YatAccessibilityInfo info{};
    std::string label, value, identifier, text;
};

// Takes ownership of the text: it is copied, then released. Passing null is fine, since free
// accepts it, but a given pointer may come through here only once.
std::string take(char* text) {
    std::string copy = text != nullptr ? std::string(text) : std::string("<null>");
    std::free(text);
    return copy;
}

// The text pointers left in the returned info have already been freed. Tests compare the owned
// strings and use info for its numbers only.
Read read(void* handle) {
    Read out;
    yat_xaml_read_accessibility(handle, &out.info);
    out.label = take(out.info.label);
    out.value = take(out.info.value);
    out.identifier = take(out.info.identifier);
    out.text = take(out.info.text);
    return out;
}

TEST(Accessibility, RolesReadBackAsWritten) {
    struct Case {
        std::uint32_t role;
        std::int32_t level;
        std::int32_t read_role;
        std::int32_t read_level;
        const char16_t* control_type;
    };
    // Roles 1, 2, 10, 11 and 12 come back as given, each with its own control type text. Role 5
    // holds its level between 1 and 9: 0 reads as 1, 12 as 9, and 4 stays 4. Under role 0 the
    // level 3 is dropped, and role 13 reads as 0.
    const Case cases[] = {
        {1, 0, 1, 0, u"button"},   {2, 0, 2, 0, u"toggle switch"}, {10, 0, 10, 0, u"tree item"},
        {11, 0, 11, 0, u"tab"},    {12, 0, 12, 0, u"tab list"},    {5, 0, 5, 1, u""},
        {5, 12, 5, 9, u""},        {5, 4, 5, 4, u""},              {0, 3, 0, 0, u""},
        {13, 0, 0, 0, u""},
    };
    run([&] {
        for (const Case& c : cases) {
            void* label = yat_xaml_label_new("x", 0);
            yat_xaml_set_accessibility(label, nullptr, nullptr, nullptr, c.role, c.level, 0);
            Read out = read(label);
            EXPECT_EQ(out.info.present, 1);
            EXPECT_EQ(out.info.role, c.read_role) << "role " << c.role;
            EXPECT_EQ(out.info.heading_level, c.read_level) << "role " << c.role << " level " << c.level;
            EXPECT_EQ(AutomationProperties::GetLocalizedControlType(yat::xaml::testing::element_of(label)),
                      ::xaml::hstring(c.control_type))
                << "role " << c.role;
            yat_xaml_destroy(label);
        }
    });
}

TEST(Accessibility, WritingNeverClearsAndEmptyTextsReadAsNull) {
    run([] {
        void* box = yat_xaml_container_new();
        mux::UIElement element = yat::xaml::testing::element_of(box);
        auto* record = static_cast<yat::xaml::ElementHandle*>(box);
        // Read before anything is written, to show that an unset text comes back as null and not
        // as an empty string.
        Read empty = read(box);
        EXPECT_EQ(empty.label, "<null>");
        EXPECT_EQ(empty.value, "<null>");
        EXPECT_EQ(empty.identifier, "<null>");
        EXPECT_EQ(empty.info.enabled, -1) << "a panel is no control";

        // Fills the texts and the role and hides the element, so that the next call has something
        // it could wrongly clear.
        yat_xaml_set_accessibility(box, "Inbox", "Opens the inbox", "3 unread", 8, 0, 1);
        yat_xaml_set_automation_id(box, "inbox");
        EXPECT_TRUE(record->has_accessibility_label);
        // An empty label, null help, empty value, role 0 and hidden 0 each ask for nothing. The
        // earlier texts, the role and the Raw view must outlast them, although the record's label
        // flag turns false.
        yat_xaml_set_accessibility(box, "", nullptr, "", 0, 0, 0);
        EXPECT_FALSE(record->has_accessibility_label) << "the flag follows the last label written";
        EXPECT_EQ(AutomationProperties::GetName(element), ::xaml::hstring(u"Inbox"));
        EXPECT_EQ(AutomationProperties::GetHelpText(element), ::xaml::hstring(u"Opens the inbox"));
        EXPECT_EQ(AutomationProperties::GetAccessibilityView(element), automation::AccessibilityView::Raw)
            << "hidden 0 does not bring the element back";
        Read out = read(box);
        EXPECT_EQ(out.label, "Inbox");
        EXPECT_EQ(out.value, "3 unread");
        EXPECT_EQ(out.identifier, "inbox");
        EXPECT_EQ(out.info.role, 8);

        // Null does clear here, unlike in the call above.
        yat_xaml_set_automation_id(box, nullptr);
        EXPECT_EQ(read(box).identifier, "<null>") << "an identifier is written unconditionally";
        // No expectation follows: the call only has to return when there is no record to fill. The
        // null handle after it has a record, which must read as absent with visibility unknown.
        yat_xaml_read_accessibility(box, nullptr);
        Read none = read(nullptr);
        EXPECT_EQ(none.info.present, 0);
        EXPECT_EQ(none.info.visible, -1);
        yat_xaml_destroy(box);
    });
}

TEST(Accessibility, ALabelsTextIsItsInlinesFlattened) {
    run([] {
        namespace docs = mux::Documents;
        // The label starts empty so that its text comes from the inlines added below and nothing
        // else.
        void* label = yat_xaml_label_new("", 0);
        auto block = element<muxc::TextBlock>(label);
        docs::Run a;
        a.Text(u"a");
        docs::Bold bold;
        docs::Run b;
        b.Text(u"b");
        // This run sits inside the Bold span, so the flattening has to descend one level to find
        // it. The line break between the two runs reads as LF.
        bold.Inlines().Append(b);
        block.Inlines().Append(a);
        block.Inlines().Append(docs::LineBreak());
        block.Inlines().Append(bold);
        EXPECT_EQ(read(label).text, "a\nb");
        yat_xaml_destroy(label);
    });
}

TEST(Accessibility, TextNumberCheckedAndEnabledByControl) {
    // Each case makes one control and names what its record must say. A text of "<null>" stands
    // for none, number counts only with has_number 1, and -1 in checked or enabled means there is
    // no answer for that control.
    struct Case {
        const char* name;
        void* (*make)();
        std::string text;
        std::int32_t has_number;
        double number;
        std::int32_t checked;
        std::int32_t enabled;
    };
    const Case cases[] = {
        {"label", [] { return yat_xaml_label_new("Total", 0); }, "Total", 0, 0, -1, -1},
        {"text field: CR and VT read as LF",
         [] { return yat_xaml_text_field_new("a\rb\vc", "", 0, nullptr); }, "a\nb\nc", 0, 0, -1, 1},
        {"password: never read",
         [] {
             // Built directly and then wrapped in a handle, so a password is really present when
             // the text reads as null.
             muxc::PasswordBox box;
             box.Password(u"secret");
             return yat::xaml::box_element(box);
         },
         "<null>", 0, 0, -1, 1},
        {"button", [] { return yat_xaml_button_new("Save", 0, nullptr); }, "Save", 0, 0, -1, 1},
        {"button with an icon and one label",
         [] {
             // The content is a panel and not a string. The label has to be found among its
             // children, and the icon must add nothing to it.
             muxc::Button button;
             muxc::StackPanel content;
             content.Children().Append(muxc::FontIcon());
             muxc::TextBlock text;
             text.Text(u"Share");
             content.Children().Append(text);
             button.Content(content);
             return yat::xaml::box_element(button);
         },
         "Share", 0, 0, -1, 1},
        {"prominent button",
         [] {
             // Prominence shows up as checked 1, where the plain button above reads -1.
             void* button = yat_xaml_button_new("Go", 0, nullptr);
             yat_xaml_button_set_prominent(button, 1);
             return button;
         },
         "Go", 0, 0, 1, 1},
        {"slider", [] { return yat_xaml_slider_new(3, 0, 10, 1, 0, nullptr); }, "<null>", 1, 3, -1, 1},
        {"progress 250 of 1000", [] { return yat_xaml_progress_new(1, 250); }, "<null>", 1, 0.25, -1, 1},
        {"progress of 100",
         [] {
             // Only the maximum differs in kind from the case before. There 250 of 1000 reads as
             // 0.25, while with a maximum of 100 the bar gives no number.
             void* bar = yat_xaml_progress_new(1, 50);
             element<muxc::ProgressBar>(bar).Maximum(100);
             return bar;
         },
         "<null>", 0, 0, -1, 1},
        {"indeterminate progress",
         [] {
             // The bar still holds a value of 50 underneath, but while it is indeterminate no
             // number may be reported.
             void* bar = yat_xaml_progress_new(1, 50);
             element<muxc::ProgressBar>(bar).IsIndeterminate(true);
             return bar;
         },
         "<null>", 0, 0, -1, 1},
        {"toggle on", [] { return yat_xaml_toggle_new(1, 0, nullptr); }, "<null>", 0, 0, 1, 1},
        {"indeterminate toggle button",
         [] {
             // A null IsChecked is the third state, which must read as -1 and not be taken for
             // off.
             muxc::Primitives::ToggleButton button;
             button.IsChecked(nullptr);
             return yat::xaml::box_element(button);
         },
         "<null>", 0, 0, -1, 1},
        {"disabled control",
         [] {
             // Off and disabled both read as 0 here, which keeps them apart from the -1 of a
             // control that has no such state.
             void* toggle = yat_xaml_toggle_new(0, 0, nullptr);
             element<muxc::Control>(toggle).IsEnabled(false);
             return toggle;
         },
         "<null>", 0, 0, 0, 0},
    };
    run([&] {
        for (const Case& c : cases) {
            void* handle = c.make();
            Read out = read(handle);
            EXPECT_EQ(out.text, c.text) << c.name;
            EXPECT_EQ(out.info.has_number, c.has_number) << c.name;
            // Compared exactly, which works because 0, 3 and 0.25 have exact binary forms.
            EXPECT_EQ(out.info.number, c.number) << c.name;
            EXPECT_EQ(out.info.checked, c.checked) << c.name;
            EXPECT_EQ(out.info.enabled, c.enabled) << c.name;
            yat_xaml_destroy(handle);
        }
    });
}

TEST(Accessibility, PickersReadTheirChoice) {
    run([] {
        // The choice counts from 0: index 1 of Day and Week is Week, and index 2 of the three
        // below is Month. The first argument selects the form, and 1 gives the row of segments.
        void* list = yat_picker_xaml_new(0, "Day\nWeek", 1, 0, nullptr);
        EXPECT_EQ(read(list).text, "Week");
        void* row = yat_picker_xaml_new(1, "Day\nWeek\nMonth", 2, 0, nullptr);
        Read segmented = read(row);
        EXPECT_EQ(segmented.text, "Month");
        EXPECT_EQ(segmented.info.enabled, 1);
        // The row is a panel, so its enabled state has to be gathered from the segments. Disabling
        // the first one, which is not the chosen one, is enough to turn the answer to 0.
        element<muxc::Panel>(row).Children().GetAt(0).as<muxc::Control>().IsEnabled(false);
        EXPECT_EQ(read(row).info.enabled, 0) << "one disabled segment disables the picker";
        yat_xaml_destroy(row);
        yat_xaml_destroy(list);
    });
}

TEST(Accessibility, VisibleAndFrameNeedAWindow) {
    run([] {
        driver::Driver d(400, 300);
        WindowWithHolder in_window(d, 30);
        void* holder = in_window.holder;
        void* shown = yat_xaml_label_new("shown", 0);
        // Never added to a parent, to give the case of an element outside every window.
        void* loose = yat_xaml_label_new("loose", 0);
        yat_xaml_add_child(holder, shown);
        // The frame runs before the reading, because the width expected below comes from layout.
        d.frame();
        yat::xaml::set_main_window_record(&in_window.window);
        Read visible = read(shown);
        yat::xaml::testing::element_of(holder).Visibility(mux::Visibility::Collapsed);
        Read collapsed = read(shown);
        Read unattached = read(loose);
        // The record points at a local of this test. It is cleared before the checks because a
        // failing ASSERT returns at once and would leave the global pointing at a dead object.
        yat::xaml::set_main_window_record(nullptr);

        EXPECT_EQ(visible.info.visible, 1);
        ASSERT_EQ(visible.info.has_frame, 1);
        EXPECT_EQ(visible.info.frame_x, 5);
        EXPECT_EQ(visible.info.frame_y, 7);
        EXPECT_GT(visible.info.frame_width, 0);
        EXPECT_EQ(collapsed.info.visible, 0) << "a collapsed parent hides it";
        EXPECT_EQ(collapsed.info.has_frame, 0);
        EXPECT_EQ(unattached.info.visible, -1) << "not in a window: unknown";
        EXPECT_EQ(unattached.info.has_frame, 0);
        yat_xaml_destroy(loose);
        yat_xaml_destroy(shown);
    });
}

TEST(Accessibility, AnnouncementsGoThroughTheFirstPeerOfTheContent) {
    run([] {
        // Empties what earlier tests left behind, so that the count at the end covers this test
        // alone.
        driver::take_automation_notifications();
        // No main record is set yet, so there is no content to speak through and the text must be
        // dropped without failing.
        yat_xaml_announce("before any window", 1);
        driver::Driver d(200, 100);
        yat::xaml::MainWindow window;
        window.content = muxc::Canvas();
        d.root().Children().Append(window.content);
        void* panel = yat_xaml_container_new();
        void* button = yat_xaml_button_new("Save", 0, nullptr);
        window.content.Children().Append(yat::xaml::testing::element_of(panel));
        yat_xaml_add_child(panel, button);
        yat::xaml::set_main_window_record(&window);
        // The content now has children, but none of them has an automation peer. This text is
        // dropped too, and not kept until a peer appears.
        yat_xaml_announce("no peer made yet", 1);
        // The button sits inside the panel, one level below the content's own child, so the search
        // for a peer has to go down to reach it.
        peers::FrameworkElementAutomationPeer::CreatePeerForElement(yat::xaml::testing::element_of(button));
        // With a peer at hand an empty text is still not announced.
        yat_xaml_announce("", 1);
        yat_xaml_announce("Saved", 1);
        yat_xaml_announce("Synced", 0);
        // The window is a local, so the global is reset before the ASSERT below can leave the test
        // early.
        yat::xaml::set_main_window_record(nullptr);

        auto heard = driver::take_automation_notifications();
        // Of the five calls the first three are dropped, which leaves Saved and Synced in the
        // order they were made.
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].text, ::xaml::hstring(u"Saved"));
        EXPECT_EQ(heard[0].element, yat::xaml::testing::element_of(button));
        EXPECT_EQ(heard[0].kind, peers::AutomationNotificationKind::ActionCompleted);
        // The second argument picks the processing: the 1 given with Saved asks for this one, the
        // 0 given with Synced for All.
        EXPECT_EQ(heard[0].processing, peers::AutomationNotificationProcessing::ImportantMostRecent);
        EXPECT_EQ(heard[0].activity_id, ::xaml::hstring(u"yat-announce"));
        EXPECT_EQ(heard[1].processing, peers::AutomationNotificationProcessing::All);
        yat_xaml_destroy(button);
        yat_xaml_destroy(panel);
    });
}

}  // namespace
}  // namespace accessibility_tests
