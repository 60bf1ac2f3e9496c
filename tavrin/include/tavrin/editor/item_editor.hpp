// The item editor: every field of one task or note, its steps, its tags and the
// concurrent versions of its title and notes, each control bound to one field.
//
// The editor keeps no copy of the document: each control reads its field from the
// scene's documents (tracked, so edits, syncs and date changes show without a
// rebuild) and each change is one `Scene::edit`. A refused change shows the
// scene's notice, and the control shows the stored value again. Only the first
// section's heading and the presence of the done toggle are fixed at the build.
// Everything the editor makes (its item id signal, the step and tag input texts,
// effects and handlers) belongs to the owner current at the build and ends with
// it: the detail column builds one editor per selected id. UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/model/orders.hpp"
#include "tavrin/scene/document_reads.hpp"
#include "tavrin/scene/scene.hpp"
#include "yat/core/element_id/element_id.hpp"
#include "yat/core/piece/piece.hpp"

namespace yat::pieces {
struct TextField;
}  // namespace yat::pieces

namespace tavrin {

// ---- The editor and the detail column ----------------------------------------------------

yat::core::BoxedPiece item_editor(const Scene& scene, std::string_view id);
// What the detail column shows for the selected id.
yat::core::BoxedPiece detail_editor(const Scene& scene, std::string_view selected);
// What it shows while nothing is selected.
yat::core::BoxedPiece empty_detail_view();
// The detail column's content: the editor of the scene's selected id, built anew
// for each selected id, or the empty detail view.
yat::core::BoxedPiece selected_item_detail(const Scene& scene);

// A text field bound to the document's title that takes no more characters than
// a title may have bytes: a longer paste is cut there rather than refused whole.
std::unique_ptr<yat::pieces::TextField> title_field(const Scene& scene, std::string_view id);

// Makes an untitled item of `kind` in the current view, as New task and New
// note do, and moves the keyboard focus into its title once the editor shows
// it, so what the person types next is the title. False when nothing was made.
bool new_item_to_title(const Scene& scene, Kind kind);

// ---- Controls the organize page shares ---------------------------------------------------

// Each takes the picker's element id: the editor's one picker has a static id,
// the organize page's many are keyed by their document, so no two share one.

// The "parent" picker: the live documents of `kind` in title order after the
// empty choice ("inbox" for lists, "no_group" for groups).
yat::core::BoxedPiece parent_picker_row(const Scene& scene, std::string_view id, Kind kind,
                                        yat::core::ElementId element_id);
std::vector<ParentChoice> parent_options(const Scene& scene, Kind kind);
// The "color" picker over the six colour names.
yat::core::BoxedPiece color_picker_row(const Scene& scene, std::string_view id, yat::core::ElementId element_id);

// A toggle over a date field: on for today's date (`exact`) or for any date.
// Turning it on writes today's date, turning it off the empty text.
struct DateToggle {
    FieldBinding<std::string> binding;
    yat::reactive::Signal<std::string> today;
    bool exact = false;
};
bool date_toggle_on(const DateToggle& toggle, Tracking tracking = Tracking::tracked);
yat::reactive::BindingCell<bool> date_toggle_cell(DateToggle toggle);

// ---- The trash button --------------------------------------------------------------------

// "restore" for an item in the trash, else "move_trash"; tracked.
std::string trash_button_title(const Scene& scene, const yat::reactive::Signal<std::string>& item);
// Moves the item to the trash or back; a kept change closes the editor.
void toggle_item_trash(const Scene& scene, const yat::reactive::Signal<std::string>& item);

// ---- Steps, tags and versions ------------------------------------------------------------

yat::core::BoxedPiece steps_section(const Scene& scene, const yat::reactive::Signal<std::string>& item);
yat::core::BoxedPiece tags_section(const Scene& scene, const yat::reactive::Signal<std::string>& item);
// Shown while the field holds more than one distinct value.
yat::core::BoxedPiece versions_section(const Scene& scene, const yat::reactive::Signal<std::string>& item,
                                       std::string field);

// Each answers whether it added: a blank text adds nothing; the text is cleared
// only when the store kept the change.
bool submit_step(const yat::reactive::Signal<std::string>& text, const Scene& scene,
                 const yat::reactive::Signal<std::string>& item);
bool submit_tag(const yat::reactive::Signal<std::string>& text, const Scene& scene,
                const yat::reactive::Signal<std::string>& item);
void keep_version(const Scene& scene, const yat::reactive::Signal<std::string>& item, std::string_view field,
                  std::string value);

}  // namespace tavrin
