// Which bundle serves a locale, and which locale the application starts in.
// Every comparison is byte for byte: case matters and '_' is no separator here.
#include "localizer/localizer.hpp"

#include <algorithm>

namespace yat::localization {

std::string_view strip_unicode_extension(std::string_view tag) { return tag.substr(0, tag.find("-u-")); }

namespace {

const fluent::Bundle* find(const BundleSet& set, std::string_view tag) {
    const auto found = set.find(tag);
    return found == set.end() ? nullptr : &found->second;
}

// Chinese tags that name a script or a region served by the other's bundle.
std::string_view chinese_mapping(std::string_view tag) {
    if (tag == "zh-SG" || tag == "zh-Hans" || tag == "zh-Hans-CN") return "zh-CN";
    if (tag == "zh-Hant" || tag == "zh-Hant-TW") return "zh-TW";
    return {};
}

}  // namespace

const fluent::Bundle* choose_bundle(const BundleSet& set, std::string_view tag) {
    if (set.empty()) return nullptr;
    if (const auto* b = find(set, tag)) return b;
    const std::string_view base = strip_unicode_extension(tag);
    if (const auto* b = find(set, base)) return b;
    if (const auto* b = find(set, tag.substr(0, tag.find('-')))) return b;
    if (const std::string_view mapped = chinese_mapping(base); !mapped.empty()) return find(set, mapped);
    return nullptr;
}

const LookupChain& lookup_chain(const Localizer& localizer, std::string_view locale) {
    for (const LookupChain& chain : localizer.chains)
        if (chain.locale == locale) return chain;
    // Tags come from the locale signal and callers: few. A caller cycling through many
    // starts over rather than grow the list without bound.
    constexpr std::size_t kept_chains = 16;
    if (localizer.chains.size() == kept_chains) localizer.chains.clear();
    LookupChain chain{std::string(locale), {}, 0};
    const fluent::Bundle* const candidates[] = {
        choose_bundle(localizer.app_bundles, locale), choose_bundle(localizer.app_bundles, localizer.base_locale),
        choose_bundle(localizer.core_bundles, locale), choose_bundle(localizer.core_bundles, "en")};
    for (const fluent::Bundle* bundle : candidates) {
        const auto end = chain.bundles.begin() + static_cast<std::ptrdiff_t>(chain.size);
        if (bundle && std::find(chain.bundles.begin(), end, bundle) == end) chain.bundles[chain.size++] = bundle;
    }
    return localizer.chains.emplace_back(std::move(chain));
}

std::optional<std::string> negotiate_locale(std::vector<std::string> wanted, const BundleSet& app_bundles,
                                            const BundleSet& core_bundles) {
    const BundleSet& candidates = app_bundles.empty() ? core_bundles : app_bundles;
    for (const std::string& raw : wanted) {
        std::string tag = underscores_to_hyphens(raw);
        const bool served = !candidates.empty() &&
                            (candidates.contains(tag) || candidates.contains(strip_unicode_extension(tag)) ||
                             candidates.contains(std::string_view(tag).substr(0, tag.find('-'))));
        // The pseudo-locale is accepted whatever the catalogues hold.
        if (served || (tag.size() > 2 && tag.ends_with("-XA"))) return tag;
    }
    return std::nullopt;
}

}  // namespace yat::localization
