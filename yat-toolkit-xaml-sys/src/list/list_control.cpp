// The native list: creation, the element factory through which the repeater
// realises and recycles cells, and the list-level scroll handlers.
#include <utility>

#include "host/guard.hpp"
#include "list/list_records.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/messages.hpp"

namespace yat::xaml::list {

namespace {

using ::xaml::IInspectable;

// Finds a cell by its root, which is the border for a header and the container otherwise. Callers
// ignore an element that matches no cell.
CellPtr cell_of(const WinuiList& list, const mux::UIElement& element) {
    for (const CellPtr& cell : list.cells)
        if (mux::UIElement(cell->root()) == element) return cell;
    return nullptr;
}

// The repeater's factory; it holds the list weakly, so it never keeps it alive.
struct WinuiListFactory : ::xaml::implements<WinuiListFactory, muxc::IElementFactory> {
    explicit WinuiListFactory(std::weak_ptr<WinuiList> owner) : list(std::move(owner)) {}

    // The item is the row's kind; the row is the index the repeater prepares the cell at.
    mux::UIElement GetElement(const muxc::ElementFactoryGetArgs& args) override {
        ListPtr owner = list.lock();
        if (!owner) return nullptr;
        // The boxed number comes from row_item, so a footer row also asks for a header cell.
        const bool header = ::xaml::unbox_value<std::int32_t>(args.Data()) == kHeaderKind;
        CellPtr cell;
        // A free cell has no row and is not handed out. The second test covers the gap between
        // this call and ElementPrepared, when the row is still -1 and a second request could
        // otherwise receive the same cell.
        for (const CellPtr& candidate : owner->cells)
            if (candidate->row < 0 && !candidate->handed_out && candidate->header_kind == header) {
                cell = candidate;
                break;
            }
        if (!cell) cell = make_cell(owner, header);
        cell->handed_out = true;
        // Each handing out starts a new generation, so that a size answered for the cell's earlier
        // row is dropped by yat_winui_list_set_cell_size.
        ++cell->generation;
        // The cell may still have the height its last row was given, so it starts again from the
        // list's current one.
        if (header)
            cell->header_element.Height(owner->header_height);
        else
            cell->container.Height(owner->row_height);
        return cell->root();
    }

    void RecycleElement(const muxc::ElementFactoryRecycleArgs& args) override {
        ListPtr owner = list.lock();
        if (!owner) return;
        CellPtr cell = cell_of(*owner, args.Element());
        if (!cell) return;
        // Unbound before the swipe and menu are closed, so that row handlers raised by closing
        // them find row -1 and do nothing.
        cell->row = -1;
        cell->handed_out = false;
        ++cell->generation;
        if (!cell->header_kind) {
            cell->swipe.Close();
            cell->menu.Hide();
            // The actions belong to the row that left. Kept, they would appear on the next row
            // shown by this cell.
            cell->menu.Items().Clear();
            cell->swipe.LeftItems(muxc::SwipeItems{nullptr});
            cell->swipe.RightItems(muxc::SwipeItems{nullptr});
        }
        if (owner->handle != nullptr && owner->callbacks.request_refresh != nullptr)
            owner->callbacks.request_refresh(owner->handle);
    }

    std::weak_ptr<WinuiList> list;
};

// A cell shows the row at its index, from when it is prepared there and as
// rows added or taken out before it move it along.
void place_cell(WinuiList& list, const mux::UIElement& element, std::int32_t row) {
    CellPtr cell = cell_of(list, element);
    if (!cell) return;
    // The generation is left alone: a cell moved from row 5 to 6 by an insertion still shows the
    // same content, so a size under way for it remains valid.
    cell->row = row;
    cell->handed_out = false;
    if (!cell->header_kind) {
        // The flag keeps this write from being reported as a user's selection. During
        // yat_winui_list_shift_rows the selected rows are shifted before the source changes, so
        // looking up the new index here gives the right state.
        list.binding = true;
        cell->container.IsSelected(list.selected_rows.contains(row));
        list.binding = false;
    }
    request_refresh(list);
}

void report_scroll_began(const WinuiList& list) {
    if (list.handle != nullptr && list.callbacks.scroll_began != nullptr) list.callbacks.scroll_began(list.handle);
}

void attach_list_handlers(const ListPtr& list) {
    // The list owns the viewer and the repeater, and they own the handlers, so these capture it
    // weakly.
    std::weak_ptr<WinuiList> weak = list;
    list->repeater.ElementPrepared([weak](const muxc::ItemsRepeater&, const muxc::ItemsRepeaterElementPreparedEventArgs& args) {
        if (ListPtr l = weak.lock()) place_cell(*l, args.Element(), args.Index());
    });
    list->repeater.ElementIndexChanged(
        [weak](const muxc::ItemsRepeater&, const muxc::ItemsRepeaterElementIndexChangedEventArgs& args) {
            if (ListPtr l = weak.lock()) place_cell(*l, args.Element(), args.NewIndex());
        });
    const muxc::ScrollViewer& viewer = list->scroll_viewer;
    viewer.ViewChanged([weak](const IInspectable&, const muxc::ScrollViewerViewChangedEventArgs& args) {
        ListPtr l = weak.lock();
        if (!l || l->handle == nullptr) return;
        const std::uint64_t now = now_ms();
        const double offset = l->scroll_viewer.VerticalOffset();
        // Counts a movement as the user's when it follows a noted wheel turn or key closely. Noted
        // at tick 1000 with offset 200, a change to 248 at tick 1100 is reported, but one at 1300
        // is not. A wheel turn at the list's end moves nothing and reports nothing.
        if (l->user_scroll_tick != 0 && now - l->user_scroll_tick < 250 &&
            std::abs(offset - l->user_scroll_offset) > 0.5) {
            // Cleared so that one note yields at most one report, however many view changes follow
            // it.
            l->user_scroll_tick = 0;
            report_scroll_began(*l);
        }
        if (l->reveal_animating) {
            if (!args.IsIntermediate()) {
                // The last view change ends the animation. The request time starts anew, so
                // yat_winui_list_settling gives a reveal still pending up to another 1000 ms.
                l->reveal_animating = false;
                l->reveal_request_time = now;
                if (l->animation_frame) {
                    // Passing the token removes the per-frame handler, and the emptied token keeps
                    // it from being removed twice.
                    mux::Media::CompositionTarget::Rendering(l->animation_frame);
                    l->animation_frame = {};
                }
            } else {
                // Shows that the animation still moves: settling gives up on it after 500 ms
                // without such a change.
                l->last_view_change = now;
            }
        }
        update_pinned_header(l);
        request_refresh(*l);
    });
    viewer.SizeChanged([weak](const IInspectable&, const mux::SizeChangedEventArgs&) {
        ListPtr l = weak.lock();
        if (!l || l->handle == nullptr) return;
        update_pinned_header(l);
        request_refresh(*l);
    });
    // Loaded is raised each time the viewer enters the tree, so hook_bar can run more than once
    // for a list.
    viewer.Loaded([weak](const IInspectable&, const mux::RoutedEventArgs&) {
        ListPtr l = weak.lock();
        if (!l || l->handle == nullptr) return;
        hook_bar(l);
        request_refresh(*l);
    });
    // The final true asks for handled events as well. The viewer handles the wheel itself to
    // scroll, so a plain subscription could miss it.
    viewer.AddHandler(
        mux::UIElement::PointerWheelChangedEvent(),
        [weak](const IInspectable&, const mux::Input::PointerRoutedEventArgs& args) {
            ListPtr l = weak.lock();
            if (!l || l->handle == nullptr) return;
            const auto point = args.GetCurrentPoint(l->scroll_viewer);
            const auto modifiers = static_cast<std::uint32_t>(args.KeyModifiers());
            const auto control = static_cast<std::uint32_t>(::xaml::Windows::System::VirtualKeyModifiers::Control);
            // Ctrl+wheel is left to zooming; a horizontal notch does not move the rows.
            const auto properties = point.Properties();
            if (properties.MouseWheelDelta != 0 && !properties.IsHorizontalMouseWheel && (modifiers & control) == 0)
                note_user_scroll(*l);
        },
        true);
    // Touch and pen presses set the flag and mouse presses do not, so a manipulation can be told
    // from scrolling of other origin.
    viewer.AddHandler(
        mux::UIElement::PointerPressedEvent(),
        [weak](const IInspectable&, const mux::Input::PointerRoutedEventArgs& args) {
            if (ListPtr l = weak.lock())
                if (args.GetCurrentPoint(nullptr).PointerDeviceType() != ::xaml::Microsoft::UI::Input::PointerDeviceType::Mouse)
                    l->touch_active = true;
        },
        true);
    viewer.AddHandler(
        mux::UIElement::PointerReleasedEvent(),
        [weak](const IInspectable&, const mux::Input::PointerRoutedEventArgs&) {
            if (ListPtr l = weak.lock()) l->touch_active = false;
        },
        true);
    // Touch scrolling is reported at once from here, without the noted tick that wheel and keys
    // need.
    viewer.DirectManipulationStarted([weak](const IInspectable&, const IInspectable&) {
        ListPtr l = weak.lock();
        if (l && l->touch_active) report_scroll_began(*l);
    });
    // Once a manipulation takes over the pointer, its release may not arrive, so the flag is
    // cleared here too.
    viewer.DirectManipulationCompleted([weak](const IInspectable&, const IInspectable&) {
        if (ListPtr l = weak.lock()) l->touch_active = false;
    });
    // The preview event comes before the viewer's own key handling, so a key marked handled does
    // not scroll the list a second time.
    viewer.PreviewKeyDown([weak](const IInspectable&, const mux::Input::KeyRoutedEventArgs& args) {
        if (ListPtr l = weak.lock()) handle_list_key(l, args);
    });
    // Entered as one tab stop, the list takes the keys at its selected row; with
    // none selected, at no row yet.
    viewer.GotFocus([weak](const IInspectable&, const mux::RoutedEventArgs& args) {
        ListPtr l = weak.lock();
        // GotFocus bubbles, so focus taken inside a row arrives here too and must not reset the
        // focus row.
        if (!l || args.OriginalSource() != IInspectable(l->scroll_viewer)) return;
        // The set is ordered, so a selection of rows 3 and 7 starts the keys at 3.
        l->focus_row = l->selected_rows.empty() ? -1 : *l->selected_rows.begin();
    });
}

// Builds the controls and stores the settings that make_cell later reads. No handle or handler
// exists yet; yat_winui_list_new adds both, and catches what is thrown here.
ListPtr build_list(double row_height, bool selectable, bool activatable, bool reorderable,
                   const WinuiListCallbacks& callbacks) {
    auto list = std::make_shared<WinuiList>();
    list->scroll_viewer = muxc::ScrollViewer();
    list->repeater = muxc::ItemsRepeater();
    list->layout = muxc::StackLayout();
    list->row_height = row_height;
    list->selectable = selectable;
    list->activatable = activatable;
    list->reorderable = reorderable;
    list->callbacks = callbacks;
    list->layout.Orientation(muxc::Orientation::Vertical);
    list->repeater.Layout(list->layout);
    list->repeater.ItemTemplate(::xaml::make<WinuiListFactory>(std::weak_ptr<WinuiList>(list)));
    // Half the platform's default: fewer cells realised outside the viewport.
    list->repeater.VerticalCacheLength(1.0);
    // With horizontal scrolling disabled, the rows are measured at the viewport's width, which
    // lets them stretch to it.
    list->scroll_viewer.HorizontalScrollMode(muxc::ScrollMode::Disabled);
    list->scroll_viewer.HorizontalScrollBarVisibility(muxc::ScrollBarVisibility::Disabled);
    list->scroll_viewer.VerticalScrollMode(muxc::ScrollMode::Enabled);
    list->scroll_viewer.VerticalScrollBarVisibility(muxc::ScrollBarVisibility::Auto);
    list->scroll_viewer.Content(list->repeater);
    list->scroll_viewer.IsTabStop(true);
    // One tab stop: the viewer takes the arrows and moves the row focus itself.
    list->scroll_viewer.TabFocusNavigation(mux::Input::KeyboardNavigationMode::Once);
    return list;
}

}  // namespace

WinuiListCell::~WinuiListCell() { release_handle(handle); }

// The kind is fixed when the cell is made, so the root stays the same element and cell_of can
// compare by it.
mux::FrameworkElement WinuiListCell::root() const {
    if (header_kind) return header_element;
    return container;
}

WinuiList::~WinuiList() { release_handle(pinned_handle); }

std::map<void*, ListPtr>& list_map() {
    // Each thread has its own map, so a handle is found only on the thread that created its list.
    // The map's pointer keeps the list alive until yat_winui_list_release erases it.
    static thread_local std::map<void*, ListPtr> map;
    return map;
}

// Returns a strong pointer, so an operation can finish on its list even if a callback releases it
// meanwhile.
ListPtr find_list(void* handle) {
    if (handle == nullptr) return nullptr;
    auto found = list_map().find(handle);
    return found == list_map().end() ? nullptr : found->second;
}

CellPtr find_cell(const WinuiList& list, void* cell_handle) {
    if (cell_handle == nullptr) return nullptr;
    for (const CellPtr& cell : list.cells)
        if (cell->handle == cell_handle) return cell;
    return nullptr;
}

std::uint64_t now_ms() { return ::GetTickCount64(); }
// GetKeyState sets the high bit while the key is down, which makes the short result negative.
bool ctrl_down() { return ::GetKeyState(VK_CONTROL) < 0; }
bool shift_down() { return ::GetKeyState(VK_SHIFT) < 0; }

void request_refresh(const WinuiList& list) {
    if (list.handle != nullptr && list.callbacks.request_refresh != nullptr) list.callbacks.request_refresh(list.handle);
}

bool is_header_row(const WinuiList& list, std::int32_t row) {
    // Footers count with headers here: both use header cells and both are passed over by the arrow
    // keys.
    return list.header_rows.contains(row) || list.footer_rows.contains(row);
}

::xaml::IInspectable row_item(const WinuiList& list, std::int32_t row) {
    // Each call makes a new box. RowItems stores the result, because the repeater recognises a row
    // by its item object.
    return ::xaml::box_value(is_header_row(list, row) ? kHeaderKind : kRowKind);
}

void note_user_scroll(WinuiList& list) {
    list.user_scroll_tick = now_ms();
    list.user_scroll_offset = list.scroll_viewer.VerticalOffset();
}

}  // namespace yat::xaml::list

namespace yat::xaml::body {

void* yat_winui_list_new(double row_height, int32_t selectable, int32_t activatable, int32_t reorderable,
                         YatWinuiListRefreshFn request_refresh, YatWinuiListRowEventFn row_event,
                         YatWinuiListRequestActionsFn request_actions, YatWinuiListActionInvokedFn action_invoked,
                         YatWinuiListReorderTargetFn reorder_target, YatWinuiListMoveRowFn move_row,
                         YatWinuiListRefreshFn scroll_began) {
    using namespace list;
    // Declared outside the try block so that the handler can undo a half-made list.
    ListPtr made;
    void* handle = nullptr;
    try {
        made = build_list(row_height, selectable != 0, activatable != 0, reorderable != 0,
                          {request_refresh, row_event, request_actions, action_invoked, reorder_target, move_row,
                           scroll_began});
        handle = box_element(made->scroll_viewer);
        if (handle == nullptr) return nullptr;
        // Set before the handlers are attached, since most of them do nothing while the handle is
        // null.
        made->handle = handle;
        attach_list_handlers(made);
    } catch (...) {
        // A failed creation answers null and leaves nothing behind in the map.
        if (made) made->handle = nullptr;
        release_handle(handle);
        return nullptr;
    }
    // A handle record freed earlier may come back at the same address: the stale
    // list must not answer for the new one.
    if (auto stale = list_map().find(handle); stale != list_map().end()) stale->second->handle = nullptr;
    // Entered last, when creation has succeeded. Where a stale list sat under this handle, the
    // assignment drops the map's reference to it.
    list_map()[handle] = made;
    return handle;
}

}  // namespace yat::xaml::body
