// A process that claims an application id, for the single-instance tests:
//   INSTANCE_ID=id instance_child [ARGS...]
// prints "claimed N" with the claim's answer to standard error. An owner (1)
// then runs the loop until a hand-over arrives, prints "forwarded L:" with the
// handed bytes (each 0 byte shown as '|') and ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "yat/platform/win32/system.hpp"
#include "yat/xaml/yat_xaml.h"

namespace {

void print_forwarded(const uint8_t* bytes, int32_t length) {
    std::string shown;
    for (int32_t i = 0; i < length; ++i) shown.push_back(bytes[i] == 0 ? '|' : static_cast<char>(bytes[i]));
    std::fprintf(stderr, "forwarded %d:%s\n", length, shown.c_str());
    yat_xaml_quit();
}

}  // namespace

int main() {
    const char* id = std::getenv("INSTANCE_ID");
    if (id == nullptr) return 2;
    yat::platform::win32::register_system_modules();
    yat_xaml_set_forwarded_launch_handler(&print_forwarded);
    const int32_t claimed = yat_xaml_claim_single_instance(id);
    std::fprintf(stderr, "claimed %d\n", claimed);
    // Without an id nothing listens: there is nothing to wait for.
    if (claimed == 1 && *id != '\0') yat_xaml_run(nullptr);
    return 0;
}
