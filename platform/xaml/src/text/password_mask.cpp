// What a password box shows for its password: a mask character per character,
// and the mapping of positions between the password and its mask.
#include "text/text_box_state.hpp"

#include <algorithm>

namespace xaml::impl {

namespace {

std::u16string mask_of(const Node& box) { return get_as<hstring>(box, P_PasswordBox_PasswordChar).str(); }

}  // namespace

std::u16string shown_of(const Node& box, const std::u16string& text) {
    if (!is_password(box)) return text;
    std::u16string mask = mask_of(box), shown;
    for (char16_t c : text)
        if (!is_low_surrogate(c)) shown += mask;
    return shown;
}

// A position of the text as a position of what is shown, and back.
std::size_t to_shown(const Node& box, std::u16string_view text, std::int32_t at) {
    if (!is_password(box)) return static_cast<std::size_t>(at);
    auto characters = static_cast<std::size_t>(
        std::count_if(text.begin(), text.begin() + at, [](char16_t c) { return !is_low_surrogate(c); }));
    return characters * mask_of(box).size();
}
std::int32_t from_shown(const Node& box, std::u16string_view text, std::size_t at) {
    if (!is_password(box)) return static_cast<std::int32_t>(at);
    std::size_t mask = std::max<std::size_t>(1, mask_of(box).size()), wanted = (at + mask / 2) / mask, seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_low_surrogate(text[i])) continue;
        if (seen++ == wanted) return static_cast<std::int32_t>(i);
    }
    return size_of(text);
}

}  // namespace xaml::impl
