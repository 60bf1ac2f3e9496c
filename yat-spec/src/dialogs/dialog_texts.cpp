/*
 * Flattens dialog buttons and file type filters into single strings, with the unit separator
 * between titles or filters and commas inside the lists of roles and extensions. Titles and roles
 * are read from the same alternative in the same order, so entry n of one string belongs to entry
 * n of the other.
 */
#include "yat/spec/dialog_texts.hpp"

#include <string_view>

namespace yat::spec {
namespace {

constexpr std::string_view unit_separator = "\x1F";

template <class Range, class Text>
std::string join(const Range& range, std::string_view separator, Text text) {
    std::string out;
    bool first = true;
    for (const auto& element : range) {
        if (!first) out += separator;
        first = false;
        out += text(element);
    }
    return out;
}

}  // namespace

std::string dialog_button_titles(const DialogButtons& buttons) {
    if (const auto* list = std::get_if<std::vector<DialogButton>>(&buttons))
        return join(*list, unit_separator, [](const DialogButton& b) { return b.title; });
    if (const auto* pair = std::get_if<ConfirmCancelTitles>(&buttons))
        return pair->confirm + std::string(unit_separator) + pair->cancel;
    // Any other alternative gives an empty string, as an empty button list does.
    return {};
}

std::string dialog_button_roles(const DialogButtons& buttons) {
    if (const auto* list = std::get_if<std::vector<DialogButton>>(&buttons))
        return join(*list, ",", [](const DialogButton& b) { return std::to_string(b.role); });
    // The titles put confirm before cancel, so 0 goes with confirm and 1 with cancel.
    if (std::holds_alternative<ConfirmCancelTitles>(buttons)) return "0,1";
    return {};
}

std::string file_type_filters(std::span<const FileTypeFilter> filters) {
    // A filter labelled Images with the extensions png and jpg becomes "Images|png,jpg".
    return join(filters, unit_separator, [](const FileTypeFilter& f) {
        return f.label + "|" + join(f.extensions, ",", [](const std::string& e) { return e; });
    });
}

}  // namespace yat::spec
