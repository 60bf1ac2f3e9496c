// `run`: the framework's entry point. An application calls it once, on the
// process's main thread (which becomes the UI thread), with its native backend,
// its `AppSpec` and its root view function; it returns when the message loop has
// ended and DidExit was delivered.
//
// The order of the phases: WillLaunch before the backend starts; DidLaunch at the
// end of the launch, after the root view was built and mounted, the first layout
// pass ran and the launch inputs were queued, before any posted start-up task;
// DidExit after the loop ended (at most once per process). When the backend cannot
// create its main window, the launch never runs and `run` still delivers DidExit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yat/core/piece/piece.hpp"
#include "yat/core/tree/native_backend.hpp"
#include "yat/spec/app_spec.hpp"
#include "yat/spec/menu_entry.hpp"

namespace yat::core {

// The application's root view: answers the root piece (a switch over its screens).
using RootView = std::function<BoxedPiece()>;

void run(std::unique_ptr<NativeBackend> backend, spec::AppSpec spec, RootView root_view);

// Told the value of the main window's flag events (kind 8) or code events (kind 9);
// none removes the observer.
void set_window_flag_observer(std::function<void(std::uint32_t)> observer);
void set_window_code_observer(std::function<void(std::uint32_t)> observer);

// "windows-winui" and "winui" once the run set them.
std::optional<std::string_view> platform_toolkit();
std::optional<std::string_view> backend_name();
// Names the backend before a run does: a test fixture over the fake backend names
// it "mock", so a run in that process registers no exit hook. The first name set
// stays; `name` must live as long as the process (a literal).
void set_backend_name(const char* name);

// `YAT_WINDOW`'s value as a window size: a width, a lower-case x and a height,
// blanks allowed around each number, both finite and above 0. None otherwise.
std::optional<std::pair<double, double>> parse_window_size(std::string_view text);

}  // namespace yat::core
