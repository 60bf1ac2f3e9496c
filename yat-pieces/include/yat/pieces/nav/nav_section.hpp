// A navigation section: the description of one page of a navigation, and the
// piece that shows it.
//
// A section page shows the section's content and can open one further page of
// its own, the page its rows serve under the section's id, pushed on the
// enclosing navigation while `open` reads true. Inside a navigation (the
// section's `context`, else the one around the build) the page is built nested in
// it; with none around, the section makes a navigation of its own.
//
//     item.content = section_page_builder(section);   // a fresh copy per build
//
// A copy copies the texts, the entries and the titles and shares the content
// builder, the rows cell, the `open` signal and the context's handles, so two
// pages built from one section open and close together but keep their own
// titles.
//
// The one trap: `open` must be a live signal; the page effects read it for as
// long as the page is built. UI thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "yat/core/piece/piece.hpp"
#include "yat/pieces/nav/nav_item.hpp"
#include "yat/pieces/nav/nav_state.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {

struct NavSection {
    std::string id;     // the key of the pushed page in `rows`
    std::string label;  // the route text, and the title where the sources below are absent
    std::vector<NavEntry> entries{};  // the rows the section was declared with
    std::optional<TextSource> title{};       // the navigation title while the pushed page is closed
    std::optional<TextSource> page_title{};  // the pushed page's title, and the navigation's while it is open
    NavContent content{};                    // the section page's own content; none: an empty page
    SharedNavRows rows;
    reactive::Signal<bool> open;             // true while the pushed page is shown
    std::optional<NavContext> context{};     // none: the navigation around the build, or one of its own
};

// The section page as a piece, over a copy of the section.
core::BoxedPiece nav_section_piece(const NavSection& section);

// A page builder that boxes a new copy of the section at each call.
NavContent section_page_builder(NavSection section);

}  // namespace yat::pieces
