/*
 * Creates canvas elements, replaces their display lists and renders lists to PNG without an
 * element. Creating a canvas puts its state in a map under the returned handle; an update finds it
 * there, swaps the list and asks for a repaint, and the Draw handler then paints that list. The
 * offscreen render uses the same painting code but stores its PNG in the bitmap cache. Once a
 * canvas is forgotten, updates for its handle do nothing.
 */
#include "drawing/canvas_control.hpp"

#include <cstdio>
#include <map>
#include <memory>

#include "drawing/bitmap_cache.hpp"
#include "drawing/canvas_paint.hpp"
#include "host/guard.hpp"
#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/gfx/win2d.hpp"
#include "yat/platform/xaml/canvas_control.hpp"

namespace yat::xaml {

namespace gfx = platform::gfx;
namespace w2d = platform::gfx::win2d;
namespace canvas_ui = ::xaml::Microsoft::Graphics::Canvas::UI::Xaml;

namespace {

// Everything one canvas needs between paints. The scratch surfaces stay here so repaints at an
// unchanged size can reuse them.
struct CanvasState {
    canvas_ui::CanvasControl control{nullptr};
    ::xaml::Microsoft::UI::Xaml::Controls::Grid grid{nullptr};
    CanvasDisplayList list;
    ::xaml::event_token draw_subscription;
    CanvasScratch scratch;
};

std::map<void*, std::shared_ptr<CanvasState>>& canvas_map() {
    static std::map<void*, std::shared_ptr<CanvasState>> map;
    return map;
}

// A platform error's message, for the failure lines the backend's logs show.
std::string platform_message(const std::exception& e) {
    if (auto* h = dynamic_cast<const ::xaml::hresult_error*>(&e)) return ::xaml::to_string(h->message().str());
    if (auto* w = dynamic_cast<const w2d::Win2DError*>(&e)) return w->message();
    return {};
}
// Picks out the errors a failed update logs and swallows; yat_xaml_canvas_update throws the others
// on.
bool is_platform_error(const std::exception& e) {
    return dynamic_cast<const ::xaml::hresult_error*>(&e) != nullptr ||
           dynamic_cast<const w2d::Win2DError*>(&e) != nullptr;
}

}  // namespace

void forget_canvas(void* handle) {
    auto found = canvas_map().find(handle);
    if (found == canvas_map().end()) return;
    // This copy keeps the state alive for the steps below once the map entry, its owner until now,
    // is erased.
    std::shared_ptr<CanvasState> state = found->second;
    canvas_map().erase(found);
    state->control.Draw(state->draw_subscription);
    std::uint32_t index = 0;
    if (state->grid.Children().IndexOf(state->control, index)) state->grid.Children().RemoveAt(index);
}

namespace body {

void* yat_xaml_canvas_new(std::uint64_t, YatXamlKeyQueryFn, YatXamlKeyQueryFn, YatXamlKeyFn) {
    namespace mux = ::xaml::Microsoft::UI::Xaml;
    namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
    // Without the drawing library there is no canvas: the caller gets null
    // rather than a failure across the C boundary.
    try {
        w2d::ensure_win2d();
    } catch (const w2d::Win2DError&) {
        return nullptr;
    }
    auto state = std::make_shared<CanvasState>();
    canvas_ui::CanvasControl control;
    state->control = control;
    // Nothing but what the list paints: a transparent start, the surface behind showing through.
    control.ClearColor({});
    control.IsHitTestVisible(false);
    // A strong pointer in the handler would close a ring: the state owns the control, the control
    // its handler, and the handler the state.
    std::weak_ptr<CanvasState> weak = state;
    state->draw_subscription =
        control.Draw([weak](const canvas_ui::CanvasControl& sender, const canvas_ui::CanvasDrawEventArgs& args) {
            std::shared_ptr<CanvasState> held = weak.lock();
            if (!held) return;
            // The session's pixels are the device's: the list, in device-independent
            // pixels, is drawn at the window's scale.
            auto size = sender.Size();
            // An element outside a live tree has no XamlRoot, so the scale falls back to 1. At
            // scale 1.5 a 200 by 100 canvas paints 300 by 150 pixels.
            const auto root = sender.XamlRoot();
            const double scale = root ? root.RasterizationScale() : 1.0;
            paint_canvas(args.DrawingSession().Drawing(), held->list, size.Width * scale, size.Height * scale,
                         static_cast<float>(scale), &held->scratch);
        });
    muxc::Grid grid;
    grid.Children().Append(control);
    state->grid = grid;
    muxc::ContentControl content;
    content.IsTabStop(true);
    content.HorizontalContentAlignment(mux::HorizontalAlignment::Stretch);
    content.VerticalContentAlignment(mux::VerticalAlignment::Stretch);
    content.Content(grid);
    content.PointerPressed([](const ::xaml::IInspectable& sender, const auto&) {
        if (auto c = sender.try_as<muxc::Control>()) c.Focus(mux::FocusState::Pointer);
    });
    void* handle = box_element(content);
    // The handle is the key for later updates and for forget_canvas, so callers must pass back
    // this same pointer.
    canvas_map().emplace(handle, state);
    return handle;
}

void yat_xaml_canvas_update(void* element, const double* values, std::int32_t count, const char* strings) {
    auto found = canvas_map().find(element);
    if (found == canvas_map().end()) return;
    try {
        // The new list is built apart, so a failure while reading the values leaves the old one in
        // place.
        CanvasDisplayList list;
        set_display_list(list, values, count, strings);
        found->second->list = std::move(list);
        found->second->control.Invalidate();
    } catch (const std::exception& e) {
        if (!is_platform_error(e)) throw;
        std::fprintf(stderr, "yat-toolkit-winui: canvas update failed: %s\n", platform_message(e).c_str());
    }
}

// Returns 0 when the PNG is stored, 2 when the target came out at another size than asked, and 1
// for the other failures caught here. The cache is written last, so a failed render leaves the
// key's earlier picture alone.
std::int32_t yat_xaml_canvas_bitmap(std::uint64_t key, const double* values, std::int32_t count, const char* strings,
                                    std::uint32_t width, std::uint32_t height, double scale) {
    try {
        auto device = w2d::CanvasDevice::GetSharedDevice();
        if (width > 32767 || height > 32767) return 1;  // beyond what the device can make
        w2d::CanvasRenderTarget target(device, static_cast<int>(width), static_cast<int>(height));
        CanvasDisplayList list;
        set_display_list(list, values, count, strings);
        {
            // The session must be closed before the target's pixels are read for the PNG.
            auto session = target.CreateDrawingSession();
            session->Clear({});
            paint_canvas(*session, list, width, height, static_cast<float>(scale), nullptr);
            session->Close();
        }
        if (target.width() != static_cast<int>(width) || target.height() != static_cast<int>(height)) return 2;
        auto png = gfx::encode_png(target.surface());
        if (!png) return 1;
        bitmap_cache()[key] = std::move(*png);
        drop_decoded_bitmap(key);
        return 0;
    } catch (const std::bad_alloc&) {
        // Running out of memory is passed on to the caller rather than turned into code 1.
        throw;
    } catch (const std::exception& e) {
        if (is_platform_error(e))
            std::fprintf(stderr, "yat-toolkit-winui: bitmap render failed: %s\n", platform_message(e).c_str());
        return 1;
    }
}

}  // namespace body

}  // namespace yat::xaml
