// The guard every native callback runs in, seen through the callbacks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "winui_test_support.hpp"
#include "yat/base/panic.hpp"
#include "yat/spec/ffi_guard.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/renderers/transfer_registries.hpp"

namespace yat::winui {
namespace {

using testing::EventLog;
using testing::on_ui_thread;

// A sink that fails the way the case says, inside a callback body.
struct Failure {
    const char* name;
    // A plain function pointer, so the cases are lambdas without captures.
    void (*raise)();
    const char* logged;
};
const Failure failures[] = {
    {"panic", [] { yat::panic("boom"); }, "ERROR yat_process::ffi_guard: panic contained at an FFI boundary: boom"},
    {"not text", [] { throw 42; },
     "ERROR yat_process::ffi_guard: panic contained at an FFI boundary: <non-string panic>"},
};

TEST(WinuiGuard, AFailingBodyIsLoggedAndTheCallbackAnswersItsDefault) {
    for (const Failure& failure : failures) {
        on_ui_thread([&] {
            yat::testing::LogCapture log(LogLevel::error);
            // The sink runs inside the callback's body, so whatever it throws has to be stopped
            // there. If it got past the callback, the lines after the call would not run.
            install_event_sink([&](std::uint64_t, core::NativeEvent) { failure.raise(); });
            callbacks::on_toggle(1, 1);
            // A query answers its default: 0 for "not taken".
            spec::view_flags_forget(5);
            // Escape reaches the sink just for a marked view. Without the mark the preview would
            // answer 0 without failing, and one line instead of two would be logged. The forget
            // before it clears what an earlier case left on view 5.
            spec::mark_key_target(5);
            EXPECT_EQ(callbacks::on_key_preview(5, "Escape", 0), 0) << failure.name;
            const auto lines = log.lines();
            ASSERT_EQ(lines.size(), 2u) << failure.name;
            EXPECT_EQ(lines[0], failure.logged) << failure.name;
            spec::view_flags_forget(5);
        });
    }
}

TEST(WinuiGuard, FailingTransferBodiesStartNoDragAndRefuseTheDrop) {
    on_ui_thread([] {
        yat::testing::LogCapture log(LogLevel::error);
        // The registry key 70 is what the callback receives, cast to a pointer.
        drag_sources().insert(70, std::make_shared<const std::function<std::vector<spec::TransferItem>()>>(
                                      []() -> std::vector<spec::TransferItem> { yat::panic("no payload"); }));
        // Starts at 9 so that the 0 below proves the callback wrote it on the failing path too.
        std::uint64_t length = 9;
        EXPECT_EQ(callbacks::on_drag_start(reinterpret_cast<void*>(70), 0, 0, &length), nullptr);
        EXPECT_EQ(length, 0u);
        spec::DropTarget target;
        target.accepts = [](const spec::DragInfo&) -> spec::DropOperation { yat::panic("no drop"); };
        drop_targets().insert(71, std::move(target));
        EXPECT_EQ(callbacks::on_drop_accept(reinterpret_cast<void*>(71), 0, 0, "text/plain", 0), 0);
        // The two texts differ, so each count shows that its own body ran and was contained once.
        EXPECT_EQ(log.count("panic contained at an FFI boundary: no payload"), 1u);
        EXPECT_EQ(log.count("panic contained at an FFI boundary: no drop"), 1u);
    });
}

// Lives at namespace scope so that the hook can count without capturing anything.
int hook_calls = 0;

// The process's first contained failures, before and after the hook exists and
// with logging off: an exit code per check, so the test runs in a fresh process.
int first_failures_of_a_process() {
    // Each check owns a bit: 1 for a hook that is already set, 2 for a wrong number of hook calls,
    // 4 for output with logging off, 8 for a wrong first line. An exit code of 6 means that checks
    // 2 and 4 both failed.
    int failed_checks = 0;
    std::vector<std::string> lines;
    on_ui_thread([&] {
        install_event_sink([](std::uint64_t, core::NativeEvent) { yat::panic("boom"); });
        {
            yat::testing::LogCapture log(LogLevel::error);
            if (spec::panic_recovery_hook() != nullptr) failed_checks |= 1;
            callbacks::on_toggle(1, 1);  // contained, no hook to call
            lines = log.lines();
        }
        // Set after the first contained failure, so that one runs with no hook and the count of 1
        // belongs to the second toggle.
        spec::set_panic_recovery_hook([] { ++hook_calls; });
        yat::testing::LogCapture silent(LogLevel::off);
        callbacks::on_toggle(1, 1);
        if (hook_calls != 1) failed_checks |= 2;
        if (!silent.lines().empty()) failed_checks |= 4;
    });
    if (lines != std::vector<std::string>{"ERROR yat_process::ffi_guard: panic contained at an FFI boundary: boom"})
        failed_checks |= 8;
    return failed_checks;
}

TEST(WinuiGuardDeathTest, BeforeTheHookNothingIsCalledAndWithLoggingOffTheHookStillRuns) {
    // The statement runs in a child process, so the hook and the counter do not reach the other
    // tests. _Exit leaves at once with the bits as exit code, without static destructors or exit
    // handlers.
    EXPECT_EXIT(std::_Exit(first_failures_of_a_process()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace yat::winui
