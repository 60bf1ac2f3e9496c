// Dialogs, prompts and pickers answered once, in child processes over the
// main window (start-up is once per process).
#include <gtest/gtest.h>

#include "child_test_support.hpp"

namespace shim_tests {
namespace {

TEST(Dialogs, AnsweredOnceInChildProcesses) {
    const ScenarioCase cases[] = {
        // Three buttons: Escape and dismissal are the close button; with two they dismiss.
        // No owner answers at once; a second dialog in one root is refused, not left waiting.
        {"dialog-answers", {},
         "answer 1 1 0 ''\nanswer 2 1 1 ''\nanswer 3 1 2 ''\nanswer 4 1 2 ''\n"
         "answer 5 0 0 ''\nanswer 6 0 0 ''\n"
         "null owner\nanswer 7 0 0 ''\nanswer 8 0 0 ''\n"
         "second dialog refused\nanswer 10 0 0 ''\nanswer 9 0 0 ''\n"},
        // Confirmed with an empty box answers its empty text; the close button dismisses.
        {"prompt-answers", {},
         "buttons 'OK' 'Cancel'\nanswer 1 2 0 ''\nanswer 2 2 0 'Groceries'\nanswer 3 0 0 ''\n"},
        {"picker-answers", {},
         "answer 1 3 0 '/a/1.png|/a/2.jpg'\nanswer 2 0 0 ''\nanswer 3 3 0 '/a/list.txt'\n"
         "answer 4 3 0 '/a/list.txt'\n"
         // Only the extensions of entries with "|" are offered; none usable offers "*".
         "request FileOpenPicker 0 .png .jpg\nrequest FileOpenPicker 0 *\n"
         "request FileSavePicker 0\nrequest FileSavePicker 0\n"
         "null owner\nanswer 5 0 0 ''\nanswer 6 0 0 ''\n"
         "dismissed while running\nanswer 7 0 0 ''\n"},
        // Completed on another thread, each is still answered once, on the UI thread.
        {"off-thread-answers", {},
         "answer 1 1 0 ''\non the UI thread\nanswer 2 0 0 ''\non the UI thread\n"
         "answer 3 3 0 '/a/list.txt'\non the UI thread\nanswer 4 0 0 ''\non the UI thread\n"},
    };
    expect_scenarios(cases);
}

}  // namespace
}  // namespace shim_tests
