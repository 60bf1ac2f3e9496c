// An X server of one test process alone: Xvfb on a display number it picks
// itself, reachable only through its local socket, with no authority file.
// Test processes (and CTest's shards) never share a screen, so one run's
// windows never overlap another's, which would make reading pixels back
// undefined.
//
// The constructor returns once the server accepts connections (it reports its
// display number when ready) and throws when it does not start; the destructor
// ends it. One screen at 24 bits, by default 1920 x 1080 as the window layer's
// stand-in monitor; `options` go to Xvfb after its own (as "-extension RANDR",
// a server without that extension, as older servers are).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace yat::testing {

class OwnXvfb {
public:
    explicit OwnXvfb(int width = 1920, int height = 1080, const std::vector<std::string>& options = {});
    ~OwnXvfb();
    OwnXvfb(const OwnXvfb&) = delete;
    OwnXvfb& operator=(const OwnXvfb&) = delete;

    // The value for DISPLAY, as ":99".
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace yat::testing
