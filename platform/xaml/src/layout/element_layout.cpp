// One element's measure and arrange: its margin, size limits and alignment,
// then its content by its class: graphics, a canvas, a scroll presenter, the
// value controls, a repeater, a stack panel, a grid, text, and the one child of
// a border or a content control. Text is measured here too.
#include "layout/element_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graphics.hpp"
#include "layout/grid_tracks.hpp"
#include "layout/laid_text.hpp"
#include "layout/layout.hpp"
#include "layout/scrolling.hpp"
#include "model/properties.hpp"
#include "popups/menus.hpp"
#include "render/render.hpp"
#include "text/text_box.hpp"
#include "values/value_controls.hpp"

namespace xaml::impl {

namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace shapes = Microsoft::UI::Xaml::Shapes;

// The size is read off a layout that laid_text keeps for the thread, so asking again with the same
// text, font, width and spacing costs a lookup, not a new layout. The width can be infinite, as it
// is for a child of a Canvas.
TextSize measure_text(std::u16string_view text, const yat::platform::gfx::FontSpec& font, bool wrap,
                      double available_width, double line_height, std::int32_t spacing) {
    namespace gfx = yat::platform::gfx;
    gfx::TextOptions options;
    options.max_width = available_width;
    options.wrapping = wrap ? gfx::TextWrapping::wrap : gfx::TextWrapping::no_wrap;
    options.line_height = line_height;
    options.character_spacing = spacing;
    const auto laid = laid_text(to_string(text), font, options);
    return {laid->width(), laid->height()};
}

namespace {
double d(const Node& n, const PropertyInfo& p) { return get_as<double>(n, p); }
mux::Thickness t(const Node& n, const PropertyInfo& p) { return get_as<mux::Thickness>(n, p); }
double horizontal(const mux::Thickness& v) { return v.Left + v.Right; }
double vertical(const mux::Thickness& v) { return v.Top + v.Bottom; }
// Takes an inset off a space without going below zero: 10 less 12 gives 0. An infinite space stays
// infinite.
double shrink(double size, double by) { return std::max(0.0, size - by); }

// Limits of the element's own box, its margin not counted. min_max keeps each minimum at or below
// its maximum, which std::clamp in measure_own requires.
struct MinMax {
    double min_w, max_w, min_h, max_h;
};
// Folds the explicit size into the limits, so callers need not look at Width and Height again.
// Width 100 with no other limit gives 100 for both bounds. NaN means no explicit size and leaves
// the range open.
MinMax min_max(const Node& n) {
    if (!class_is(n, mux::FrameworkElement::class_info())) return {0, kInfinity, 0, kInfinity};
    MinMax m{};
    double w = d(n, P_FrameworkElement_Width), h = d(n, P_FrameworkElement_Height);
    // The minimum is applied last and so wins over the maximum: MinWidth 50 with MaxWidth 30 gives
    // 50 for both bounds.
    m.max_w = std::max(std::min(std::isnan(w) ? kInfinity : w, d(n, P_FrameworkElement_MaxWidth)),
                       d(n, P_FrameworkElement_MinWidth));
    // Bounded by the maximum just found, so this must come after it: Width 100 with MaxWidth 80
    // gives 80 here, not 100.
    m.min_w = std::max(std::min(m.max_w, std::isnan(w) ? 0.0 : w), d(n, P_FrameworkElement_MinWidth));
    m.max_h = std::max(std::min(std::isnan(h) ? kInfinity : h, d(n, P_FrameworkElement_MaxHeight)),
                       d(n, P_FrameworkElement_MinHeight));
    m.min_h = std::max(std::min(m.max_h, std::isnan(h) ? 0.0 : h), d(n, P_FrameworkElement_MinHeight));
    return m;
}
// Only a FrameworkElement has the property, so anything else counts as having no margin.
mux::Thickness margin(const Node& n) {
    return class_is(n, mux::FrameworkElement::class_info()) ? t(n, P_FrameworkElement_Margin) : mux::Thickness{};
}

// The inset of a control's chrome (border and padding) or a Border's.
mux::Thickness chrome(const Node& n) {
    // Classes with no branch below keep zero insets. The panels and the TextBlock add padding
    // only, with no border thickness.
    mux::Thickness b{}, p{};
    if (class_is(n, muxc::Control::class_info())) {
        b = t(n, P_Control_BorderThickness);
        p = t(n, P_Control_Padding);
    } else if (class_is(n, muxc::Border::class_info())) {
        b = t(n, P_Border_BorderThickness);
        p = t(n, P_Border_Padding);
    } else if (class_is(n, muxc::StackPanel::class_info())) {
        p = t(n, P_StackPanel_Padding);
    } else if (class_is(n, muxc::Grid::class_info())) {
        p = t(n, P_Grid_Padding);
    } else if (class_is(n, muxc::TextBlock::class_info())) {
        p = t(n, P_TextBlock_Padding);
    }
    return {b.Left + p.Left, b.Top + p.Top, b.Right + p.Right, b.Bottom + p.Bottom};
}
}  // namespace

bool is_popup(const Node& n) { return class_is(n, prim::Popup::class_info()); }

namespace {
TextSize text_of(const Node& n, double avail_w) {
    if (class_is(n, muxc::TextBlock::class_info())) {
        // A TextBlock with inline runs is measured from those runs, and its Text is read only when
        // there are none.
        if (auto runs = inline_runs(n)) return measure_runs(std::move(*runs), n, avail_w);
        return measure_text(get_as<hstring>(n, P_TextBlock_Text).str(), font_of(n),
                            get_as<mux::TextWrapping>(n, P_TextBlock_TextWrapping) != mux::TextWrapping::NoWrap,
                            avail_w, d(n, P_TextBlock_LineHeight),
                            get_as<std::int32_t>(n, P_TextBlock_CharacterSpacing));
    }
    // Reached for a TextBox or a PasswordBox, the other classes measure_content sends here. The
    // cast is needed because text_box_measure takes a node it may change.
    return text_box_measure(const_cast<Node&>(n), avail_w);
}

// What an element of its class needs inside its own box.
std::pair<double, double> measure_content(Node& n, double w, double h) {
    // Comes before every class branch, so what it does to the node is already in place when the
    // content is measured.
    before_measure(n, w);
    if (auto wanted = measure_graphic(n, w, h)) return *wanted;
    if (class_is(n, muxc::Canvas::class_info())) {
        // Children get unlimited space and the canvas asks for none on their behalf. Its desired
        // size then comes from its own limits and margin in measure_own.
        for (auto& c : n.children) measure(*c, kInfinity, kInfinity);
        return {0, 0};
    }
    if (class_is(n, muxc::ScrollContentPresenter::class_info())) return measure_presenter(n, w, h);
    // Tried before the chrome is taken off: a value control is given the whole box, and its answer
    // is returned as it stands, with no inset added.
    if (auto own = measure_value_control(n, w, h)) return *own;
    mux::Thickness in = chrome(n);
    double iw = shrink(w, horizontal(in)), ih = shrink(h, vertical(in));
    if (class_is(n, muxc::ItemsRepeater::class_info())) {
        auto [rw, rh] = measure_repeater(n, iw, ih);
        return {rw + horizontal(in), rh + vertical(in)};
    }
    if (class_is(n, muxc::StackPanel::class_info())) {
        bool across = get_as<muxc::Orientation>(n, P_StackPanel_Orientation) == muxc::Orientation::Horizontal;
        double spacing = d(n, P_StackPanel_Spacing), along = 0, wide = 0;
        int shown = 0;
        for (auto& c : n.children) {
            // The stack offers unlimited space along its direction and its inner size across it.
            // Collapsed children are measured too, which gives them a desired size of zero and a
            // current record.
            measure(*c, across ? kInfinity : iw, across ? ih : kInfinity);
            if (collapsed(*c)) continue;
            // The gap goes before each shown child but the first, so a collapsed one leaves no
            // double gap: heights 20, collapsed and 20 with spacing 5 make 45.
            along += (shown++ ? spacing : 0) + (across ? c->layout.desired_w : c->layout.desired_h);
            wide = std::max(wide, across ? c->layout.desired_h : c->layout.desired_w);
        }
        return across ? std::pair{along + horizontal(in), wide + vertical(in)}
                      : std::pair{wide + horizontal(in), along + vertical(in)};
    }
    if (class_is(n, muxc::Grid::class_info())) {
        // Tracks are built afresh for each measure, and Auto and star tracks start at size 0. The
        // sizes found here are not kept for the arrange, which works them out again from the
        // children's desired sizes.
        auto cols = tracks_of(n, false), rows = tracks_of(n, true);
        double cs = d(n, P_Grid_ColumnSpacing), rs = d(n, P_Grid_RowSpacing);
        // Auto and pixel tracks take their children's or their own size; stars share the rest.
        // Where every track of an axis is a star and the grid has a limit there, a
        // child is measured in its tracks' share of it (a scroll viewer's template
        // finds its viewport so).
        auto limit = [](const std::vector<Track>& ts, std::int64_t i, std::int64_t span, double available,
                        double spacing) {
            if (ts[i].length.GridUnitType == mux::GridUnitType::Pixel) return ts[i].length.Value;
            double weights = 0;
            for (auto& tr : ts) {
                // One Auto or pixel track on the axis, or an unlimited axis, is enough to offer
                // the child infinite space.
                if (tr.length.GridUnitType != mux::GridUnitType::Star || !std::isfinite(available)) return kInfinity;
                weights += tr.length.Value;
            }
            double mine = 0;
            std::int64_t end = std::min<std::int64_t>(i + span, std::ssize(ts));
            for (std::int64_t k = i; k < end; ++k) mine += ts[k].length.Value;
            double room = std::max(0.0, available - spacing * static_cast<double>(ts.size() - 1));
            // Star columns 1* and 2* in 310 with spacing 10 have 300 to share: a child in the
            // second is offered 200, and one across both 300 plus the gap between them, 310.
            return weights > 0 ? room * mine / weights + spacing * static_cast<double>(end - i - 1) : 0.0;
        };
        // Where an axis mixes star tracks with others and has a limit, the
        // children outside star tracks are measured first; star tracks then
        // share what their Auto and pixel tracks leave.
        auto touches_star = [](const std::vector<Track>& ts, std::int64_t i, std::int64_t span) {
            // cell_of does not cut a span at the last track, so it is cut here, as in the other
            // helpers.
            std::int64_t end = std::min<std::int64_t>(i + span, std::ssize(ts));
            for (std::int64_t k = i; k < end; ++k)
                if (ts[k].length.GridUnitType == mux::GridUnitType::Star) return true;
            return false;
        };
        auto mixed = [](const std::vector<Track>& ts, double available) {
            bool star = false, other = false;
            for (auto& tr : ts) (tr.length.GridUnitType == mux::GridUnitType::Star ? star : other) = true;
            return star && other && std::isfinite(available);
        };
        const bool mixed_cols = mixed(cols, iw), mixed_rows = mixed(rows, ih);
        auto star_share = [](const std::vector<Track>& ts, std::int64_t i, std::int64_t span, double available,
                             double spacing) {
            double weights = 0, taken = 0, mine = 0;
            std::int64_t end = std::min<std::int64_t>(i + span, std::ssize(ts));
            // Walks every track, not just the child's, because the others decide what is left. An
            // Auto track counts at its size so far, so this is right only after the first loop has
            // measured the children in Auto tracks.
            for (std::int64_t k = 0; k < std::ssize(ts); ++k) {
                const Track& tr = ts[k];
                if (tr.length.GridUnitType == mux::GridUnitType::Star) {
                    weights += tr.length.Value;
                    if (k >= i && k < end) mine += tr.length.Value;
                } else {
                    taken += tr.length.GridUnitType == mux::GridUnitType::Pixel ? tr.length.Value : tr.size;
                }
            }
            double room = std::max(0.0, available - taken - spacing * static_cast<double>(ts.size() - 1));
            // With an Auto column grown to 60, then 1* and 3*, in 260 without spacing, 200 is left
            // and a child in the 3* column is offered 150.
            return weights > 0 ? room * mine / weights : 0.0;
        };
        std::vector<Node*> waiting;
        for (auto& c : n.children) {
            Cell cell = cell_of(*c, cols, rows);
            // Touching a star track on either mixed axis is enough to wait, even when the other
            // axis could be settled at once.
            if ((mixed_cols && touches_star(cols, cell.col, cell.col_span)) ||
                (mixed_rows && touches_star(rows, cell.row, cell.row_span))) {
                waiting.push_back(c.get());
                continue;
            }
            measure(*c, limit(cols, cell.col, cell.col_span, iw, cs), limit(rows, cell.row, cell.row_span, ih, rs));
            // Auto tracks must grow already in this loop, since star_share subtracts them for the
            // waiting children. A child that spans several tracks widens none of them.
            if (cell.col_span == 1 && cols[cell.col].length.GridUnitType == mux::GridUnitType::Auto)
                cols[cell.col].size = std::max(cols[cell.col].size, c->layout.desired_w);
            if (cell.row_span == 1 && rows[cell.row].length.GridUnitType == mux::GridUnitType::Auto)
                rows[cell.row].size = std::max(rows[cell.row].size, c->layout.desired_h);
        }
        for (Node* c : waiting) {
            Cell cell = cell_of(*c, cols, rows);
            // Each axis is decided alone: a child may wait because of its row and still get its
            // width from limit.
            double w = mixed_cols && touches_star(cols, cell.col, cell.col_span)
                           ? star_share(cols, cell.col, cell.col_span, iw, cs)
                           : limit(cols, cell.col, cell.col_span, iw, cs);
            double h = mixed_rows && touches_star(rows, cell.row, cell.row_span)
                           ? star_share(rows, cell.row, cell.row_span, ih, rs)
                           : limit(rows, cell.row, cell.row_span, ih, rs);
            measure(*c, w, h);
        }
        // Runs once every child has a desired size, so the waiting ones count too. Star tracks are
        // included because the grid asks for what its content needs, not for all the space
        // offered.
        size_content_tracks(n, cols, rows, true);
        double total_w = 0, total_h = 0;
        for (auto& c : cols) total_w += c.length.GridUnitType == mux::GridUnitType::Pixel ? c.length.Value : c.size;
        for (auto& r : rows) total_h += r.length.GridUnitType == mux::GridUnitType::Pixel ? r.length.Value : r.size;
        // tracks_of answers at least one track, so the count less one cannot wrap round. A 100
        // pixel column and a star column whose widest child wants 40, with spacing 10, ask for
        // 150.
        total_w += cs * static_cast<double>(cols.size() - 1);
        total_h += rs * static_cast<double>(rows.size() - 1);
        return {total_w + horizontal(in), total_h + vertical(in)};
    }
    if (class_is(n, muxc::TextBlock::class_info()) || class_is(n, muxc::TextBox::class_info()) ||
        class_is(n, muxc::PasswordBox::class_info())) {
        TextSize s = text_of(n, iw);
        return {s.width + horizontal(in), s.height + vertical(in)};
    }
    // A popup takes no room where it stands in the tree, as run_layout measures its child
    // separately. A shape gets here only if measure_graphic gave no answer.
    if (is_popup(n) || class_is(n, shapes::Shape::class_info())) return {0, 0};
    // Border and ContentControl: one child inside the chrome.
    double cw = 0, ch = 0;
    if (NodePtr c = single_child(n)) {
        measure(*c, iw, ih);
        // The child's desired size includes its margin already, so only this element's chrome is
        // added. Without a child the chrome alone is wanted.
        cw = c->layout.desired_w;
        ch = c->layout.desired_h;
    }
    return {cw + horizontal(in), ch + vertical(in)};
}

// Gives the offset of a box within its space, for either axis, as the horizontal and vertical
// enums share these numbers. A box of 120 in 200 sits at 40 when centred and at 80 at the far end.
// A box larger than its space gets a negative offset and sticks out.
double align(double space, double size, std::int64_t alignment) {
    if (alignment == 1 || alignment == 3) return (space - size) / 2;  // centre (and a stretch that did not fill)
    if (alignment == 2) return space - size;
    return 0;
}

// Places children in coordinates relative to this element; origin_of adds them up to the island.
// Apart from the canvas, stack and grid, which read their children's desired sizes, each class is
// handed to its own arrange. A class with a branch in measure_content needs its counterpart here.
void arrange_content(Node& n, double w, double h) {
    if (arrange_graphic(n, w, h)) return;
    if (class_is(n, muxc::Canvas::class_info())) {
        // Each child gets exactly its desired size at its Left and Top, whatever the canvas's own
        // size.
        for (auto& c : n.children)
            arrange(*c, get_as<double>(*c, P_Canvas_Left), get_as<double>(*c, P_Canvas_Top), c->layout.desired_w,
                    c->layout.desired_h);
        return;
    }
    if (class_is(n, muxc::ScrollContentPresenter::class_info())) return arrange_presenter(n, w, h);
    if (class_is(n, muxc::ItemsRepeater::class_info())) return arrange_repeater(n, w, h);
    if (arrange_value_control(n, w, h)) return;
    mux::Thickness in = chrome(n);
    double x0 = in.Left, y0 = in.Top, iw = shrink(w, horizontal(in)), ih = shrink(h, vertical(in));
    if (class_is(n, muxc::StackPanel::class_info())) {
        bool across = get_as<muxc::Orientation>(n, P_StackPanel_Orientation) == muxc::Orientation::Horizontal;
        double spacing = d(n, P_StackPanel_Spacing), at = 0;
        int shown = 0;
        for (auto& c : n.children) {
            // Still arranged, with no size and no gap, because arranging is what marks its subtree
            // as arranged, and without that mark its Loaded would not fall due.
            if (collapsed(*c)) {
                arrange(*c, x0, y0, 0, 0);
                continue;
            }
            at += shown++ ? spacing : 0;
            if (across) {
                // Along the stack a child gets what it asked for, even beyond the panel's end;
                // across it, the whole inner size, in which its own alignment places it.
                arrange(*c, x0 + at, y0, c->layout.desired_w, ih);
                at += c->layout.desired_w;
            } else {
                arrange(*c, x0, y0 + at, iw, c->layout.desired_h);
                at += c->layout.desired_h;
            }
        }
        return;
    }
    if (class_is(n, muxc::Grid::class_info())) {
        auto cols = tracks_of(n, false), rows = tracks_of(n, true);
        double cs = d(n, P_Grid_ColumnSpacing), rs = d(n, P_Grid_RowSpacing);
        // Must come before grid_solve, which subtracts the Auto sizes from the space. Stars are
        // left out here because grid_solve sets them from what remains.
        size_content_tracks(n, cols, rows, false);
        grid_solve(cols, iw, cs);
        grid_solve(rows, ih, rs);
        // Definitions report their track's size as their own layout size.
        for (auto& c : cols)
            if (c.definition) c.definition->layout.w = c.size;
        for (auto& r : rows)
            if (r.definition) r.definition->layout.h = r.size;
        // Tracks of 100, 50 and 80 with spacing 10 put the third at 170.
        auto start = [](const std::vector<Track>& ts, std::int64_t i, double spacing) {
            double at = 0;
            for (std::int64_t k = 0; k < i; ++k) at += ts[k].size + spacing;
            return at;
        };
        // Gaps inside the span belong to the child: the 50 and 80 of such a grid give it 140. A
        // span past the last track ends there.
        auto span = [](const std::vector<Track>& ts, std::int64_t i, std::int64_t count, double spacing) {
            double size = 0;
            for (std::int64_t k = i; k < std::min<std::int64_t>(i + count, std::ssize(ts)); ++k)
                size += ts[k].size + (k > i ? spacing : 0);
            return size;
        };
        for (auto& c : n.children) {
            Cell cell = cell_of(*c, cols, rows);
            arrange(*c, x0 + start(cols, cell.col, cs), y0 + start(rows, cell.row, rs),
                    span(cols, cell.col, cell.col_span, cs), span(rows, cell.row, cell.row_span, rs));
        }
        return;
    }
    if (is_popup(n)) return;  // its child is laid out over the island (run_layout)
    NodePtr c = single_child(n);
    if (!c) return;
    // A scroll viewer's template fills it; its content alignment applies inside the viewport.
    if (class_is(n, muxc::ContentControl::class_info()) && !class_is(n, muxc::ScrollViewer::class_info()) &&
        !menus_content_host(n)) {
        auto ha = static_cast<std::int64_t>(get_as<mux::HorizontalAlignment>(n, P_Control_HorizontalContentAlignment));
        auto va = static_cast<std::int64_t>(get_as<mux::VerticalAlignment>(n, P_Control_VerticalContentAlignment));
        // Stretch gives the child all the inner space; otherwise it gets what it wants, cut to
        // that space. A child wanting 80 in 200, aligned to the right, is placed 120 in.
        double cw = ha == 3 ? iw : std::min(iw, c->layout.desired_w),
               ch = va == 3 ? ih : std::min(ih, c->layout.desired_h);
        arrange(*c, x0 + align(iw, cw, ha), y0 + align(ih, ch, va), cw, ch);
        return;
    }
    // The child's slot is the whole inside of the chrome; its own alignment and limits are applied
    // when it is arranged in turn.
    arrange(*c, x0, y0, iw, ih);
}
}  // namespace

// Works inward and back out: margin off, limits applied, content measured, limits applied again,
// margin on. With 300 offered, a margin of 10 on each side and Width 100, the content is measured
// in 100 and the desired width is 120.
void measure_own(Node& n, double aw, double ah) {
    mux::Thickness m = margin(n);
    MinMax mm = min_max(n);
    // The limits may raise the space above what was offered, so an explicit size holds in a narrow
    // slot, and they turn an infinite offer into a finite one.
    double w = std::clamp(shrink(aw, horizontal(m)), mm.min_w, mm.max_w);
    double h = std::clamp(shrink(ah, vertical(m)), mm.min_h, mm.max_h);
    auto [cw, ch] = measure_content(n, w, h);
    cw = std::min(std::max(cw, mm.min_w), mm.max_w);
    ch = std::min(std::max(ch, mm.min_h), mm.max_h);
    // The answer never exceeds the offer: that 120 becomes 90 if only 90 is offered. The floor at
    // zero matters for negative margins.
    n.layout.desired_w = std::max(0.0, std::min(cw + horizontal(m), aw));
    n.layout.desired_h = std::max(0.0, std::min(ch + vertical(m), ah));
}

// Relies on the desired size left by measure_own, so the element must have been measured first.
// The position it stores is that of the box inside the margin.
void arrange_own(Node& n, double x, double y, double w, double h) {
    mux::Thickness m = margin(n);
    MinMax mm = min_max(n);
    double sw = shrink(w, horizontal(m)), sh = shrink(h, vertical(m));
    // Zero places at the left or top at the desired size, which is what an element that is no
    // FrameworkElement gets.
    std::int64_t ha = 0, va = 0;
    if (class_is(n, mux::FrameworkElement::class_info())) {
        ha = static_cast<std::int64_t>(get_as<mux::HorizontalAlignment>(n, P_FrameworkElement_HorizontalAlignment));
        va = static_cast<std::int64_t>(get_as<mux::VerticalAlignment>(n, P_FrameworkElement_VerticalAlignment));
    }
    // The desired size includes the margin, so that is taken off before comparing with the slot,
    // which has lost it too.
    double rw = ha == 3 ? sw : std::min(sw, shrink(n.layout.desired_w, horizontal(m)));
    double rh = va == 3 ? sh : std::min(sh, shrink(n.layout.desired_h, vertical(m)));
    // An explicit size wins over stretching; a stretched element fills its slot within its limits.
    rw = std::min(std::max(rw, mm.min_w), mm.max_w);
    rh = std::min(std::max(rh, mm.min_h), mm.max_h);
    // A stretched element held back by its maximum is centred: in a slot of 200 with margins of
    // 10, MaxWidth 100 leaves 80 over and the box starts at 10 + 40 = 50.
    double nx = x + m.Left + align(sw, rw, ha), ny = y + m.Top + align(sh, rh, va);
    // An element that moves or resizes changes the picture though no property
    // did: a popup opened by a handler of the layout's own events is first
    // arranged by the next pass, after a frame showed it unarranged. Only the
    // element's old and new bounds are drawn again, and of one that only took
    // another size, what it paints itself (a list that grew below its view).
    if (nx != n.layout.x || ny != n.layout.y)
        note_picture_change_in(n);
    else if (rw != n.layout.w || rh != n.layout.h)
        note_resized(n);
    // Stored only now because the comparison above needs the old bounds.
    n.layout.w = rw;
    n.layout.h = rh;
    n.layout.x = nx;
    n.layout.y = ny;
    // Sizes and Loaded are reported only for arranged elements, so one outside the live tree stays
    // unmarked and is not due its events.
    n.layout.arranged = n.live;
    arrange_content(n, rw, rh);
}

}  // namespace xaml::impl
