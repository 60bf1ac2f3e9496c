// System services, capabilities, images, fonts and text measurement: forwarded to
// the backend, with the node look-ups and the conversions to whole pixels done here.
#include <cmath>

#include "tree/tree.hpp"
#include "yat/base/convert.hpp"

namespace yat::core {

// ---- System services -------------------------------------------------------------------

std::vector<DisplayInfo> Tree::displays() { return backend_->displays(); }

void Tree::install_launcher_shortcuts(std::vector<LauncherShortcutItem> items) {
    backend_->install_launcher_shortcuts(items);
}

// The main window's root is captured as a window, another node through its own native view. A node
// without a view is refused; its children are not tried in its place. The three failures share one
// message.
CaptureResult Tree::capture_node(NodeId id) {
    // Tested first because the next line needs a main window to compare with.
    if (windows_.empty()) return std::unexpected(std::string("window is gone"));
    if (id == main_window().root) return capture_window(id);
    if (const Node* n = node(id); n && n->native_view) return backend_->capture_view(*n->native_view);
    return std::unexpected(std::string("window is gone"));
}

SupportLevel Tree::supports(Cap cap) { return backend_->supports(cap); }

// A node without a native view is shown or hidden through the nearest views below it. The walk
// stops at each view it finds, so views nested inside keep their own setting.
void Tree::set_visible(NodeId id, bool visible) {
    for_each_nearest_native(id, [&](NodeId, const Node& n) { backend_->set_visible(*n.native_view, visible); });
}

bool Tree::lifecycle_phase_supported(LifecyclePhase phase) { return backend_->lifecycle_phase_supported(phase); }

// The tree keeps no record of what is presented: the caller's number goes through as it is, here
// and in dismiss_presented.
void Tree::present(std::uint64_t presentation, PresentSpec request) {
    backend_->present(presentation, request);
}

void Tree::dismiss_presented(std::uint64_t presentation) { backend_->dismiss_presented(presentation); }

void Tree::open_url(std::string url) { backend_->open_url(std::move(url)); }

void Tree::share(std::optional<NodeId>, ShareRequest request) {
    // The share interface belongs to the window, not to the node that asked.
    backend_->share(std::move(request.title), std::move(request.text));
}

// ---- Images, fonts and text ---------------------------------------------------------------

void Tree::load_image(std::uint64_t request, std::uint64_t image, std::vector<std::uint8_t> bytes) {
    // The bytes are moved on and the tree keeps no copy.
    backend_->load_image(request, image, std::move(bytes));
}

// Takes a native handle instead of a node id, so the usual check for a stale node does not apply
// here.
std::optional<NativeViewRecord> Tree::native_view_record(NativeHandle view, std::uint64_t value) {
    return backend_->native_record(view, value);
}

// Without a target the size stays absent, which the backend can tell apart from a size of zero.
// With one, each side is narrowed to a 32-bit whole number.
void Tree::load_image_pixels(std::uint64_t request, std::uint64_t image, PixelRequest pixels) {
    std::optional<PixelSize> size;
    if (pixels.target)
        size = PixelSize{saturating_cast<std::int32_t>(pixels.target->width),
                         saturating_cast<std::int32_t>(pixels.target->height)};
    backend_->image_bytes(request, image, size, pixels.flag);
}

// A constant answer that does not ask the backend.
std::vector<std::uint8_t> Tree::image_support_bytes() { return {0}; }

void Tree::release_image(std::uint64_t image) { backend_->release_image(image); }

void Tree::rasterize_drawing(std::uint64_t request, std::vector<DrawCommand> commands, double width, double height,
                             double scale) {
    // Rounded up before the conversion, so that a part of a pixel at the edge still gets room:
    // 10.2 by 4.0 becomes 11 by 4. The scale is passed on separately and not multiplied into the
    // size.
    backend_->rasterize_drawing(request, std::move(commands), saturating_cast<std::int32_t>(std::ceil(width)),
                                saturating_cast<std::int32_t>(std::ceil(height)), scale);
}

// The same answer as supports gives for this capability, so the two cannot disagree.
SupportLevel Tree::snapshot_support() { return supports(Cap::Snapshot); }

std::vector<std::string> Tree::font_families() { return backend_->font_families(); }

// An absent result from the backend is passed on as it is; no metrics are made up here.
std::optional<TextMetrics> Tree::measure_text(std::string text, double max_width, FontDescription font) {
    return backend_->measure_text(std::move(text), max_width, font);
}

bool Tree::ui_idle(std::uint64_t first, std::uint64_t second) { return backend_->ui_idle(first, second); }

}  // namespace yat::core
