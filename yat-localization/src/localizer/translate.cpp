#include <algorithm>

#include "localizer/localizer.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization/translate.hpp"

namespace yat::localization {

namespace {

constexpr std::string_view open_bracket = "\u27E8";
constexpr std::string_view close_bracket = "\u27E9";

std::string missing(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    std::string out(open_bracket);
    out += a;
    out += b;
    out += c;
    out += close_bracket;
    return out;
}

fluent::Args convert_args(const MessageArgs& args) {
    fluent::Args out;
    for (const auto& [name, arg] : args) {
        fluent::Value value = std::visit(
            [](const auto& a) -> fluent::Value {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, std::string>) {
                    return a;
                } else if constexpr (std::is_same_v<A, double>) {
                    return fluent::number(a);
                } else if constexpr (std::is_same_v<A, reactive::Signal<std::string>>) {
                    return a.get();
                } else {
                    return fluent::number(static_cast<double>(a.get()));
                }
            },
            arg.value());
        out.set(name, std::move(value));
    }
    return out;
}

// The text of `id` ("message" or "message.attribute") in the set's bundle for the
// locale; nothing when there is no bundle, message, attribute or value.
std::optional<std::string> format_in(const BundleSet& set, std::string_view locale, std::string_view id,
                                     const fluent::Args& args) {
    const fluent::Bundle* bundle = choose_bundle(set, locale);
    if (!bundle) return std::nullopt;
    const std::size_t dot = id.find('.');
    const fluent::Entry* message = bundle->message(id.substr(0, dot));
    if (!message) return std::nullopt;
    const fluent::Pattern* pattern = dot != std::string_view::npos ? message->attribute(id.substr(dot + 1))
                                     : message->value              ? &*message->value
                                                                   : nullptr;
    if (!pattern) return std::nullopt;
    // Formatting errors are dropped: their stand-ins are in the text.
    return bundle->format_pattern(*pattern, &args);
}

// Vowels with an acute accent and a wide suffix: texts that were not translated or
// that truncate stand out.
std::string pseudo_form(std::string_view text) {
    static constexpr std::string_view plain = "AEIOUYaeiouy";
    static constexpr std::string_view accented[] = {"Á", "É", "Í", "Ó", "Ú", "Ý", "á", "é", "í", "ó", "ú", "ý"};
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        const std::size_t k = plain.find(c);
        if (k == std::string_view::npos) {
            out += c;
        } else {
            out += accented[k];
        }
    }
    out += " \u30FB\u30ED\u30F3\u30B0";
    return out;
}

// Drops a trailing "-XA"; true when it was there.
bool take_pseudo(std::string_view& locale) {
    if (!locale.ends_with("-XA")) return false;
    locale.remove_suffix(3);
    return true;
}

std::string catalog_lookup(const RegisteredCatalog& entry, std::string_view locale, std::string_view id,
                           const MessageArgs& args) {
    const fluent::Args converted = convert_args(args);
    const bool pseudo = take_pseudo(locale);
    std::optional<std::string> text = format_in(entry.bundles, locale, id, converted);
    if (!text) text = format_in(entry.bundles, entry.catalog->default_locale, id, converted);
    if (!text) return missing(entry.catalog->namespace_name, "::", id);
    return pseudo ? pseudo_form(*text) : std::move(*text);
}

}  // namespace

std::string translate(std::string_view key) {
    const std::string locale = current_locale_signal().get();
    return translate_with_args(locale, key, {});
}

std::string translate_with_args(std::string_view locale, std::string_view key, const MessageArgs& args) {
    const auto guard = read_localizer();
    const Localizer& localizer = **guard;
    if (const std::size_t sep = key.rfind("::"); sep != std::string_view::npos) {
        const std::string_view ns = key.substr(0, sep);
        const RegisteredCatalog* match = nullptr;
        std::size_t matches = 0;
        for (const RegisteredCatalog& entry : localizer.catalogs) {
            if (entry.catalog->namespace_name == ns) {
                match = &entry;
                ++matches;
            }
        }
        // A namespaced key never falls back to the application or the framework.
        if (matches != 1) return missing(key);
        return catalog_lookup(*match, locale, key.substr(sep + 2), args);
    }
    const fluent::Args converted = convert_args(args);
    const bool pseudo = take_pseudo(locale);
    std::optional<std::string> text = format_in(localizer.app_bundles, locale, key, converted);
    if (!text) text = format_in(localizer.app_bundles, localizer.base_locale, key, converted);
    if (!text) text = format_in(localizer.core_bundles, locale, key, converted);
    if (!text) text = format_in(localizer.core_bundles, "en", key, converted);
    if (!text) return missing(key);
    return pseudo ? pseudo_form(*text) : std::move(*text);
}

std::string translate_in_catalog(const Catalog& catalog, std::string_view locale, std::string_view id,
                                 const MessageArgs& args) {
    register_catalog(catalog);
    const auto guard = read_localizer();
    const auto& catalogs = (*guard)->catalogs;
    const auto entry = std::find_if(catalogs.begin(), catalogs.end(),
                                    [&](const RegisteredCatalog& r) { return r.catalog == &catalog; });
    return catalog_lookup(*entry, locale, id, args);
}

std::string strip_isolation_marks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // U+2068 and U+2069 are E2 81 A8 and E2 81 A9.
        if (text.compare(i, 2, "\xE2\x81") == 0 && i + 2 < text.size() &&
            (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace yat::localization
