// The child's scenario for a task row's context menu: once the row titled
// `row_title` shows, it is right-clicked, the menu's entries are
// reported ("menu: A | B at dx,dy", the first entry's offset from the point),
// `choice` is clicked ("close": a click beside the panel), the chosen entry's
// place (for "close" the first entry's) is clicked again once the menu is gone, and the planner quits. Each report is a
// line "row menu: ..." on standard error. UI thread, after launch.
#pragma once

#include <string>

namespace tavrin::testing {

void drive_row_menu(std::string row_title, std::string choice);

}  // namespace tavrin::testing
