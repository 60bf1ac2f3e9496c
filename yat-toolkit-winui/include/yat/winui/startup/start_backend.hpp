// Starting the backend: the single-instance claim, the main window, the
// application's fonts and images staged next to the executable, the
// process-wide callbacks, the launch of the node tree and the message loop.
//
// `start_backend` runs once, on the process's main thread, as the backend's
// `run`; it returns when the loop has ended, or at once when the main window
// cannot be made. The trap: in a second instance it does not return at all;
// the process hands its arguments to the first and exits with code 0.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "yat/core/tree/native_backend.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::spec {
struct AppSpec;
}  // namespace yat::spec

namespace yat::winui::backend {
class WinuiBackend;
}  // namespace yat::winui::backend

namespace yat::winui {

void start_backend(backend::WinuiBackend& backend, const spec::AppSpec& spec, core::LaunchCallback launch);

// The window chrome the description asks for.
YatXamlChrome chrome_of(const spec::AppSpec& spec) noexcept;
// A size as the shim takes it: truncated toward zero, saturated, NaN 0.
std::int32_t shim_size(double value) noexcept;

// Copies the font files into "fonts" and the files of the image roots into
// "images" in `executable_dir`; a font that cannot be copied is reported and
// skipped, image failures are ignored.
void stage_resource_files(const std::filesystem::path& executable_dir);

}  // namespace yat::winui
