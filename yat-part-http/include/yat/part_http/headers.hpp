// Header lists and the small text operations of HTTP.
//
// A header list keeps the order headers were added or received, names as written;
// the same name may appear more than once. Names compare ignoring ASCII case only
// ("A"-"Z" against "a"-"z"; other bytes must match exactly), and lookups return
// the first match.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yat::http {

using Header = std::pair<std::string, std::string>;
using HeaderList = std::vector<Header>;

bool header_name_equals(std::string_view a, std::string_view b) noexcept;
// The value of the first header named `name`.
std::optional<std::string_view> find_header(const HeaderList& headers, std::string_view name) noexcept;

// Removals keep the order of the remaining pairs.
void remove_headers_named(HeaderList& headers, std::string_view name);
void remove_conditional_headers(HeaderList& headers);  // If-None-Match, If-Modified-Since
void remove_body_headers(HeaderList& headers);         // Content-Length, Content-Type
void remove_credential_headers(HeaderList& headers);   // Authorization, Proxy-Authorization, Cookie

std::string ascii_lowercase(std::string_view bytes);
// "name=value", with no quoting or escaping.
std::string cookie_pair(std::string_view name, std::string_view value);
// UTF-16 with one terminating zero unit, for the system's wide-character calls.
// Broken UTF-8 is read with U+FFFD for each broken sequence.
std::u16string wide_text(std::string_view text);
std::string nul_terminated(std::string_view bytes);

}  // namespace yat::http
