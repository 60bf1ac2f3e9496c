/*
 * Builds the view where groups and lists are created, renamed, recoloured and moved to the trash.
 * A scroll holds one card for each of the two kinds; a card has a row for creating and, under it,
 * the stored members that `kind_members` reads from the scene. The name being typed lives in a
 * signal made per card, which the field is bound to and `organize_create` reads and clears. Row
 * controls write through the scene by document id, and the rows follow the scene's documents
 * instead of being changed here.
 */
#include "tavrin/organize/organize_view.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "tavrin/navigation/app_text.hpp"
#include "tavrin/catalog.hpp"
#include "tavrin/editor/item_editor.hpp"
#include "tavrin/element_ids.hpp"
#include "tavrin/scene/document_reads.hpp"
#include "tavrin/views/view_pieces.hpp"
#include "yat/base/white_space.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/localization/translate.hpp"
#include "yat/pieces/containers/card.hpp"
#include "yat/pieces/containers/scroll.hpp"
#include "yat/pieces/leaves/button.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/leaves/text_field.hpp"
#include "yat/pieces/structure/for_each.hpp"
#include "yat/reactive/value_binding.hpp"

namespace tavrin {

namespace {

using yat::core::BoxedPiece;
using yat::core::PieceDescriptor;
using yat::reactive::Signal;

// The texts and ids of one section.
struct SectionTexts {
    std::string_view title;
    std::string_view name;    // placeholder and accessible name of the name fields
    std::string_view create;  // the create button's title and element id
};

// A kind other than Group gets the lists' texts, so a third kind needs its own case here before a
// section is made for it.
SectionTexts texts_of(Kind kind) {
    if (kind == Kind::Group) return {key::groups, key::group_name, key::new_group};
    return {key::lists, key::list_name, key::new_list};
}

yat::core::SharedAction run_action(std::function<void()> run) {
    return std::make_shared<const std::function<void()>>(std::move(run));
}

// Submitting the field and pressing the button run the same creation on the same signal. Both
// lambdas take the scene, the kind and the signal by value, as they run after this function has
// returned.
BoxedPiece create_row(const Scene& scene, Kind kind, Signal<std::string> new_name) {
    const SectionTexts texts = texts_of(kind);
    auto field = std::make_unique<yat::pieces::TextField>(yat::reactive::make_binding_cell(new_name));
    field->placeholder = app_text(texts.name);
    field->on_submit = run_action([scene, kind, new_name] { organize_create(scene, kind, new_name); });
    auto create = std::make_unique<yat::pieces::Button>(app_text(texts.create));
    create->action = run_action([scene, kind, new_name] { organize_create(scene, kind, new_name); });
    std::vector<BoxedPiece> children;
    children.push_back(yat::core::box_piece(PieceDescriptor(with_element_id(std::move(field), texts.name))
                                                .push_flex(yat::core::FlexAxis::horizontal)));
    children.push_back(with_element_id(std::move(create), texts.create));
    return column_of(std::move(children), 8.0, false);
}

}  // namespace

BoxedPiece organize_view(const Scene& scene) {
    std::vector<BoxedPiece> parts;
    parts.push_back(std::make_unique<yat::pieces::Label>(app_text(key::organize_intro)));
    parts.push_back(organize_section(scene, Kind::Group));
    parts.push_back(organize_section(scene, Kind::List));
    yat::pieces::Scroll scroll{.content = yat::core::box_piece(
                                   PieceDescriptor(column_of(std::move(parts), 16.0)).padding_step(yat::core::SpacingStep::l))};
    return yat::core::box_piece(PieceDescriptor(std::move(scroll)));
}

// The name signal is made once per section, so text typed for a new group does not show up in the
// lists' field.
BoxedPiece organize_section(const Scene& scene, Kind kind) {
    const Signal<std::string> new_name = yat::reactive::create_signal(std::string());
    // Rows are matched by document id: a changed title or trash state reaches the row through its
    // own signal, and the row keeps its controls.
    auto rows = yat::pieces::ForEach<KindEntry>::make([scene, kind] { return kind_members(scene, kind); },
                                                      [](const KindEntry& row) { return row.id; },
                                                      [scene, kind](Signal<KindEntry> row, Signal<std::string>) {
                                                          return organize_row(scene, kind, row);
                                                      });
    std::vector<BoxedPiece> content;
    content.push_back(create_row(scene, kind, new_name));
    content.push_back(std::move(rows));
    // The header captures the key and translates it when it runs, not once while the section is
    // built.
    const std::string_view title = texts_of(kind).title;
    return std::make_unique<yat::pieces::SectionCard>(yat::pieces::SectionCard(std::move(content)).header([title] {
        return yat::localization::translate(title);
    }));
}

// The trimmed text becomes the title: "  Home " creates "Home", while "   " creates nothing and
// stays in the field. The field is cleared only when `create_item` reports success, so a refused
// name is still there to try again.
void organize_create(const Scene& scene, Kind kind, const Signal<std::string>& new_name) {
    const std::string typed = new_name.get_untracked();
    // A view into `typed`, which therefore has to outlive it.
    const std::string_view name = yat::trim_white_space(typed);
    if (name.empty()) return;
    // Only the title: a new list belongs to no group, and nothing of the selected
    // view applies to lists and groups.
    if (scene.create_item(kind, std::string(name), "")) new_name.set(std::string());
}

BoxedPiece organize_row(const Scene& scene, Kind kind, Signal<KindEntry> row) {
    const SectionTexts texts = texts_of(kind);
    // Untracked, because the id is what the row is keyed by: later values of `row` carry the same
    // one.
    const std::string id = row.get_untracked().id;
    auto title = title_field(scene, id);
    title->placeholder = app_text(texts.name);
    const std::string_view name_key = texts.name;
    // Computed from the row's signal, so the button switches between restoring and trashing while
    // the row stays in place.
    auto trash = std::make_unique<yat::pieces::Button>(yat::pieces::computed([row] {
        const bool trashed = row.with([](const KindEntry& entry) { return entry.trashed; });
        return yat::localization::translate(trashed ? key::restore : key::move_trash);
    }));
    trash->action = run_action([scene, row] { toggle_trash(scene, row); });
    // Every row repeats the same controls: each id is keyed by the row's document,
    // which a row keeps for its life, so automation tells the rows apart.
    std::vector<BoxedPiece> children;
    children.push_back(yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(title)))
                                                .accessibility_label([name_key] {
                                                    return yat::localization::translate(name_key);
                                                })
                                                .element_id(app_element_id("organize_name", id))));
    // The editor's own pickers: a refused change shows the stored value again.
    children.push_back(color_picker_row(scene, id, app_element_id("organize_color", id)));
    // The kind is fixed for the section, so a row has its group picker from the start or never.
    if (kind == Kind::List)
        children.push_back(parent_picker_row(scene, id, Kind::Group, app_element_id("organize_group", id)));
    children.push_back(yat::core::box_piece(
        PieceDescriptor(BoxedPiece(std::move(trash))).element_id(app_element_id("organize_trash", id))));
    return yat::core::box_piece(PieceDescriptor(column_of(std::move(children), 8.0)).padding_all(8.0));
}

void toggle_trash(const Scene& scene, const Signal<KindEntry>& row) {
    // Read at the press, not when the row was built, so the state being flipped is the current
    // one: a trashed entry writes "0", another writes "1".
    const KindEntry entry = row.get_untracked();
    (void)scene.edit(entry.id, "trash", entry.trashed ? "0" : "1");
}

}  // namespace tavrin
