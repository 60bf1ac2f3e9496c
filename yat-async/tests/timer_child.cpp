// Counts the threads named "yat-timers" before and after the first registration.
#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <string>

#include "yat/async/timers.hpp"

namespace {

// Linux lists each thread as a directory under /proc/self/task, with the thread's name in its comm
// entry.
int timer_threads() {
    int count = 0;
    DIR* dir = opendir("/proc/self/task");
    while (dirent* entry = readdir(dir)) {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "yat-timers") ++count;
    }
    closedir(dir);
    return count;
}

}  // namespace

int main() {
    const int before = timer_threads();
    std::promise<void> fired;
    yat::async::async_timer_register({}, [&] { fired.set_value(); });
    // The timer thread names itself before it takes a callback, so once this one has run the
    // second count must find it.
    fired.get_future().wait();
    std::printf("before=%d after=%d\n", before, timer_threads());
    return 0;
}
