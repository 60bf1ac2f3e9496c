// The planner as the program starts it, over the WinUI toolkit, headless. With
// no arguments every call into the shim goes to standard output, one line each,
// and the planner quits as soon as its launch is done; with "row-menu <title>
// <choice>" it runs the scenario of planner_on_shim_row_menu.hpp instead.
#include <cstdio>
#include <string>
#include <string_view>

#include "planner_on_shim_row_menu.hpp"
#include "tavrin/app.hpp"
#include "yat/core/lifecycle/lifecycle.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/xaml/testing.hpp"

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "row-menu") {
        yat::core::on_lifecycle(yat::core::LifecyclePhase::DidLaunch,
                                [title = std::string(argv[2]), choice = std::string(argv[3])] {
                                    tavrin::testing::drive_row_menu(title, choice);
                                });
        return tavrin::app_main();
    }
    yat::xaml::testing::set_trace_sink([](const std::string& line) { std::printf("%s\n", line.c_str()); });
    yat::core::on_lifecycle(yat::core::LifecyclePhase::DidLaunch,
                            [] { yat::reactive::post_to_main([] { yat::core::quit_app(); }); });
    return tavrin::app_main();
}
