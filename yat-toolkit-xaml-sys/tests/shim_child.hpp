// The child process of the shim's tests: start-up, the main window and the
// message loop are once per process, so each scenario runs in a child of its
// own and writes what it saw to standard output, one fact a line.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "yat/xaml/yat_xaml.h"

namespace shim_child {

using Scenario = std::function<int()>;
std::map<std::string, Scenario>& scenarios();
void add_host_scenarios();
void add_window_scenarios();
void add_capture_scenarios();
void add_menu_scenarios();
void add_dialog_scenarios();
void add_taskbar_scenarios();

// Registers the system modules the shim loads by name, as the backend's start does.
void register_modules();
// A standard main window of 400 x 300 device-independent client pixels; exits the child when creation fails.
void* open_main_window(const YatXamlChrome* chrome = nullptr);
// Runs the loop until `yat_xaml_quit`, which is posted behind everything posted so far.
int run_until_idle();

template <class... A>
void say(const char* format, A... arguments) {
    std::printf(format, arguments...);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace shim_child
