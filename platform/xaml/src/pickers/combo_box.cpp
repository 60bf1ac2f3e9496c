// ComboBox: its items and their containers, the selection, the drop-down and
// the editable form's text box.
//
// A combo box's visual children are its presenter (a TextBlock showing the
// selection, or the text box of an editable one) and its drop-down: a
// light-dismiss Popup under it holding a Border with a StackPanel of the
// ComboBoxItems.
#include <algorithm>

#include "layout/layout.hpp"
#include "layout/scrolling.hpp"
#include "model/properties.hpp"
#include "popups/menus.hpp"
#include "render/render.hpp"
#include "values/value_controls.hpp"
#include "yat/platform/win32/input.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
using Windows::Foundation::Collections::IVector;

namespace impl {

bool focus_element(Node& node, mux::FocusState state);  // keys_and_focus.cpp

namespace {
// The panel's children and the store's items run in parallel: container i shows item i, which the
// pointer, key and highlight code relies on when it turns one position into the other. The
// presenter is the combo box's child 0 and the popup its child 1.
struct ComboState {
    std::shared_ptr<ItemStore> items;
    // Index into the items, or -1 for no selection. Code that inserts or removes items must keep
    // it in step, because it is used to index the store without a further check.
    std::int32_t selected = -1;
    std::int32_t highlight = -1;  // the item Enter picks while the drop-down is open
    NodePtr presenter;
    NodePtr popup;
    NodePtr panel;
};
ComboState& combo_state(Node& combo) { return state_of<ComboState>(combo); }
void combo_item_inserted(Node& combo, std::uint32_t index);
void combo_item_removed(Node& combo, std::uint32_t index, const IInspectable& gone);

bool combo_editable(const Node& combo) { return get_as<bool>(combo, P_ComboBox_IsEditable); }

// What the presenter shows: the selection's text, else the placeholder.
void show_combo_selection(Node& combo) {
    auto& s = combo_state(combo);
    hstring text = s.selected >= 0 ? item_text(s.items->items[static_cast<std::size_t>(s.selected)]) : hstring();
    if (combo_editable(combo)) {
        // Picking an item writes its text; clearing the selection leaves the typed text.
        if (s.selected >= 0) set_local(combo, P_ComboBox_Text, text);
        return;
    }
    // The test is on the text, not on the selection, so a selected item whose text is empty shows
    // the placeholder too.
    if (text.empty()) text = get_as<hstring>(combo, P_ComboBox_PlaceholderText);
    set_local(*s.presenter, P_TextBlock_Text, text);
}

// Every change of the chosen item comes through here, so that the index, the presenter and
// SelectionChanged stay together. A caller whose selected item has already left the store passes
// it as gone, since the store can no longer supply it for the event's removed list.
void combo_select(Node& combo, std::int32_t index, std::optional<IInspectable> gone = std::nullopt) {
    auto& s = combo_state(combo);
    // Choosing the selected index again raises no event. A removed item is reported in any case.
    if (index == s.selected && !gone) return;
    auto added = single_threaded_vector<IInspectable>(), removed = single_threaded_vector<IInspectable>();
    if (gone)
        removed.Append(*gone);
    else if (s.selected >= 0)
        removed.Append(s.items->items[static_cast<std::size_t>(s.selected)]);
    if (index >= 0) added.Append(s.items->items[static_cast<std::size_t>(index)]);
    // The index and the shown text are updated before the event is raised, so a handler that reads
    // SelectedIndex or SelectedItem gets the new selection.
    s.selected = index;
    show_combo_selection(combo);
    raise(combo, "SelectionChanged", handle_of(selection_changed_args(combo, added, removed)));
}

// Runs after the store has taken the new item, as it reads the item back at index to make its
// container.
void combo_item_inserted(Node& combo, std::uint32_t index) {
    auto& s = combo_state(combo);
    insert_child(*s.panel, index, container_for(s.items->items[index], muxc::ComboBoxItem::class_info()));
    // The same item stays selected, so there is no event. With index 2 selected, an insertion at 1
    // or 2 makes it 3 and one at 3 leaves it; -1 never shifts, as no insertion index is below 0.
    if (s.selected >= static_cast<std::int32_t>(index)) ++s.selected;
    invalidate_layout(combo);
}

// Runs after the store has dropped the item, which is why the item itself arrives as gone. The
// container goes first, so that panel and store match again before a SelectionChanged handler can
// run.
void combo_item_removed(Node& combo, std::uint32_t index, const IInspectable& gone) {
    auto& s = combo_state(combo);
    remove_child(*s.panel, index);
    invalidate_layout(combo);
    auto at = static_cast<std::int32_t>(index);
    // Decided before the shift: removing an entry above the selected one only moves it up.
    bool selected_gone = s.selected == at;
    // With index 3 selected, removing entry 1 makes it 2. The item is still the same one, so
    // nothing is raised.
    if (s.selected > at) --s.selected;
    // Enter indexes the items with the highlight, so one that lies past the shortened list is
    // dropped.
    if (s.highlight >= static_cast<std::int32_t>(s.items->items.size())) s.highlight = -1;
    if (!selected_gone) return;
    // The selected index is still the old position here, which now names the following entry or
    // the end of the list; passing gone keeps combo_select from looking it up.
    combo_select(combo, -1, gone);
    // The text was the removed entry's: it goes with it, as the selection does.
    if (combo_editable(combo)) set_local(combo, P_ComboBox_Text, hstring());
}

// The presenter of the combo box's form: a TextBlock, or the editable form's
// text box, whose text is the combo box's Text both ways.
void make_combo_presenter(Node& combo) {
    // Used by the constructor and again whenever IsEditable changes; a replaced presenter takes
    // its handler with it, and the selection and the drop-down stay.
    auto& s = combo_state(combo);
    if (s.presenter) remove_child(combo, 0);
    if (combo_editable(combo)) {
        s.presenter = make_node(muxc::TextBox::class_info());
        // The combo box has its own border and padding, which measure_combo and arrange_combo
        // count, so the inner text box brings none and sets no minimum size.
        set_local(*s.presenter, P_FrameworkElement_MinWidth, 0.0);
        set_local(*s.presenter, P_FrameworkElement_MinHeight, 0.0);
        set_local(*s.presenter, P_Control_Padding, mux::Thickness{});
        set_local(*s.presenter, P_Control_BorderThickness, mux::Thickness{});
        set_local(*s.presenter, P_TextBox_PlaceholderText, get_as<hstring>(combo, P_ComboBox_PlaceholderText));
        set_local(*s.presenter, P_TextBox_Text, get_as<hstring>(combo, P_ComboBox_Text));
        // Weak, because the combo box's state holds the presenter and the presenter holds this
        // handler: a strong pointer would close a cycle and keep them all alive.
        std::weak_ptr<Node> weak = combo.me;
        // This is the way from typed text to the combo box's Text; combo_changed carries the other
        // direction.
        add_handler(*s.presenter, "TextChanged", [weak](const IInspectable& sender, const IInspectable&) {
            if (NodePtr c = weak.lock()) set_local(*c, P_ComboBox_Text, get_as<hstring>(self(sender), P_TextBox_Text));
        });
    } else {
        s.presenter = make_node(muxc::TextBlock::class_info());
    }
    insert_child(combo, 0, s.presenter);
    // Needs the new presenter in place, as the text is written to it. When a combo box with a
    // selection turns editable, the item's text replaces Text; without a selection Text stays as
    // it was.
    show_combo_selection(combo);
}

// Only the property is set: combo_changed then places the popup, opens or closes it and raises the
// event, so keys, clicks and callers of the property share one path.
void set_combo_open(Node& combo, bool open) { set_local(combo, P_ComboBox_IsDropDownOpen, open); }

// Offers the text to the TextSubmitted handlers first. One that sets Handled keeps the selection
// as it is.
void submit_combo_text(Node& combo) {
    hstring text = get_as<hstring>(combo, P_ComboBox_Text);
    NodePtr args = make_args(muxc::ComboBoxTextSubmittedEventArgs::class_info());
    args->event.message = text;
    raise(combo, "TextSubmitted", handle_of(args));
    if (args->event.handled) return;
    // Unhandled, the text picks the item that shows it, or nothing.
    auto& items = combo_state(combo).items->items;
    // The whole text must be equal, and the first match wins: with two items that both read "Red"
    // at 1 and 4, index 1 is selected. Without a match the selection is cleared, but the typed
    // text remains.
    auto found = std::ranges::find_if(items, [&](const IInspectable& i) { return item_text(i) == text; });
    combo_select(combo, found == items.end() ? -1 : static_cast<std::int32_t>(found - items.begin()));
}
}  // namespace

bool combo_item_highlighted(const Node& item) {
    NodePtr combo = nearest_of(parent_of(item), muxc::ComboBox::class_info());
    if (!combo || !get_as<bool>(*combo, P_ComboBox_IsDropDownOpen)) return false;
    auto& s = combo_state(*combo);
    auto& kids = s.panel->children;
    auto at = std::ranges::find_if(kids, [&](const NodePtr& k) { return k.get() == &item; });
    // An item outside the panel is ruled out by the end test, and a highlight of -1 equals no
    // position.
    return at != kids.end() && at - kids.begin() == s.highlight;
}

void combo_changed(Node& combo, const PropertyInfo& property, const Value& new_value) {
    auto& s = combo_state(combo);
    if (&property == &P_ComboBox_IsDropDownOpen) {
        bool open = std::get<bool>(new_value);
        if (open) {
            // The arrow keys start from the selected item but move only the highlight while the
            // drop-down is open, so closing it without Enter or a click leaves the selection
            // alone.
            s.highlight = s.selected;
            // The drop-down is at least as wide as the combo box.
            set_local(*single_child(*s.popup), P_FrameworkElement_MinWidth, combo.layout.w);
            // Width and position are both settled before the popup opens below.
            place_drop_down(combo, *s.popup);
        }
        set_local(*s.popup, P_Popup_IsOpen, open);
        raise(combo, open ? "DropDownOpened" : "DropDownClosed", nullptr);
    } else if (&property == &P_ComboBox_IsEditable) {
        make_combo_presenter(combo);
    } else if (&property == &P_ComboBox_Text) {
        // In the other form Text is only stored; make_combo_presenter copies it into the text box
        // if the combo box becomes editable.
        if (combo_editable(combo)) set_local(*s.presenter, P_TextBox_Text, std::get<hstring>(new_value));
    } else if (&property == &P_ComboBox_PlaceholderText) {
        if (combo_editable(combo))
            set_local(*s.presenter, P_TextBox_PlaceholderText, std::get<hstring>(new_value));
        else
            show_combo_selection(combo);
    }
}

// Acts on the release of the left button, and only if the press began on the same item or, outside
// the items, on the same combo box.
void combo_pointer(IslandData& island, const NodePtr& target, UINT message) {
    NodePtr combo = nearest_of(target, muxc::ComboBox::class_info());
    if (!combo || !get_as<bool>(*combo, P_Control_IsEnabled)) return;
    auto& s = combo_state(*combo);
    if (message != WM_LBUTTONUP || !island.press_target) return;
    NodePtr item = nearest_of(target, muxc::ComboBoxItem::class_info());
    // Without the test for an item, a click on the box itself would compare null with null and
    // pass as a click on an item.
    if (item && item == nearest_of(island.press_target, muxc::ComboBoxItem::class_info())) {
        auto& kids = s.panel->children;
        auto at = std::ranges::find(kids, item);
        if (at == kids.end()) return;
        combo_select(*combo, static_cast<std::int32_t>(at - kids.begin()));
        // Closes even when the clicked item was already selected, in which case combo_select
        // raised nothing.
        set_combo_open(*combo, false);
        focus_element(*combo, mux::FocusState::Pointer);
        return;
    }
    // A release over an item that did not get the press ends here, so dragging from one item to
    // another neither selects nor closes.
    if (item || combo != nearest_of(island.press_target, muxc::ComboBox::class_info())) return;
    // A click in an editable combo box's text box edits; elsewhere it opens or closes the drop-down
    // (a press on the box of an open one has closed it already, as a light dismiss).
    if (combo_editable(*combo) && nearest_of(target, muxc::TextBox::class_info())) return;
    set_combo_open(*combo, !get_as<bool>(*combo, P_ComboBox_IsDropDownOpen));
}

// Returns whether the key was used up. The target may be the combo box or the text box that is its
// presenter; a text box elsewhere is not taken for one.
bool combo_key(Node& target, WORD key) {
    NodePtr me = target.me.lock();
    NodePtr combo = class_is(target, muxc::ComboBox::class_info()) ? me : nullptr;
    // The editable form's keys reach its text box first.
    if (!combo && class_is(target, muxc::TextBox::class_info()))
        if (NodePtr parent = parent_of(target); parent && class_is(*parent, muxc::ComboBox::class_info()) &&
                                                combo_state(*parent).presenter == me)
            combo = parent;
    if (!combo) return false;
    auto& s = combo_state(*combo);
    auto count = static_cast<std::int32_t>(s.items->items.size());
    bool open = get_as<bool>(*combo, P_ComboBox_IsDropDownOpen);
    switch (key) {
        case VK_DOWN:
        case VK_UP: {
            // A reference, so one calculation serves both cases: the highlight while open, the
            // selection itself while closed. With three items, Down from 2 stays at 2, and from -1
            // either arrow leads to 0.
            std::int32_t& at = open ? s.highlight : s.selected;
            std::int32_t next = std::clamp(at + (key == VK_DOWN ? 1 : -1), 0, count - 1);
            if (count == 0 || next == at) return true;
            if (open) {
                s.highlight = next;
                note_picture_change();  // the highlight moves, no property does
            } else
                combo_select(*combo, next);
            return true;
        }
        case VK_RETURN:
            if (open) {
                // With nothing highlighted Enter only closes, leaving the selection as it was.
                if (s.highlight >= 0) combo_select(*combo, s.highlight);
                set_combo_open(*combo, false);
            } else if (combo_editable(*combo)) {
                submit_combo_text(*combo);
            } else {
                set_combo_open(*combo, true);
            }
            return true;
        case VK_SPACE:
            if (combo_editable(*combo)) return false;  // a space typed into the text
            set_combo_open(*combo, !open);
            return true;
        case VK_ESCAPE:
            // A closed combo box has no use for Escape, so the key is reported as unused.
            if (!open) return false;
            set_combo_open(*combo, false);
            return true;
        default:
            return false;
    }
}

// The returned size is what the content asks for; w and h limit the presenter's measure but do not
// cap the result.
std::pair<double, double> measure_combo(Node& combo, double w, double h) {
    auto& s = combo_state(combo);
    mux::Thickness b = get_as<mux::Thickness>(combo, P_Control_BorderThickness);
    mux::Thickness pad = get_as<mux::Thickness>(combo, P_Control_Padding);
    double chrome_w = b.Left + b.Right + pad.Left + pad.Right + kComboGlyphWidth;
    double chrome_h = b.Top + b.Bottom + pad.Top + pad.Bottom;
    // As wide as its widest item, so the box does not jump as the selection changes.
    auto font = font_of(combo);
    double widest = 0, tallest = 0;
    auto fit = [&](const hstring& text) {
        TextSize size = measure_text(text.str(), font, false, kInfinity);
        widest = std::max(widest, size.width);
        tallest = std::max(tallest, size.height);
    };
    for (const IInspectable& item : s.items->items) fit(item_text(item));
    // The placeholder counts along with the items, so the box keeps its width when the selection
    // is cleared.
    fit(get_as<hstring>(combo, P_ComboBox_PlaceholderText));
    if (combo_editable(combo)) fit(get_as<hstring>(combo, P_ComboBox_Text));
    // Border, padding and glyph can exceed the space offered, and the remainder must not go
    // negative.
    measure(*s.presenter, std::max(0.0, w - chrome_w), std::max(0.0, h - chrome_h));
    // The popup adds nothing to the combo box's own size.
    measure(*s.popup, 0, 0);
    // The presenter's height counts too, so a box with no text to measure still has room for it.
    return {widest + chrome_w, std::max(tallest, s.presenter->layout.desired_h) + chrome_h};
}

void arrange_combo(Node& combo, double w, double h) {
    auto& s = combo_state(combo);
    mux::Thickness b = get_as<mux::Thickness>(combo, P_Control_BorderThickness);
    mux::Thickness pad = get_as<mux::Thickness>(combo, P_Control_Padding);
    double x = b.Left + pad.Left, y = b.Top + pad.Top;
    // The glyph's width is left free at the right edge, matching what measure_combo added.
    double iw = std::max(0.0, w - x - b.Right - pad.Right - kComboGlyphWidth);
    double ih = std::max(0.0, h - y - b.Bottom - pad.Bottom);
    double ph = std::min(ih, s.presenter->layout.desired_h);
    // Centred vertically: with 30 of inner height and a presenter of 20, it starts 5 below the
    // padding.
    arrange(*s.presenter, x, y + (ih - ph) / 2, iw, ph);
    arrange(*s.popup, 0, 0, 0, 0);  // its offsets place the drop-down as it opens
}

}  // namespace impl

using namespace impl;

namespace Microsoft::UI::Xaml::Controls {

ComboBox::ComboBox() : Control(take_node, make_node(class_info())) {
    auto& s = combo_state(*node_);
    // The two callbacks keep the containers and the selected index in step with the store. They
    // use the panel, which therefore has to exist before the first item is added.
    s.items = std::make_shared<ItemStore>(&combo_item_inserted, &combo_item_removed);
    s.items->owner = node_;
    s.panel = make_node(StackPanel::class_info());
    NodePtr frame = make_popup_frame(s.panel, mux::Thickness{0, 4, 0, 4});
    s.popup = make_node(Primitives::Popup::class_info());
    set_local(*s.popup, P_Popup_IsLightDismissEnabled, true);
    set_single_child(*s.popup, frame);
    make_combo_presenter(*node_);
    // Second, after the presenter: make_combo_presenter replaces child 0 and would otherwise take
    // out the popup.
    insert_child(*node_, 1, s.popup);
    // A light dismiss closes the drop-down.
    std::weak_ptr<Node> weak = node_;
    add_handler(*s.popup, "Closed", [weak](const IInspectable&, const IInspectable&) {
        if (NodePtr c = weak.lock()) set_local(*c, P_ComboBox_IsDropDownOpen, false);
    });
}

// Hands out the combo box's own store, not a copy, so adding or removing through it updates the
// drop-down.
IVector<IInspectable> ComboBox::Items() const { return IVector<IInspectable>(combo_state(self(*this)).items); }

std::int32_t ComboBox::SelectedIndex() const { return combo_state(self(*this)).selected; }
// Accepts -1 to clear the selection, or the index of an existing item; anything else throws before
// the selection is touched. An empty combo box accepts only -1.
void ComboBox::SelectedIndex(std::int32_t index) const {
    Node& n = self(*this);
    take_member_fault(n, "SelectedIndex");
    if (index < -1 || index >= static_cast<std::int32_t>(combo_state(n).items->items.size()))
        throw hresult_error(E_INVALIDARG);
    combo_select(n, index);
}
IInspectable ComboBox::SelectedItem() const {
    auto& s = combo_state(self(*this));
    return s.selected < 0 ? nullptr : s.items->items[static_cast<std::size_t>(s.selected)];
}
// Unlike an index out of range, an item that is not in the list does not throw: it clears the
// selection, as null does. If the item occurs twice, the first one is selected.
void ComboBox::SelectedItem(const IInspectable& item) const {
    Node& n = self(*this);
    auto& items = combo_state(n).items->items;
    auto found = std::ranges::find(items, item);
    combo_select(n, !item || found == items.end() ? -1 : static_cast<std::int32_t>(found - items.begin()));
}

hstring ComboBoxTextSubmittedEventArgs::Text() const { return self(*this).event.message; }
bool ComboBoxTextSubmittedEventArgs::Handled() const { return self(*this).event.handled; }
// The flag lives in the arguments' node, which submit_combo_text reads once the handlers have
// returned.
void ComboBoxTextSubmittedEventArgs::Handled(bool value) const { self(*this).event.handled = value; }

YAT_XAML_EVENT_IMPL(ComboBox, SelectionChangedHandler, SelectionChangedEventArgs, SelectionChanged)
YAT_XAML_EVENT_IMPL(ComboBox, DropDownHandler, IInspectable, DropDownOpened)
YAT_XAML_EVENT_IMPL(ComboBox, DropDownHandler, IInspectable, DropDownClosed)
YAT_XAML_EVENT_IMPL_SENT_AS(ComboBox, TextSubmittedHandler, ComboBox, ComboBoxTextSubmittedEventArgs, TextSubmitted)

}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
