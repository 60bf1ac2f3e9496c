// The taskbar button's badge and progress, the jump list and the status items,
// in child processes over the main window; the jump task's quoting directly.
#include <gtest/gtest.h>

#include "child_test_support.hpp"
#include "system/system_queries.hpp"

namespace shim_tests {
namespace {

TEST(Taskbar, BadgeProgressJumpListAndStatusItemsInChildProcesses) {
    const ScenarioCase cases[] = {
        // 150 draws "99+" yet reads 150; a dot is plain and reads as a bullet; a count of 0 clears.
        // Paused 0.4 is 400 of 1000, 1.7 clamps to full; state 9 removes the bar.
        {"taskbar", {},
         "overlay 1 '5' 16x16 with text progress 0 0/0\n"
         "overlay 1 '150' 16x16 with text progress 0 0/0\n"
         "overlay 1 '\u2022' 16x16 plain progress 0 0/0\n"
         "overlay 0 '' 0x0 plain progress 0 0/0\n"
         "overlay 0 '' 0x0 plain progress 8 400/1000\n"
         "overlay 0 '' 0x0 plain progress 8 1000/1000\n"
         "overlay 0 '' 0x0 plain progress 1 1000/1000\n"
         "overlay 0 '' 0x0 plain progress 0 1000/1000\n"},
        // Lines without a title or a URL are skipped; a second list replaces the first;
        // a list with no usable line deletes it.
        {"jump-list", {},
         "app 'org.tavrin' tasks 2\n"
         "task 'Inbox' args [--yat-open-url \"tavrin://inbox\"] icon index 0\n"
         "task 'Odd' args [--yat-open-url \"tavrin://a'b\\\\\"] icon index 0\n"
         "app 'org.tavrin' tasks 1\n"
         "task 'Today' args [--yat-open-url \"tavrin://today\"] icon index 0\n"
         "app 'org.tavrin' tasks 0\n"},
        // Stored before the button existed, both come back when it is made.
        {"taskbar-button", {},
         "overlay 0 '' 0x0 plain progress 0 0/0\n"
         "overlay 1 '5' 16x16 with text progress 8 400/1000\n"},
        // A long tip is cut to 127 units, before a surrogate pair the cut would split; a glyph wins over the image, and one naming
        // no character gives the default icon (none before the application's icon is loaded).
        // A click opens the menu without an action and runs it with one; the context menu
        // offers only Exit of the role lines, which reports (1, 0); "&" shows as itself.
        // Setting an item again keeps its icon; the ink follows the taskbar (black on a
        // light one, white on a dark one); a restarted taskbar shows every item again under
        // its number; a retain list keeps exactly its ids and an empty one removes all. The
        // application's icon file gives the window both icons and the tray its default one,
        // and another window the same icons.
        {"status-items", {},
         "icon 1 v4 16x16 ink ff000000 tip 126\n"
         "icon 2 v4 0x0 ink 00000000 tip 3\n"
         "popup at 10,20: [More > Open && Go]\n"
         "popup at 5,6: [Exit]\n"
         "reports 0,7 0,9 1,0\n"
         "dark ink ffffffff\n"
         "same icon 1\n"
         "reports 0,4\n"
         "window icons big 32x32 small 16x16\n"
         "second window shares the icons 1\n"
         "icon 1 v4 16x16 ink ff000000 tip 3\n"
         "icon 2 v4 0x0 ink 00000000 tip 3\n"
         "icon 3 v4 16x16 ink ffffffff tip 4\n"
         "icon 4 v4 16x16 ink 00000000 tip 5\n"
         "icon 1 v4 16x16 ink ff000000 tip 3\n"
         "icon 4 v4 16x16 ink 00000000 tip 5\n"
         "left 0\n"},
    };
    expect_scenarios(cases);
}

// A quote cannot end the argument early and a trailing backslash cannot escape the closing quote.
TEST(Taskbar, JumpTaskArgumentsStayOneArgument) {
    const struct {
        const char* url;
        const char* arguments;
    } cases[] = {
        {"tavrin://x", "--yat-open-url \"tavrin://x\""},
        {"tavrin://\"q\"", "--yat-open-url \"tavrin://'q'\""},
        {"C:\\dir\\", "--yat-open-url \"C:\\dir\\\\\""},
        {"a\\b\\\\", "--yat-open-url \"a\\b\\\\\\\\\""},
    };
    for (const auto& c : cases) EXPECT_EQ(yat::xaml::jump_task_arguments(c.url), c.arguments) << c.url;
}

}  // namespace
}  // namespace shim_tests
