// A second instance's command line, handed over to the running one.
#include "yat/core/documents/documents.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/posters.hpp"

namespace yat::core {

void forwarded_launch(std::span<const std::string> arguments, std::string_view working_directory) {
    post_open_requests(scan_launch_arguments(arguments, working_directory));
    // The user started the application again: show them the window they were in.
    if (auto window = frontmost_window_if_any())
        bring_to_front(*window);
    else if (auto main = main_window())
        bring_to_front(*main);
}

void receive_forwarded_launch(std::vector<std::string> arguments, std::string working_directory) {
    if (!reactive::main_poster_installed()) {
        post_open_requests(scan_launch_arguments(arguments, working_directory));
        return;
    }
    reactive::post_to_main([arguments = std::move(arguments), working_directory = std::move(working_directory)] {
        forwarded_launch(arguments, working_directory);
    });
}

}  // namespace yat::core
