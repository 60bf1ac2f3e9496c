/*
 * Finds a toolbar item by its id and tests whether a text occurs in a list, either exactly or with
 * isolation marks stripped from both sides.
 */
#include "yat/script/matching/text_matching.hpp"

#include <algorithm>

#include "yat/localization/translate.hpp"

namespace yat::script {

const spec::ToolbarItem* find_item_by_text(std::span<const spec::ToolbarItem> items, std::string_view id) {
    // The pointer leads into the caller's span, so it lasts only as long as those items; with
    // duplicate ids the first one wins.
    const auto found = std::find_if(items.begin(), items.end(), [id](const auto& item) { return item.id == id; });
    return found == items.end() ? nullptr : &*found;
}

bool contains_ignoring_isolates(std::span<const std::string> texts, std::string_view text) {
    const std::string wanted = localization::strip_isolation_marks(text);
    return std::any_of(texts.begin(), texts.end(),
                       [&wanted](const std::string& candidate) { return localization::strip_isolation_marks(candidate) == wanted; });
}

bool contains_exactly(std::span<const std::string> texts, std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace yat::script
