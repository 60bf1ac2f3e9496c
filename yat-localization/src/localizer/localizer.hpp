// The `Localizer` itself and the helpers of lookup, locale choice and negotiation.
#pragma once

#include <array>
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

// The bundles a plain key is looked up in for one locale tag, in order, each once:
// the application's for the tag and for its base locale, the framework's for the tag
// and for English.
struct LookupChain {
    std::string locale;
    std::array<const fluent::Bundle*, 4> bundles{};
    std::size_t size = 0;
};

// A plain key found in a locale: the bundle and pattern that serve it.
struct FoundPattern {
    std::string key;
    std::string locale;
    const fluent::Bundle* bundle = nullptr;  // null: the slot is free
    const fluent::Pattern* pattern = nullptr;
};

struct Localizer {
    std::string base_locale = "en";
    // In registration order; a catalogue's identity is its address.
    std::vector<RegisteredCatalog> catalogs;
    BundleSet app_bundles;
    BundleSet core_bundles;
    reactive::Signal<std::string> locale;
    // The chains of the locales looked up since the Localizer last changed: every
    // write guard drops them, so a lookup never meets a bundle that was replaced.
    // Kept under a read guard: the Localizer is one thread's and lookups do not nest.
    mutable std::vector<LookupChain> chains;
    // Keys found lately, by the address of the key's text: callers pass the same
    // literals again and again, so a slot usually answers without hashing the key;
    // the texts are compared, so a reused address never answers wrongly. Dropped
    // with the chains.
    mutable std::array<FoundPattern, 64> found;
};

// The chain of `locale` (without a pseudo-locale suffix), chosen once per locale.
const LookupChain& lookup_chain(const Localizer& localizer, std::string_view locale);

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
