// A process of its own for the once-per-process parts of the pending route: the
// listener can be set only once, and the main poster may not exist yet.
//
//   before-poster  a route stored before the poster exists waits for the launch
//   first-wins     a listener set earlier keeps hearing of routes
//   posted         routes stored on another thread open on this (the UI) thread
//
// Prints what it saw, one fact a line.
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "yat/core/nav/navigation.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/spec/pending_link.hpp"

namespace {

using namespace yat;

std::mutex posted_mutex;
std::deque<reactive::PostedTask> posted;
int mine_calls = 0;

void install_queue_poster() {
    reactive::install_main_poster([](reactive::PostedTask task) {
        std::lock_guard lock(posted_mutex);
        posted.push_back(std::move(task));
    });
}

std::size_t run_posted() {
    std::size_t ran = 0;
    for (;;) {
        reactive::PostedTask task;
        {
            std::lock_guard lock(posted_mutex);
            if (posted.empty()) return ran;
            task = std::move(posted.front());
            posted.pop_front();
        }
        task();
        ++ran;
    }
}

void store_on_another_thread(std::string route) {
    std::thread([route = std::move(route)] { spec::set_pending_link(route); }).join();
}

void print(std::string_view name, const std::optional<std::string>& value) {
    std::printf("%.*s=%s\n", static_cast<int>(name.size()), name.data(), value ? value->c_str() : "none");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "before-poster") {
        core::watch_pending_route();
        store_on_another_thread("lists/inbox");
        print("deep_link", core::deep_link());
        print("taken", core::take_pending_route());
        print("deep_link", core::deep_link());
    } else if (mode == "first-wins") {
        spec::set_pending_link_notifier([] { ++mine_calls; });
        install_queue_poster();
        core::watch_pending_route();
        spec::set_pending_link("lists/inbox");
        std::printf("mine=%d posted=%zu\n", mine_calls, run_posted());
    } else if (mode == "posted") {
        install_queue_poster();
        auto shown = std::make_shared<std::string>();
        core::register_nav_host({.navigate_to = [shown](const std::string& segment) {
                                     std::printf("show %s\n", segment.c_str());
                                     *shown = segment;
                                     return true;
                                 },
                                 .current_path = [shown] { return std::vector<std::string>{*shown}; }});
        core::watch_pending_route();
        core::watch_pending_route();
        store_on_another_thread("inbox");
        store_on_another_thread("myday");
        std::printf("ran=%zu\n", run_posted());
        store_on_another_thread("myday");
        std::printf("ran=%zu\n", run_posted());
        print("pending", core::take_pending_route());
    } else {
        return 2;
    }
    return 0;
}
