// The planner over the WinUI toolkit, headless, printing what its window shows
// once the launch is done: the menu bar's titles ("menu <title>") and the
// toolbar's commands in their places ("primary <label>", "secondary <label>",
// "search"), read from the stand-in's window, then it quits.
#include <cstdio>
#include <string>

#include "tavrin/app.hpp"
#include "window/window_records.hpp"
#include "yat/core/lifecycle/lifecycle.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/reactive/posters.hpp"

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

void print_commands(const char* place, const auto& commands) {
    for (std::uint32_t i = 0; i < commands.Size(); ++i) {
        auto command = commands.GetAt(i);
        std::string label = "?";
        if (auto button = command.template try_as<muxc::AppBarButton>()) label = ::xaml::to_string(button.Label().str());
        else if (auto container = command.template try_as<muxc::AppBarElementContainer>();
                 container && container.Content().template try_as<muxc::AutoSuggestBox>())
            label = "search";
        std::printf("%s %s\n", place, label.c_str());
    }
}

void print_window() {
    yat::xaml::MainWindow* window = yat::xaml::main_window_record();
    if (window == nullptr || !window->root) return;
    if (auto bar = window->menu_bar.try_as<muxc::MenuBar>())
        for (std::uint32_t i = 0; i < bar.Items().Size(); ++i)
            std::printf("menu %s\n", ::xaml::to_string(bar.Items().GetAt(i).Title().str()).c_str());
    if (auto toolbar = window->root.FindName(u"yat_toolbar").try_as<muxc::CommandBar>()) {
        print_commands("primary", toolbar.PrimaryCommands());
        print_commands("secondary", toolbar.SecondaryCommands());
    }
}

}  // namespace

int main() {
    yat::core::on_lifecycle(yat::core::LifecyclePhase::DidLaunch, [] {
        yat::reactive::post_to_main([] {
            print_window();
            yat::core::quit_app();
        });
    });
    return tavrin::app_main();
}
