#include "yat/piece_settings/about_page.hpp"

#include "yat/piece_settings/page_pieces.hpp"
#include "yat/piece_settings/element_ids.hpp"
#include "yat/piece_settings/row_handlers.hpp"
#include "yat/pieces/containers/card.hpp"
#include "yat/localization_ui/localized_text.hpp"

namespace yat::piece_settings {

namespace {

using core::BoxedPiece;
using detail::box;
using detail::stack_piece;

core::ElementId about_id(std::string_view name) { return core::static_element_id(declared_element_id(name)); }

// Falls back to the default name, so the header and the card always have a name to show.
TextSource about_name(const SettingsAbout& about) {
    return about.name ? *about.name : TextSource(std::string(default_app_name));
}

// A label in a style, with a weight or in the secondary colour, under an id.
BoxedPiece about_label(TextSource text, std::uint8_t style, std::optional<spec::FontWeight> weight, bool secondary,
                       std::optional<core::ElementId> id) {
    pieces::Label label(std::move(text));
    label.font = spec::Font::text_style(style);
    label.weight = weight;
    label.secondary = secondary;
    if (!id) return box(std::move(label));
    return core::box_piece(core::decorate(box(std::move(label))).element_id(std::move(*id)));
}

// Only the name is certain to appear; icon, version and tagline are each added when present. The
// horizontal push lets the centred column take the available width.
BoxedPiece header_block(const SettingsAbout& about) {
    std::vector<BoxedPiece> items;
    if (about.icon) items.push_back(detail::picture(core::image_source::Text{*about.icon}, 96, 20));
    items.push_back(about_label(about_name(about), 2, spec::FontWeight::Bold, false, about_id("about_name")));
    if (auto version = about_version_text(about))
        items.push_back(about_label(TextSource(*version), 6, std::nullopt, true, about_id("about_version")));
    if (about.tagline) items.push_back(about_label(*about.tagline, 6, std::nullopt, false, about_id("about_tagline")));
    return core::box_piece(
        core::decorate(stack_piece(std::move(items), 6, core::StackAxis::vertical, core::StackAlignment::center))
            .push_flex(core::FlexAxis::horizontal));
}

// Reads the title inside a computed source, so the label follows a title that changes instead of
// keeping the text it had when built.
BoxedPiece link_label(const TextSource& title, std::string url, core::ElementId id) {
    pieces::Label label(pieces::computed([title] { return pieces::read(title); }));
    label.link = std::move(url);
    return core::box_piece(core::decorate(box(std::move(label))).element_id(std::move(id)));
}

}  // namespace

// Appends to `out` and numbers the ids from `start`, so a caller that adds links in several
// batches can keep the keys apart: two links with `start` 3 get keys 3 and 4.
void about_link_pieces(const std::vector<SettingsLink>& links, std::uint64_t start, std::vector<BoxedPiece>& out) {
    for (std::size_t k = 0; k < links.size(); ++k)
        out.push_back(link_label(links[k].label, links[k].url,
                                 core::keyed_element_id(declared_element_id("about_link"), start + k)));
}

BoxedPiece about_card(const State& state) {
    // The state must have an About record here; unlike `settings_about_page`, this function does
    // not test for it.
    const SettingsAbout& about = *state->about;
    std::vector<BoxedPiece> texts;
    pieces::Label name(about_name(about));
    name.weight = spec::FontWeight::Bold;
    texts.push_back(box(std::move(name)));
    // With no version known the label stays in place with empty text, whereas the page header
    // drops its version line.
    pieces::Label version(TextSource(about_version_text(about).value_or(std::string())));
    version.secondary = true;
    texts.push_back(box(std::move(version)));

    std::vector<BoxedPiece> items;
    if (about.icon) items.push_back(detail::picture(core::image_source::Text{*about.icon}, 48, 10));
    items.push_back(stack_piece(std::move(texts), 2, core::StackAxis::vertical, core::StackAlignment::start));
    auto row = core::decorate(stack_piece(std::move(items), 12, core::StackAxis::horizontal, core::StackAlignment::center))
                   .push_flex(core::FlexAxis::horizontal)
                   .on_tap(about_row_handler(state->page_stack))
                   .element_id(about_id("settings_about"));
    return box(pieces::SectionCard(core::box_piece(std::move(row))));
}

// Gives an empty piece when the state has no About record. A custom page replaces everything below
// it, but only if its closure returns a piece; an empty result falls through to the standard page.
BoxedPiece settings_about_page(const State& state) {
    if (!state->about) return pieces::empty_piece();
    const SettingsAbout& about = *state->about;
    if (about.custom_page) {
        if (BoxedPiece custom = (*about.custom_page)()) return custom;
    }
    std::vector<BoxedPiece> parts;
    parts.push_back(header_block(about));

    std::vector<BoxedPiece> links;
    about_link_pieces(about.links, 0, links);
    // The privacy link follows the listed links in the same card. It has an id of its own, so it
    // takes no number from the keyed ones.
    if (about.privacy_url)
        links.push_back(link_label(pieces::localized(localization::LocalizedText("yat_about_privacy")),
                                   *about.privacy_url, about_id("about_privacy")));
    // The card is added only when it has content, so a record without links leaves no empty card.
    // The text pages below follow the same rule.
    if (!links.empty()) parts.push_back(box(pieces::SectionCard(std::move(links))));

    std::vector<BoxedPiece> pages;
    // These rows receive the state because rendering a navigation row needs it, while the text
    // itself is copied from the record.
    if (about.acknowledgements)
        pages.push_back(render_settings_row(state, text_page_row("yat_about_acknowledgements", *about.acknowledgements, false)));
    if (about.licenses)
        pages.push_back(render_settings_row(state, text_page_row("yat_about_licenses", *about.licenses, true)));
    if (!pages.empty()) parts.push_back(box(pieces::SectionCard(std::move(pages))));

    if (about.copyright) parts.push_back(about_label(*about.copyright, 8, std::nullopt, true, about_id("about_copyright")));

    // Padding is applied inside the scroll, so the margin moves with the content.
    auto page = core::decorate(stack_piece(std::move(parts), 16, core::StackAxis::vertical, core::StackAlignment::start))
                    .padding_all(20)
                    .push_flex(core::FlexAxis::horizontal)
                    .element_id(about_id("about_page"));
    return detail::scrolled(core::box_piece(std::move(page)));
}

// Makes a navigation row whose page is one padded, scrollable label. The page is built when the
// closure runs, not when the row is made.
SettingsRow text_page_row(std::string message, TextSource text, bool monospaced) {
    SettingsRow row;
    row.label = pieces::localized(localization::LocalizedText(std::move(message)));
    // The closure owns its text and copies it into each label, so the page can be opened
    // repeatedly and does not depend on the About record staying alive.
    row.kind = kind::Navigation{std::make_shared<const std::function<BoxedPiece()>>([text = std::move(text), monospaced] {
        pieces::Label label(text);
        label.monospaced = monospaced;
        return detail::scrolled(core::box_piece(core::decorate(box(std::move(label))).padding_all(16)));
    })};
    return row;
}

}  // namespace yat::piece_settings
