// The value controls' sizes and their flat look. Where a control has a brush
// set, its colour is used: the checked or filled part takes Foreground (a
// radio button's dot, a switch's track when on, a slider's and a bar's filled
// part, a ring), the rest of a track Background, a rim BorderBrush; unset,
// they take the accent and the greys of the flat look.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "layout/layout.hpp"
#include "layout/scrolling.hpp"
#include "model/properties.hpp"
#include "render/render.hpp"
#include "render/theme_look.hpp"
#include "values/value_controls.hpp"

namespace xaml::impl {

namespace gfx = yat::platform::gfx;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace media = Microsoft::UI::Xaml::Media;

namespace {

gfx::Color brush_or(const Node& n, const PropertyInfo& p, gfx::Color fallback) {
    auto o = get_as<IInspectable>(n, p);
    if (!o || !class_is(*o.node(), media::SolidColorBrush::class_info())) return fallback;
    auto c = get_as<Windows::UI::Color>(*o.node(), P_SolidColorBrush_Color);
    double opacity = std::clamp(get_as<double>(*o.node(), P_Brush_Opacity), 0.0, 1.0);
    return {static_cast<std::uint8_t>(std::lround(c.A * opacity)), c.R, c.G, c.B};
}


// The share of the range that lies below the value: 30 in a range of 20 to 60 gives 0.25. The test
// is written as a negated comparison so that an empty, reversed or NaN range gives 0 and the
// division never sees a zero span. A value outside the range is clamped to its nearer end.
double range_fraction(const Node& range) {
    double minimum = get_as<double>(range, P_RangeBase_Minimum), maximum = get_as<double>(range, P_RangeBase_Maximum);
    double value = get_as<double>(range, P_RangeBase_Value);
    if (!(maximum > minimum) || std::isnan(value)) return 0;
    return std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
}

gfx::Path disc(double cx, double cy, double r) { return gfx::Path::ellipse({cx - r, cy - r, 2 * r, 2 * r}); }

// Draws in a column 20 wide at the left, centred vertically; the box's width plays no part. An
// IsChecked of null, the third state, is painted as unchecked, and it must be ruled out before
// Value is read.
void paint_radio(gfx::Painter& p, const Node& n, gfx::Rect box) {
    auto checked = get_as<Windows::Foundation::IReference<bool>>(n, P_ToggleButton_IsChecked);
    double cy = box.height / 2;
    if (checked && checked.Value()) {
        // Foreground colours the whole outer disc; the small dot over it takes the colour that
        // reads on the accent.
        p.fill(disc(10, cy, 10), brush_or(n, P_Control_Foreground, current_look().accent));
        p.fill(disc(10, cy, 4), current_look().on_accent);
        return;
    }
    p.fill(disc(10, cy, 10), brush_or(n, P_Control_BorderBrush, current_look().rim));
    // A radius of 9 over one of 10 leaves a rim one unit wide, so the rim has to be filled first.
    p.fill(disc(10, cy, 9), brush_or(n, P_Control_Background, current_look().control_fill));
}

void paint_switch(gfx::Painter& p, const Node& n, gfx::Rect box) {
    bool on = get_as<bool>(n, P_ToggleSwitch_IsOn);
    // The track keeps its own height and is centred in the box: in a box 32 high it starts at 6
    // and the knob's centre is at 16. The knob sits 10 from the track's end, at x 30 when on and
    // at x 10 when off.
    gfx::Rect track{0, (box.height - kSwitchHeight) / 2, kSwitchWidth, kSwitchHeight};
    auto round = gfx::CornerRadius::uniform(kSwitchHeight / 2);
    double cy = track.y + kSwitchHeight / 2;
    if (on) {
        p.fill(gfx::Path::rounded_rectangle(track, round), brush_or(n, P_Control_Foreground, current_look().accent));
        p.fill(disc(kSwitchWidth - 10, cy, 6), current_look().on_accent);
        return;
    }
    p.fill(gfx::Path::rounded_rectangle(track, round), brush_or(n, P_Control_BorderBrush, current_look().rim));
    // Inset by one unit on each side, with a corner radius one less than the track's, so the rim
    // stays equally wide around the ends.
    gfx::Rect inner{track.x + 1, track.y + 1, track.width - 2, track.height - 2};
    p.fill(gfx::Path::rounded_rectangle(inner, gfx::CornerRadius::uniform(kSwitchHeight / 2 - 1)),
           brush_or(n, P_Control_Background, current_look().control_fill));
    p.fill(disc(10, cy, 6), brush_or(n, P_Control_BorderBrush, current_look().rim));
}

void paint_slider(gfx::Painter& p, const Node& n, gfx::Rect box) {
    // The thumb's centre runs from 10 to the width less 10, so the disc never leaves the box at
    // either end. In a box 120 wide the travel is 100, and a value halfway puts the centre at 60.
    // A box narrower than the thumb has no travel, and the centre stays at 10.
    double travel = std::max(0.0, box.width - kSliderThumb);
    double thumb = kSliderThumb / 2 + travel * range_fraction(n), cy = box.height / 2;
    gfx::Rect track{kSliderThumb / 2, cy - 2, travel, 4};
    p.fill(gfx::Path::rounded_rectangle(track, gfx::CornerRadius::uniform(2)), brush_or(n, P_Control_Background, current_look().track));
    p.fill(gfx::Path::rounded_rectangle({track.x, track.y, thumb - track.x, 4}, gfx::CornerRadius::uniform(2)),
           brush_or(n, P_Control_Foreground, current_look().accent));
    // Three discs, each covering the middle of the one before: the border, the light face one unit
    // inside it, then the coloured centre. They come after the track so that the thumb hides the
    // seam between its filled and unfilled parts.
    p.fill(disc(thumb, cy, kSliderThumb / 2), brush_or(n, P_Control_BorderBrush, current_look().control_border));
    p.fill(disc(thumb, cy, kSliderThumb / 2 - 1), current_look().on_accent);
    p.fill(disc(thumb, cy, 5), brush_or(n, P_Control_Foreground, current_look().accent));
}

void paint_bar(gfx::Painter& p, const Node& n, gfx::Rect box) {
    // The radius is held to half the height, so a bar less than 4 high still gets plain round
    // ends.
    auto round = gfx::CornerRadius::uniform(std::min(2.0, box.height / 2));
    p.fill(gfx::Path::rounded_rectangle(box, round), brush_or(n, P_Control_Background, current_look().track));
    // Indeterminate, a still third of the track stands for the work going on.
    double start = 0, width = box.width * range_fraction(n);
    // The value is ignored here: a track 90 wide is filled from 30 to 60 whatever Value says.
    if (get_as<bool>(n, P_ProgressBar_IsIndeterminate)) {
        start = box.width / 3;
        width = box.width / 3;
    }
    if (width > 0)
        p.fill(gfx::Path::rounded_rectangle({start, 0, width, box.height}, round),
               brush_or(n, P_Control_Foreground, current_look().accent));
}

void paint_ring(gfx::Painter& p, const Node& n, gfx::Rect box) {
    if (!get_as<bool>(n, P_ProgressRing_IsActive)) return;
    // The stroke is centred on its path, so the radius gives up half the thickness to keep the
    // outer edge inside the box. A ring of size 32 has a thickness of 4 and a radius of 14, and
    // its outer edge lands at 16.
    double size = std::min(box.width, box.height), thickness = std::max(1.0, size / 8);
    double r = size / 2 - thickness / 2, cx = box.width / 2, cy = box.height / 2;
    gfx::StrokeStyle style;
    style.thickness = thickness;
    // Without a Background no full circle is drawn behind the arc; the fallback colour serves only
    // a brush that is not a solid colour.
    if (get_as<IInspectable>(n, P_Control_Background))
        p.stroke(disc(cx, cy, r), brush_or(n, P_Control_Background, current_look().track), style);
    // Three quarters of the ring, from the top clockwise.
    gfx::Path arc;
    arc.move_to({cx, cy - r});
    // The end point is a quarter turn from the start by the short way, so the large arc has to be
    // asked for.
    arc.arc_to({cx - r, cy}, r, r, 0, true, true);
    p.stroke(arc, brush_or(n, P_Control_Foreground, current_look().accent), style);
}

void paint_combo(gfx::Painter& p, const Node& n, gfx::Rect box) {
    mux::Thickness t = get_as<mux::Thickness>(n, P_Control_BorderThickness);
    auto r = gfx::CornerRadius::uniform(4);
    p.fill(gfx::Path::rounded_rectangle(box, r), brush_or(n, P_Control_BorderBrush, current_look().control_border));
    // Borders thicker than the box leave an inner size of zero, not a negative one. The inner
    // corners lose the left border's thickness from their radius of 4, down to square corners at 4
    // or more.
    gfx::Rect in{t.Left, t.Top, std::max(0.0, box.width - t.Left - t.Right), std::max(0.0, box.height - t.Top - t.Bottom)};
    p.fill(gfx::Path::rounded_rectangle(in, gfx::CornerRadius::uniform(std::max(0.0, 4 - t.Left))),
           brush_or(n, P_Control_Background, current_look().control_fill));
    // The drop-down glyph: a chevron centred in its column.
    double cx = box.width - kComboGlyphWidth / 2, cy = box.height / 2;
    gfx::Path chevron;
    chevron.move_to({cx - 5, cy - 2.5}).line_to({cx, cy + 2.5}).line_to({cx + 5, cy - 2.5});
    gfx::StrokeStyle style;
    style.thickness = 1.5;
    p.stroke(chevron, brush_or(n, P_Control_Foreground, current_look().text), style);
}
// A ScrollBar's thumb; nothing while there is nothing to scroll.
void paint_scroll_bar(gfx::Painter& p, const Node& n, gfx::Rect box) {
    // Written as a negation so that a NaN maximum paints nothing either.
    if (!(get_as<double>(n, P_ScrollBar_Maximum) > 0)) return;
    bool vertical = get_as<muxc::Orientation>(n, P_ScrollBar_Orientation) == muxc::Orientation::Vertical;
    paint_scroll_thumb(p, box, vertical, scroll_thumb(n, get_as<double>(n, P_ScrollBar_Value)));
}
}  // namespace

// A slim thumb along the bar's outer edge, where a person takes it to drag.
void paint_scroll_thumb(gfx::Painter& p, gfx::Rect box, bool vertical, const ThumbSpan& thumb) {
    constexpr double kThickness = 6, kInset = 2;
    // The thumb is drawn shorter than its span by the inset at both ends: a span at 10 of length
    // 40 is painted from 12 to 48. A span shorter than 4 gets a length of zero.
    double along = thumb.at + kInset, length = std::max(0.0, thumb.length - 2 * kInset);
    gfx::Rect shape = vertical ? gfx::Rect{box.x + box.width - kThickness - kInset, box.y + along, kThickness, length}
                               : gfx::Rect{box.x + along, box.y + box.height - kThickness - kInset, length, kThickness};
    p.fill(gfx::Path::rounded_rectangle(shape, gfx::CornerRadius::uniform(kThickness / 2)), current_look().rim);
}

// An empty result leaves the class to the general layout; radio buttons and scroll bars take that
// way although they are painted here.
std::optional<std::pair<double, double>> measure_value_control(Node& n, double w, double h) {
    if (class_is(n, muxc::ToggleSwitch::class_info())) {
        NodePtr text = single_child(n);
        double tw = 0, th = 0;
        if (text) {
            // Measured with no limit on width, so the switch asks for the text's full width on its
            // unwrapped lines. Empty text is measured too, because arranging reads its desired
            // size later.
            measure(*text, kInfinity, h);
            // Empty text adds no gap, so the switch stays 40 wide; a text 50 wide makes it 102.
            if (!get_as<hstring>(*text, P_TextBlock_Text).empty()) {
                tw = kSwitchGap + text->layout.desired_w;
                th = text->layout.desired_h;
            }
        }
        return std::pair{kSwitchWidth + tw, std::max(32.0, th)};
    }
    if (class_is(n, muxc::Slider::class_info())) return std::pair{kSliderThumb, 32.0};
    if (class_is(n, muxc::ProgressBar::class_info())) return std::pair{0.0, 4.0};
    if (class_is(n, muxc::ProgressRing::class_info())) return std::pair{0.0, 0.0};
    if (class_is(n, muxc::ComboBox::class_info())) return measure_combo(n, w, h);
    return std::nullopt;
}

bool arrange_value_control(Node& n, double w, double h) {
    if (class_is(n, muxc::ToggleSwitch::class_info())) {
        if (NodePtr text = single_child(n)) {
            // Relies on the size left by the measure pass. The text gets only what remains beside
            // the track and the gap: in a width of 100 a text that wants 60 is given 48, and a
            // width under 52 gives it zero.
            double th = std::min(h, text->layout.desired_h);
            arrange(*text, kSwitchWidth + kSwitchGap, (h - th) / 2,
                    std::max(0.0, std::min(text->layout.desired_w, w - kSwitchWidth - kSwitchGap)), th);
        }
        return true;
    }
    if (class_is(n, muxc::ComboBox::class_info())) {
        arrange_combo(n, w, h);
        return true;
    }
    // These have no child to place here; true only tells the caller that the class is dealt with.
    return class_is(n, prim::RangeBase::class_info()) || class_is(n, muxc::ProgressRing::class_info());
}

void set_pick_mark(Node& button, PickMark mark) {
    PickMark& kept = state_of<PickMark>(button);
    // Setting the same mark again must not count as a change of picture, so a picker may mark all
    // its buttons anew each time.
    if (kept.filled == mark.filled && kept.ringed == mark.ringed) return;
    kept = mark;
    note_picture_change();  // a mark is no property: the picture learns of it here
}

const PickMark* pick_mark(const Node& button) { return find_state<PickMark>(button); }

// Apart from the scroll bar, these painters place their shapes from 0, 0 and use the box mainly
// for its width and height, so the box has to start at the painter's origin.
bool paint_value_control(gfx::Painter& p, const Node& n, gfx::Rect box) {
    if (class_is(n, muxc::RadioButton::class_info()))
        paint_radio(p, n, box);
    else if (class_is(n, muxc::ToggleSwitch::class_info()))
        paint_switch(p, n, box);
    else if (class_is(n, muxc::Slider::class_info()))
        paint_slider(p, n, box);
    else if (class_is(n, muxc::ProgressBar::class_info()))
        paint_bar(p, n, box);
    else if (class_is(n, muxc::ProgressRing::class_info()))
        paint_ring(p, n, box);
    else if (class_is(n, muxc::ComboBox::class_info()))
        paint_combo(p, n, box);
    else if (class_is(n, prim::ScrollBar::class_info()))
        paint_scroll_bar(p, n, box);
    else
        return false;
    return true;
}

}  // namespace xaml::impl
