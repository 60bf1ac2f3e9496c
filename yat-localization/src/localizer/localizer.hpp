// The `Localizer` itself and the helpers of lookup, locale choice and negotiation.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/localization/catalog.hpp"
#include "yat/localization/fluent/bundle.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::localization {

struct TagHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Bundles by locale tag exactly as the catalogue writes it ("EN" is not "en").
using BundleSet = std::unordered_map<std::string, fluent::Bundle, TagHash, std::equal_to<>>;

struct RegisteredCatalog {
    const Catalog* catalog;
    BundleSet bundles;
};

struct Localizer {
    std::string base_locale = "en";
    // In registration order; a catalogue's identity is its address.
    std::vector<RegisteredCatalog> catalogs;
    BundleSet app_bundles;
    BundleSet core_bundles;
    reactive::Signal<std::string> locale;
};

// One framework bundle per entry; a later entry with the same tag replaces an
// earlier one. Syntax errors cost their entries and one warning per locale.
BundleSet build_bundles(std::span<const CatalogLocale> locales);

// The bundle that serves `tag`: exact, without the "-u-" extension, by language,
// or through the Chinese script and region mapping.
const fluent::Bundle* choose_bundle(const BundleSet& set, std::string_view tag);

// `tag` cut before its first "-u-".
std::string_view strip_unicode_extension(std::string_view tag);

// The first wanted tag ('_' read as '-') that the application's bundles (or, when
// there are none, the framework's) can serve, or that names a pseudo-locale.
std::optional<std::string> negotiate_locale(std::vector<std::string> wanted, const BundleSet& app_bundles,
                                            const BundleSet& core_bundles);

// The thread's `Localizer`, created first when needed, held for reading while the
// guard lives.
using LocalizerCell = Guarded<std::unique_ptr<Localizer>>;
LocalizerCell::ReadGuard read_localizer();
LocalizerCell::WriteGuard write_localizer();

// The framework's catalogue texts: "en", "fr", "es", "de", "ja", "zh", "ar".
std::span<const CatalogLocale> framework_catalog_texts();

std::string underscores_to_hyphens(std::string_view tag);

}  // namespace yat::localization
