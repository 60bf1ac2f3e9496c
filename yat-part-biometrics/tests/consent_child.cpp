// Helper for the consent tests: the provider is chosen once per process, so the
// product's choice is shown in a process of its own. Prints the availability.
#include <cstdio>

#include "yat/base/log.hpp"
#include "yat/biometrics/consent.hpp"

int main() {
    yat::init_logging();
    std::printf("%d\n", static_cast<int>(yat::biometrics::consent_availability()));
    return 0;
}
