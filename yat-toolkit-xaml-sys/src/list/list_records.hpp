// The native list's records: one `WinuiList` per list and one `WinuiListCell`
// per pooled cell, shared between the list map (or the pool) and the event
// handlers, which hold weak references and upgrade them for one event.
//
// The list map owns a list from `yat_winui_list_new` to `yat_winui_list_release`;
// release clears `handle` first, so no callback fires afterwards even while XAML
// still raises events. The trap: the element factory grows the cell pool, and
// every callback may call back into the list, so never iterate `cells` across
// a callback; take a copy first.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/navigation.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::xaml::list {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

struct WinuiListCell {
    bool header_kind = false;
    muxc::Border header_element{nullptr};
    muxc::ItemContainer container{nullptr};
    muxc::SwipeControl swipe{nullptr};
    muxc::Canvas content{nullptr};
    muxc::MenuFlyout menu{nullptr};
    // The collections the next commit shows; those shown stay until then.
    muxc::SwipeItems leading{nullptr};
    muxc::SwipeItems trailing{nullptr};
    void* handle = nullptr;  // of `content`
    std::int32_t row = -1;
    std::uint64_t generation = 0;
    bool handed_out = false;  // to the repeater, which prepares it at its row next

    WinuiListCell() = default;
    WinuiListCell(const WinuiListCell&) = delete;
    WinuiListCell& operator=(const WinuiListCell&) = delete;
    ~WinuiListCell();
    // The element the repeater holds: the header Border or the ItemContainer.
    mux::FrameworkElement root() const;
};

struct WinuiListCallbacks {
    YatWinuiListRefreshFn request_refresh = nullptr;
    YatWinuiListRowEventFn row_event = nullptr;
    YatWinuiListRequestActionsFn request_actions = nullptr;
    YatWinuiListActionInvokedFn action_invoked = nullptr;
    YatWinuiListReorderTargetFn reorder_target = nullptr;
    YatWinuiListMoveRowFn move_row = nullptr;
    YatWinuiListRefreshFn scroll_began = nullptr;
};

struct WinuiList {
    muxc::ScrollViewer scroll_viewer{nullptr};
    muxc::ItemsRepeater repeater{nullptr};
    muxc::StackLayout layout{nullptr};
    std::vector<std::shared_ptr<WinuiListCell>> cells;
    std::set<std::int32_t> selected_rows;
    void* handle = nullptr;
    std::int32_t row_count = 0;
    // The row the keys act from: a tapped row, the last row the keys moved to,
    // or the selected row the list was entered at; -1 for none.
    std::int32_t focus_row = -1;
    // The pending reveal: -2 none, -1 the last row.
    std::int32_t reveal_row = -2;
    bool reveal_minimal = false;
    std::int32_t reveal_alignment = 1;
    bool reveal_animated = false;
    // A keyboard move asked for the reveal: only then does the row take focus.
    bool reveal_takes_focus = false;
    std::set<std::int32_t> footer_rows;
    // The header or footer rows changed since the row count was last set: a
    // realised cell may be of the wrong kind for its row.
    bool row_kinds_changed = false;
    ::xaml::event_token retry_frame{};
    ::xaml::event_token animation_frame{};
    std::weak_ptr<WinuiListCell> drag_source;
    std::uint64_t drag_generation = 0;
    double row_height = 44.0;
    std::set<std::int32_t> header_rows;
    double header_height = 44.0;
    // The pinned-header overlay, built by the first `yat_winui_list_headers`.
    muxc::Border pinned_border{nullptr};
    muxc::Canvas pinned_host{nullptr};
    mux::Media::TranslateTransform pinned_translate{nullptr};
    mux::Media::RectangleGeometry pinned_clip{nullptr};
    void* pinned_handle = nullptr;
    bool pinned_placed = false;
    std::int32_t pinned_row = -1;
    std::int32_t pinned_content_row = -1;
    double pinned_content_height = 0.0;
    bool selectable = false;
    bool activatable = false;
    bool reorderable = false;
    bool binding = false;
    WinuiListCallbacks callbacks;
    std::uint64_t user_scroll_tick = 0;
    double user_scroll_offset = 0.0;
    bool touch_active = false;
    bool bar_hooked = false;
    bool reveal_animating = false;
    std::uint64_t last_view_change = 0;
    std::uint64_t reveal_request_time = 0;

    WinuiList() = default;
    WinuiList(const WinuiList&) = delete;
    WinuiList& operator=(const WinuiList&) = delete;
    ~WinuiList();
};

using ListPtr = std::shared_ptr<WinuiList>;
using CellPtr = std::shared_ptr<WinuiListCell>;

// By list handle; the lists of the UI thread.
std::map<void*, ListPtr>& list_map();
// The list of a handle, or null.
ListPtr find_list(void* handle);
// The cell whose content host has that handle, or null.
CellPtr find_cell(const WinuiList& list, void* cell_handle);

std::uint64_t now_ms();
bool ctrl_down();
bool shift_down();
bool is_header_row(const WinuiList& list, std::int32_t row);
// The repeater's items are the rows' kinds, each boxed on its own: a cell of
// the kind is made for it, and follows it as rows come and go before it.
inline constexpr std::int32_t kRowKind = 0, kHeaderKind = 1;
::xaml::IInspectable row_item(const WinuiList& list, std::int32_t row);
// Calls `request_refresh` unless the list was released.
void request_refresh(const WinuiList& list);

// Builds a cell of that kind with its handlers and appends it to the pool.
CellPtr make_cell(const ListPtr& list, bool header_kind);
// The list's keyboard handler (PreviewKeyDown of its scroll viewer).
void handle_list_key(const ListPtr& list, const mux::Input::KeyRoutedEventArgs& args);

// Reveal, pinned header and scrolling (list_reveal.cpp).
void reveal(const ListPtr& list);
void cancel_reveal(WinuiList& list);
void unregister_frames(WinuiList& list);
void update_pinned_header(const ListPtr& list);
void hook_bar(const ListPtr& list);
void build_pinned_overlay(WinuiList& list);
void note_user_scroll(WinuiList& list);

}  // namespace yat::xaml::list
