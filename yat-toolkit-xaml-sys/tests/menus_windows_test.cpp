// Application and window menus, each in a child process of its own: the
// main window and the message loop are once per process.
#include <gtest/gtest.h>

#include "child_test_support.hpp"

namespace shim_tests {
namespace {

TEST(MenusWindows, ScenariosInAChildProcess) {
    const ScenarioCase cases[] = {
        // Setting the same menu twice keeps one table; Ctrl+, replaces the menu from its own
        // action and runs once; letter shortcuts invoke their items; a disabled punctuation
        // shortcut and a wrong modifier set do nothing; Exit asks the main window to close.
        {"app-menu", {},
         "access keys FE table 2\ncommand 13\ntable 2\ncommand 12\ncommand 15\ncommand 16\nquit asked\n"
         "after empty: access keys '' table 0\n"},
        // A window menu's punctuation shortcut is only shown; Close closes that window.
        {"window-menu", {}, "access keys W table 0\nclose 7\nafter empty: access keys ''\n"},
        // A right-click under the menu bar reports its window point where the pointer was.
        {"context-point", {}, "content below the bar yes\ncontext 9 at 20,10 window offset 0,0\n"},
        // The Edit commands act on the focused text box and leave the focus in it.
        {"edit-roles", {},
         "Call the dentist, focus in the box yes\nCall the dentist, focus in the box yes\nselected 0,16\n"
         "the, focus in the box yes\nCall the dentist, focus in the box yes\n"
         "the dentist, focus in the box yes\nthe dentistCall , focus in the box yes\n"},
    };
    expect_scenarios(cases);
}

}  // namespace
}  // namespace shim_tests
