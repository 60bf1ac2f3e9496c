// SwipeControl, SwipeItems and SwipeItem: a horizontal drag slides the
// content aside and shows that edge's actions.
#include <cmath>

#include "navigation/composites.hpp"
#include "yat/platform/xaml/geometry.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace media = Microsoft::UI::Xaml::Media;
using namespace impl;

namespace impl::swipe {

// Turns pointer input into one signed offset and draws the control from it. The SwipeControl
// constructor stacks the content and two strips in a Grid and routes pointer events to pointer()
// and taps to tapped(). Both work on the Parts kept with the control's node and move the content
// through show(), the one place that sets the offset, the transform and the cells. An item is
// invoked by a tap on its cell or by a release in Execute mode, and invoke() closes the control
// before it raises the event. The SwipeItems methods edit the list that show() reads when it
// builds cells.
constexpr double kItemWidth = 68;
constexpr double kClickSlop = 4;  // a press that moved less is a click

struct ItemsData {
    std::vector<muxc::SwipeItem> items;
};
struct InvokedArgs {
    IInspectable control;
};
struct Parts {
    NodePtr left, right, content;  // the two strips and the Border the Content sits in
    media::TranslateTransform shift{nullptr};
    bool pressed = false;
    double press_x = 0;  // where the press was, less the offset it found
    double moved = 0;    // how far the pointer went since the press
    double offset = 0;  // > 0 shows the left items, < 0 the right ones
    std::vector<std::pair<NodePtr, muxc::SwipeItem>> shown;  // each strip cell and its item
};
Parts& parts_of(Node& control) { return state_of<Parts>(control); }

// The result can be null: count() turns that into 0 and show() skips the side.
muxc::SwipeItems items_of(Node& control, bool left) {
    return get_as<muxc::SwipeItems>(control, left ? P_SwipeControl_LeftItems : P_SwipeControl_RightItems);
}
std::size_t count(const muxc::SwipeItems& items) { return items ? state_of<ItemsData>(self(items)).items.size() : 0; }

// Shows the content shifted by `offset` and the cells of the edge it uncovers.
void show(Node& control, double offset) {
    auto& p = parts_of(control);
    // An unchanged offset needs no redraw, except when it is not 0 and no cells were built for it.
    if (offset == p.offset && (offset == 0 || !p.shown.empty())) return;
    p.offset = offset;
    p.shift.X(offset);
    p.shown.clear();
    for (bool left : {true, false}) {
        // Both strips are emptied on each pass, last child first so no other index shifts, because
        // a drag may have crossed zero and changed sides.
        Node& strip = left ? *p.left : *p.right;
        while (!strip.children.empty()) remove_child(strip, strip.children.size() - 1);
        // At offset 30 the left strip goes on and the right one is skipped; at 0 both stay empty.
        if (offset == 0 || (offset > 0) != left) continue;
        auto items = items_of(control, left);
        if (!items) continue;
        for (const auto& item : state_of<ItemsData>(self(items)).items) {
            muxc::Border cell;
            cell.Width(kItemWidth);
            // An item without a Background gets a brush with zero alpha. It paints nothing, but
            // XAML still hit-tests the cell, while a null brush would let taps beside the text
            // fall through.
            cell.Background(item.Background() ? item.Background()
                                              : media::Brush(media::SolidColorBrush(Windows::UI::Color{})));
            muxc::TextBlock text;
            text.Text(item.Text());
            text.HorizontalAlignment(mux::HorizontalAlignment::Center);
            text.VerticalAlignment(mux::VerticalAlignment::Center);
            if (auto fg = item.Foreground()) text.Foreground(fg);
            cell.Child(text);
            insert_child(strip, strip.children.size(), cell.node());
            // tapped() finds the item through this pair, so each inserted cell must be recorded.
            p.shown.emplace_back(cell.node(), item);
        }
    }
}

// Closing comes first, so a handler finds the offset already at 0. show() also clears
// Parts::shown, so the item passed in must not be a reference into that vector.
void invoke(Node& control, const muxc::SwipeItem& item) {
    show(control, 0);
    raise_with(self(item), "Invoked", muxc::SwipeItemInvokedEventArgs::class_info(),
               [&](Node& args) { state_of<InvokedArgs>(args).control = handle_of(control.me.lock()); });
}

void pointer(Node& control, std::string_view event, const IInspectable& args) {
    auto& p = parts_of(control);
    auto& e = self(args).event;
    if (event == "PointerPressed") {
        // A press without the left button leaves pressed false, and the moves and release after it
        // are ignored.
        p.pressed = e.buttons.IsLeftButtonPressed;
        // Lets a drag start on an open control without a jump: at offset 136 a press at x = 200
        // stores 64, and the same x on the next move gives 200 - 64 = 136 again.
        p.press_x = e.x - p.offset;
        p.moved = 0;
        return;
    }
    if (!p.pressed) return;
    double wanted = e.x - p.press_x;
    // Until the slop is passed p.offset is still the one found at the press, so this measures the
    // distance from there. Keeping the maximum stops a drag that returns to its start from
    // counting as a click.
    p.moved = std::max(p.moved, std::abs(wanted - p.offset));
    auto limit = [&](bool left) { return static_cast<double>(count(items_of(control, left))) * kItemWidth; };
    // Clamped to the width of that side's cells: with two left items a pull of 200 gives 136. A
    // side without items has limit 0 and does not open.
    double offset = wanted > 0 ? std::min(wanted, limit(true)) : std::max(wanted, -limit(false));
    if (event == "PointerMoved") {
        if (p.moved >= kClickSlop) show(control, offset);
        return;
    }
    p.pressed = false;
    if (p.moved < kClickSlop) return;  // a click; the cells answer taps
    bool left = offset > 0;
    double full = limit(left);
    // A release short of half way closes: with two items full is 136, so 60 closes and 80 goes on.
    // The test for 0 also ensures that the list read below exists and has a front item.
    if (full == 0 || std::abs(offset) < full / 2) return show(control, 0);
    auto items = items_of(control, left);
    if (get_as<muxc::SwipeMode>(self(items), P_SwipeItems_Mode) == muxc::SwipeMode::Execute)
        return invoke(control, state_of<ItemsData>(self(items)).items.front());
    show(control, left ? full : -full);
}

void tapped(Node& control, const IInspectable& args) {
    NodePtr hit = self(args).event.source.node();
    auto& p = parts_of(control);
    // Climbs from the element that was hit to find the cell around it. The item is passed as a new
    // handle because invoke() empties p.shown and would destroy the one referred to here;
    // returning at once also ends the loop over that vector.
    for (auto& [cell, item] : p.shown)
        for (NodePtr n = hit; n && n.get() != &control; n = parent_of(*n))
            if (n == cell) return invoke(control, muxc::SwipeItem(item));
    // A tap on the content puts it back over the actions.
    show(control, 0);
}

}  // namespace impl::swipe

namespace Microsoft::UI::Xaml::Controls {

SwipeItem::SwipeItem() : DependencyObject(take_node, make_node(class_info())) {}
YAT_XAML_EVENT_IMPL_SENT_AS(SwipeItem, InvokedHandler, SwipeItem, SwipeItemInvokedEventArgs, Invoked)
Controls::SwipeControl SwipeItemInvokedEventArgs::SwipeControl() const {
    return state_of<swipe::InvokedArgs>(self(*this)).control.as<Controls::SwipeControl>();
}

SwipeItems::SwipeItems() : DependencyObject(take_node, make_node(class_info())) {}
std::uint32_t SwipeItems::Size() const {
    return static_cast<std::uint32_t>(state_of<swipe::ItemsData>(self(*this)).items.size());
}
SwipeItem SwipeItems::GetAt(std::uint32_t index) const {
    auto& items = state_of<swipe::ItemsData>(self(*this)).items;
    if (index >= items.size()) throw hresult_error(E_BOUNDS);
    return items[index];
}
void SwipeItems::Append(const SwipeItem& item) const {
    // show() calls methods on each item without a test, so null must not get into the list.
    if (!item) throw hresult_error(E_INVALIDARG);
    state_of<swipe::ItemsData>(self(*this)).items.push_back(item);
}
void SwipeItems::RemoveAt(std::uint32_t index) const {
    auto& items = state_of<swipe::ItemsData>(self(*this)).items;
    if (index >= items.size()) throw hresult_error(E_BOUNDS);
    items.erase(items.begin() + index);
}
void SwipeItems::Clear() const { state_of<swipe::ItemsData>(self(*this)).items.clear(); }

SwipeControl::SwipeControl() : ContentControl(take_node, make_node(class_info())) {
    auto& p = swipe::parts_of(*node_);
    Grid grid;
    StackPanel left, right;
    left.Orientation(Orientation::Horizontal);
    left.HorizontalAlignment(HorizontalAlignment::Left);
    right.Orientation(Orientation::Horizontal);
    right.HorizontalAlignment(HorizontalAlignment::Right);
    Border content;
    p.shift = Media::TranslateTransform();
    content.RenderTransform(p.shift);
    // The strips lie above the content: only the edge the content slid away from shows one.
    for (UIElement e : {UIElement(content), UIElement(left), UIElement(right)}) grid.Children().Append(e);
    p.left = left.node(), p.right = right.node(), p.content = content.node();
    set_single_child(*node_, grid.node());
    set_composite_content_host(*node_, content.node());
    // The handlers are stored on the node they use, so they hold it weakly; a strong pointer would
    // be a cycle that keeps the control alive.
    std::weak_ptr<Node> weak = node_;
    for (const char* event : {"PointerPressed", "PointerMoved", "PointerReleased"})
        add_handler(*node_, event, [weak, event](const IInspectable&, const IInspectable& args) {
            if (NodePtr control = weak.lock()) swipe::pointer(*control, event, args);
        }, true);
    add_handler(*node_, "Tapped", [weak](const IInspectable&, const IInspectable& args) {
        if (NodePtr control = weak.lock()) swipe::tapped(*control, args);
    });
}
void SwipeControl::Close() const {
    Node& n = self(*this);
    take_member_fault(n, "Close");
    swipe::show(n, 0);
}

}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
