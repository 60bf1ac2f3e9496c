// Font families for native text formats (canvas text, text measurement).
//
// A family that names an application font file resolves to "<file URL>#<name>"
// (the file's absolute path as an RFC 8089 file URL, percent-encoded); any other
// family stays as it is. Each family is looked up once per thread and kept,
// failures included: a font file added while running is not seen for a family
// already resolved. UI thread only.
#pragma once

#include <string>
#include <string_view>

namespace yat::winui {

std::string resolve_font_family(std::string_view family);

}  // namespace yat::winui
