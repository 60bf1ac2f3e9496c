// AutoSuggestBox: a text box whose changes say why they happened, a list of
// suggestions below it, and query submission.
#include <algorithm>
#include <utility>

#include "popups/menus.hpp"
#include "render/theme_look.hpp"
#include "model/properties.hpp"
#include "text/text_box.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/commands.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace media = Microsoft::UI::Xaml::Media;
using namespace impl;
using muxc::AutoSuggestionBoxTextChangeReason;
using Windows::Foundation::Collections::IVector;

namespace impl {
namespace {

// Wraps an inner TextBox and a popup list of rows, and keeps the box's text and the control's Text
// property equal in both directions. Typing runs from the inner box's TextChanged through set_text
// to the Text callback, which raises the control's own TextChanged; only then is the list opened
// or closed. Keys and taps on rows meet in choose and submit_query, which write Text and raise
// SuggestionChosen and QuerySubmitted. The state shared by these paths holds the pending change
// reason, which must be set before Text is written, and a flag that mutes the inner box while Text
// is copied into it.
struct SuggestState {
    NodePtr box;    // the inner TextBox
    NodePtr popup;  // the suggestion list's light-dismiss popup
    NodePtr list;   // its StackPanel of rows
    IVector<IInspectable> items{nullptr};
    AutoSuggestionBoxTextChangeReason reason = AutoSuggestionBoxTextChangeReason::ProgrammaticChange;
    bool syncing = false;
    int highlighted = -1;  // the row chosen with the arrow keys
};

// An item that is not a boxed string gives an empty text, so its row is blank and choosing it
// empties Text.
hstring text_of(const IInspectable& item) {
    if (auto s = unbox_string(item)) return *s;
    return {};
}

// The reason is taken and reset before the event goes out, so a handler that writes Text itself
// gets a second event that says ProgrammaticChange, not the reason of the first.
void raise_text_changed(Node& asb) {
    auto& s = state_of<SuggestState>(asb);
    NodePtr args = make_args(muxc::AutoSuggestBoxTextChangedEventArgs::class_info());
    args->event.key = static_cast<std::int32_t>(std::exchange(s.reason, AutoSuggestionBoxTextChangeReason::ProgrammaticChange));
    raise(asb, "TextChanged", handle_of(args));
}

// Writes Text for a reason; the inner box follows without reporting a change of its own.
void set_text(Node& asb, const hstring& text, AutoSuggestionBoxTextChangeReason reason) {
    auto& s = state_of<SuggestState>(asb);
    s.reason = reason;
    set_local(asb, P_AutoSuggestBox_Text, text);
    // The Text callback normally uses the reason up. If the text was already equal and no callback
    // ran, this keeps the reason from sticking to a later change made by code.
    s.reason = AutoSuggestionBoxTextChangeReason::ProgrammaticChange;
}

void set_list_open(Node& asb, bool open);

// Closes the list and submits the text, with the suggestion chosen for it, if any.
void submit_query(Node& asb, const IInspectable& chosen) {
    // Closed before the event, so a handler sees the list shut and may open it again by setting
    // new items.
    set_list_open(asb, false);
    NodePtr query = make_args(muxc::AutoSuggestBoxQuerySubmittedEventArgs::class_info());
    query->event.message = get_as<hstring>(asb, P_AutoSuggestBox_Text);
    query->event.source = chosen;
    raise(asb, "QuerySubmitted", handle_of(query));
}

// SuggestionChosen is raised while Text still holds what was typed; Text changes after it. A tap
// passes submit = true and ends in a query, while the arrow keys pass false and leave the list as
// it is. An index outside the items is ignored, which covers a row whose items were replaced by a
// shorter list.
void choose(Node& asb, int index, bool submit) {
    auto& s = state_of<SuggestState>(asb);
    if (!s.items || index < 0 || static_cast<std::uint32_t>(index) >= s.items.Size()) return;
    // Held in a local because a handler of the events below may replace the items.
    IInspectable item = s.items.GetAt(static_cast<std::uint32_t>(index));
    NodePtr chosen = make_args(muxc::AutoSuggestBoxSuggestionChosenEventArgs::class_info());
    chosen->event.source = item;
    raise(asb, "SuggestionChosen", handle_of(chosen));
    set_text(asb, text_of(item), AutoSuggestionBoxTextChangeReason::SuggestionChosen);
    if (submit) submit_query(asb, item);
}

// The highlighted item must be read before submit_query, which closes the list and so resets the
// highlight to -1. With no highlight, or one past the end of the present items, the query carries
// a null suggestion.
void submit(Node& asb) {
    auto& s = state_of<SuggestState>(asb);
    IInspectable chosen;
    if (s.items && s.highlighted >= 0 && static_cast<std::uint32_t>(s.highlighted) < s.items.Size())
        chosen = s.items.GetAt(static_cast<std::uint32_t>(s.highlighted));
    submit_query(asb, chosen);
}

// One row per suggestion, a press on it chooses it.
void fill_list(Node& asb) {
    auto& s = state_of<SuggestState>(asb);
    while (!s.list->children.empty()) remove_child(*s.list, s.list->children.size() - 1);
    if (!s.items) return;
    // The rows belong to the box's own state, so a strong reference in their handlers would be a
    // cycle that keeps the box alive for ever.
    std::weak_ptr<Node> weak = asb.me;
    for (std::uint32_t i = 0; i < s.items.Size(); ++i) {
        NodePtr row = make_node(muxc::Border::class_info());
        // Clear, yet taking a press over its padding too: the list's frame shows through.
        set_local(*row, P_Border_Background, IInspectable(media::SolidColorBrush({0x00, 0xFF, 0xFF, 0xFF})));
        set_local(*row, P_Border_Padding, mux::Thickness{11, 8, 11, 9});
        NodePtr text = make_node(muxc::TextBlock::class_info());
        set_local(*text, P_TextBlock_Text, text_of(s.items.GetAt(i)));
        set_single_child(*row, text);
        // The row remembers its index, not its item; choose looks the item up at the time of the
        // tap.
        add_handler(*row, "Tapped", [weak, i](const IInspectable&, const IInspectable&) {
            if (NodePtr a = weak.lock()) choose(*a, static_cast<int>(i), true);
        });
        insert_child(*s.list, i, row);
    }
}

// A request to open turns into a close when there are no items or the box is not live, so callers
// need not check first. Rows are rebuilt at each opening, which is also how new items reach a list
// that is already open.
void set_list_open(Node& asb, bool open) {
    auto& s = state_of<SuggestState>(asb);
    if (open) {
        if (!s.items || s.items.Size() == 0 || !asb.live) open = false;
    }
    if (open) {
        fill_list(asb);
        // The popup is placed from the box's origin: a box at (40, 100) that is 32 high puts the
        // list at (40, 132).
        auto [x, y] = origin_of(asb);
        s.popup->island = asb.island;
        set_local(*s.popup, P_Popup_HorizontalOffset, x);
        set_local(*s.popup, P_Popup_VerticalOffset, y + asb.layout.h);
        set_local(*s.list, P_FrameworkElement_Width, std::max(0.0, asb.layout.w - 2));  // inside the frame's rim
        // The list hangs off no element: it takes the box's theme as a flyout takes its target's.
        set_local(*single_child(*s.popup), P_FrameworkElement_RequestedTheme, std::int64_t{actual_dark(asb) ? 2 : 1});
    } else {
        // Row numbers mean nothing once the list is closed, so the next Down starts at the first
        // row again.
        s.highlighted = -1;
    }
    set_local(*s.popup, P_Popup_IsOpen, open);
    set_local(asb, P_AutoSuggestBox_IsSuggestionListOpen, open);
}

// A key is marked handled only when it did something here: Escape with the list closed and arrows
// without items are left for others. Enter is taken even with an empty text.
void box_key(Node& asb, const IInspectable& args) {
    Node& e = self(args);
    auto& s = state_of<SuggestState>(asb);
    switch (e.event.key) {
        case VK_RETURN:
            e.event.handled = true;
            return submit(asb);
        case VK_ESCAPE:
            if (!get_as<bool>(asb, P_AutoSuggestBox_IsSuggestionListOpen)) return;
            e.event.handled = true;
            return set_list_open(asb, false);
        case VK_DOWN:
        case VK_UP: {
            if (!s.items || s.items.Size() == 0) return;
            e.event.handled = true;
            auto n = static_cast<int>(s.items.Size());
            int next = s.highlighted + (e.event.key == VK_DOWN ? 1 : -1);
            // Wraps at both ends. With three rows, Down from -1 gives 0 and from 2 gives 3 % 3 =
            // 0; Up from 0 gives -1 and from -1 gives -2, both turned into 2.
            next = next < 0 ? n - 1 : next % n;
            // Stored before choose, since a handler called from there may close the list, and the
            // reset to -1 must then stand.
            s.highlighted = next;
            choose(asb, next, false);
            return;
        }
        default:
            return;
    }
}

}  // namespace
}  // namespace impl

namespace Microsoft::UI::Xaml::Controls {
// The inner box is the control's child, but the popup and its list are held by the state alone.
// The handlers keep weak references, as the control owns the parts they are attached to.
AutoSuggestBox::AutoSuggestBox() : Control(take_node, make_node(class_info())) {
    auto& s = state_of<SuggestState>(*node_);
    s.box = make_node(TextBox::class_info());
    set_single_child(*node_, s.box);
    s.list = make_node(StackPanel::class_info());
    s.popup = make_node(Primitives::Popup::class_info());
    set_local(*s.popup, P_Popup_IsLightDismissEnabled, true);
    set_single_child(*s.popup, make_popup_frame(s.list, Thickness{0, 4, 0, 4}));
    std::weak_ptr<Node> weak = node_;
    // The user typed: Text follows the inner box, and the suggestions show.
    add_handler(*s.box, "TextChanged", [weak](const IInspectable&, const IInspectable&) {
        NodePtr a = weak.lock();
        // While the Text callback copies into the inner box, the box's change is an echo; without
        // this test it would be reported as typed by the user.
        if (!a || state_of<SuggestState>(*a).syncing) return;
        hstring text = get_as<hstring>(*state_of<SuggestState>(*a).box, P_TextBox_Text);
        set_text(*a, text, AutoSuggestionBoxTextChangeReason::UserInput);
        // Comes after set_text so that items a TextChanged handler has just supplied are the ones
        // listed. An emptied box closes the list.
        set_list_open(*a, !text.empty());
    });
    add_handler(*s.box, "KeyDown", [weak](const IInspectable&, const IInspectable& args) {
        if (NodePtr a = weak.lock()) box_key(*a, args);
    });
    node_->callbacks.push_back({&P_AutoSuggestBox_Text, 0, [](const DependencyObject& o, const DependencyProperty&) {
                                    Node& n = self(o);
                                    auto& st = state_of<SuggestState>(n);
                                    st.syncing = true;
                                    hstring text = get_as<hstring>(n, P_AutoSuggestBox_Text);
                                    // After typing, both texts are already equal, so the box is
                                    // not written and the caret stays where the user is editing.
                                    if (get_as<hstring>(*st.box, P_TextBox_Text) != text) {
                                        set_local(*st.box, P_TextBox_Text, text);
                                        // Written for the user (a suggestion, code): the caret goes to the end.
                                        set_text_box_selection(*st.box, static_cast<std::int32_t>(text.size()), 0,
                                                               true);
                                    }
                                    // Cleared before the event, so that changes to the inner box
                                    // made by a handler are not muted.
                                    st.syncing = false;
                                    raise_text_changed(n);
                                }});
    node_->callbacks.push_back({&P_AutoSuggestBox_PlaceholderText, 0,
                                [](const DependencyObject& o, const DependencyProperty&) {
                                    Node& n = self(o);
                                    set_local(*state_of<SuggestState>(n).box, P_TextBox_PlaceholderText,
                                              get_as<hstring>(n, P_AutoSuggestBox_PlaceholderText));
                                }});
}
IVector<IInspectable> AutoSuggestBox::ItemsSource() const { return state_of<SuggestState>(self(*this)).items; }
void AutoSuggestBox::ItemsSource(const IVector<IInspectable>& items) const {
    Node& n = self(*this);
    auto& s = state_of<SuggestState>(n);
    s.items = items;
    // New suggestions show at once while the user is typing in the box.
    NodePtr island = island_of(n);
    bool typing = island && island_data(*island).focused == s.box;
    // With the box unfocused and the list closed, the items are just stored. Otherwise the list is
    // refilled, or closed when the text or the new items are empty.
    if (typing || get_as<bool>(n, P_AutoSuggestBox_IsSuggestionListOpen))
        set_list_open(n, !get_as<hstring>(n, P_AutoSuggestBox_Text).empty());
}
// Hands out the live inner box: a change made straight to its text takes the same path as typing
// and is reported as UserInput.
TextBox AutoSuggestBox::TextBoxPart() const { return as_handle<TextBox>(state_of<SuggestState>(self(*this)).box); }
YAT_XAML_EVENT_IMPL_SENT_AS(AutoSuggestBox, TextChangedHandler, AutoSuggestBox, AutoSuggestBoxTextChangedEventArgs,
                            TextChanged)
YAT_XAML_EVENT_IMPL_SENT_AS(AutoSuggestBox, QuerySubmittedHandler, AutoSuggestBox,
                            AutoSuggestBoxQuerySubmittedEventArgs, QuerySubmitted)
YAT_XAML_EVENT_IMPL_SENT_AS(AutoSuggestBox, SuggestionChosenHandler, AutoSuggestBox,
                            AutoSuggestBoxSuggestionChosenEventArgs, SuggestionChosen)
AutoSuggestionBoxTextChangeReason AutoSuggestBoxTextChangedEventArgs::Reason() const {
    return static_cast<AutoSuggestionBoxTextChangeReason>(self(*this).event.key);
}
hstring AutoSuggestBoxQuerySubmittedEventArgs::QueryText() const { return self(*this).event.message; }
// Null when the query was submitted with no row highlighted or tapped.
IInspectable AutoSuggestBoxQuerySubmittedEventArgs::ChosenSuggestion() const { return self(*this).event.source; }
IInspectable AutoSuggestBoxSuggestionChosenEventArgs::SelectedItem() const { return self(*this).event.source; }
}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
