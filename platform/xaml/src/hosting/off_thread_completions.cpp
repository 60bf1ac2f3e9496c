// Off-thread completions of dialogs and pickers. The UI thread blocks on the
// join, so the operation's state is never touched by two threads at once, and
// whatever the completion handler leaves for the UI thread (a posted call)
// runs only after the completing thread has finished.
#include "hosting/off_thread_completions.hpp"

#include <exception>

#include "yat/platform/xaml/dialogs.hpp"

namespace xaml::impl {
namespace {
thread_local bool complete_elsewhere = false;
// On a completing thread: the UI thread it completes for.
thread_local std::thread::id acting_for{};
}  // namespace

void complete_operation(const std::function<void()>& completion) {
    if (!complete_elsewhere) return completion();
    const std::thread::id ui = std::this_thread::get_id();
    std::exception_ptr failure;
    std::thread completing([&] {
        acting_for = ui;
        try {
            completion();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    completing.join();
    if (failure) std::rethrow_exception(failure);
}

bool completing_for(std::thread::id owner) { return owner != std::thread::id{} && acting_for == owner; }

}  // namespace xaml::impl

namespace yat::platform::xaml::testing {
void complete_dialogs_off_thread(bool on) { ::xaml::impl::complete_elsewhere = on; }
}  // namespace yat::platform::xaml::testing
