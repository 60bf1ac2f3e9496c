#include "yat/platform/testing/x11_window_manager.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "yat/platform/testing/x11_user.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/temp_dir.hpp"

extern char** environ;

namespace yat::platform::testing {

namespace {

// Click to focus: a press in a window or on its title bar focuses and raises it,
// and one in the window still reaches it; the title bar moves it. Nothing else
// is bound (a press bound on the whole frame would be the manager's alone).
constexpr std::string_view rc = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";

bool has_ended(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

OwnWindowManager::OwnWindowManager(const std::string& display, Bindings bindings, Program program)
    : home_(std::make_unique<yat::testing::TempDir>("yat-window-manager")),
      name_(program == Program::icewm ? "icewm" : "openbox") {
    // Its files (a log, a session, its preferences) go to a folder of its own,
    // not the user's.
    std::vector<std::string> environment{"DISPLAY=" + display, "HOME=" + home_->str(),
                                         "XDG_CONFIG_HOME=" + home_->str() + "/config",
                                         "XDG_CACHE_HOME=" + home_->str() + "/cache",
                                         "XDG_DATA_HOME=" + home_->str() + "/data"};
    std::vector<std::string> argv;
    if (program == Program::icewm) {
        // An empty private folder: every preference is the packaged one, none
        // of the user's. Without icewm-session nothing of a desktop starts
        // along with it (no startup script, no tray programs).
        environment.push_back("ICEWM_PRIVCFG=" + home_->str() + "/icewm");
        std::filesystem::create_directories(home_->path() / "icewm");
        argv = {"icewm"};
    } else {
        const std::string config =
            bindings == Bindings::as_packaged ? "/etc/xdg/openbox/rc.xml" : home_->write("rc.xml", rc).string();
        argv = {"openbox", "--sm-disable", "--config-file", config};
    }
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry(*e);
        if (!entry.starts_with("DISPLAY=") && !entry.starts_with("HOME=") && !entry.starts_with("XDG_") &&
            !entry.starts_with("ICEWM_"))
            environment.emplace_back(entry);
    }
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int spawned = ::posix_spawnp(&pid_, argv.front().c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("OwnWindowManager: cannot start " + name_);
    X11User user(display);
    bool ended = false;
    yat::testing::wait_until(name_ + " to manage the display", [&] {
        ended = has_ended(pid_);
        return ended || user.window_manager_running();
    });
    if (ended) {
        pid_ = -1;
        throw std::runtime_error("OwnWindowManager: " + name_ + " ended before it managed the display");
    }
    // It names its check window before it takes the windows mapped: one asked
    // for meanwhile was seen to stay unmapped. It is ready once it manages a
    // window of the test's own, asked for again until then.
    xcb_window_t probe = user.open_window("window manager probe", {0, 0}, 10, 10);
    yat::testing::wait_until(name_ + " to manage a window", [&] {
        if (user.wm_state(probe) == 1) return true;
        xcb_map_window(user.connection(), probe);
        xcb_flush(user.connection());
        return false;
    });
    xcb_destroy_window(user.connection(), probe);
    yat::testing::wait_until(name_ + " to let the window go", [&] { return user.stacking().empty(); });
}

OwnWindowManager::~OwnWindowManager() {
    if (pid_ > 0) yat::testing::end_spawned(pid_, name_);
}

}  // namespace yat::platform::testing
