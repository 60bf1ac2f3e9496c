// The Public Suffix List: names under which anyone may register a domain.
//
// Backed by libpsl and the list the system installs, loaded once on first use
// and kept for the life of the process. A name the list does not know counts as
// public when its last label is unknown (the list's implicit "*" rule), so
// "example.invalidtld" is not, but "invalidtld" is.
#pragma once

#include <string_view>

namespace yat::web {

// `domain` is an ASCII, lower-case host name without a trailing dot.
bool is_public_suffix(std::string_view domain);

}  // namespace yat::web
