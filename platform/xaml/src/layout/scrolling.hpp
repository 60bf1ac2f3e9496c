// What scrolling and the lists share with layout, input and hosting: the
// scroll viewer's view, the classes that lay out their children themselves,
// and the frame step that moves views.
#pragma once

#include "model/node.hpp"
#include "yat/platform/xaml/lists.hpp"

namespace xaml::impl {

// The element a ContentControl shows its content in: the presenter of a
// ScrollViewer's template, the control itself otherwise.
Node& content_host(Node& control);

// A ScrollContentPresenter measures its content unbounded on each axis whose
// bar is not Disabled, and arranges it shifted by the view's offsets.
std::pair<double, double> measure_presenter(Node& presenter, double w, double h);
void arrange_presenter(Node& presenter, double w, double h);
// An ItemsRepeater realises what its scroll viewer's window needs (repeater.cpp).
std::pair<double, double> measure_repeater(Node& repeater, double w, double h);
void arrange_repeater(Node& repeater, double w, double h);
// A repeater that realises its first items realises only those in sight, and
// its cache after a frame has shown them: the frame a person waits for after
// a new list builds no row out of sight, as the platform fills its cache
// while idle. At the island's frame, before its layout: the caches due now
// are filled. While one waits, the island's frames go on.
void fill_repeater_caches(Node& island);
bool repeater_caches_waiting(Node& island);

// The part of `element`'s own coordinates that its nearest scroll viewer
// shows along one axis: where the viewport starts and its length. Empty when
// no scroll viewer holds the element.
struct ViewWindow {
    double start = 0;
    double length = 0;
};
std::optional<ViewWindow> view_window(const Node& element, bool vertical);

// A wheel notch reached a scroll viewer unhandled: scrolls kWheelStep per 120
// of delta when it can, and answers whether it did.
bool scroll_by_wheel(Node& viewer, int delta, bool horizontal);
inline constexpr double kWheelStep = 48;  // pixels
// How thick a scroll bar is, across the content's edge it lies over.
inline constexpr double kScrollBarThickness = 12;
// A key the focused element `from` left unhandled: the nearest scroll viewer
// around it (or itself) that can still move on the key's axis takes arrows
// (16 px), Page Up and Down (a viewport) and Home and End, as its own key
// handling does; in a text field (`in_text`) only the page keys. Answers whether one moved.
bool scroll_by_key(Node& from, WORD key, bool in_text);
// Focus moved to `element` from the keyboard: each scroll viewer around it shows it.
void bring_focus_into_view(Node& element);
// Where a scroll bar's thumb lies along the bar at `value`: its start, its
// length (the viewport's share of the extent) and how far it can travel.
struct ThumbSpan {
    double at = 0;
    double length = 0;
    double travel = 0;
};
ThumbSpan scroll_thumb(const Node& bar, double value);
// The same for a bar `length` long over a view of `viewport` that scrolls `range`.
ThumbSpan scroll_thumb(double length, double range, double viewport, double value);
// A press (WM_LBUTTONDOWN), drag (WM_MOUSEMOVE) or release (WM_LBUTTONUP) on a scroll bar.
void scroll_bar_pointer(Node& bar, UINT message, double x, double y);
// Whether the bar's thumb is held by a press.
bool scroll_bar_thumb_held(Node& bar);
// The island's frame: moves views due, lays out, then raises ViewChanged.
void scroll_frame(Node& island);
// Whether a view of the thread is still on its way: the islands keep their frames running.
bool views_moving();
// A step of a touch pan (direct_manipulation.cpp): the view moves there at once
// (clamped), with ViewChanging (IsInertial as given) and an intermediate ViewChanged.
void pan_view_step(Node& viewer, double h, double v, bool inertial);
// The last ViewChanged of a pan: the view is at rest.
void raise_view_settled(Node& viewer);
// True (and one refusal fewer) when a test asked the viewer to refuse its next ChangeView.
bool take_view_refusal(Node& viewer);

// The items of a control that keeps a container for each (ListView, ComboBox):
// every change makes or drops the item's container through the owner's hooks.
struct ItemStore final : Windows::Foundation::Collections::VectorStore<IInspectable> {
    using Inserted = void (*)(Node& owner, std::uint32_t index);
    using Removed = void (*)(Node& owner, std::uint32_t index, const IInspectable& gone);
    ItemStore(Inserted on_insert, Removed on_remove) : inserted(on_insert), removed(on_remove) {}
    std::weak_ptr<Node> owner;
    std::vector<IInspectable> items;
    Inserted inserted;
    Removed removed;
    std::uint32_t size() const override { return static_cast<std::uint32_t>(items.size()); }
    IInspectable get(std::uint32_t i) const override { return items[i]; }
    void insert(std::uint32_t i, const IInspectable& v) override {
        items.insert(items.begin() + i, v);
        if (NodePtr n = owner.lock()) inserted(*n, i);
    }
    void set(std::uint32_t i, const IInspectable& v) override {
        remove(i);
        insert(i, v);
    }
    void remove(std::uint32_t i) override {
        IInspectable gone = items[i];
        items.erase(items.begin() + i);
        if (NodePtr n = owner.lock()) removed(*n, i, gone);
    }
};

// A tap on an item container or list item (lists.cpp): selection and ItemClick.
void item_tapped(const NodePtr& hit, bool control_down);
// Whether a row of a list or a navigation pane is selected (lists.cpp).
bool row_selected(const Node& row);
// The container of an item: the item itself when it is a `container_class`,
// else a new one whose Content is the item (lists.cpp).
NodePtr container_for(const IInspectable& item, const ClassInfo& container_class);
// The arguments of a SelectionChanged raised by `source` (lists.cpp).
NodePtr selection_changed_args(const Node& source, const Windows::Foundation::Collections::IVector<IInspectable>& added,
                               const Windows::Foundation::Collections::IVector<IInspectable>& removed);

}  // namespace xaml::impl
