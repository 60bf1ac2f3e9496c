// An X server of one test process alone: Xvfb on a display number it picks
// itself, reachable only through its local socket, with no authority file.
// Test processes (and CTest's shards) never share a screen, so one run's
// windows never overlap another's, which would make reading pixels back
// undefined.
//
// The constructor returns once the server accepts connections (it reports its
// display number when ready) and throws when it does not start; the destructor
// ends it. One screen of 1920 x 1080 at 24 bits, as the window layer's monitor.
#pragma once

#include <sys/types.h>

#include <string>

namespace yat::testing {

class OwnXvfb {
public:
    OwnXvfb();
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
