// The application's appearance: always light, always dark, or following the
// system. The codes are what the host's appearance operation takes and what the
// appearance preference stores.
#pragma once

#include <cstdint>

namespace yat::spec {

enum class Appearance : std::uint8_t { Light = 0, Dark = 1, System = 2 };

}  // namespace yat::spec
