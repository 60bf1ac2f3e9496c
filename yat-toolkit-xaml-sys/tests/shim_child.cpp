/*
 * Runs one scenario, chosen by the first command-line argument, and makes its result the exit
 * code. The add functions run before the name is looked up. A missing or unknown name ends with 2,
 * and a main window that can't be created ends with 3.
 */
#include "shim_child.hpp"

#include <cstdlib>

#include "yat/platform/win32/system.hpp"
#include "yat/platform/xaml/hosting.hpp"

namespace shim_child {

// The map is built on first use, so callers don't depend on the order of static initialisation.
std::map<std::string, Scenario>& scenarios() {
    static std::map<std::string, Scenario> map;
    return map;
}

void register_modules() {
    yat::platform::win32::register_system_modules();
    yat::platform::xaml::register_xaml_modules();
}

void* open_main_window(const YatXamlChrome* chrome) {
    void* window = yat_xaml_window_new("Tavrin", 400, 300, 0, 0, chrome);
    if (window == nullptr) {
        say("no window");
        std::exit(3);
    }
    return window;
}

int run_until_idle() {
    yat_xaml_post([](void*) { yat_xaml_quit(); }, nullptr, nullptr);
    return yat_xaml_run(nullptr);
}

}  // namespace shim_child

int main(int argc, char** argv) {
    shim_child::add_host_scenarios();
    shim_child::add_window_scenarios();
    shim_child::add_capture_scenarios();
    shim_child::add_menu_scenarios();
    shim_child::add_dialog_scenarios();
    shim_child::add_taskbar_scenarios();
    if (argc < 2) return 2;
    auto found = shim_child::scenarios().find(argv[1]);
    if (found == shim_child::scenarios().end()) {
        std::fprintf(stderr, "unknown scenario %s\n", argv[1]);
        return 2;
    }
    return found->second();
}
