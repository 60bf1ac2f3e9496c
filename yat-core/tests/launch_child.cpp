// Launch inputs decided once per process, printed one per line on standard output.
//
// The mode comes from the environment, so that every argument is the command line's:
//
//   MODE=launch ARGS...   each request of `launch_documents`, then "second: N" for the
//                         count of a second call
//   MODE=early            URLs and documents posted before the main poster exists,
//                         then delivered through it
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "yat/core/documents/documents.hpp"
#include "yat/core/urls/open_urls.hpp"
#include "yat/reactive/posters.hpp"

namespace core = yat::core;
namespace reactive = yat::reactive;

namespace {

int print_launch_documents() {
    for (const std::string& request : core::launch_documents()) std::printf("[%s]\n", request.c_str());
    std::printf("second: %zu\n", core::launch_documents().size());
    return 0;
}

int deliver_early_posts() {
    core::post_open_url("app://early");
    core::post_open_requests({"/early.txt"});
    std::printf("posted before the poster: %s\n", reactive::main_poster_installed() ? "yes" : "no");

    static std::deque<reactive::PostedTask> posted;
    reactive::install_main_poster([](reactive::PostedTask task) { posted.push_back(std::move(task)); });
    core::add_url_handler(std::make_shared<const std::function<bool(const std::string&)>>([](const std::string& url) {
        std::printf("url %s\n", url.c_str());
        return true;
    }));
    core::set_open_documents_handler(
        std::make_shared<const std::function<void(const std::vector<std::string>&)>>([](const auto& batch) {
            for (const std::string& document : batch) std::printf("document %s\n", document.c_str());
        }));
    core::post_open_url("app://later");
    while (!posted.empty()) {
        reactive::PostedTask task = std::move(posted.front());
        posted.pop_front();
        task();
    }
    return 0;
}

}  // namespace

int main() {
    const char* mode = std::getenv("MODE");
    if (mode && std::strcmp(mode, "launch") == 0) return print_launch_documents();
    if (mode && std::strcmp(mode, "early") == 0) return deliver_early_posts();
    return 2;
}
