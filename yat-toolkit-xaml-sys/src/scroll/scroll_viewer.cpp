// Scroll containers: a scroll viewer over a content canvas, its zoom, hidden
// bars, paging (snapping) and the reports of offsets, interaction phase and
// zoom factor.
//
// One state per configured viewer, replaced by each configuration and
// forgotten when the handle is destroyed; its handlers hold it weakly, so an
// earlier configuration's handlers go quiet. The phase moves 1 (interacting)
// → 2 (settling: inertia or an animated snap) → 0 (rest), reported only when
// asked for. UI thread only.
#include <cmath>
#include <map>

#include "common/element_services.hpp"
#include "host/contained_handler.hpp"
#include "host/guard.hpp"
#include "yat/platform/xaml/lists.hpp"

namespace yat::xaml {

namespace {

using ::xaml::Windows::Foundation::IReference;

// The callback receives one of these with two numbers: kOffsets sends the horizontal and vertical
// offsets, kPhase the new phase and 0, kZoom the factor and 0.
enum ScrollReport : std::int32_t { kOffsets = 0, kPhase = 1, kZoom = 2 };

struct YatScrollState {
    uint64_t ctx = 0;
    YatXamlScrollFn callback = nullptr;
    std::int32_t snap_mode = 0;  // 0 none, 1 a page per viewport, else multiples of the interval
    std::int32_t phase = 0;
    // Read only when snap_mode is neither 0 nor 1; an interval of zero or less turns snapping off,
    // because settle_view wants a page above zero.
    double snap_interval = 0;
    bool horizontal = false;
    bool report_offsets = false;
    bool report_phases = false;
    bool zoom_enabled = false;
    double last_zoom = 1.0;
    // Offset on the scroll axis where the current interaction began, or where the view last came
    // to rest; with snap_mode 1 a snap lands at most one viewport from it.
    double start_offset = 0;
    // True from the moment settle_view asks for a snap until the final view change that ends it,
    // so the snap's own arrival is not snapped again.
    bool snapping = false;
    // Marks a change started by yat_xaml_scroll_set_zoom or by the retry in on_view_changed. A
    // refused zoom request reads it to tell whether a final change is still due to trigger a
    // retry.
    bool view_change_in_progress = false;
    // While set, the three values below hold a refused zoom request, to be asked for again at the
    // next final view change.
    bool pending_view = false;
    double pending_x = 0, pending_y = 0, pending_zoom = 1.0;

    void report(std::int32_t kind, double a, double b) const {
        if (callback != nullptr) callback(ctx, kind, a, b);
    }
    // Phases change only while they are reported.
    void enter_phase(std::int32_t next) {
        // With phase reports off the phase stays 0 for good, so code that tests it, such as the
        // wheel handler, sees a viewer at rest.
        if (!report_phases || phase == next) return;
        // Stored before the callback runs, so a call made from inside the callback already sees
        // the new phase.
        phase = next;
        report(kPhase, next, 0);
    }
    double axis_offset(const muxc::ScrollViewer& viewer) const {
        return horizontal ? viewer.HorizontalOffset() : viewer.VerticalOffset();
    }
};

std::map<void*, std::shared_ptr<YatScrollState>>& scroll_states() {
    static std::map<void*, std::shared_ptr<YatScrollState>> map;
    return map;
}

// Gives null when the element is not a ScrollViewer; the entry points below test for that and
// return without effect.
muxc::ScrollViewer viewer_of(void* handle) { return element_of(handle).try_as<muxc::ScrollViewer>(); }

// Nearest multiple of `page`; a tie goes away from zero.
double nearest_page(double offset, double page) { return std::round(offset / page) * page; }

// Runs on final view changes, in up to two rounds. The first asks for an animated snap and returns
// in phase 2; the snap's own final change comes back with snapping set, skips the block and comes
// to rest. Example for snap_mode 1: viewport 400, start 400, offset 1100. The nearest page is
// 1200, the one-page limit makes it 800, and the view animates back to 800.
void settle_view(YatScrollState& s, const muxc::ScrollViewer& viewer) {
    if (s.snap_mode != 0 && !s.snapping) {
        double offset = s.axis_offset(viewer);
        double viewport = s.horizontal ? viewer.ViewportWidth() : viewer.ViewportHeight();
        double scrollable = s.horizontal ? viewer.ScrollableWidth() : viewer.ScrollableHeight();
        double page = s.snap_mode == 1 ? viewport : s.snap_interval;
        // Keeps nearest_page from dividing by zero when the viewport has no size yet or the
        // interval is 0.
        if (page > 0) {
            // With an interval of 100, an offset of 250 gives round(2.5) = 3, so the target is
            // 300.
            double target = nearest_page(offset, page);
            // A page flick moves one page at most from where the interaction began.
            if (s.snap_mode == 1) target = std::clamp(target, s.start_offset - viewport, s.start_offset + viewport);
            // The end of the content need not be a multiple of the page: with 950 scrollable, a
            // target of 1200 becomes 950. The inner max keeps the upper bound from falling below
            // the lower one, which std::clamp requires.
            target = std::clamp(target, 0.0, std::max(0.0, scrollable));
            // Half a unit counts as already there, so 800.3 rests at page 800 without another
            // animation.
            if (std::abs(target - offset) > 0.5) {
                // Set before ChangeView, so view changes raised by the request already find it.
                s.snapping = true;
                s.enter_phase(2);
                if (s.horizontal)
                    viewer.ChangeView(IReference<double>(target), nullptr, nullptr, false);
                else
                    viewer.ChangeView(nullptr, IReference<double>(target), nullptr, false);
                return;
            }
        }
    }
    // Reached when no snap is needed or the snap has arrived; the resting offset becomes the
    // origin for the next page limit.
    s.snapping = false;
    s.start_offset = s.axis_offset(viewer);
    s.enter_phase(0);
}

// Offsets go out for every step, intermediate ones included. A waiting zoom request comes next,
// then the zoom report, and only a final change goes on to settle_view.
void on_view_changed(YatScrollState& s, const muxc::ScrollViewer& viewer, bool intermediate) {
    if (s.report_offsets) s.report(kOffsets, viewer.HorizontalOffset(), viewer.VerticalOffset());
    // Until the waiting request has been retried, zoom reports and snapping are held back, so the
    // nudged zoom factor is not reported. An accepted retry returns here and its own view changes
    // do the rest; a refused one falls through and is treated as an ordinary final change.
    if (s.pending_view) {
        if (intermediate) return;
        // Cleared before asking again, so the changes that follow the retry are not taken for
        // another reason to retry.
        s.pending_view = false;
        s.view_change_in_progress = true;
        if (viewer.ChangeView(IReference<double>(s.pending_x), IReference<double>(s.pending_y),
                              IReference<float>(static_cast<float>(s.pending_zoom)), true))
            return;
        s.view_change_in_progress = false;
    }
    if (!intermediate) s.view_change_in_progress = false;
    if (s.zoom_enabled) {
        double zoom = viewer.ZoomFactor();
        // Intermediate steps report only a real difference, but a final change reports even an
        // unchanged factor, so a listener gets a closing value.
        if (std::abs(zoom - s.last_zoom) > 0.000001 || !intermediate) {
            s.last_zoom = zoom;
            s.report(kZoom, zoom, 0);
        }
    }
    if (intermediate) return;
    settle_view(s, viewer);
}

// The handlers take the viewer from the sender instead of capturing it, because a viewer holding a
// handler that holds the viewer would keep itself alive.
void attach_scroll_handlers(const muxc::ScrollViewer& viewer, const std::shared_ptr<YatScrollState>& state) {
    std::weak_ptr<YatScrollState> weak = state;
    viewer.ViewChanged([weak](const ::xaml::IInspectable& sender, const muxc::ScrollViewerViewChangedEventArgs& args) {
        run_contained([&] {
            if (auto s = weak.lock()) on_view_changed(*s, sender.as<muxc::ScrollViewer>(), args.IsIntermediate());
        });
    });
    viewer.DirectManipulationStarted([weak](const ::xaml::IInspectable& sender, const ::xaml::IInspectable&) {
        run_contained([&] {
            auto s = weak.lock();
            if (!s) return;
            // A new manipulation interrupts a running snap; without this reset, the final change
            // after it would count as the snap's arrival and not be snapped.
            s->snapping = false;
            s->start_offset = s->axis_offset(sender.as<muxc::ScrollViewer>());
            s->enter_phase(1);
        });
    });
    viewer.ViewChanging(
        [weak](const ::xaml::IInspectable&, const muxc::ScrollViewerViewChangingEventArgs& args) {
            run_contained([&] {
                auto s = weak.lock();
                // Only an interaction already in phase 1 can pass to settling here, so inertia
                // seen at rest does not report 2 without a preceding 1.
                if (s && args.IsInertial() && s->phase == 1) s->enter_phase(2);
            });
        });
    viewer.DirectManipulationCompleted([weak](const ::xaml::IInspectable&, const ::xaml::IInspectable&) {
        run_contained([&] {
            auto s = weak.lock();
            // During a snap the phase stays 2 until settle_view sees the snap arrive. Otherwise
            // this brings it to rest, even when the manipulation moved nothing and no view change
            // follows.
            if (s && !s->snapping) s->enter_phase(0);
        });
    });
    // The last argument asks for events already marked handled; the ScrollViewer handles the wheel
    // itself, so an ordinary subscription could miss them.
    viewer.AddHandler(
        mux::UIElement::PointerWheelChangedEvent(),
        [weak](const ::xaml::IInspectable& sender, const ::xaml::Microsoft::UI::Xaml::Input::PointerRoutedEventArgs&) {
            run_contained([&] {
                auto s = weak.lock();
                // Further notches before the view rests belong to the same interaction and must
                // not move its starting offset.
                if (!s || s->phase != 0) return;
                // Read before the notch moves the view: the final view change brings the phase back to 0.
                s->start_offset = s->axis_offset(sender.as<muxc::ScrollViewer>());
                s->enter_phase(1);
            });
        },
        true);
}

}  // namespace

// Drops the map's strong reference, after which the handlers' weak ones no longer lock; a handle
// without an entry is ignored.
void forget_scroll(void* handle) { scroll_states().erase(handle); }

namespace body {

void* yat_xaml_scroll_new(void** content, int32_t horizontal) {
    muxc::ScrollViewer viewer;
    if (horizontal == 0) {
        viewer.HorizontalScrollBarVisibility(muxc::ScrollBarVisibility::Disabled);
        viewer.VerticalScrollBarVisibility(muxc::ScrollBarVisibility::Auto);
    } else {
        viewer.HorizontalScrollBarVisibility(muxc::ScrollBarVisibility::Auto);
        viewer.VerticalScrollBarVisibility(muxc::ScrollBarVisibility::Disabled);
        // This pair of modes is how the functions below recognise a viewer that scrolls across, so
        // both must be set explicitly.
        viewer.HorizontalScrollMode(muxc::ScrollMode::Enabled);
        viewer.VerticalScrollMode(muxc::ScrollMode::Disabled);
    }
    viewer.VerticalContentAlignment(mux::VerticalAlignment::Top);
    muxc::Canvas canvas;
    canvas.VerticalAlignment(mux::VerticalAlignment::Top);
    // Fully transparent, but a canvas with no background brush at all would not receive pointer
    // input on its empty areas.
    canvas.Background(solid_brush_from_argb(0));
    viewer.Content(canvas);
    void* viewer_handle = box_element(viewer);
    // Without an out pointer the canvas gets no handle, but it lives on as the viewer's content.
    if (content != nullptr) *content = box_element(canvas);
    return viewer_handle;
}

// A Canvas does not grow with its children, so this explicit size is what gives the viewer its
// scrollable extent.
void yat_xaml_scroll_set_content_size(void* content, int32_t width, int32_t height) {
    auto framework = element_of(content).try_as<mux::FrameworkElement>();
    if (!framework) return;
    framework.Width(static_cast<double>(width));
    framework.Height(static_cast<double>(height));
}

void yat_xaml_scroll_configure(void* element, uint64_t context, int32_t hide_bars, int32_t snap_mode,
                               double snap_interval, double min_zoom, double max_zoom, int32_t report_offsets,
                               int32_t report_phases, YatXamlScrollFn callback) {
    muxc::ScrollViewer viewer = viewer_of(element);
    if (!viewer) return;
    auto state = std::make_shared<YatScrollState>();
    state->ctx = context;
    state->callback = callback;
    state->snap_mode = snap_mode;
    state->snap_interval = snap_interval;
    // Must be read before the zoom branch, which enables both modes and so erases the sign of a
    // horizontal viewer.
    state->horizontal = viewer.HorizontalScrollMode() == muxc::ScrollMode::Enabled &&
                        viewer.VerticalScrollMode() == muxc::ScrollMode::Disabled;
    state->report_offsets = report_offsets != 0;
    state->report_phases = report_phases != 0;
    // A maximum of zero or less means no zoom, and min_zoom is then ignored.
    state->zoom_enabled = max_zoom > 0;
    if (state->zoom_enabled) {
        viewer.ZoomMode(muxc::ZoomMode::Enabled);
        viewer.MinZoomFactor(static_cast<float>(min_zoom));
        viewer.MaxZoomFactor(static_cast<float>(max_zoom));
        // Enlarged content can overflow both ways, so a zooming viewer scrolls on both axes
        // whatever its original direction.
        viewer.HorizontalScrollMode(muxc::ScrollMode::Enabled);
        viewer.VerticalScrollMode(muxc::ScrollMode::Enabled);
        auto bars = hide_bars != 0 ? muxc::ScrollBarVisibility::Hidden : muxc::ScrollBarVisibility::Auto;
        viewer.HorizontalScrollBarVisibility(bars);
        viewer.VerticalScrollBarVisibility(bars);
    } else if (hide_bars != 0) {
        // Hidden removes the bar but still lets the axis scroll, whereas Disabled would stop it.
        if (state->horizontal)
            viewer.HorizontalScrollBarVisibility(muxc::ScrollBarVisibility::Hidden);
        else
            viewer.VerticalScrollBarVisibility(muxc::ScrollBarVisibility::Hidden);
    }
    // Stored even when nothing needs a handler: it replaces the earlier state, which silences that
    // state's handlers, and yat_xaml_scroll_set_offset reads the axis from it.
    scroll_states()[element] = state;
    if (!state->report_offsets && !state->report_phases && !state->zoom_enabled && snap_mode == 0) return;
    attach_scroll_handlers(viewer, state);
}

// Moves the view just far enough to show the range. With offset 100 and viewport 300, a range from
// 500 to 550 gives 550 - 300 = 250, a range starting at 50 gives 50, and one from 150 to 200 moves
// nothing.
void yat_xaml_scroll_to(void* element, int32_t top, int32_t height, int32_t animated) {
    muxc::ScrollViewer viewer = viewer_of(element);
    if (!viewer) return;
    // A viewer that scrolls across only takes the range as (left, width) on its one axis.
    const bool across = viewer.HorizontalScrollMode() == muxc::ScrollMode::Enabled &&
                        viewer.VerticalScrollMode() == muxc::ScrollMode::Disabled;
    // A lambda, because the size is read again after the layout pass below.
    auto viewport = [&] { return across ? viewer.ViewportWidth() : viewer.ViewportHeight(); };
    double bottom = static_cast<double>(top) + height;
    // Before the first layout, or just after the content has grown, the viewport or extent is out
    // of date; a synchronous layout makes the numbers below current.
    if (!(viewport() > 0) || (across ? viewer.ExtentWidth() : viewer.ExtentHeight()) < bottom) viewer.UpdateLayout();
    double length = viewport();
    double offset = across ? viewer.HorizontalOffset() : viewer.VerticalOffset();
    double target = offset;
    if (offset > top)
        target = top;
    else if (bottom > offset + length)
        target = bottom - length;
    if (target == offset) return;
    if (across)
        viewer.ChangeView(IReference<double>(target), nullptr, nullptr, animated == 0);
    else
        viewer.ChangeView(nullptr, IReference<double>(target), nullptr, animated == 0);
}

// The offset goes on the scroll axis; a paging viewer counts it as where the user
// settled, so its next snap pages from there.
void yat_xaml_scroll_set_offset(void* element, double offset, int32_t animated) {
    muxc::ScrollViewer viewer = viewer_of(element);
    // NaN and infinity are refused here, since neither could be a starting offset for a later
    // snap.
    if (!viewer || !std::isfinite(offset)) return;
    auto found = scroll_states().find(element);
    const std::shared_ptr<YatScrollState> s = found != scroll_states().end() ? found->second : nullptr;
    // The state's axis comes first because enabling zoom turns both modes on, after which they no
    // longer tell the direction.
    const bool across = s ? s->horizontal
                          : viewer.HorizontalScrollMode() == muxc::ScrollMode::Enabled &&
                                viewer.VerticalScrollMode() == muxc::ScrollMode::Disabled;
    const double target = std::max(0.0, offset);
    if (s) {
        // Drops a waiting zoom request, whose stored offsets would otherwise overwrite the one set
        // here.
        s->pending_view = false;
        s->snapping = false;
        s->start_offset = target;
    }
    if (across)
        viewer.ChangeView(IReference<double>(target), nullptr, nullptr, animated == 0);
    else
        viewer.ChangeView(nullptr, IReference<double>(target), nullptr, animated == 0);
}

void yat_xaml_scroll_set_zoom(void* element, double zoom, int32_t animated) {
    muxc::ScrollViewer viewer = viewer_of(element);
    if (!viewer || viewer.ZoomMode() != muxc::ZoomMode::Enabled) return;
    double z = std::clamp(zoom, static_cast<double>(viewer.MinZoomFactor()), static_cast<double>(viewer.MaxZoomFactor()));
    // Divisor for turning the centre into unzoomed content units. With viewport 400, offset 100
    // and zoom 1 to 2, the centre is 300, becomes 600, and less half the viewport gives 400.
    // Zooming out from 2 to 1 at offset 0 gives 100 - 200, which is raised to 0.
    double current = viewer.ZoomFactor();
    // Keeps the viewport's centre where it is.
    double x = std::max(0.0, (viewer.ViewportWidth() * 0.5 + viewer.HorizontalOffset()) / current * z -
                                 viewer.ViewportWidth() * 0.5);
    double y = std::max(0.0, (viewer.ViewportHeight() * 0.5 + viewer.VerticalOffset()) / current * z -
                                 viewer.ViewportHeight() * 0.5);
    auto found = scroll_states().find(element);
    std::shared_ptr<YatScrollState> s = found != scroll_states().end() ? found->second : nullptr;
    bool was_in_progress = false;
    if (s) {
        // The newest request wins over one still waiting.
        s->pending_view = false;
        // Read before the flag is overwritten; after a refusal it tells whether an earlier change
        // was running.
        was_in_progress = s->view_change_in_progress;
        s->view_change_in_progress = true;
    }
    bool accepted = viewer.ChangeView(IReference<double>(x), IReference<double>(y),
                                      IReference<float>(static_cast<float>(z)), animated == 0);
    if (accepted || !s) return;
    s->view_change_in_progress = false;
    // With no earlier change running, no final change is due to trigger a retry, so the request is
    // dropped.
    if (!was_in_progress) return;
    // Refused while another change runs: ask for a nudge of the zoom now, and the view once that settles.
    s->view_change_in_progress = true;
    // Set before the nudge is requested, so the view change it causes finds the waiting values.
    s->pending_view = true;
    s->pending_x = x;
    s->pending_y = y;
    s->pending_zoom = z;
    // The nudge differs slightly from the wanted factor, so asking for the exact one afterwards is
    // still a change. A factor of 2 is nudged to 2.001; at a maximum of 4, a factor of 4 goes to
    // 3.999.
    double nudge = z + 0.001 > viewer.MaxZoomFactor() ? z - 0.001 : z + 0.001;
    // If the nudge is refused too, the waiting request is given up, or some later unrelated change
    // would carry it out.
    if (!viewer.ChangeView(nullptr, nullptr, IReference<float>(static_cast<float>(nudge)), true)) {
        s->view_change_in_progress = false;
        s->pending_view = false;
    }
}

}  // namespace body

}  // namespace yat::xaml
