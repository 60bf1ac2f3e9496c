// A message of the application's catalogue as a text source: resolved in the
// current locale wherever it is shown, so it follows locale changes. UI thread only.
#pragma once

#include <string_view>

#include "yat/pieces/sources/value_source.hpp"

namespace tavrin {

yat::pieces::TextSource app_text(std::string_view key);

}  // namespace tavrin
