// A URL's host: parsing its text (IPv4, IPv6, domains by UTS 46, opaque hosts) and
// writing it out, apart from the state machine that finds the host text; and the
// percent coding the parser shares with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "yat/web/url.hpp"

namespace yat::web::detail {

// `opaque`: the scheme is not special, so the host is kept as text (percent-encoded).
std::optional<Host> parse_host(std::string_view input, bool opaque);

// Appends `byte`, escaped as %XX when `in_set` says so.
void append_percent_encoded(std::string& out, unsigned char byte, bool in_set);

std::string percent_decode(std::string_view input);

}  // namespace yat::web::detail
