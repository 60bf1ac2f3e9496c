/*
 * Builds texts as values and resolves them through the bound catalogue if there is one, otherwise
 * through the general lookup.
 */
#include "yat/localization_ui/localized_text.hpp"

#include "yat/localization/localizer.hpp"

namespace yat::localization {

LocalizedText LocalizedText::in_catalog(const Catalog& catalog, std::string key) {
    register_catalog(catalog);
    LocalizedText text(std::move(key));
    // Only the address is kept, so the catalogue must outlive the text and its copies.
    text.catalog_ = &catalog;
    return text;
}

LocalizedText LocalizedText::arg(std::string name, MessageArg value) && {
    arguments_.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
}

LocalizedText LocalizedText::arg(std::string name, MessageArg value) const& {
    return LocalizedText(*this).arg(std::move(name), std::move(value));
}

std::string LocalizedText::resolve() const {
    // Read before the branch, so both lookups depend on the locale.
    const std::string locale = current_locale_signal().get();
    if (catalog_) return translate_in_catalog(*catalog_, locale, key_, arguments_);
    return translate_with_args(locale, key_, arguments_);
}

}  // namespace yat::localization
