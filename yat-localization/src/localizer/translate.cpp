#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>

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

// The caller's arguments read in place: names and texts are lent for the call, not
// copied. Numbers and signals become values once, up front, so every signal is read
// (and tracked) whether or not the message uses it.
class LentArgs final : public fluent::Variables {
public:
    explicit LentArgs(const MessageArgs& args) : args_(args) {
        if (args.size() > held_.size()) spilled_.resize(args.size());
        for (std::size_t i = 0; i < args.size(); ++i) {
            std::visit(
                [&](const auto& a) {
                    using A = std::decay_t<decltype(a)>;
                    if constexpr (std::is_same_v<A, double>) {
                        hold(i, fluent::number(a));
                    } else if constexpr (std::is_same_v<A, reactive::Signal<std::string>>) {
                        hold(i, a.get());
                    } else if constexpr (!std::is_same_v<A, std::string>) {
                        hold(i, fluent::number(static_cast<double>(a.get())));
                    }
                },
                args[i].second.value());
        }
    }
    LentArgs(const LentArgs&) = delete;
    LentArgs& operator=(const LentArgs&) = delete;
    ~LentArgs() {
        for (std::size_t i = 0; i < held_.size(); ++i)
            if (made_ & (1u << i)) std::destroy_at(&held_[i].value);
    }

    // The last argument of the name: a name given twice keeps the later value.
    fluent::Variable find(std::string_view name) const override {
        for (std::size_t i = args_.size(); i-- > 0;) {
            if (args_[i].first != name) continue;
            if (const auto* text = std::get_if<std::string>(&args_[i].second.value())) return {nullptr, *text, true};
            return {spilled_.empty() ? &held_[i].value : &spilled_[i], {}, true};
        }
        return {};
    }

private:
    void hold(std::size_t i, fluent::Value value) {
        if (!spilled_.empty()) {
            spilled_[i] = std::move(value);
            return;
        }
        new (&held_[i].value) fluent::Value(std::move(value));
        made_ |= 1u << i;
    }

    // Raw room for the common few arguments: a call with texts only writes nothing
    // here (a value-initialised array of values is hundreds of bytes to clear).
    union Slot {
        Slot() {}
        ~Slot() {}
        fluent::Value value;
    };

    const MessageArgs& args_;
    std::array<Slot, 4> held_;
    unsigned made_ = 0;  // bit i: held_[i] holds a value
    std::vector<fluent::Value> spilled_;
};

// The pattern of `id` ("message" or "message.attribute") in the bundle; null when the
// bundle has no such message, attribute or value.
const fluent::Pattern* find_pattern(const fluent::Bundle& bundle, std::string_view id) {
    const std::size_t dot = id.find('.');
    const fluent::Entry* message = bundle.message(id.substr(0, dot));
    if (!message) return nullptr;
    if (dot != std::string_view::npos) return message->attribute(id.substr(dot + 1));
    return message->value ? &*message->value : nullptr;
}

// The text of `id` in the first bundle that has it; nothing when none has. Formatting
// errors are dropped: their stand-ins are in the text.
template <class Bundles>
std::optional<std::string> format_first(const Bundles& bundles, std::string_view id, const LentArgs& args) {
    for (const fluent::Bundle* bundle : bundles) {
        if (!bundle) continue;
        if (const fluent::Pattern* pattern = find_pattern(*bundle, id)) return bundle->format_pattern(*pattern, args);
    }
    return std::nullopt;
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

// Byte equality, lengths first: most remembered keys differ in length from a new one.
bool same_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

// Drops a trailing "-XA"; true when it was there.
bool take_pseudo(std::string_view& locale) {
    if (!locale.ends_with("-XA")) return false;
    locale.remove_suffix(3);
    return true;
}

std::string catalog_lookup(const RegisteredCatalog& entry, std::string_view locale, std::string_view id,
                           const MessageArgs& args) {
    const LentArgs lent(args);
    const bool pseudo = take_pseudo(locale);
    const fluent::Bundle* const bundles[] = {choose_bundle(entry.bundles, locale),
                                             choose_bundle(entry.bundles, entry.catalog->default_locale)};
    std::optional<std::string> text = format_first(bundles, id, lent);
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
    const std::string_view asked = locale;
    const bool pseudo = take_pseudo(locale);
    // A remembered key is a plain one (namespaced keys are never remembered), so the
    // common call answers before the key is searched for "::".
    FoundPattern& slot =
        localizer.found[(reinterpret_cast<std::uintptr_t>(key.data()) >> 3) % localizer.found.size()];
    if (!slot.bundle || !same_text(slot.key, key) || !same_text(slot.locale, locale)) {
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
            return catalog_lookup(*match, asked, key.substr(sep + 2), args);
        }
        const LookupChain& chain = lookup_chain(localizer, locale);
        slot.bundle = nullptr;
        for (const fluent::Bundle* bundle : std::span(chain.bundles.data(), chain.size)) {
            if (const fluent::Pattern* pattern = find_pattern(*bundle, key)) {
                slot = {std::string(key), std::string(locale), bundle, pattern};
                break;
            }
        }
        if (!slot.bundle) return missing(key);
    }
    const LentArgs lent(args);
    std::string text = slot.bundle->format_pattern(*slot.pattern, lent);
    if (pseudo) return pseudo_form(text);
    return text;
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
