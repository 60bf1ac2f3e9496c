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

// The island window's timer for the rest, then for watching the shown tip's
// window; the frame ticks have a timer of their own.
constexpr UINT_PTR kTipTimer = 0x7071;
// How often a shown tip looks whether its window is still the foreground one:
// the island hears nothing of its window going to the background.
constexpr UINT kWatchMs = 100;
// A tip stands this far above the pointer's hot spot, or this far below it
// (clear of the arrow) where there is no room above; it wraps past kMaxWidth.
constexpr double kAbovePointer = 10, kBelowPointer = 22, kMaxWidth = 320;

struct ToolTipState {
    std::weak_ptr<Node> owner;  // the element with a tip the pointer is on
    NodePtr popup, text;
    double x = 0, y = 0;  // where the pointer rests
    bool shown = false;
    HWND foreground = nullptr;  // the foreground window when the tip came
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
    if (HWND window = island_data(island).window) KillTimer(window, kTipTimer);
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
    s.foreground = GetForegroundWindow();
    set_local(*s.popup, P_Popup_IsOpen, true);
    note_picture_change();
}

void watch_tip(HWND window, UINT, UINT_PTR, DWORD) {
    NodePtr island = island_of_window(window);
    if (island && GetForegroundWindow() != tip_of(*island).foreground)
        report_failures([&] { dismiss_tool_tip(*island); });
}

void rest_ended(HWND window, UINT, UINT_PTR, DWORD) {
    KillTimer(window, kTipTimer);
    NodePtr island = island_of_window(window);
    if (!island) return;
    report_failures([&] { show_tip(*island); });
    if (tip_of(*island).shown) SetTimer(window, kTipTimer, kWatchMs, &watch_tip);
}

}  // namespace

void tool_tip_pointer(Node& island, const NodePtr& hit, double x, double y) {
    ToolTipState& s = tip_of(island);
    NodePtr owner = tip_owner(hit);
    if (owner == s.owner.lock()) {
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
    if (HWND window = island_data(island).window) SetTimer(window, kTipTimer, GetDoubleClickTime(), &rest_ended);
}

void dismiss_tool_tip(Node& island) {
    ToolTipState& s = tip_of(island);
    if (!s.owner.lock()) return;
    hide_tip(island);
    s.dismissed = true;
}

}  // namespace xaml::impl
