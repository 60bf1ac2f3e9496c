/*
 * Answers the layout's question of how large a native view wants to be under a proposal. Dispatch
 * is by kind string: some kinds are sized from the proposal or recorded counts alone, others ask
 * the shim for the element's desired size and then apply rounding or minimums. Kinds not handled
 * here go to a registered renderer's measure function if there is one, and otherwise to a generic
 * fallback.
 */
#include <algorithm>
#include <cmath>

#include "views/text_controls.hpp"
#include "views/view_records.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/views/views.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

// The element's desired size; a negative bound leaves that side unconstrained.
core::Size desired_size(NativeHandle handle, double width = -1.0) {
    double w = 0.0;
    double h = 0.0;
    yat_xaml_measure(reinterpret_cast<void*>(handle), width, -1.0, &w, &h);
    return {w, h};
}

// Results are rounded up so the text is not clipped by a fraction. A label 130.2 wide under a
// proposal of 100.5 is measured again at 100.5 and reports a width of 101 with the wrapped height.
core::Size measure_label(NativeHandle handle, const core::Proposal& proposal) {
    core::Size size = desired_size(handle);
    double width = std::ceil(size.width);
    if (proposal.width && size.width > *proposal.width) {
        // Too wide: wrapped within the proposal, as high as that makes it.
        size = desired_size(handle, *proposal.width);
        width = std::ceil(*proposal.width);
    }
    return {width, std::ceil(size.height)};
}

core::Size measure_progress(NativeHandle handle, const core::Proposal& proposal) {
    const core::Size size = desired_size(handle);
    // A nonzero kind is laid out as a square of the larger side, at least 20: a desired 12 by 16
    // gives 20 by 20. The proposal is ignored for it.
    if (yat_xaml_progress_kind(reinterpret_cast<void*>(handle)) != 0) {
        const double side = std::isnan(size.height) ? size.width : std::max(size.width, size.height);
        const double ring = std::max(side, 20.0);
        return {ring, ring};
    }
    return {proposal.width ? *proposal.width : std::max(size.width, 20.0), std::max(size.height, 6.0)};
}

core::Size measure_nav_menu(NativeHandle handle, const core::Proposal& proposal) {
    // A menu that fills a split view shows nothing of its own.
    if (view_records().nav_menu_hosts.read()->contains(handle)) return {0.0, 0.0};
    // The counts are those stored when the list was last filled. Two headers and five rows give 64
    // + 200 + 8 = 272; a list with no record gets 8.
    const NavListCounts counts = nav_list_counts(handle).value_or(NavListCounts{});
    const double natural = static_cast<double>(counts.headers) * 32.0 + static_cast<double>(counts.rows) * 40.0 + 8.0;
    return {proposal.width.value_or(220.0), proposal.height.value_or(natural)};
}

}  // namespace

core::Size winui_measure_native(WinuiBackend& backend, NativeHandle& view, std::string_view kind,
                                const core::Proposal& proposal) {
    const NativeHandle h = view;
    if (kind == "yat.list") return {proposal.width.value_or(0.0), proposal.height.value_or(0.0)};
    if (kind == "yat.label") return measure_label(h, proposal);
    if (kind == "yat.button") {
        const core::Size size = desired_size(h);
        return {std::ceil(size.width), std::ceil(size.height)};
    }
    if (kind == "yat.slider") return {proposal.width.value_or(180.0), std::max(desired_size(h).height, 24.0)};
    if (kind == "yat.text_field") return {proposal.width.value_or(180.0), std::max(desired_size(h).height, 28.0)};
    if (kind == "yat.text_area") return measure_text_area(h, proposal);
    if (kind == "yat.picker") return measure_picker(h);
    if (kind == "yat.divider") return {proposal.width.value_or(0.0), 1.0};
    if (kind == "yat.progress") return measure_progress(h, proposal);
    if (kind == "yat.nav_menu") return measure_nav_menu(h, proposal);
    // The renderer is asked only after the kinds above, and it receives the caller's handle by
    // reference rather than the local copy.
    if (const PieceRenderer* renderer = backend.renderer_for(kind); renderer && renderer->measure)
        return renderer->measure(backend, view, proposal);
    // Each proposed side replaces the desired one, so the element's own size counts only where
    // nothing was proposed.
    const core::Size size = desired_size(h);
    return {std::ceil(proposal.width.value_or(size.width)), std::ceil(proposal.height.value_or(size.height))};
}

}  // namespace yat::winui
