// A localized text as a value: a message key with its arguments, resolved on demand.
//
// Pieces take a `LocalizedText` as their text input and resolve it inside their
// reactive effects; resolving reads the current locale (and every signal argument)
// tracked, so a label follows each locale change without further code. A
// `LocalizedText` owns its key and arguments; signal arguments are handles owned by
// their scopes and tie the value to their thread.
//
//     auto title = yat::res::str::yat_about_version().arg("version", std::string("1.0.2"));
//     create_effect([=] { label.set_text(title.resolve()); });
#pragma once

#include <string>
#include <utility>

#include "yat/localization/catalog.hpp"
#include "yat/localization/translate.hpp"

namespace yat::localization {

class LocalizedText {
public:
    explicit LocalizedText(std::string key) : key_(std::move(key)) {}
    // Looked up in that catalogue only; the catalogue is registered at once.
    static LocalizedText in_catalog(const Catalog& catalog, std::string key);

    // Appends a named argument; a name given twice keeps the later value.
    LocalizedText arg(std::string name, MessageArg value) &&;
    LocalizedText arg(std::string name, MessageArg value) const&;

    // The text in the current locale, read tracked. Never fails: a missing text is
    // its key between ⟨ and ⟩.
    std::string resolve() const;

    const std::string& key() const { return key_; }
    const MessageArgs& arguments() const { return arguments_; }
    const Catalog* catalog() const { return catalog_; }

private:
    std::string key_;
    MessageArgs arguments_;
    const Catalog* catalog_ = nullptr;
};

}  // namespace yat::localization
