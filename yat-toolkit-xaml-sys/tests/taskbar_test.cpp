// The taskbar button's badge and progress and the jump list, in child
// processes over the main window; the jump task's quoting directly.
#include <gtest/gtest.h>

#include "child_test_support.hpp"
#include "system/system_queries.hpp"

namespace shim_tests {
namespace {

TEST(Taskbar, BadgeProgressAndJumpListInChildProcesses) {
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
