// The planner as the program starts it, over the WinUI toolkit, headless: every
// call into the shim goes to standard output, one line each, and the planner
// quits as soon as its launch is done.
#include <cstdio>
#include <string>

#include "tavrin/app.hpp"
#include "yat/core/lifecycle/lifecycle.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/xaml/testing.hpp"

int main() {
    yat::xaml::testing::set_trace_sink([](const std::string& line) { std::printf("%s\n", line.c_str()); });
    yat::core::on_lifecycle(yat::core::LifecyclePhase::DidLaunch,
                            [] { yat::reactive::post_to_main([] { yat::core::quit_app(); }); });
    return tavrin::app_main();
}
