// A message catalogue: FTL texts by locale, compiled into the program.
//
// A `Catalog` is static, never freed, and identified by its address: two records
// with equal contents are two catalogues. Piece libraries give theirs a namespace
// and reach it through "namespace::id" keys or `translate_in_catalog`; each thread
// builds a catalogue's bundles once, on first use.
//
//     constexpr CatalogLocale orbel_texts[] = {{"en", "title = Apps\n"}, {"fr", "title = Apps\n"}};
//     constexpr Catalog orbel_catalog{"yat_piece_orbel", "en", orbel_texts};
#pragma once

#include <span>
#include <string_view>

namespace yat::localization {

struct CatalogLocale {
    std::string_view tag;  // exactly as bundles are looked up: "en", "pt-BR"
    std::string_view ftl;
};

struct Catalog {
    std::string_view namespace_name;
    // Tried when the requested locale has no text for a message.
    std::string_view default_locale;
    std::span<const CatalogLocale> locales;
};

}  // namespace yat::localization
