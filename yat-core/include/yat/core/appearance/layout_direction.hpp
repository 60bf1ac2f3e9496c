// The thread's layout direction: right to left for the languages written that way.
//
// Decided once per thread: by localization when the application installs its
// catalogue (`set_layout_rtl` from the chosen locale), else on first use from
// `YAT_LOCALE`. Later locale changes leave it as it is.
#pragma once

#include <string_view>

namespace yat::core {

// True when the tag's language subtag (before the first '-' or '_', ASCII case
// ignored) is one of ar, he, iw, fa, ur, ps, sd, ug, yi, dv, ku.
bool is_rtl_language(std::string_view tag);

void set_layout_rtl(bool rtl);

// The stored direction, or, before one was stored, the direction of `YAT_LOCALE`
// (left to right when it is unset), stored for the next call.
bool locale_is_rtl();

}  // namespace yat::core
