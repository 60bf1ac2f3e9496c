// Accessibility: what the framework says of an element is written onto its
// automation properties, read back into one plain record, and announced to the
// screen reader through the main window's content.
//
// Writing never clears: an empty label, hint or value, role 0 and hidden 0
// leave what was written before. Reading runs each step under its own guard so
// that one failing platform call leaves only its own fields at their start.
#include <cmath>
#include <cstring>
#include <string>

#include "buttons/button_records.hpp"
#include "common/element_services.hpp"
#include "common/inline_text.hpp"
#include "host/guard.hpp"
#include "pickers/picker_records.hpp"
#include "window/window_records.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/documents.hpp"
#include "yat/platform/xaml/value_controls.hpp"

namespace yat::xaml {

namespace {

namespace automation = mux::Automation;
namespace peers = mux::Automation::Peers;
namespace media = mux::Media;
using automation::AutomationProperties;

// The control type words of roles 0 to 12, one table for writing and reading;
// the heading (5) is written as a heading level instead.
constexpr const char16_t* role_words[] = {
    nullptr,      u"button", u"toggle switch", u"slider",    u"text box", nullptr,   u"image",
    u"progress bar", u"group", u"tree",         u"tree item", u"tab",      u"tab list",
};
// Thirteen words give 13, so the valid roles are 0 to 12. It is unsigned, so a negative role cast
// to uint32_t becomes a huge number and fails the range test.
constexpr std::uint32_t role_count = sizeof(role_words) / sizeof(role_words[0]);
// The table holds null at this index, so neither the word search nor the word writer can pick it;
// both go through the heading level.
constexpr std::int32_t heading_role = 5;

// The body of one reading step may return early or throw, and either ends that step alone. Fields
// it wrote before throwing keep their new values.
template <class F>
void reading_step(F&& step) noexcept {
    try {
        step();
    } catch (...) {
        // A failed step leaves its fields as they were; the next step still runs.
    }
}

// Null for the empty text, so the reader tells "nothing written" from "".
char* optional_copy(const ::xaml::hstring& text) {
    return text.empty() ? nullptr : copy_text(hstring_to_utf8(text));
}

// The text box's line ends as the framework holds them: CR and VT become LF.
std::string with_line_feeds(std::string text) {
    // Characters are replaced one for one, so the length stays the same: "a\rb" becomes "a\nb",
    // while a CR followed by LF would become two line feeds.
    for (char& c : text)
        if (c == '\r' || c == '\v') c = '\n';
    return text;
}

// An empty optional tells the caller to try another shape of content; an empty string inside the
// optional still counts as an answer.
std::optional<::xaml::hstring> string_content(const ::xaml::IInspectable& content) {
    if (!content) return std::nullopt;
    return ::xaml::impl::unbox_string(content);
}

// Frees the former text first, because a later step may replace what an earlier one stored. The
// pointer must therefore be null or come from malloc, which the clearing at the start of a read
// ensures.
void set_text(YatAccessibilityInfo* out, const std::string& text) {
    std::free(out->text);
    out->text = copy_text(text);
}

// The automation peer is asked first because it can compute a name, such as a button's from its
// content. Elements without a peer, as plain panels are, fall back to the attached properties.
void read_names_and_role(const mux::UIElement& element, YatAccessibilityInfo* out) {
    peers::AutomationPeer peer = peers::FrameworkElementAutomationPeer::CreatePeerForElement(element);
    out->label = optional_copy(peer ? peer.GetName() : AutomationProperties::GetName(element));
    out->value = optional_copy(peer ? peer.GetItemStatus() : AutomationProperties::GetItemStatus(element));
    out->identifier = optional_copy(AutomationProperties::GetAutomationId(element));
    // The enumeration's numbers are used directly: 0 is no heading, 1 to 9 are the levels. A
    // heading level wins over any control type word.
    const auto level = static_cast<std::int32_t>(AutomationProperties::GetHeadingLevel(element));
    if (level != 0) {
        out->role = heading_role;
        out->heading_level = level;
    } else {
        // Maps the word back to its index, so "slider" gives 3. The words are all different, so at
        // most one matches; a control with no word from the table keeps role 0.
        const ::xaml::hstring type = AutomationProperties::GetLocalizedControlType(element);
        for (std::uint32_t role = 1; role < role_count; ++role)
            if (role_words[role] != nullptr && type == ::xaml::hstring(role_words[role]))
                out->role = static_cast<std::int32_t>(role);
    }
    // Set last, so it stays 0 if any read above threw, although some texts may already be
    // allocated and still need freeing.
    out->present = 1;
}

// Stores the text for the first shape that fits: text block, text box, button with string content,
// button with a panel. Anything else leaves the text null.
void read_text(const mux::UIElement& element, YatAccessibilityInfo* out) {
    if (auto block = element.try_as<muxc::TextBlock>()) {
        if (block.Inlines().Size() == 0) return set_text(out, hstring_to_utf8(block.Text()));
        std::u16string flat;
        // When the inlines cannot be collected, the partial text is dropped and the field stays
        // null.
        if (collect_inline_text(block.Inlines(), flat)) set_text(out, wide_view_to_utf8(flat.data(), flat.size()));
        return;
    }
    // A password box is no text box: its text is never read.
    if (auto box = element.try_as<muxc::TextBox>()) return set_text(out, with_line_feeds(hstring_to_utf8(box.Text())));
    auto button = element.try_as<muxc::Button>();
    if (!button) return;
    if (auto text = string_content(button.Content())) return set_text(out, hstring_to_utf8(*text));
    auto panel = button.Content().try_as<muxc::Panel>();
    if (!panel) return;
    muxc::TextBlock only{nullptr};
    int blocks = 0;
    for (const mux::UIElement& child : panel.Children())
        if (auto block = child.try_as<muxc::TextBlock>()) {
            only = block;
            ++blocks;
        }
    // An icon beside one text block reads as that block's text. With none or several there is no
    // single caption, so nothing is stored. Only direct children count.
    if (blocks == 1) set_text(out, hstring_to_utf8(only.Text()));
}

void read_number(const mux::UIElement& element, YatAccessibilityInfo* out) {
    if (auto slider = element.try_as<muxc::Slider>()) {
        out->number = slider.Value();
        out->has_number = 1;
    } else if (auto bar = element.try_as<muxc::ProgressBar>()) {
        // Only a determinate bar with the range 0 to 1000 is read as a fraction: a value of 250
        // gives 0.25. For other ranges has_number stays 0.
        if (bar.IsIndeterminate() || bar.Minimum() != 0 || bar.Maximum() != 1000) return;
        out->number = bar.Value() / 1000;
        out->has_number = 1;
    }
}

void read_checked(void* handle, const mux::UIElement& element, YatAccessibilityInfo* out) {
    if (auto toggle = element.try_as<muxc::ToggleSwitch>()) {
        out->checked = toggle.IsOn() ? 1 : 0;
    } else if (auto button = element.try_as<muxc::Primitives::ToggleButton>()) {
        // IsChecked is a nullable value; the indeterminate state is null and leaves checked at -1.
        if (auto checked = button.IsChecked()) out->checked = checked.Value() ? 1 : 0;
    } else if (element.try_as<muxc::Button>()) {
        // A plain button has no checked state of its own, so the prominence recorded for its
        // handle stands in. Without a record, checked stays -1.
        if (auto prominent = recorded_prominence(handle)) out->checked = *prominent ? 1 : 0;
    }
}

// Pickers are recognised by the style recorded for the handle, not by element type. Style 0 is
// read as a combo box, style 1 as a panel of toggle buttons; other styles add nothing.
void read_picker(void* handle, const mux::UIElement& element, YatAccessibilityInfo* out) {
    std::optional<std::int32_t> style = picker_style(handle);
    if (!style) return;
    if (*style == 0) {
        auto combo = element.try_as<muxc::ComboBox>();
        auto item = combo ? combo.SelectedItem().try_as<muxc::ContentControl>() : nullptr;
        if (auto text = item ? string_content(item.Content()) : std::nullopt) set_text(out, hstring_to_utf8(*text));
        return;
    }
    auto panel = element.try_as<muxc::Panel>();
    if (*style != 1 || !panel) return;
    bool any_segment = false;
    bool all_enabled = true;
    for (const mux::UIElement& child : panel.Children()) {
        auto segment = child.try_as<muxc::Primitives::ToggleButton>();
        if (!segment) continue;
        any_segment = true;
        all_enabled = all_enabled && segment.IsEnabled();
        auto checked = segment.IsChecked();
        // The null test keeps the first checked segment's text when several are checked.
        if (out->text == nullptr && checked && checked.Value())
            if (auto text = string_content(segment.Content())) set_text(out, hstring_to_utf8(*text));
    }
    // A panel is not a Control, so the general enabled step left -1 here. One disabled segment
    // makes the whole picker 0; a panel without segments stays unknown.
    if (any_segment) out->enabled = all_enabled ? 1 : 0;
}

// Visible only when every element up to a window's content is; unknown when
// the walk never meets a window.
void read_visible_and_frame(const mux::UIElement& element, YatAccessibilityInfo* out) {
    mux::UIElement root{nullptr};
    for (mux::DependencyObject at = element; at; at = media::VisualTreeHelper::GetParent(at)) {
        auto visual = at.try_as<mux::UIElement>();
        // Visibility is tested before the window test, so collapsed window content also hides the
        // element. A collapsed ancestor settles the answer at 0 even when the element is in no
        // window, and no frame is written.
        if (visual && visual.Visibility() != mux::Visibility::Visible) {
            out->visible = 0;
            return;
        }
        if (is_window_content(at)) {
            root = visual;
            break;
        }
    }
    if (!root) return;
    out->visible = 1;
    auto framework = element.try_as<mux::FrameworkElement>();
    if (!framework) return;
    // Maps the element's own box, from its origin to its actual size, into the window content's
    // coordinates. An unscaled 100 by 20 element at (30, 40) gives 30, 40, 100, 20; under a
    // rotation the result is the enclosing upright box.
    mux::Rect box = element.TransformToVisual(root).TransformBounds(
        {0, 0, static_cast<float>(framework.ActualWidth()), static_cast<float>(framework.ActualHeight())});
    out->frame_x = box.X;
    out->frame_y = box.Y;
    out->frame_width = box.Width;
    out->frame_height = box.Height;
    // Set after the four numbers, so a transform that throws leaves visible at 1 and has_frame at
    // 0.
    out->has_frame = 1;
}

// An element's own peer, else the first one among its panel children or its
// content, at most `depth` levels down.
peers::AutomationPeer search_peer(const mux::UIElement& element, int depth) {
    if (!element) return nullptr;
    // FromElement only finds a peer that already exists, so the search creates none on its way.
    // The element itself is still tested at depth 0; only the descent stops there.
    if (auto peer = peers::FrameworkElementAutomationPeer::FromElement(element)) return peer;
    if (depth <= 0) return nullptr;
    if (auto panel = element.try_as<muxc::Panel>()) {
        for (const mux::UIElement& child : panel.Children())
            if (auto peer = search_peer(child, depth - 1)) return peer;
        return nullptr;
    }
    // Content that is not an element, such as a string, becomes null here and ends the search at
    // the first test.
    if (auto control = element.try_as<muxc::ContentControl>())
        return search_peer(control.Content().try_as<mux::UIElement>(), depth - 1);
    return nullptr;
}

// Tries to create a peer for the root itself, then searches below it for an existing one. The
// depth limit counts from each child of the root, so every branch gets the full 15 levels.
peers::AutomationPeer announcing_peer(const mux::UIElement& root) {
    if (auto peer = peers::FrameworkElementAutomationPeer::CreatePeerForElement(root)) return peer;
    constexpr int search_depth = 15;
    if (auto panel = root.try_as<muxc::Panel>()) {
        for (const mux::UIElement& child : panel.Children())
            if (auto peer = search_peer(child, search_depth)) return peer;
        return nullptr;
    }
    if (auto control = root.try_as<muxc::ContentControl>())
        return search_peer(control.Content().try_as<mux::UIElement>(), search_depth);
    return nullptr;
}

}  // namespace

namespace body {

void yat_xaml_set_accessibility(void* handle, const char* label, const char* hint, const char* value, uint32_t role,
                                int32_t heading_level, int32_t hidden) {
    mux::UIElement element = element_of(handle);
    if (!element) return;
    const bool labelled = label != nullptr && *label != '\0';
    if (labelled) AutomationProperties::SetName(element, hstring_from_utf8(label));
    // Rewritten on each call, so a call with an empty label clears this flag while the name
    // written earlier stays on the element.
    static_cast<ElementHandle*>(handle)->has_accessibility_label = labelled;
    if (hint != nullptr && *hint != '\0') AutomationProperties::SetHelpText(element, hstring_from_utf8(hint));
    // The value travels as the item status, which is the property read_names_and_role reads back.
    if (value != nullptr && *value != '\0') AutomationProperties::SetItemStatus(element, hstring_from_utf8(value));
    if (role == static_cast<std::uint32_t>(heading_role)) {
        // Clamped because the number is cast straight to the enumeration: 0 becomes 1 and 12
        // becomes 9.
        const std::int32_t level = heading_level < 1 ? 1 : heading_level > 9 ? 9 : heading_level;
        AutomationProperties::SetHeadingLevel(element, static_cast<automation::AutomationHeadingLevel>(level));
    } else if (role < role_count && role_words[role] != nullptr) {
        AutomationProperties::SetLocalizedControlType(element, ::xaml::hstring(role_words[role]));
    }
    if (hidden != 0) AutomationProperties::SetAccessibilityView(element, automation::AccessibilityView::Raw);
}

void yat_xaml_set_automation_id(void* handle, const char* identifier) {
    mux::UIElement element = element_of(handle);
    // Has no test for empty text, so an empty identifier replaces the former one, unlike the texts
    // in yat_xaml_set_accessibility.
    if (element) AutomationProperties::SetAutomationId(element, hstring_from_utf8(identifier));
}

void yat_xaml_read_accessibility(void* handle, YatAccessibilityInfo* out) {
    if (out == nullptr) return;
    // Overwrites the record without freeing, so a caller that reuses one must free its texts
    // first. The zeroed pointers are also what set_text and the picker's null test rely on.
    std::memset(out, 0, sizeof(*out));
    out->checked = out->enabled = out->visible = -1;
    mux::UIElement element = element_of(handle);
    if (!element) return;
    reading_step([&] { read_names_and_role(element, out); });
    reading_step([&] { read_text(element, out); });
    reading_step([&] { read_number(element, out); });
    reading_step([&] { read_checked(handle, element, out); });
    reading_step([&] {
        if (auto control = element.try_as<muxc::Control>()) out->enabled = control.IsEnabled() ? 1 : 0;
    });
    // Must follow the text and enabled steps, since it replaces their results for a picker.
    reading_step([&] { read_picker(handle, element, out); });
    reading_step([&] { read_visible_and_frame(element, out); });
}

void yat_xaml_announce(const char* text, int32_t assertive) {
    if (text == nullptr || *text == '\0') return;
    MainWindow* window = main_window_record();
    if (window == nullptr || !window->content) return;
    // A notification has to be raised from some peer, so the announcement is silently dropped when
    // the main window's content yields none.
    peers::AutomationPeer peer = announcing_peer(window->content);
    if (!peer) return;
    // All announcements share one activity id, which lets an assertive one supersede those still
    // waiting, while the others are each to be spoken in turn.
    peer.RaiseNotificationEvent(peers::AutomationNotificationKind::ActionCompleted,
                                assertive != 0 ? peers::AutomationNotificationProcessing::ImportantMostRecent
                                               : peers::AutomationNotificationProcessing::All,
                                hstring_from_utf8(text), ::xaml::hstring(u"yat-announce"));
}

}  // namespace body

}  // namespace yat::xaml
