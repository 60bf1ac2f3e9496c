// A window manager on a test's own display: openbox, focusing and raising the
// window a person clicks (click to focus), as a desktop does; or openbox with
// the configuration its package installs, whose keys and pointer bindings a
// person meets first (Alt+Tab, Alt+drag, Alt+F4 are its own); or icewm with
// its packaged configuration, which focuses and raises on a click too and
// brings its own task bar along the screen's bottom, a work area narrower than
// the screen and frames of other sizes. Tests of how windows fare among a
// window manager's windows start one on their Xvfb; the rest run on a bare
// server.
//
// One per display and test executable: it manages every window mapped there
// from its start on, and two would fight over the display. It ends, by its
// process id, when the object goes.
//
// The one trap: a window manager places, frames (reparents) and stacks the
// windows as it likes: read where a window stands and what is on top from the
// server (`X11User::origin`, `X11User::stacking`), never assume them.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace yat::testing {
class TempDir;
}

namespace yat::platform::testing {

class OwnWindowManager {
public:
    enum class Bindings {
        click_to_focus,  // a press focuses and raises; nothing else bound
        as_packaged,     // the package's own configuration
    };
    enum class Program {
        openbox,
        icewm,  // always as packaged: its own bindings already focus and raise on a click
    };
    // Starts `program` on `display` (":99") and returns once it manages the
    // display (the root names its check window) and a window mapped there;
    // throws when it ends first.
    explicit OwnWindowManager(const std::string& display, Bindings bindings = Bindings::click_to_focus,
                              Program program = Program::openbox);
    ~OwnWindowManager();
    OwnWindowManager(const OwnWindowManager&) = delete;
    OwnWindowManager& operator=(const OwnWindowManager&) = delete;

private:
    std::unique_ptr<yat::testing::TempDir> home_;  // its configuration and the files it keeps
    pid_t pid_ = -1;
    std::string name_;  // the program's, for what a failure says
};

}  // namespace yat::platform::testing
