// Calls into a piece's nav host or back handler. A callback the piece left
// empty answers as a host that cannot do it would.
#pragma once

#include <string>
#include <vector>

#include "yat/core/nav/nav_types.hpp"

namespace yat::core::nav_calls {

inline bool enabled(const NavHost& host) { return !host.is_enabled || host.is_enabled(); }
inline bool navigate_to(const NavHost& host, const std::string& segment) {
    return host.navigate_to && host.navigate_to(segment);
}
inline bool push_segment(const NavHost& host, const std::string& segment) {
    return host.push_segment && host.push_segment(segment);
}
inline bool go_back(const NavHost& host) { return host.go_back && host.go_back(); }
inline std::string current_segment(const NavHost& host) {
    return host.current_segment ? host.current_segment() : std::string();
}
inline std::vector<std::string> current_path(const NavHost& host) {
    return host.current_path ? host.current_path() : std::vector<std::string>();
}
inline std::uint64_t priority(const NavHost& host) { return host.priority ? host.priority() : 0; }

inline std::uint64_t priority(const BackHandler& handler) { return handler.priority ? handler.priority() : 0; }
inline bool available(const BackHandler& handler) {
    return (!handler.is_enabled || handler.is_enabled()) && (!handler.is_ready || handler.is_ready());
}

}  // namespace yat::core::nav_calls
