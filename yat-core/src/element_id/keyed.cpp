/*
 * Builds element id texts from a declaration's id, alone or followed by ':' and a percent-escaped
 * key, and splits such texts at their first single colon. A colon inside a key is written as %3A,
 * so a key never adds a second separator.
 */
#include <string>

#include "yat/core/element_id/element_id.hpp"

namespace yat::core {

ElementId static_element_id(const ElementIdDecl& decl) { return ElementId{std::string(decl.id), &decl}; }

ElementId keyed_element_id(const ElementIdDecl& decl, std::string_view key) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text(decl.id);
    text += ':';
    for (const char c : key) {
        // The shifts below need the unsigned value: a negative char would index the digit table
        // out of range.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                           byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (plain) {
            text += c;
        } else {
            text += '%';
            text += hex[byte >> 4];
            text += hex[byte & 0x0F];
        }
    }
    return ElementId{std::move(text), &decl};
}

ElementId keyed_element_id(const ElementIdDecl& decl, std::uint64_t key) {
    return keyed_element_id(decl, std::to_string(key));
}

ElementIdParts split_element_id(std::string_view text) noexcept {
    // "a::b:c" gives the name "a::b" and the rest "c"; "a::b" has no separator and is all name.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ':') continue;
        if (i + 1 < text.size() && text[i + 1] == ':') {
            ++i;  // a pair never separates
            continue;
        }
        return ElementIdParts{text.substr(0, i), text.substr(i + 1), true};
    }
    return ElementIdParts{text, {}, false};
}

std::string_view element_id_name(std::string_view text) noexcept { return split_element_id(text).name; }

}  // namespace yat::core
