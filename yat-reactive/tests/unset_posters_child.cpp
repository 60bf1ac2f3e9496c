// Checks the posters of a process in which nothing has set them yet.
#include <cstdio>

#include "yat/reactive/posters.hpp"

using namespace yat::reactive;

int main() {
    // Turns the outcome of a call into text: the panic's message, or "no failure" when `fn`
    // returns normally.
    auto failure = [](auto&& fn) -> std::string {
        try {
            fn();
        } catch (const yat::Panic& panic) {
            return panic.message();
        }
        return "no failure";
    };
    // Both posts must run before `install_main_poster` below, since they probe the unset state.
    std::printf("main: %s\n", failure([] { post_to_main([] {}); }).c_str());
    std::printf("delayed: %s\n", failure([] { post_delayed(5, [] {}); }).c_str());
    bool before = main_poster_installed();
    install_main_poster([](PostedTask) {});
    // The timer count is read after the `post_delayed` attempt, so it shows whether that call left
    // a timer behind.
    std::printf("installed before: %d, after: %d, timers: %zu\n", before, main_poster_installed(),
                pending_timer_count());
    return 0;
}
