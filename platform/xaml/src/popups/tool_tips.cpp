// Tool tips over the island: which element's tip the pointer rests on, the
// rest's timer, and the tip's popup, placed by the pointer.
#include "popups/tool_tips.hpp"

#include <algorithm>

#include "layout/layout.hpp"
#include "model/properties.hpp"
#include "navigation/composites.hpp"
#include "popups/menus.hpp"
#include "render/render.hpp"
#include "render/theme_look.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/messages.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace xaml::impl {
namespace {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;

// The island window's timer for the rest; the frame ticks have a timer of
// their own. A shown tip needs none: what ends it comes as input, a frame or
// the window's deactivation.
constexpr UINT_PTR kTipTimer = 0x7071;
// A tip stands this far above the pointer's hot spot, or this far below it
// (clear of the arrow) where there is no room above; it wraps past kMaxWidth.
constexpr double kAbovePointer = 10, kBelowPointer = 22, kMaxWidth = 320;

struct ToolTipState {
    std::weak_ptr<Node> owner;  // the element with a tip the pointer is on
    NodePtr popup, text;
    double x = 0, y = 0;  // where the pointer rests
    bool shown = false;
    bool resting = false;  // the rest's timer is set
    bool dismissed = false;  // the owner's tip stays away until the pointer is on another element
};
ToolTipState& tip_of(Node& island) { return state_of<ToolTipState>(island); }

hstring first_text(const Node& n) {
    if (class_is(n, muxc::TextBlock::class_info())) return get_as<hstring>(n, P_TextBlock_Text);
    for (const NodePtr& child : n.children)
        if (hstring words = first_text(*child); !words.empty()) return words;
    return {};
}

// A tip's words: a string, or the first text an element shows.
hstring words_of(const IInspectable& tip) {
    if (!tip) return {};
    Value value = unbox(tip);
    if (const auto* words = std::get_if<hstring>(&value)) return *words;
    return std::holds_alternative<IInspectable>(value) ? first_text(*tip.node()) : hstring{};
}

hstring tip_words(const Node& element) {
    if (hstring set = words_of(get_as<IInspectable>(element, P_ToolTipService_ToolTip)); !set.empty()) return set;
    if (class_is(element, muxc::NavigationViewItem::class_info())) return words_of(nav_place_hidden_name(element));
    return {};
}

// The element the pointer is on whose tip would show: the innermost one with words.
NodePtr tip_owner(const NodePtr& hit) {
    for (NodePtr n = hit; n; n = parent_of(*n))
        if (!tip_words(*n).empty()) return n;
    return nullptr;
}

void hide_tip(Node& island) {
    ToolTipState& s = tip_of(island);
    if (HWND window = island_data(island).window; window && s.resting) KillTimer(window, kTipTimer);
    s.resting = false;
    if (!s.shown) return;
    s.shown = false;
    set_local(*s.popup, P_Popup_IsOpen, false);
    note_picture_change();
}

// The popup a tip shows in, made on first use: a flyout's frame round wrapped
// text, which the pointer passes through.
void build_tip(ToolTipState& s) {
    if (s.popup) return;
    muxc::TextBlock text;
    text.FontSize(12);
    text.TextWrapping(mux::TextWrapping::Wrap);
    text.MaxWidth(kMaxWidth);
    s.text = text.node();
    NodePtr frame = make_popup_frame(s.text, mux::Thickness{8, 5, 8, 7});
    set_local(*frame, P_Border_CornerRadius, mux::CornerRadius{4, 4, 4, 4});
    set_local(*frame, P_UIElement_IsHitTestVisible, false);
    s.popup = make_node(prim::Popup::class_info());
    set_single_child(*s.popup, frame);
}

void show_tip(Node& island) {
    ToolTipState& s = tip_of(island);
    IslandData& d = island_data(island);
    NodePtr owner = s.owner.lock();
    if (!owner || !owner->live || s.dismissed || !d.content) return;
    build_tip(s);
    NodePtr frame = single_child(*s.popup);
    set_local(*s.text, P_TextBlock_Text, tip_words(*owner));
    // In its owner's theme, wherever the popup hangs.
    set_local(*frame, P_FrameworkElement_RequestedTheme, std::int64_t{actual_dark(*owner) ? 2 : 1});
    measure(*frame, kInfinity, kInfinity);
    const double w = frame->layout.desired_w, h = frame->layout.desired_h;
    const double island_w = d.content->layout.w, island_h = d.content->layout.h;
    double x = std::clamp(s.x - w / 2, 0.0, std::max(0.0, island_w - w));
    double y = s.y - kAbovePointer - h;
    if (y < 0) y = s.y + kBelowPointer;
    y = std::clamp(y, 0.0, std::max(0.0, island_h - h));
    set_local(*s.popup, P_Popup_HorizontalOffset, x);
    set_local(*s.popup, P_Popup_VerticalOffset, y);
    s.popup->island = island.me;
    s.shown = true;
    set_local(*s.popup, P_Popup_IsOpen, true);
    note_picture_change();
}

void rest_ended(HWND window, UINT, UINT_PTR, DWORD) {
    KillTimer(window, kTipTimer);
    NodePtr island = island_of_window(window);
    if (!island) return;
    tip_of(*island).resting = false;
    report_failures([&] { show_tip(*island); });
}

}  // namespace

void tool_tip_pointer(Node& island, const NodePtr& hit, double x, double y) {
    ToolTipState& s = tip_of(island);
    NodePtr owner = tip_owner(hit);
    NodePtr had = s.owner.lock();
    // An owner gone from the tree (by a sync, a timer) is left like any other:
    // its tip goes, even when the pointer is now on no tip at all.
    if (had && !had->live) had = nullptr;
    if (owner == had && (owner || !s.shown)) {
        // A tip that shows stays where it came; one still waiting waits for the pointer to rest.
        if (s.shown || s.dismissed || !owner) return;
    } else {
        hide_tip(island);
        s.owner = owner;
        s.dismissed = false;
        if (!owner) return;
    }
    s.x = x;
    s.y = y;
    if (HWND window = island_data(island).window)
        s.resting = SetTimer(window, kTipTimer, GetDoubleClickTime(), &rest_ended) != 0;
}

void dismiss_tool_tip(Node& island) {
    ToolTipState& s = tip_of(island);
    hide_tip(island);
    // Also with its owner gone: the tip it left still goes.
    s.dismissed = true;
}

}  // namespace xaml::impl
