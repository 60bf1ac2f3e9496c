#include "host/stop_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "host/guard.hpp"
#include "host/message_loop.hpp"
#include "window/window_records.hpp"
#include "yat/platform/win32/messages.hpp"
#include "yat/platform/win32/presentation.hpp"

namespace yat::xaml {

namespace {

// The write end; written only by the handler, which may do nothing else.
int signal_pipe_write = -1;

extern "C" void on_stop_signal(int number) {
    const int saved = errno;
    const char byte = static_cast<char>(number);
    (void)!::write(signal_pipe_write, &byte, 1);
    errno = saved;
}

// On the UI thread, which owns the main window's record.
void close_main_window(void*) {
    MainWindow* record = main_window_record();
    if (record != nullptr && record->window != nullptr) PostMessageW(record->window, WM_CLOSE, 0, 0);
}

std::atomic<bool> display_went{false};
// Set by whichever ends the run after the display's end first: the loop that
// ended through the application's close, or the display's thread at its patience.
std::atomic_flag end_taken;

// How long the application's close may take before the display's thread ends
// the process: a close that stores and ends takes well under a second.
constexpr auto close_patience = std::chrono::seconds(5);

}  // namespace

void watch_display_loss() {
    static const bool watching = [] {
        platform::win32::on_display_lost([] {
            display_went.store(true);
            body::yat_xaml_post(&close_main_window, nullptr, nullptr);
            // This thread has nothing else to do: the display is gone. A run that
            // ended meanwhile ended the process, which this wait never sees end.
            std::this_thread::sleep_for(close_patience);
            if (!end_taken.test_and_set())
                end_as_failed(
                    "the display went away and the application did not close within 5 s: it ends without closing");
        });
        return true;
    }();
    (void)watching;
}

bool display_lost() { return display_went.load(); }

bool take_end_after_display_loss() { return !end_taken.test_and_set(); }

void watch_stop_signals() {
    static const bool watching = [] {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        signal_pipe_write = fds[1];
        // Detached on purpose: it waits for the process's whole life.
        std::thread([read_end = fds[0]] {
            char byte = 0;
            while (true) {
                const ssize_t got = ::read(read_end, &byte, 1);
                if (got == 1) {
                    body::yat_xaml_post(&close_main_window, nullptr, nullptr);
                } else if (got == 0 || errno != EINTR) {
                    return;
                }
            }
        }).detach();
        struct sigaction action {};
        action.sa_handler = &on_stop_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
        return true;
    }();
    (void)watching;
}

}  // namespace yat::xaml
