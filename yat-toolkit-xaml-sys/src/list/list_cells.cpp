// Row and header cells of the native list, their handlers (taps, focus,
// selection reports, action requests, drag reordering) and the list's keyboard.
#include <algorithm>

#include "host/guard.hpp"
#include "list/list_records.hpp"
#include "menus/context_request.hpp"
#include "yat/platform/xaml/transfer.hpp"

namespace yat::xaml::list {

namespace {

using ::xaml::IInspectable;
namespace dt = ::xaml::Windows::ApplicationModel::DataTransfer;
using VirtualKey = ::xaml::Windows::System::VirtualKey;

// Both alive, the list not released, the cell bound.
struct Upgraded {
    // Both references are strong, so the list and the cell outlive the handler that holds this
    // object, even when a callback releases the list midway.
    ListPtr list;
    CellPtr cell;
    // A pooled cell has row -1, so a late event from it is dropped here. The test is a snapshot: a
    // callback may release the list afterwards, which is why Drop looks at the handle again before
    // it moves a row.
    explicit operator bool() const { return list && cell && list->handle != nullptr && cell->row >= 0; }
};
Upgraded upgrade(const std::weak_ptr<WinuiList>& list, const std::weak_ptr<WinuiListCell>& cell) {
    return {list.lock(), cell.lock()};
}

// True when the source, or an element between it and the cell's container, is
// a control of the row's own content (a button, a field): that control keeps
// the event.
bool is_interactive_source(const IInspectable& source, const WinuiListCell& cell) {
    auto current = source.try_as<mux::DependencyObject>();
    const mux::DependencyObject container = cell.container;
    const mux::DependencyObject swipe = cell.swipe;
    // Walks up the visual tree from the event's source. A text block inside a button is no Control
    // itself, but its parent button is, so the answer is true. The swipe control is a Control on
    // the path of ordinary content, and without its exemption a tap on plain row content would
    // count as interactive.
    while (current) {
        if (current == container) return false;
        if (current != swipe && current.try_as<muxc::Control>()) return true;
        current = mux::Media::VisualTreeHelper::GetParent(current);
    }
    return false;
}

// The bits add up: Ctrl alone gives 1, Shift alone 2, both 3, neither 0. A tap or a moving key
// sends this sum, while other events send their own single value.
std::int32_t modifier_flags() { return (ctrl_down() ? 1 : 0) | (shift_down() ? 2 : 0); }

void report_row(const WinuiList& list, std::int32_t row, std::int32_t flags) {
    if (list.handle != nullptr && list.callbacks.row_event != nullptr) list.callbacks.row_event(list.handle, row, flags);
}

// Returns the row the source would move to. -1 stands for a missing callback or a released list,
// and callers take any negative answer as a refusal.
std::int32_t ask_reorder(const WinuiList& list, std::int32_t source, std::int32_t hovered) {
    if (list.handle == nullptr || list.callbacks.reorder_target == nullptr) return -1;
    return list.callbacks.reorder_target(list.handle, source, hovered);
}

void request_actions(const Upgraded& u) {
    if (u.list->callbacks.request_actions != nullptr)
        u.list->callbacks.request_actions(u.list->handle, u.cell->handle, u.cell->row);
}

void attach_row_handlers(const ListPtr& owner, const CellPtr& made) {
    // The cell owns the container and the container owns these handlers, so strong captures would
    // make a cycle and the cell would never be freed.
    std::weak_ptr<WinuiList> wl = owner;
    std::weak_ptr<WinuiListCell> wc = made;
    const muxc::ItemContainer& container = made->container;
    // The binding flag is up while place_cell or yat_winui_list_set_selection writes IsSelected.
    // Without that test, a selection set by the data source would come back to it as a user's
    // change.
    container.RegisterPropertyChangedCallback(
        muxc::ItemContainer::IsSelectedProperty(), [wl, wc](const mux::DependencyObject&, const mux::DependencyProperty&) {
            const Upgraded u = upgrade(wl, wc);
            if (!u || u.list->binding || !u.list->selectable) return;
            report_row(*u.list, u.cell->row, u.cell->container.IsSelected() ? 32 : 64);
        });
    container.Tapped([wl, wc](const IInspectable&, const mux::Input::TappedRoutedEventArgs& args) {
        const Upgraded u = upgrade(wl, wc);
        if (!u || is_interactive_source(args.OriginalSource(), *u.cell)) return;
        // Set directly as well as through GotFocus, because a container that is no tab stop may
        // not take the focus.
        u.list->focus_row = u.cell->row;
        u.cell->container.Focus(mux::FocusState::Pointer);
        if (u.list->selectable) report_row(*u.list, u.cell->row, modifier_flags());
    });
    container.DoubleTapped([wl, wc](const IInspectable&, const mux::Input::DoubleTappedRoutedEventArgs& args) {
        const Upgraded u = upgrade(wl, wc);
        if (!u || !u.list->activatable || is_interactive_source(args.OriginalSource(), *u.cell)) return;
        report_row(*u.list, u.cell->row, 4);
    });
    container.GotFocus([wl, wc](const IInspectable&, const mux::RoutedEventArgs&) {
        if (const Upgraded u = upgrade(wl, wc)) u.list->focus_row = u.cell->row;
    });
    // Actions are asked for at the press, before a swipe or a menu can show them. RecycleElement
    // empties both, so a reused cell has none until this request is answered.
    container.PointerPressed([wl, wc](const IInspectable&, const mux::Input::PointerRoutedEventArgs&) {
        if (const Upgraded u = upgrade(wl, wc)) request_actions(u);
    });
    // A menu opened from the keyboard has no press before it, so the request is made here too.
    made->menu.Opening([wl, wc](const IInspectable&, const IInspectable&) {
        if (const Upgraded u = upgrade(wl, wc)) request_actions(u);
    });
    // The context key on the focused row opens the menu a right click on the row
    // opens: its content's own, when the content has one, else the row actions.
    container.ContextRequested([wl, wc](const mux::UIElement&, const mux::Input::ContextRequestedEventArgs& args) {
        const Upgraded u = upgrade(wl, wc);
        ::xaml::Windows::Foundation::Point pointer{};
        // TryGetPosition succeeds for a pointer request, which is then left to the normal route. A
        // request left unhandled falls to the container's ContextFlyout.
        if (!u || args.Handled() || args.TryGetPosition(nullptr, pointer)) return;
        if (request_inner_context_menu(u.cell->content)) args.Handled(true);
    });
    container.DragStarting([wl, wc](const mux::UIElement&, const mux::DragStartingEventArgs& args) {
        const Upgraded u = upgrade(wl, wc);
        // Asking with the row as both source and hovered row tests whether it may be dragged at
        // all.
        if (!u || ask_reorder(*u.list, u.cell->row, u.cell->row) < 0) {
            args.Cancel(true);
            return;
        }
        // The cell is remembered with its generation, because a cell can be reused during the
        // drag. If the drag starts at generation 7, recycling makes it 8 and reuse 9, so the later
        // comparison fails and the wrong row is not moved.
        u.list->drag_source = u.cell;
        u.list->drag_generation = u.cell->generation;
        args.Data().SetText(u"Yat list row");
        args.Data().RequestedOperation(dt::DataPackageOperation::Move);
    });
    // Takes no cell, since the drag has to be forgotten even when the dragged row's cell was
    // recycled meanwhile.
    container.DropCompleted([wl](const mux::UIElement&, const mux::DropCompletedEventArgs&) {
        if (ListPtr l = wl.lock()) l->drag_source.reset();
    });
    container.DragOver([wl, wc](const IInspectable&, const mux::DragEventArgs& args) {
        const Upgraded u = upgrade(wl, wc);
        if (!u) return;
        CellPtr source = u.list->drag_source.lock();
        // A drag that did not start in this list has no source here and stays unhandled. The row
        // is read from the cell each time, so it follows rows added or removed during the drag.
        if (!source || source->generation != u.list->drag_generation || source->row < 0) return;
        const bool allowed = ask_reorder(*u.list, source->row, u.cell->row) >= 0;
        args.AcceptedOperation(allowed ? dt::DataPackageOperation::Move : dt::DataPackageOperation::None);
        args.Handled(true);
    });
    container.Drop([wl, wc](const IInspectable&, const mux::DragEventArgs& args) {
        const Upgraded u = upgrade(wl, wc);
        if (!u) return;
        CellPtr source = u.list->drag_source.lock();
        // Cleared before the checks and callbacks, so each way out of this handler leaves no drag
        // behind.
        u.list->drag_source.reset();
        args.Handled(true);
        if (!source || source->generation != u.list->drag_generation || source->row < 0) return;
        const std::int32_t from = source->row;
        const std::int32_t target = ask_reorder(*u.list, from, u.cell->row);
        // The handle is tested again because the reorder_target call just made may have released
        // the list. A target equal to the source row is no move.
        if (target >= 0 && target != from && u.list->handle != nullptr && u.list->callbacks.move_row != nullptr)
            u.list->callbacks.move_row(u.list->handle, from, target);
    });
}

// The first ordinary row from `row` walking by `step`, or -1 when the walk leaves the list.
std::int32_t walk_to_item(const WinuiList& list, std::int32_t row, std::int32_t step) {
    // The step must not be zero, or a header row would loop for ever. With a header at row 0, a
    // walk from 0 by 1 gives 1, and by -1 gives -1.
    for (std::int32_t r = row; r >= 0 && r < list.row_count; r += step)
        if (!is_header_row(list, r)) return r;
    return -1;
}

}  // namespace

// Builds a cell of one kind for good. A header cell is rooted at its border and gets no row
// handlers; an ordinary cell is rooted at its container, with the content inside the swipe
// control.
CellPtr make_cell(const ListPtr& owner, bool header_kind) {
    auto made = std::make_shared<WinuiListCell>();
    made->header_kind = header_kind;
    made->content = muxc::Canvas();
    // A transparent brush still takes hits, whereas a panel with no background lets taps on its
    // empty parts through.
    made->content.Background(mux::Media::SolidColorBrush(::xaml::Windows::UI::Color{0, 0, 0, 0}));
    made->menu = muxc::MenuFlyout();
    made->leading = muxc::SwipeItems();
    made->trailing = muxc::SwipeItems();
    made->container = muxc::ItemContainer();
    made->swipe = muxc::SwipeControl();
    if (header_kind) {
        made->header_element = muxc::Border();
        made->header_element.Child(made->content);
        made->header_element.HorizontalAlignment(mux::HorizontalAlignment::Stretch);
        made->header_element.Height(owner->header_height);
    } else {
        made->swipe.Content(made->content);
        made->swipe.Padding({0, 0, 0, 0});
        // A minimum height wins over Height, so the controls' default minimum could otherwise keep
        // a row taller than asked.
        made->swipe.MinHeight(0);
        made->swipe.HorizontalContentAlignment(mux::HorizontalAlignment::Stretch);
        made->swipe.VerticalContentAlignment(mux::VerticalAlignment::Stretch);
        made->container.Child(made->swipe);
        made->container.Padding({0, 0, 0, 0});
        made->container.MinHeight(0);
        made->container.HorizontalContentAlignment(mux::HorizontalAlignment::Stretch);
        made->container.VerticalContentAlignment(mux::VerticalAlignment::Stretch);
        made->container.Height(owner->row_height);
        made->container.HorizontalAlignment(mux::HorizontalAlignment::Stretch);
        made->container.IsTabStop(owner->selectable || owner->activatable);
        made->container.ContextFlyout(made->menu);
        if (owner->reorderable) {
            made->container.CanDrag(true);
            made->container.AllowDrop(true);
        }
        attach_row_handlers(owner, made);
    }
    made->handle = box_element(made->content);
    // The cell joins the pool with its row still unset by a repeater. GetElement marks it handed
    // out, and RecycleElement later frees it for another row of the same kind.
    owner->cells.push_back(made);
    return made;
}

void handle_list_key(const ListPtr& list, const mux::Input::KeyRoutedEventArgs& args) {
    WinuiList& l = *list;
    if (l.handle == nullptr || l.row_count == 0) return;
    // Keys arrive here before the row's content sees them, so a text field in the focused row must
    // be let off explicitly or it would lose its arrows and Enter.
    if (args.OriginalSource() != ::xaml::IInspectable(l.scroll_viewer)) {
        for (const CellPtr& cell : l.cells)
            if (cell->row == l.focus_row && !cell->header_kind && is_interactive_source(args.OriginalSource(), *cell))
                return;
    }
    // No row has the keys yet: they act from the first row, but the arrows
    // start at the list's ends, Down at the first row and Up at the last, as
    // the toolkit's list does.
    const bool unplaced = l.focus_row < 0;
    const std::int32_t row = std::max(l.focus_row, 0);
    const bool ctrl = ctrl_down();
    const VirtualKey key = args.Key();
    if (key == VirtualKey::Enter) {
        if (!l.activatable) return;
        report_row(l, row, 4);
        args.Handled(true);
        return;
    }
    const std::int32_t flags = modifier_flags();
    if (key == VirtualKey::A) {
        if (!ctrl || !l.selectable) return;
        report_row(l, row, 16);
        args.Handled(true);
        return;
    }
    const double viewport = l.scroll_viewer.ViewportHeight();
    // A viewport of 600 over rows of 48 gives 12.5, cut to 12. The step is at least 1, so the page
    // keys still move when the viewport is shorter than a row or the row height is zero.
    const std::int64_t page = l.row_height > 0 ? static_cast<std::int64_t>(viewport / l.row_height) : 0;
    const std::int64_t step = std::max<std::int64_t>(1, page);
    std::int64_t target = row;
    std::int32_t direction = 0;
    switch (key) {
    case VirtualKey::Up: target = unplaced ? std::int64_t{l.row_count} - 1 : std::int64_t{row} - 1, direction = -1; break;
    case VirtualKey::Down: target = unplaced ? 0 : std::int64_t{row} + 1, direction = 1; break;
    case VirtualKey::Home: target = 0, direction = 1; break;
    case VirtualKey::End: target = std::int64_t{l.row_count} - 1, direction = -1; break;
    case VirtualKey::PageUp: target = row - step, direction = -1; break;
    case VirtualKey::PageDown: target = row + step, direction = 1; break;
    // Space keeps the target on the current row with direction 0, so the header walk below is
    // skipped.
    case VirtualKey::Space:
        if (!l.selectable) return;
        break;
    default: return;
    }
    // The empty list has already returned, so the upper bound is at least 0. The sums are made in
    // 64 bits so that they cannot overflow before this clamp.
    auto clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(target, 0, l.row_count - 1));
    if (direction != 0 && (!l.header_rows.empty() || !l.footer_rows.empty()) && is_header_row(l, clamped)) {
        // Goes on in the key's direction, then back. With a header at row 0, Up from row 1 lands
        // on 0, finds nothing further up, and walks back to 1. If no ordinary row exists, the
        // clamped row stands.
        std::int32_t found = walk_to_item(l, clamped, direction);
        if (found < 0) found = walk_to_item(l, clamped, -direction);
        if (found >= 0) clamped = found;
    }
    cancel_reveal(l);
    // Records the offset before the reveal scrolls, so that ViewChanged can count the movement as
    // the user's.
    note_user_scroll(l);
    l.focus_row = clamped;
    l.reveal_row = clamped;
    l.reveal_minimal = true;
    l.reveal_animated = false;
    l.reveal_takes_focus = true;
    l.reveal_request_time = now_ms();
    reveal(list);
    // Ctrl with an arrow moves the focus without touching the selection, and Ctrl+Space then
    // reports the row with flag 1. The flags were read before the reveal.
    if (l.selectable && (!ctrl || key == VirtualKey::Space)) report_row(l, clamped, flags);
    args.Handled(true);
}

}  // namespace yat::xaml::list
