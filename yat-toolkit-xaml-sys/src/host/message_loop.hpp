// The UI thread's message loop and the queue other threads post calls through.
//
// A posted call travels as WM_APP + 1 to the main window (or, once that is
// gone, to the hidden shell window) and runs there in posting order; calls
// posted before the main window exists wait in the pre-window queue and are
// flushed, in order, when it is published. Delayed calls run from thread timers.
// Nothing is lost: a call that will never run (no window to take it, still
// queued or timed when `yat_xaml_run` returns, or its window destroyed first)
// goes to its drop function instead, which frees what it carries. An exception
// that escapes a window procedure ends the process as failed, after an ERROR
// line with its text, in the main loop and in every loop nested in an entry
// point alike: neither answers as if it had ended well.
// The trap: the post lock guards the main window's handle too; take it only
// through the functions here.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>
#include <vector>

#include "yat/platform/win32/messages.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::xaml {

inline constexpr UINT WM_POSTED_CALL = WM_APP + 1;

// Under the post lock: marks the main window created, publishes its handle and
// posts the pre-window queue to it, in order.
void publish_main_window(HWND window);
// Under the post lock: later posts go to the shell window, or are dropped.
void withdraw_main_window();
void set_shell_window(HWND window);
// Runs and frees the posted call a WM_APP + 1 carries; a null record does nothing.
void run_posted_call(LPARAM record);

// On the UI thread: a thread timer that runs `function(data)` once after
// `delay_ms` (at once when no timer can be made); `drop(data)` instead when the
// loop ends first.
void arm_delayed_call(std::uint32_t delay_ms, YatXamlPostFn function, void* data, YatXamlPostFn drop);

// Menu accelerators, matched before anything else sees a key press.
struct Accelerator {
    int virtual_key = 0;
    int modifiers = 0;  // bit 0 Ctrl, bit 1 Shift, bit 2 Alt
    std::function<void()> action;
};
std::vector<Accelerator>& accelerators();

// A failure that left a window procedure unwound whatever that procedure was
// doing, a person's edit included, and nothing of it can be trusted to finish:
// the process ends as failed, saying why at ERROR. Without the exit handlers:
// they would report the exit as clean.
[[noreturn]] void end_after_escaped_failure(std::string_view what) noexcept;
// Ends the process as failed, saying `why` at ERROR, without the exit handlers.
// From any thread; a second caller ends it without a second line.
[[noreturn]] void end_as_failed(std::string_view why) noexcept;

// Runs `pump`, which dispatches window messages, under that rule. Every loop
// that dispatches runs in one: a loop nested in an entry point would otherwise
// leave the failure to the entry's guard, which answers a fallback and lets the
// process run on with half-made state.
template <class Pump>
void dispatch_ending_on_failure(Pump&& pump) noexcept {
    try {
        pump();
    } catch (const std::exception& failure) {
        end_after_escaped_failure(failure.what());
    } catch (...) {
        end_after_escaped_failure("an exception that is not a std::exception");
    }
}

// Milliseconds until a deadline, rounded up: a timer that fired early is re-armed for this.
std::uint32_t remaining_ms(std::int64_t deadline_ns, std::int64_t now_ns);

}  // namespace yat::xaml
