// ContentDialog: one open dialog per island, shown over a dimmed island, its
// result completed when a button (or Escape, or Hide) closes it.
#include <algorithm>
#include <utility>

#include "hosting/off_thread_completions.hpp"
#include "layout/layout.hpp"
#include "model/properties.hpp"
#include "popups/menus.hpp"
#include "render/theme_look.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/dialogs.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace media = Microsoft::UI::Xaml::Media;
using namespace impl;
using muxc::ContentDialogButton;
using muxc::ContentDialogResult;

namespace impl {
namespace {

// Shows a dialog in a popup that covers its island and completes an asynchronous result when it
// closes. ShowAsync builds the parts, notes the dialog as the island's open one and opens the
// popup; buttons, Escape and Hide all end in close_dialog, which undoes this. A held completer is
// what marks a dialog as open. The parts are built anew for each showing, so title, button texts
// and theme are read at that moment.
struct DialogState {
    NodePtr popup;
    NodePtr smoke;  // the island-sized layer that dims what is behind
    NodePtr title;
    NodePtr buttons[3];  // primary, secondary, close
    std::optional<Windows::Foundation::AsyncCompleter<ContentDialogResult>> completer;
    // The island it was last shown in: leaving the popup's tree forgets the
    // XamlRoot, yet the dialog can be shown there again.
    std::weak_ptr<Node> island;
    std::weak_ptr<Node> focused_before;  // where focus goes back to when it closes
};
// On an island: its open dialog.
struct IslandDialog {
    // Weak, so a dialog destroyed while open counts as none and does not block the next one.
    std::weak_ptr<Node> open;
};

NodePtr brush(Windows::UI::Color c) { return media::SolidColorBrush(c).node(); }

void close_dialog(Node& dialog, ContentDialogResult result) {
    auto& s = state_of<DialogState>(dialog);
    if (!s.completer) return;
    // Taken out before anything else happens: a handler that calls Hide during the steps below
    // finds no completer and returns, so each showing completes once.
    auto completer = *std::exchange(s.completer, std::nullopt);
    set_local(*s.popup, P_Popup_IsOpen, false);
    NodePtr content_parent = parent_of(dialog);
    if (content_parent) {
        // The dialog was put inside the column made for this showing. It has to leave it, or the
        // next build would insert a node that still has a parent.
        auto at = std::ranges::find(content_parent->children, dialog.me.lock());
        remove_child(*content_parent, static_cast<std::size_t>(at - content_parent->children.begin()));
    }
    // Released before Closed is raised, so that a handler may show another dialog in the same
    // island.
    if (NodePtr island = s.popup->island.lock()) state_of<IslandDialog>(*island).open.reset();
    // The element may have left the tree while the dialog was open; then focus is not moved.
    if (NodePtr before = s.focused_before.lock(); before && before->live) focus_element(*before, mux::FocusState::Programmatic);
    raise(dialog, "Closed", handle_of(make_args(mux::RoutedEventArgs::class_info())));
    // Last, so whoever awaits the result finds the popup closed, the island free and the focus
    // restored.
    complete_operation([&] { completer.complete(result); });
}

// Indexed like DialogState::buttons, as is kResults. The close button gives None, the same result
// as Escape or Hide.
constexpr const char* kClickEvents[3] = {"PrimaryButtonClick", "SecondaryButtonClick", "CloseButtonClick"};
constexpr ContentDialogResult kResults[3] = {ContentDialogResult::Primary, ContentDialogResult::Secondary,
                                             ContentDialogResult::None};

void button_clicked(const std::weak_ptr<Node>& weak, int which) {
    NodePtr dialog = weak.lock();
    if (!dialog) return;
    NodePtr args = make_args(muxc::ContentDialogButtonClickEventArgs::class_info());
    raise(*dialog, kClickEvents[which], handle_of(args));
    // A handler that set Cancel keeps the dialog open. If it called Hide instead, the dialog is
    // already closed with None and this call does nothing.
    if (!args->event.handled) close_dialog(*dialog, kResults[which]);
}

// Dim layer > centred box > title, the dialog itself (its Content), the row of buttons.
void build(Node& dialog, Node& island) {
    auto& s = state_of<DialogState>(dialog);
    s.popup = make_node(prim::Popup::class_info());
    s.smoke = make_node(muxc::Grid::class_info());
    // Black with an alpha of 0x4D, which is 77 of 255 or about 30 percent.
    set_local(*s.smoke, P_Panel_Background, IInspectable(take_node, brush({0x4D, 0, 0, 0})));
    NodePtr column = make_node(muxc::StackPanel::class_info());
    NodePtr box = make_popup_frame(column, mux::Thickness{24, 24, 24, 24});
    set_local(*box, P_FrameworkElement_MinWidth, 320.0);
    // Enum properties are set by number: 1 is Center in both alignments, and for the button row
    // below 2 is Right and orientation 1 is Horizontal.
    set_local(*box, P_FrameworkElement_HorizontalAlignment, std::int64_t{1});
    set_local(*box, P_FrameworkElement_VerticalAlignment, std::int64_t{1});
    set_local(*column, P_StackPanel_Spacing, 12.0);
    s.title = make_node(muxc::TextBlock::class_info());
    set_local(*s.title, P_TextBlock_FontSize, 20.0);
    set_local(*s.title, P_TextBlock_FontWeight, std::int64_t{600});
    IInspectable title = get_as<IInspectable>(dialog, P_ContentDialog_Title);
    // Only a title that holds a string is shown. Anything else unboxes to the empty string, and
    // the title line is collapsed so it takes no room.
    if (auto text = unbox_value_or<hstring>(title, hstring()); !text.empty())
        set_local(*s.title, P_TextBlock_Text, text);
    else
        set_local(*s.title, P_UIElement_Visibility, std::int64_t{1});
    NodePtr row = make_node(muxc::StackPanel::class_info());
    set_local(*row, P_StackPanel_Orientation, std::int64_t{1});
    set_local(*row, P_StackPanel_Spacing, 8.0);
    set_local(*row, P_FrameworkElement_HorizontalAlignment, std::int64_t{2});
    const PropertyInfo* texts[3] = {&P_ContentDialog_PrimaryButtonText, &P_ContentDialog_SecondaryButtonText,
                                    &P_ContentDialog_CloseButtonText};
    std::weak_ptr<Node> weak = dialog.me;
    for (int i = 0; i < 3; ++i) {
        hstring text = get_as<hstring>(dialog, *texts[i]);
        if (text.empty()) {
            // A button without text is left out. Its slot is nulled because it may still hold the
            // button of an earlier showing.
            s.buttons[i] = nullptr;
            continue;
        }
        muxc::Button b;
        b.Content(box_value(text));
        if (i == 0) b.IsEnabled(get_as<bool>(dialog, P_ContentDialog_IsPrimaryButtonEnabled));
        // Captures the dialog weakly, since the dialog's state owns the button that owns this
        // handler.
        add_handler(self(b), "Click", [weak, i](const IInspectable&, const IInspectable&) { button_clicked(weak, i); });
        s.buttons[i] = b.node();
        insert_child(*row, row->children.size(), s.buttons[i]);
    }
    insert_child(*column, 0, s.title);
    // The dialog node itself goes between title and buttons, so its content is laid out there; it
    // must have no parent at this point.
    insert_child(*column, 1, dialog.me.lock());
    insert_child(*column, 2, row);
    insert_child(*s.smoke, 0, box);
    set_single_child(*s.popup, s.smoke);
    IslandData& d = island_data(island);
    // The dialog hangs off no element: it takes the theme of the page it covers.
    if (d.content) set_local(*s.smoke, P_FrameworkElement_RequestedTheme, std::int64_t{actual_dark(*d.content) ? 2 : 1});
    // The size is taken once, at showing; an island without content gives a layer of 0 by 0.
    set_local(*s.smoke, P_FrameworkElement_Width, d.content ? d.content->layout.w : 0.0);
    set_local(*s.smoke, P_FrameworkElement_Height, d.content ? d.content->layout.h : 0.0);
    // The popup is not inserted in the island's tree, so its island is set by hand. close_dialog
    // finds the island through it.
    s.popup->island = island.me;
}

}  // namespace

// Gives the dimming layer, the top of everything the dialog shows, or null when no dialog is open.
NodePtr dialog_root(Node& island) {
    NodePtr open = state_of<IslandDialog>(island).open.lock();
    return open ? state_of<DialogState>(*open).smoke : nullptr;
}

// Returns true only when the key was used. Escape closes directly, without a CloseButtonClick, so
// a handler of that event cannot cancel it.
bool dialog_key(Node& island, WORD key) {
    NodePtr open = state_of<IslandDialog>(island).open.lock();
    if (!open || key != VK_ESCAPE) return false;
    close_dialog(*open, ContentDialogResult::None);
    return true;
}

}  // namespace impl

namespace Microsoft::UI::Xaml::Controls {
ContentDialog::ContentDialog() : ContentControl(take_node, make_node(class_info())) {}

Windows::Foundation::IAsyncOperation<ContentDialogResult> ContentDialog::ShowAsync() const {
    Node& n = self(*this);
    take_member_fault(n, "ShowAsync");
    NodePtr island = island_of(n);
    // Falls back on the island of the last showing, as a closed dialog has left the tree; one
    // never shown and in no tree is refused below.
    if (!island) island = state_of<DialogState>(n).island.lock();
    if (!island) throw hresult_error(E_ILLEGAL_METHOD_CALL, u"the dialog has no XamlRoot");
    auto& shown = state_of<IslandDialog>(*island);
    if (shown.open.lock())
        throw hresult_error(E_ASYNC_OPERATION_NOT_STARTED, u"only one ContentDialog can be open at a time");
    // Comes after the checks that throw, so a refused call changes nothing of the dialog that is
    // open, even if it is this very one.
    build(n, *island);
    auto [operation, completer] = Windows::Foundation::IAsyncOperation<ContentDialogResult>::make();
    auto& s = state_of<DialogState>(n);
    // Set before the popup opens and Opened is raised, so a handler that calls Hide at once really
    // closes the dialog.
    s.completer = completer;
    s.island = island;
    shown.open = n.me;
    set_local(*s.popup, P_Popup_IsOpen, true);
    raise(n, "Opened", handle_of(make_args(RoutedEventArgs::class_info())));
    // Focus moves into the dialog: to its default button, else its first.
    s.focused_before = island_data(*island).focused;
    // Values 1 to 3 name a button and 0 names none. If 1 is asked for but only the close button
    // has a text, slot 0 is null and the loop ends at slot 2.
    auto preferred = get_as<std::int32_t>(n, P_ContentDialog_DefaultButton);
    NodePtr first = preferred >= 1 && preferred <= 3 ? s.buttons[preferred - 1] : nullptr;
    for (int i = 0; i < 3 && !first; ++i) first = s.buttons[i];
    if (first) focus_element(*first, FocusState::Programmatic);
    return operation;
}
void ContentDialog::Hide() const { close_dialog(self(*this), ContentDialogResult::None); }
Button ContentDialog::ButtonPart(ContentDialogButton which) const {
    auto& s = state_of<DialogState>(self(*this));
    int i = which == ContentDialogButton::Primary ? 0 : which == ContentDialogButton::Secondary ? 1 : 2;
    // The buttons stay in the state after closing, so the completer decides whether the dialog is
    // open. None is refused by name because the line above maps it to slot 2 like Close.
    if (!s.completer || which == ContentDialogButton::None || !s.buttons[i]) return nullptr;
    return as_handle<Button>(s.buttons[i]);
}
YAT_XAML_EVENT_IMPL_SENT_AS(ContentDialog, ButtonClickHandler, ContentDialog, ContentDialogButtonClickEventArgs,
                            PrimaryButtonClick)
YAT_XAML_EVENT_IMPL_SENT_AS(ContentDialog, ButtonClickHandler, ContentDialog, ContentDialogButtonClickEventArgs,
                            SecondaryButtonClick)
YAT_XAML_EVENT_IMPL_SENT_AS(ContentDialog, ButtonClickHandler, ContentDialog, ContentDialogButtonClickEventArgs,
                            CloseButtonClick)
YAT_XAML_EVENT_IMPL_SENT_AS(ContentDialog, DialogEventHandler, ContentDialog, IInspectable, Opened)
YAT_XAML_EVENT_IMPL_SENT_AS(ContentDialog, DialogEventHandler, ContentDialog, IInspectable, Closed)
bool ContentDialogButtonClickEventArgs::Cancel() const { return self(*this).event.handled; }
// Cancel is the event's handled flag under another name; button_clicked reads it once the handlers
// have run.
void ContentDialogButtonClickEventArgs::Cancel(bool value) const { self(*this).event.handled = value; }
}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
