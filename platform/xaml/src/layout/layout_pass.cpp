// The layout pass: measure and arrange behind the records that spare an
// element whose slot did not change and that nothing invalidated since, checked
// anew under YAT_XAML_CHECK_LAYOUT; the pass over an island and its open popups,
// with SizeChanged and Loaded after it; an element entering and leaving the live
// tree (Unloaded); and the invalidations that make a record stale.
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
}  // namespace

void invalidate_every_layout() { ++layout_epoch; }

void measure(Node& n, double aw, double ah) {
    LayoutRecord& l = n.layout;
    const bool kept = l.measure_valid && l.epoch == layout_epoch && aw == l.measured_w && ah == l.measured_h;
    if (kept && !checking_layout()) return;
    const double kept_w = l.desired_w, kept_h = l.desired_h;
    // Not valid while it is measured (a factory's handler may lay the island
    // out meanwhile), and not after when a change during it asked for another.
    l.measure_valid = l.arrange_valid = false;
    const std::uint32_t invalidations = l.invalidations;
    const std::uint64_t epoch = layout_epoch;
    if (collapsed(n)) {
        l.desired_w = l.desired_h = 0;
    } else {
        measure_own(n, aw, ah);
    }
    l.measured_w = aw;
    l.measured_h = ah;
    l.epoch = epoch;
    l.measure_valid = l.invalidations == invalidations;
    if (kept && (l.desired_w != kept_w || l.desired_h != kept_h))
        stale_layout(n, "measure", kept_w, kept_h, l.desired_w, l.desired_h);
}

namespace {
void mark_arranged(Node& n) {
    n.layout.arranged = n.live;
    n.layout.w = n.layout.h = 0;
    n.layout.arrange_valid = false;  // shown again, it is arranged afresh
    for (auto& c : n.children)
        if (!is_popup(n)) mark_arranged(*c);
}

// Where the subtree of `n` lies, to check a spared arrange against a fresh one.
void layout_of(const Node& n, std::vector<double>& out) {
    out.insert(out.end(), {n.layout.x, n.layout.y, n.layout.w, n.layout.h});
    for (auto& c : n.children)
        if (!is_popup(n)) layout_of(*c, out);
}
}  // namespace

void arrange(Node& n, double x, double y, double w, double h) {
    LayoutRecord& l = n.layout;
    if (collapsed(n)) {
        l.x = x;
        l.y = y;
        mark_arranged(n);
        return;
    }
    const bool kept = l.arrange_valid && l.epoch == layout_epoch && l.slot_x == x && l.slot_y == y &&
                      l.slot_w == w && l.slot_h == h;
    if (kept && !checking_layout()) return;
    std::vector<double> before;
    if (kept) layout_of(n, before);
    l.arrange_valid = false;
    const std::uint32_t invalidations = l.invalidations;
    arrange_own(n, x, y, w, h);
    l.slot_x = x;
    l.slot_y = y;
    l.slot_w = w;
    l.slot_h = h;
    l.arrange_valid = l.invalidations == invalidations;
    if (kept) {
        std::vector<double> after;
        layout_of(n, after);
        if (after != before) stale_layout(n, "arrange", before[2], before[3], l.w, l.h);
    }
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
    // SizeChanged, then Loaded, in tree order; handlers may change the tree, so the list is taken first.
    std::vector<NodePtr> due;
    std::vector<NodePtr> stack{root};
    for (auto& p : open_popups)
        if (NodePtr c = single_child(*p)) stack.push_back(c);
    while (!stack.empty()) {
        NodePtr n = stack.back();
        stack.pop_back();
        if (n->live && n->layout.arranged &&
            (!n->loaded || n->layout.w != n->layout.reported_w || n->layout.h != n->layout.reported_h))
            due.push_back(n);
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
    for (Node* n = &node; n;) {
        n->layout.measure_valid = n->layout.arrange_valid = false;
        ++n->layout.invalidations;
        NodePtr p = parent_of(*n);
        n = p.get();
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
