// `WinuiBackend`: the core's native toolkit over the XAML shim.
//
// Built before the framework's run with the gathered renderer tables (the map is
// filled then and never changed), moved into the run, and owned by the tree from
// launch on; every operation runs on the UI thread except the two posters, which
// any thread may call. What the backend remembers per element lives in per-thread
// records beside it (yat/winui/state), not in this object; releasing an element
// forgets it in every one of them before the shim may hand its handle out again.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yat/core/tree/native_backend.hpp"
#include "yat/winui/renderers/renderers.hpp"

// The operation rows name the core's types unqualified, so the class is declared
// where they are visible and used from yat::winui.
namespace yat::winui::backend {

using namespace yat::core;

class WinuiBackend final : public NativeBackend {
public:
    explicit WinuiBackend(std::span<const RendererProducer> renderers = {});

    const RendererMap& renderers() const noexcept { return renderers_; }
    // The contributed renderer of a kind; null when none (an empty map is never probed).
    const PieceRenderer* renderer_for(std::string_view kind) const;
    // The main window (null before start-up made it) and its root element.
    void* main_window() const noexcept { return window_; }
    void attach_main_window(void* window, NativeHandle root) noexcept {
        window_ = window;
        root_ = root;
    }

#define YAT_NATIVE_OP(index, result, name, params) result name(YAT_TREE_PARAMS(params)) override;
#include "yat/core/tree/native_backend_ops.def"
#undef YAT_NATIVE_OP

private:
    struct SecondaryWindow {
        void* window = nullptr;
        NativeHandle root = 0;
        bool without_menu = false;
    };

    RendererMap renderers_;
    std::vector<SecondaryWindow> windows_;
    std::string menu_lines_;
    void* window_ = nullptr;
    NativeHandle root_ = 0;

    friend struct WinuiRows;
    friend struct WindowRows;
};

}  // namespace yat::winui::backend
