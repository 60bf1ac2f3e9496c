/*
 * Supplies the content of the settings and About windows by passing the shared state on to the
 * page functions.
 */
#include "page_parts.hpp"
#include "yat/piece_settings/about_page.hpp"
#include "yat/piece_settings/settings_window.hpp"

namespace yat::piece_settings {

core::BoxedPiece settings_split_view(const State& state) {
    const auto groups = visible_groups(state->groups);
    // Groups hidden at this moment are already filtered out, so a state that has groups can still
    // give an empty piece.
    if (groups.empty()) return pieces::empty_piece();
    if (groups.size() == 1) return settings_group_page(state, *groups.front(), true);
    return settings_group_page(state, *groups.front(), true);
}

core::BoxedPiece settings_root_page(const State& state, bool with_done) {
    // Clears the pushed pages before the list is built, so a window of its own starts at the root.
    if (with_done) state->page_stack.set(PageStack{});
    return settings_root_list(state);
}

core::BoxedPiece settings_about_content(const AboutContent& content) { return settings_about_page(content.state); }

}  // namespace yat::piece_settings
