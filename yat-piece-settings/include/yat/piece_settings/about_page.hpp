// The about record as pieces: the card at the top of the stack layout's root
// page, the About page (also the About window's content) and the two rows that
// open a plain text page (acknowledgements, licences).
//
// An application without an about record gets no card and an empty page; a
// custom page replaces the standard one whenever it gives a piece.
//
//     core::build_boxed_piece(settings_about_page(state), window_root);
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "yat/core/piece/piece.hpp"
#include "yat/piece_settings/settings_pages.hpp"
#include "yat/piece_settings/window_entries.hpp"

namespace yat::piece_settings {

// The name, the version line and the icon in a card; a tap pushes the About page.
core::BoxedPiece about_card(const State& state);
core::BoxedPiece settings_about_page(const State& state);
// One link label per link, keyed "about_link" by `start` plus its position.
void about_link_pieces(const std::vector<SettingsLink>& links, std::uint64_t start, std::vector<core::BoxedPiece>& out);
// A navigation row labelled by the message whose page shows `text`, padded 16 in a
// scroll; `monospaced` for the licences.
SettingsRow text_page_row(std::string message, TextSource text, bool monospaced);

}  // namespace yat::piece_settings
