// The layout pass: measure and arrange behind the records that spare an
// element whose slot did not change and that nothing invalidated since, checked
// anew under YAT_XAML_CHECK_LAYOUT; the pass over an island and its open popups,
// with SizeChanged and Loaded after it; an element entering and leaving the live
// tree (Unloaded); and the invalidations that make a record stale.
//
// An invalidation marks the element, and its ancestors only with the way down
// to it: the pass follows those marks, measures the element again in the space
// it was last given and its parent only when it then needs another size, and
// arranges again in its old slot what kept its size. The trap: that holds only
// for an element its parent alone lays out, and only while what its parent
// reads of it is its size (an attached property or its Visibility changed
// invalidates the parent itself).
#include "layout/layout.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "layout/element_layout.hpp"
#include "model/properties.hpp"
#include "render/render.hpp"

namespace xaml::impl {

bool collapsed(const Node& n) {
    return class_is(n, mux::UIElement::class_info()) &&
           get_as<mux::Visibility>(n, P_UIElement_Visibility) == mux::Visibility::Collapsed;
}

namespace {
// Bumped to lay out everything again; a record of another epoch is stale.
thread_local std::uint64_t layout_epoch = 1;
// Counts the thread's invalidations: a path to a stale descendant is given
// up only by a measure or arrange during which none came, so one made by a
// handler while the pass ran is laid out by the next.
thread_local std::uint64_t invalidation_serial = 0;
// Counts the elements found due their SizeChanged or Loaded, so an arrange
// knows whether its subtree holds one.
thread_local std::uint64_t due_serial = 0;
// The measures and arranges no record spared, for tests of what a change costs.
thread_local std::uint64_t measures_unspared = 0, arranges_unspared = 0;

// The element whose own measure or arrange runs now, and which run it is.
struct LayingOut {
    const Node* node = nullptr;
    std::uint64_t run = 0;
};
thread_local LayingOut measuring, arranging;
thread_local std::uint64_t run_serial = 0;

class RunOf {
public:
    RunOf(LayingOut& at, const Node& n) : at_(at), was_(at) { at_ = {&n, ++run_serial}; }
    ~RunOf() { at_ = was_; }
    RunOf(const RunOf&) = delete;
    RunOf& operator=(const RunOf&) = delete;

private:
    LayingOut& at_;
    LayingOut was_;
};

// Whether `n` is still laid out by its parent alone. Once another element's
// measure or arrange (a control measuring a part at a size of its own) or its
// parent twice in one run lays it out, what it needs matters elsewhere too: a
// change in it then lays out its ancestors as a whole while it has that parent.
// A caller outside the pass (the projection's Measure, a popup's placement)
// reads what it asks for when it asks; only the parent must then lay it out
// itself again, in its own space or slot.
void note_laid_out(const Node& n, const LayingOut& by, std::uint64_t& last_run, bool& by_parent) {
    if (by.node == nullptr) {
        last_run = 0;
        return;
    }
    by_parent = by_parent && last_run != by.run && by.node == n.parent.lock().get();
    last_run = by.run;
}

// With YAT_XAML_CHECK_LAYOUT set, every measure and arrange a record would
// have spared runs and must find what the record holds: a change that did not
// invalidate what it changed ends the process, named.
bool checking_layout() {
    static const bool on = std::getenv("YAT_XAML_CHECK_LAYOUT") != nullptr;
    return on;
}

[[noreturn]] void stale_layout(const Node& n, const char* what, double was_w, double was_h, double now_w,
                               double now_h) {
    std::string path;
    for (NodePtr at = n.me.lock(); at; at = parent_of(*at))
        path = std::string(at->cls->name) + (path.empty() ? "" : " > ") + path;
    std::fprintf(stderr, "stale %s of %s: kept %g x %g, now %g x %g\n", what, path.c_str(), was_w, was_h, now_w,
                 now_h);
    std::abort();
}

bool due_events(const Node& n) {
    return n.live && n.layout.arranged &&
           (!n.loaded || n.layout.w != n.layout.reported_w || n.layout.h != n.layout.reported_h);
}

// Measures again, each in what it was last given, the children of `n` that
// changed or hold a change; true when one of them now needs another size (or
// is not one the pass may measure alone), so `n` must be measured itself.
bool measure_below(Node& n) {
    const std::uint64_t serial = invalidation_serial;
    if (!collapsed(n) && !is_popup(n)) {
        RunOf run(measuring, n);
        for (std::size_t i = 0; i < n.children.size(); ++i) {
            const NodePtr c = n.children[i];
            LayoutRecord& l = c->layout;
            // Not measured by `n` last, it has no space of `n`'s to be measured in again.
            if (!l.measured_by_parent || l.measure_run == 0) return true;
            if (l.measure_valid && !l.measure_below) continue;
            const double was_w = l.desired_w, was_h = l.desired_h;
            measure(*c, l.measured_w, l.measured_h);
            // A handler that changed the children invalidated `n`.
            if (l.desired_w != was_w || l.desired_h != was_h || !n.layout.measure_valid) return true;
        }
    }
    if (invalidation_serial == serial) n.layout.measure_below = false;
    return false;
}
}  // namespace

void invalidate_every_layout() { ++layout_epoch; }
std::uint64_t measures_run() { return measures_unspared; }
std::uint64_t arranges_run() { return arranges_unspared; }

void measure(Node& n, double aw, double ah) {
    LayoutRecord& l = n.layout;
    note_laid_out(n, measuring, l.measure_run, l.measured_by_parent);
    bool kept = l.measure_valid && l.epoch == layout_epoch && aw == l.measured_w && ah == l.measured_h;
    // A change below is measured where it is; only what needs another size
    // measures this element again.
    if (kept && l.measure_below) kept = !measure_below(n);
    if (kept && !checking_layout()) return;
    const double kept_w = l.desired_w, kept_h = l.desired_h;
    const bool arrange_kept = kept && l.arrange_valid;
    // Not valid while it is measured (a factory's handler may lay the island
    // out meanwhile), and not after when a change during it asked for another.
    l.measure_valid = l.arrange_valid = false;
    const std::uint32_t invalidations = l.invalidations;
    const std::uint64_t serial = invalidation_serial;
    const std::uint64_t epoch = layout_epoch;
    if (collapsed(n)) {
        l.desired_w = l.desired_h = 0;
    } else {
        RunOf run(measuring, n);
        measure_own(n, aw, ah);
        if (!kept) ++measures_unspared;
    }
    l.measured_w = aw;
    l.measured_h = ah;
    l.epoch = epoch;
    l.measure_valid = l.invalidations == invalidations;
    if (invalidation_serial == serial) l.measure_below = false;
    if (kept && (l.desired_w != kept_w || l.desired_h != kept_h))
        stale_layout(n, "measure", kept_w, kept_h, l.desired_w, l.desired_h);
    // A measure made only to check the record spares the arrange as the record
    // would have, so that the arrange is checked too.
    if (arrange_kept) l.arrange_valid = l.measure_valid;
}

namespace {
// True when something in the subtree is due its events.
bool mark_arranged(Node& n) {
    n.layout.arranged = n.live;
    n.layout.w = n.layout.h = 0;
    n.layout.arrange_valid = false;  // shown again, it is arranged afresh
    bool due = due_events(n);
    for (auto& c : n.children)
        if (!is_popup(n)) due = mark_arranged(*c) || due;
    if (due) n.layout.report_below = true;
    return due;
}

// Where the subtree of `n` lies, to check a spared arrange against a fresh one.
void layout_of(const Node& n, std::vector<double>& out) {
    out.insert(out.end(), {n.layout.x, n.layout.y, n.layout.w, n.layout.h});
    for (auto& c : n.children)
        if (!is_popup(n)) layout_of(*c, out);
}

// Arranges again, each in the slot it had, the children of `n` that changed
// or hold a change; false when one is not the pass's to arrange alone, so
// `n` must be arranged itself.
bool arrange_below(Node& n) {
    const std::uint64_t serial = invalidation_serial;
    if (!is_popup(n)) {
        RunOf run(arranging, n);
        for (std::size_t i = 0; i < n.children.size(); ++i) {
            const NodePtr c = n.children[i];
            LayoutRecord& l = c->layout;
            if (!l.arranged_by_parent || l.arrange_run == 0) return false;
            if (l.arrange_valid && !l.arrange_below) continue;
            // A collapsed child keeps no slot, only the place it was given.
            if (collapsed(*c))
                arrange(*c, l.x, l.y, 0, 0);
            else
                arrange(*c, l.slot_x, l.slot_y, l.slot_w, l.slot_h);
            if (!n.layout.arrange_valid) return false;
        }
    }
    if (invalidation_serial == serial) n.layout.arrange_below = false;
    return true;
}

void arrange_in_slot(Node& n, double x, double y, double w, double h) {
    LayoutRecord& l = n.layout;
    if (collapsed(n)) {
        l.x = x;
        l.y = y;
        if (mark_arranged(n)) ++due_serial;
        return;
    }
    bool kept = l.arrange_valid && l.epoch == layout_epoch && l.slot_x == x && l.slot_y == y && l.slot_w == w &&
                l.slot_h == h;
    if (kept && l.arrange_below) kept = arrange_below(n);
    if (kept && !checking_layout()) return;
    std::vector<double> before;
    if (kept) layout_of(n, before);
    l.arrange_valid = false;
    const std::uint32_t invalidations = l.invalidations;
    const std::uint64_t serial = invalidation_serial;
    {
        RunOf run(arranging, n);
        arrange_own(n, x, y, w, h);
        if (!kept) ++arranges_unspared;
    }
    l.slot_x = x;
    l.slot_y = y;
    l.slot_w = w;
    l.slot_h = h;
    l.arrange_valid = l.invalidations == invalidations;
    if (invalidation_serial == serial) l.arrange_below = false;
    if (due_events(n)) ++due_serial;
    if (kept) {
        std::vector<double> after;
        layout_of(n, after);
        if (after != before) stale_layout(n, "arrange", before[2], before[3], l.w, l.h);
    }
}
}  // namespace

void arrange(Node& n, double x, double y, double w, double h) {
    LayoutRecord& l = n.layout;
    note_laid_out(n, arranging, l.arrange_run, l.arranged_by_parent);
    const std::uint64_t due = due_serial;
    arrange_in_slot(n, x, y, w, h);
    if (due_serial == due) return;
    // The events' walk follows these marks down from the island's root; an
    // arrange its parent did not ask for marks the way to it.
    l.report_below = true;
    if (!l.arranged_by_parent)
        for (NodePtr p = parent_of(n); p; p = parent_of(*p)) p->layout.report_below = true;
}

std::pair<double, double> origin_of(const Node& node) {
    double x = 0, y = 0;
    for (const Node* n = &node; n;) {
        x += n->layout.x;
        y += n->layout.y;
        NodePtr p = parent_of(*n);
        n = p.get();
    }
    return {x, y};
}

void run_layout(const NodePtr& root, double w, double h, const std::vector<NodePtr>& open_popups) {
    measure(*root, w, h);
    arrange(*root, 0, 0, w, h);
    for (const NodePtr& popup : open_popups)
        if (NodePtr child = single_child(*popup)) {
            measure(*child, kInfinity, kInfinity);
            // On whole pixels, as the platform's layout rounding puts them: a
            // popup's rim is one sharp line, not two faint ones.
            arrange(*child, std::round(get_as<double>(*popup, P_Popup_HorizontalOffset)),
                    std::round(get_as<double>(*popup, P_Popup_VerticalOffset)), std::ceil(child->layout.desired_w),
                    std::ceil(child->layout.desired_h));
        }
    // SizeChanged, then Loaded, in tree order, of the subtrees an arrange
    // marked; handlers may change the tree, so the list is taken first.
    std::vector<NodePtr> due;
    std::vector<NodePtr> stack{root};
    for (auto& p : open_popups)
        if (NodePtr c = single_child(*p)) stack.push_back(c);
    while (!stack.empty()) {
        NodePtr n = stack.back();
        stack.pop_back();
        if (!n->layout.report_below) continue;
        n->layout.report_below = false;
        if (due_events(*n)) due.push_back(n);
        if (!is_popup(*n)) stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
    for (const NodePtr& n : due) {
        if (!n->live) continue;
        bool first = !n->loaded;
        if (class_is(*n, mux::FrameworkElement::class_info()) &&
            (first || n->layout.w != n->layout.reported_w || n->layout.h != n->layout.reported_h)) {
            NodePtr args = make_args(mux::SizeChangedEventArgs::class_info());
            args->event.source = handle_of(n);
            args->event.new_w = n->layout.w;
            args->event.new_h = n->layout.h;
            args->event.old_w = n->layout.reported_w;
            args->event.old_h = n->layout.reported_h;
            n->layout.reported_w = n->layout.w;
            n->layout.reported_h = n->layout.h;
            raise(*n, "SizeChanged", handle_of(args));
        }
        if (first && n->live) {
            n->loaded = true;
            NodePtr args = make_args(mux::RoutedEventArgs::class_info());
            args->event.source = handle_of(n);
            raise(*n, "Loaded", handle_of(args));
        }
    }
}

void set_live(const NodePtr& node, const std::shared_ptr<Node>& island) {
    node->live = true;
    node->island = island;
    node->loaded = false;
    node->layout.arranged = false;
    // What it inherits there may differ, and it is due its Loaded after an arrange.
    node->layout.measure_valid = node->layout.arrange_valid = false;
    node->layout.reported_w = node->layout.reported_h = 0;
    for (auto& c : node->children) set_live(c, island);
}

void set_dead(const NodePtr& node) {
    for (auto& c : node->children) set_dead(c);
    bool was_loaded = node->loaded;
    node->live = false;
    node->loaded = false;
    node->island.reset();
    if (was_loaded) {
        NodePtr args = make_args(mux::RoutedEventArgs::class_info());
        args->event.source = handle_of(node);
        raise(*node, "Unloaded", handle_of(args));
    }
}

void invalidate_layout(Node& node) {
    note_picture_change_in(node);
    invalidate_measure(node);
}

void invalidate_measure(Node& node) {
    ++invalidation_serial;
    node.layout.measure_valid = node.layout.arrange_valid = false;
    ++node.layout.invalidations;
    // Each ancestor learns only that something below changed, and is laid out
    // again when that changes what it needs: up to the first element that its
    // parent did not lay out alone (a part another control measures, a child
    // measured twice in a run), from which every ancestor is laid out again as
    // a whole.
    bool whole = false;
    NodePtr held;
    for (Node* n = &node; NodePtr p = parent_of(*n);) {
        whole = whole || !n->layout.measured_by_parent || !n->layout.arranged_by_parent;
        LayoutRecord& l = p->layout;
        if (whole) {
            l.measure_valid = l.arrange_valid = false;
            ++l.invalidations;
        }
        l.measure_below = l.arrange_below = true;
        held = std::move(p);
        n = held.get();
    }
}

void invalidate_subtree_measure(Node& node) {
    invalidate_measure(node);
    std::vector<Node*> below;
    for (auto& c : node.children) below.push_back(c.get());
    while (!below.empty()) {
        Node* n = below.back();
        below.pop_back();
        n->layout.measure_valid = n->layout.arrange_valid = false;
        ++n->layout.invalidations;
        for (auto& c : n->children) below.push_back(c.get());
    }
}

}  // namespace xaml::impl
