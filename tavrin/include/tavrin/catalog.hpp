// The application's message catalogue: one English Fluent resource compiled into
// the program byte for byte (CRLF line ends included), and the lookups the views
// make in it. Message ids are the constants of "tavrin/catalog_keys.hpp".
//
// Lookups resolve in the current locale and read it tracked, so an effect that
// shows one follows locale changes. Placeables come back between U+2068 and
// U+2069; compare through `strip_isolation_marks`. UI thread only.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tavrin/catalog_keys.hpp"
#include "yat/localization/catalog.hpp"

namespace tavrin {

// The resource's bytes.
std::string_view app_catalog_text() noexcept;
// The catalogue table: one entry, ("en", the resource).
std::span<const yat::localization::CatalogLocale> app_catalog_locales() noexcept;
inline constexpr std::string_view app_base_locale = "en";

// The window title: "app_title" resolved now.
std::string app_title_text();

}  // namespace tavrin
