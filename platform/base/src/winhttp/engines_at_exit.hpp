// The engines that end alone, released from one of their own callbacks: their
// last steps free libcurl's and OpenSSL's state, so nothing of OpenSSL's that
// they use (its providers, its own clean-up) may go at exit before they ended.
#pragma once

namespace yat::platform::winhttp {

// Blocks until every such engine has ended; for exit handlers.
void wait_for_detached_engines();

}  // namespace yat::platform::winhttp
