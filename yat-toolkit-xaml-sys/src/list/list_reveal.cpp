// Bringing a row of the native list into view, with a check on the next frame
// that it arrived; the animated reveal's watcher; the vertical bar's scroll
// report; and the pinned section header that stays at the top while its row
// scrolls away, pushed up by the next header.
#include <algorithm>
#include <cmath>

#include "host/guard.hpp"
#include "list/list_records.hpp"
#include "theme/brushes.hpp"
#include "theme/theme.hpp"
#include "yat/platform/xaml/geometry.hpp"

namespace yat::xaml::list {

namespace {

using ::xaml::IInspectable;
using ::xaml::Windows::Foundation::Rect;


// A negative row means the last one: with 10 rows, -1 gives 9, and 25 is cut to 9 as well. An
// empty list would give -1, so the callers test `row_count` first.
std::int32_t clamped_index(const WinuiList& list, std::int32_t row) {
    return row < 0 ? list.row_count - 1 : std::min(row, list.row_count - 1);
}

// How far above a row the pinned overlay covers it. Only a header above the
// row can be pinned over it: rows before the first header (and every row of
// a list without headers) are never covered.
double pinned_inset(const WinuiList& list, std::int32_t row) {
    // A header row gets no inset, as it brings its own heading along.
    if (!list.pinned_border || list.header_rows.contains(row)) return 0.0;
    if (list.header_rows.empty() || *list.header_rows.begin() > row) return 0.0;
    // Until the overlay has content with a measured height, the list's `header_height` stands in
    // for it.
    return list.pinned_content_height > 0 ? list.pinned_content_height : list.header_height;
}

// The element's bounds in the scroll viewer's coordinates.
Rect bounds_in_viewer(const WinuiList& list, const mux::FrameworkElement& element) {
    return element.TransformToVisual(list.scroll_viewer)
        .TransformBounds(Rect{0, 0, static_cast<float>(element.ActualWidth()), static_cast<float>(element.ActualHeight())});
}

// Checks where the row is now against where the request wants it. The row and the strip the pinned
// header covers above it count as one block, the same block `reveal` asks XAML to show. An element
// that is not realised or has no size yet counts as not arrived.
bool reveal_done(const WinuiList& list, std::int32_t index, bool minimal) {
    auto element = list.repeater.TryGetElement(index).try_as<mux::FrameworkElement>();
    if (!element || element.ActualWidth() <= 0 || element.ActualHeight() <= 0) return false;
    const Rect bounds = bounds_in_viewer(list, element);
    const double inset = pinned_inset(list, index);
    const double top = bounds.Y - inset;
    const double height = bounds.Height + inset;
    const double bottom = top + height;
    const double viewport = list.scroll_viewer.ViewportHeight();
    // Minimal is met when the block lies inside the viewport, give or take half a pixel, or when
    // it is taller than the viewport and fills it. The second case matters: such a block can never
    // fit, and the reveal would otherwise stay pending.
    if (minimal) return (top >= -0.5 && bottom <= viewport + 0.5) || (top <= 0 && bottom >= viewport);
    // `d` is the space wanted above the block. With a viewport of 400 and a block of 44, alignment
    // 2 gives 178 and alignment 3 gives 356.
    double d = 0.0;
    if (list.reveal_row < 0 || list.reveal_alignment == 3)
        d = viewport - height;
    else if (list.reveal_alignment == 2)
        d = (viewport - height) * 0.5;
    const double offset = list.scroll_viewer.VerticalOffset();
    // `top + offset` is the block's place in the content. The clamp accepts rows near either end
    // that cannot reach their alignment: once the list is scrolled as far as it goes, the wanted
    // offset equals the current one.
    const double wanted = std::clamp(top + offset - d, 0.0, std::max(0.0, list.scroll_viewer.ScrollableHeight()));
    return std::abs(wanted - offset) <= 0.5;
}

// Passing the token back removes the handler. An empty token returns early, so calling this twice
// does no harm.
void unregister_animation(WinuiList& list) {
    if (!list.animation_frame) return;
    mux::Media::CompositionTarget::Rendering(list.animation_frame);
    list.animation_frame = {};
}

// Watches each frame until 300 ms have passed since `last_view_change`, then takes the animation
// as finished. The handler holds the list weakly, so a registered frame does not keep it alive.
void register_animation_watcher(const ListPtr& list) {
    std::weak_ptr<WinuiList> weak = list;
    list->animation_frame = mux::Media::CompositionTarget::Rendering([weak](const IInspectable&, const IInspectable&) {
        ListPtr l = weak.lock();
        if (!l) return;
        if (!l->reveal_animating) {
            unregister_animation(*l);
            return;
        }
        const std::uint64_t now = now_ms();
        if (now - l->last_view_change < 300) return;
        // The flag is cleared before the refresh is requested, because `reveal` returns at once
        // while it is set. The next pass runs without animation, `reveal_animated` being already
        // false, and so checks the landing place through `register_retry`.
        l->reveal_animating = false;
        l->reveal_request_time = now;
        unregister_animation(*l);
        request_refresh(*l);
    });
}

// Runs for one frame after an unanimated reveal. The captured values record what was asked for, so
// a request changed in the meantime is not mistaken for the one that arrived.
void register_retry(const ListPtr& list, std::int32_t target, std::int32_t index, bool minimal) {
    std::weak_ptr<WinuiList> weak = list;
    list->retry_frame = mux::Media::CompositionTarget::Rendering(
        [weak, target, index, minimal](const IInspectable&, const IInspectable&) {
            ListPtr l = weak.lock();
            if (!l) return;
            // Unregistering comes first: it makes the handler run once, and the empty token lets
            // `reveal` start another attempt.
            if (l->retry_frame) {
                mux::Media::CompositionTarget::Rendering(l->retry_frame);
                l->retry_frame = {};
            }
            // Rendering runs before the frame's layout: lay out first, so the
            // check reads where the rows are, not where they were estimated.
            l->scroll_viewer.UpdateLayout();
            // The index is worked out again because rows may have come or gone. A request for the
            // last of 10 rows captured index 9; if an 11th row has been added, the index is now 10
            // and the reveal stays pending.
            if (l->row_count > 0 && l->reveal_row == target && l->reveal_minimal == minimal &&
                clamped_index(*l, target) == index && reveal_done(*l, index, minimal)) {
                l->reveal_row = -2;
                l->reveal_takes_focus = false;
            }
            if (l->reveal_row != -2) request_refresh(*l);
        });
}

// Depth-first search in child order, with the root itself never matched. Elements at `max_depth`
// are still tested, but their children are not visited.
mux::DependencyObject find_in_template(const mux::DependencyObject& root, int max_depth, auto&& matches) {
    std::vector<std::pair<mux::DependencyObject, int>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [element, depth] = stack.back();
        stack.pop_back();
        if (depth > 0 && matches(element)) return element;
        if (depth >= max_depth) continue;
        const std::int32_t count = mux::Media::VisualTreeHelper::GetChildrenCount(element);
        // Pushed last to first, so the stack hands the first child back first.
        for (std::int32_t i = count - 1; i >= 0; --i)
            stack.emplace_back(mux::Media::VisualTreeHelper::GetChild(element, i), depth + 1);
    }
    return nullptr;
}

// Puts the overlay above the rows and below the bars, in the presenter's grid cell.
void place_overlay(WinuiList& list) {
    // Every early return below leaves `pinned_placed` false, so the next `update_pinned_header`
    // tries again if the template parts were not there yet.
    if (list.pinned_placed || !list.pinned_border) return;
    list.scroll_viewer.ApplyTemplate();
    auto presenter = find_in_template(list.scroll_viewer, 5, [](const mux::DependencyObject& e) {
                         return static_cast<bool>(e.try_as<muxc::ScrollContentPresenter>());
                     }).try_as<mux::FrameworkElement>();
    if (!presenter) return;
    auto panel = mux::Media::VisualTreeHelper::GetParent(presenter).try_as<muxc::Panel>();
    if (!panel) return;
    std::uint32_t at = 0;
    if (!panel.Children().IndexOf(presenter, at)) return;
    muxc::Grid::SetRow(list.pinned_border, muxc::Grid::GetRow(presenter));
    muxc::Grid::SetColumn(list.pinned_border, muxc::Grid::GetColumn(presenter));
    muxc::Grid::SetRowSpan(list.pinned_border, muxc::Grid::GetRowSpan(presenter));
    muxc::Grid::SetColumnSpan(list.pinned_border, muxc::Grid::GetColumnSpan(presenter));
    list.pinned_border.Margin(presenter.Margin());
    // Later children of a panel are drawn over earlier ones. With the presenter at index 0 the
    // overlay takes 1, and what stood at 1 moves to 2 and stays above it.
    panel.Children().InsertAt(at + 1, list.pinned_border);
    list.pinned_placed = true;
}

// The top of the row's cell in the scroll viewer, or none when it is not realised.
std::optional<double> row_top(const WinuiList& list, std::int32_t row) {
    for (const CellPtr& cell : list.cells) {
        if (cell->row != row) continue;
        const mux::FrameworkElement root = cell->root();
        // A cell without height has not been laid out, so its position would mean nothing yet.
        if (root.ActualHeight() <= 0) return std::nullopt;
        return bounds_in_viewer(list, root).Y;
    }
    return std::nullopt;
}

// Uses the application's page brush when neither a theme nor an appearance is set, and a plain
// grey otherwise or when that brush is not found. The grey is opaque, so the rows passing beneath
// do not show through.
void style_overlay(const muxc::Border& border) {
    if (forced_theme() == 0 && appearance_choice() == 0) {
        if (auto page = application_resource(u"ApplicationPageBackgroundThemeBrush").try_as<mux::Media::Brush>()) {
            border.Background(page);
            return;
        }
    }
    const bool dark = effective_dark_mode();
    const std::uint8_t grey = dark ? 0x20 : 0xF3;
    border.Background(mux::Media::SolidColorBrush(::xaml::Windows::UI::Color{255, grey, grey, grey}));
}

}  // namespace

void unregister_frames(WinuiList& list) {
    if (list.retry_frame) {
        mux::Media::CompositionTarget::Rendering(list.retry_frame);
        list.retry_frame = {};
    }
    unregister_animation(list);
}

// Stops an animated reveal where it stands: a jump to the current offset, with animation disabled,
// replaces the running scroll. `reveal_row` is left as it is.
void cancel_reveal(WinuiList& list) {
    if (!list.reveal_animating) return;
    list.reveal_animating = false;
    unregister_animation(list);
    list.scroll_viewer.ChangeView(nullptr, list.scroll_viewer.VerticalOffset(), nullptr, true);
}

// Starts one attempt at the pending reveal. While a retry frame or an animation is under way, or
// there are no rows or no viewport yet, it returns and leaves the request pending for a later
// call.
void reveal(const ListPtr& list) {
    WinuiList& l = *list;
    if (l.reveal_row == -2 || l.retry_frame || l.reveal_animating || l.row_count == 0 ||
        l.scroll_viewer.ViewportHeight() <= 0)
        return;
    const std::int32_t index = clamped_index(l, l.reveal_row);
    l.repeater.GetOrCreateElement(index);
    l.repeater.UpdateLayout();
    // The layout pass may clear an element made outside the realised window;
    // asked again, the repeater hands it back at its estimated place.
    const mux::UIElement element = l.repeater.GetOrCreateElement(index);
    mux::BringIntoViewOptions options;
    options.AnimationDesired(l.reveal_animated);
    if (!l.reveal_minimal) {
        double ratio = 0.0;
        if (l.reveal_row < 0 || l.reveal_alignment == 3)
            ratio = 1.0;
        else if (l.reveal_alignment == 2)
            ratio = 0.5;
        options.VerticalAlignmentRatio(ratio);
    }
    // The target is stretched upwards by the covered strip. For a row 60 high under a 44 high
    // header it runs from -44 with height 104, so the row comes to rest below the overlay.
    if (const double inset = pinned_inset(l, index); inset > 0) {
        if (auto fe = element.try_as<mux::FrameworkElement>())
            options.TargetRect(Rect{0, static_cast<float>(-inset), static_cast<float>(fe.ActualWidth()),
                                    static_cast<float>(fe.ActualHeight() + inset)});
    }
    element.StartBringIntoView(options);
    if (l.reveal_animated) {
        l.reveal_animating = true;
        // Starts the watcher's 300 ms count from now; an old time would end the animation on its
        // first frame.
        l.last_view_change = now_ms();
        l.reveal_animated = false;
        // A request for the last row is fixed to the index it has now, aligned to the bottom, so
        // rows added during the animation do not move the target.
        if (l.reveal_row < 0) {
            l.reveal_row = index;
            l.reveal_alignment = 3;
            l.reveal_minimal = false;
        }
        unregister_animation(l);
        register_animation_watcher(list);
        request_refresh(l);
        return;
    }
    // Only a keyboard move takes focus: a reveal the data source asks for must
    // not pull focus away from a field the user is typing in.
    if (l.reveal_minimal && l.reveal_takes_focus)
        if (auto control = element.try_as<muxc::Control>()) control.Focus(mux::FocusState::Keyboard);
    // Passes the row as requested, which may be -1, beside the index it resolved to; the retry
    // compares both.
    register_retry(list, l.reveal_row, index, l.reveal_minimal);
    request_refresh(l);
}

void hook_bar(const ListPtr& list) {
    // The flag is set once the bar has been found, so a call made too early can be repeated and
    // the handler is still added just once.
    if (list->bar_hooked) return;
    list->scroll_viewer.ApplyTemplate();
    auto bar = find_in_template(list->scroll_viewer, 6, [](const mux::DependencyObject& e) {
                   auto b = e.try_as<muxc::Primitives::ScrollBar>();
                   return b && b.Orientation() == muxc::Orientation::Vertical;
               }).try_as<muxc::Primitives::ScrollBar>();
    if (!bar) return;
    list->bar_hooked = true;
    std::weak_ptr<WinuiList> weak = list;
    bar.Scroll([weak](const IInspectable&, const muxc::Primitives::ScrollEventArgs& args) {
        ListPtr l = weak.lock();
        if (!l || l->handle == nullptr) return;
        if (args.ScrollEventType() == muxc::Primitives::ScrollEventType::EndScroll) return;
        // A report that matches the current offset to within half a pixel moves nothing, so it
        // neither cancels a reveal nor counts as a scroll.
        if (std::abs(args.NewValue() - l->scroll_viewer.VerticalOffset()) <= 0.5) return;
        cancel_reveal(*l);
        if (l->callbacks.scroll_began != nullptr) l->callbacks.scroll_began(l->handle);
    });
}

void build_pinned_overlay(WinuiList& list) {
    if (list.pinned_border) return;
    list.pinned_border = muxc::Border();
    list.pinned_host = muxc::Canvas();
    list.pinned_translate = mux::Media::TranslateTransform();
    list.pinned_clip = mux::Media::RectangleGeometry();
    // Transparent rather than unset: a canvas without a background takes no pointer input on its
    // empty area.
    list.pinned_host.Background(mux::Media::SolidColorBrush(::xaml::Windows::UI::Color{0, 0, 0, 0}));
    list.pinned_border.VerticalAlignment(mux::VerticalAlignment::Top);
    list.pinned_border.HorizontalAlignment(mux::HorizontalAlignment::Stretch);
    list.pinned_border.Visibility(mux::Visibility::Collapsed);
    list.pinned_border.RenderTransform(list.pinned_translate);
    list.pinned_border.Clip(list.pinned_clip);
    list.pinned_border.Child(list.pinned_host);
    list.pinned_handle = box_element(list.pinned_host);
    style_overlay(list.pinned_border);
    // The brush is chosen in code, so it has to be chosen again when the theme changes. The
    // handler uses the sender and captures nothing, so it does not tie the border to the list.
    list.pinned_border.ActualThemeChanged(
        [](const mux::FrameworkElement& border, const IInspectable&) { style_overlay(border.as<muxc::Border>()); });
}

// Finds the topmost visible row, takes the last header at or before it, and shows the overlay if
// that header is unrealised or has begun to leave at the top.
void update_pinned_header(const ListPtr& list) {
    WinuiList& l = *list;
    if (!l.pinned_border) return;
    place_overlay(l);
    const double viewport = l.scroll_viewer.ViewportHeight();
    std::optional<std::int32_t> first;
    for (const CellPtr& cell : l.cells) {
        if (cell->row < 0) continue;
        const mux::FrameworkElement root = cell->root();
        const double height = root.ActualHeight();
        if (height <= 0) continue;
        const double y = bounds_in_viewer(l, root).Y;
        // The pool is in no row order, so the lowest visible row is kept. A row with half a pixel
        // or less left in view does not count.
        if (y + height > 0.5 && y < viewport && (!first || cell->row < *first)) first = cell->row;
    }
    bool shown = false;
    if (first) {
        // With headers 0, 10 and 20 and first row 12, `upper_bound` gives 20 and the one before it
        // is 10. A row ahead of all headers gives `begin`, and nothing is pinned.
        auto header = l.header_rows.upper_bound(*first);
        const std::optional<std::int32_t> pinned =
            header == l.header_rows.begin() ? std::nullopt : std::optional(*std::prev(header));
        const std::optional<double> top = pinned ? row_top(l, *pinned) : std::nullopt;
        if (pinned && (!top || *top < -0.5)) {
            // Asks for a refresh once per change of header, not on every scroll step.
            if (l.pinned_row != *pinned) {
                l.pinned_row = *pinned;
                request_refresh(l);
            }
            // With content 44 high and the next header at 30, the push is -14: the overlay moves
            // up by 14 and the two headers touch.
            double push = 0.0;
            if (auto next = l.header_rows.upper_bound(*first); next != l.header_rows.end())
                if (auto y = row_top(l, *next)) push = std::min(*y - l.pinned_content_height, 0.0);
            // Stays hidden while the content still belongs to another row, so a wrong heading is
            // never shown, and once the push has moved it out entirely.
            if (l.pinned_content_row == *pinned && l.pinned_content_height > 0 && push > -l.pinned_content_height) {
                l.pinned_border.Height(l.pinned_content_height);
                l.pinned_translate.Y(push);
                // The clip is in the border's own coordinates and moves with it. For a push of -14
                // it starts at 14 and is 30 high, cutting off what would stick out above the
                // viewport.
                l.pinned_clip.Rect(Rect{0, static_cast<float>(-push),
                                        static_cast<float>(std::max(l.scroll_viewer.ActualWidth(), 0.0)),
                                        static_cast<float>(push + l.pinned_content_height)});
                l.pinned_border.Visibility(mux::Visibility::Visible);
                shown = true;
            }
        }
    }
    if (!shown) l.pinned_border.Visibility(mux::Visibility::Collapsed);
}

}  // namespace yat::xaml::list
