// The window registry's record: one per window the shell opened.
//
// A record says how its window is hosted (a native window, a window the backend
// mounts later, or a cover inside the main window), which scope owns what was built
// for it, whether it is frontmost, under which key its frame is remembered, and
// carries its state as a signal that follows the native window both ways.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/keys.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/spec/app_spec.hpp"

namespace yat::core {

enum class WindowState : std::uint8_t { Normal = 0, Minimized = 1, Maximized = 2, FullScreen = 3 };

// Makes a window's root piece. The shell calls it with the window's scope as the
// current owner and the window marked as being built, and builds the piece into
// the window's node.
using ContentBuilder = std::shared_ptr<const std::function<BoxedPiece()>>;

// The window's state as the application sets it (`state`) and as the native
// window last reported it (`reported`); the binding sends only the difference.
struct WindowStateBinding {
    reactive::Signal<WindowState> state;
    std::shared_ptr<WindowState> reported;
};

// The props a "yat.cover" node is created with; later changes are `CoverPatch`
// updates (shown, or hidden to run its dismissal). `sheet` asks for a sheet
// instead of a full-window layer, `full_screen` keeps the layer full-window even
// then, `large` asks for the large sheet size.
struct CoverProps {
    bool sheet = false;
    bool full_screen = false;
    bool large = false;
    friend bool operator==(const CoverProps&, const CoverProps&) = default;
};

namespace window_host {
// A native window; `closing` once the shell asked the backend to close it.
struct Native {
    bool closing = false;
};
// The backend mounts the window later; the record keeps what to build then.
struct Pending {
    std::string title;
    ContentBuilder builder;
};
// The backend has no further windows: the content is a "yat.cover" node inside
// the main window. `closing` is shared with the cover's own dismissal.
struct Cover {
    NodeId node;
    std::shared_ptr<bool> closing;
};
}  // namespace window_host

using WindowHost = std::variant<window_host::Native, window_host::Pending, window_host::Cover>;

using CloseHandler = std::shared_ptr<const std::function<void()>>;

struct WindowRecord {
    std::optional<std::string> id;
    std::optional<std::string> frame_key;
    WindowHost host;
    NodeId window;
    ScopeKey scope;
    std::shared_ptr<Guarded<std::vector<CloseHandler>>> on_close;
    WindowStateBinding state;
    bool auxiliary = false;  // no menu bar, and never keeps the application alive
    bool frontmost = false;

    // A native window that was asked to close, or a cover being dismissed.
    bool closing() const noexcept;
};

struct PreferencesRegistration {
    ContentBuilder builder;
    spec::AppSpec description;
};

// A window's frame (the chrome around its content): its builder answers the
// clean-up of what it built.
using FrameBuilder = std::shared_ptr<const std::function<std::function<void()>(NodeId)>>;
struct WindowFrameEntry {
    NodeId window;
    FrameBuilder builder;
    std::function<void()> cleanup;
};

enum class QuitPolicy : std::uint8_t { Automatic = 0, KeepRunning = 1, Quit = 2 };

}  // namespace yat::core
