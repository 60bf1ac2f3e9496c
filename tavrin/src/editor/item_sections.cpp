// The editor's keyed sections: the steps (keyed by step id), the tags (keyed by
// name) and the versions of a field written on other devices (keyed by value).
// Rows stay while their key does, so a write that keeps a row keeps its controls.
#include <memory>
#include <utility>

#include "tavrin/catalog.hpp"
#include "tavrin/editor/item_editor.hpp"
#include "tavrin/element_ids.hpp"
#include "tavrin/navigation/app_text.hpp"
#include "tavrin/navigation/row_labels.hpp"
#include "yat/base/white_space.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/localization/translate.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"
#include "yat/pieces/containers/card.hpp"
#include "yat/pieces/decorators/accessibility.hpp"
#include "yat/pieces/leaves/button.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/leaves/text_field.hpp"
#include "yat/pieces/leaves/toggle.hpp"
#include "yat/pieces/structure/child_region.hpp"
#include "yat/pieces/structure/for_each.hpp"

namespace tavrin {

namespace {

using yat::core::BoxedPiece;
using yat::core::PieceDescriptor;
using ItemSignal = yat::reactive::Signal<std::string>;

constexpr std::uint8_t remove_symbol = 1;

// Serves for both directions: the axis decides whether the children form a line or a column.
BoxedPiece row_of(std::vector<BoxedPiece> children, double spacing, yat::core::StackAxis axis) {
    auto stack = std::make_unique<yat::pieces::BoxedStack>();
    stack->children = std::move(children);
    stack->spacing = spacing;
    stack->axis = axis;
    return stack;
}

// A section of the children, 8 apart.
BoxedPiece headed(std::string_view heading, std::vector<BoxedPiece> children) {
    std::vector<BoxedPiece> column;
    column.push_back(row_of(std::move(children), 8, yat::core::StackAxis::vertical));
    // The children go in as one stack, so the card holds a single child and the spacing between
    // rows is set here, not by the card. The header closure owns its key, since it is called after
    // this function has returned.
    return std::make_unique<yat::pieces::SectionCard>(
        yat::pieces::SectionCard(std::move(column)).header([key = std::string(heading)] {
            return yat::localization::translate(key);
        }));
}

using Submit = std::shared_ptr<const std::function<void()>>;

// A text field that fills the line and the button after it; both submit.
BoxedPiece input_line(yat::reactive::Signal<std::string> text, std::string_view hint, std::string_view field_id,
                      std::string_view button_title, std::string_view button_id, Submit submit) {
    // Bound straight to the caller's signal, a draft that is not a field of any document: typing
    // writes nothing to the store until `submit` runs.
    auto field = std::make_unique<yat::pieces::TextField>(yat::reactive::make_binding_cell(text));
    field->placeholder = app_text(hint);
    // Copied here and moved into the button below; the two share one action, so Enter and a click
    // cannot differ. Swapping the copy and the move would leave the field with an empty pointer.
    field->on_submit = submit;
    auto button = std::make_unique<yat::pieces::Button>(app_text(button_title));
    button->action = std::move(submit);
    std::vector<BoxedPiece> children;
    children.push_back(yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(field)))
                                                .element_id(app_element_id(field_id))
                                                .push_flex(yat::core::FlexAxis::horizontal)));
    children.push_back(
        yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(button))).element_id(app_element_id(button_id))));
    return row_of(std::move(children), 8, yat::core::StackAxis::horizontal);
}

BoxedPiece step_row(const Scene& scene, const ItemSignal& step) {
    // The step id is the row's key: it never changes while the row lives.
    const std::string id = step.get_untracked();
    // A step is a document of its own, so the toggle and the title bind to fields of the step's
    // id, not of the item that holds it.
    auto done = std::make_unique<yat::pieces::Toggle>(field_cell(bool_field(scene, id, "done")));
    auto title = title_field(scene, id);
    // Its symbol alone, its title as its name and tooltip: in a narrow editor the
    // step's field keeps the room for its text beside it.
    auto remove = std::make_unique<yat::pieces::Button>(app_text(key::remove_step));
    remove->image = std::optional(yat::spec::MenuImage::symbol(remove_symbol));
    remove->icon_only = true;
    // Removing a step writes the same `trash` field that the editor's trash button writes for a
    // whole item. The selection is left alone, so the editor of the parent item stays open.
    remove->action = std::make_shared<const std::function<void()>>(
        [scene, step] { (void)scene.edit(step.get_untracked(), "trash", "1"); });
    std::vector<BoxedPiece> children;
    // The toggle has no visible label in this row, so its name is given through accessibility
    // only.
    children.push_back(yat::core::box_piece(
        PieceDescriptor(BoxedPiece(std::move(done)))
            .push_wrapper(yat::pieces::accessibility(yat::pieces::AccessibilitySpec{.label = app_text(key::done)}))));
    // The title takes the width that the toggle and the remove button leave over.
    children.push_back(
        yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(title))).push_flex(yat::core::FlexAxis::horizontal)));
    children.push_back(std::move(remove));
    return row_of(std::move(children), 8, yat::core::StackAxis::horizontal);
}

// The whole row is one button that removes the tag. Each tag is a field of the item named after
// it: for a tag `home`, submit_tag writes "1" to `tag:home` and this writes "0" to the same field.
// Both ids are read at the click.
BoxedPiece tag_row(const Scene& scene, const ItemSignal& item, const ItemSignal& tag) {
    auto button = std::make_unique<yat::pieces::Button>(yat::pieces::computed([tag] { return remove_tag_label(tag); }));
    button->action = std::make_shared<const std::function<void()>>([scene, item, tag] {
        (void)scene.edit(item.get_untracked(), "tag:" + tag.get_untracked(), "0");
    });
    return button;
}

// Shows one competing value of the field and a button that keeps it. `field` is copied into the
// action, which runs after the reference has gone.
BoxedPiece version_row(const Scene& scene, const ItemSignal& item, const std::string& field, const ItemSignal& value) {
    std::vector<BoxedPiece> children;
    // The label may show a shaped form of the value, but the button hands on the value itself, so
    // what is kept is the full text.
    children.push_back(std::make_unique<yat::pieces::Label>(yat::pieces::computed([value] { return row_text_label(value); })));
    auto keep = std::make_unique<yat::pieces::Button>(app_text(key::use_version));
    keep->action = std::make_shared<const std::function<void()>>(
        [scene, item, field, value] { keep_version(scene, item, field, value.get_untracked()); });
    children.push_back(std::move(keep));
    return row_of(std::move(children), 0, yat::core::StackAxis::vertical);
}

// Each string is its own key, so a row stands for one string for its whole life: a changed string
// is a new key, which drops the old row and builds another. The lists passed in should therefore
// hold no string twice. The second signal ForEach supplies is not needed by these rows.
template <class Items, class Row>
BoxedPiece keyed_rows(Items items, Row row) {
    return yat::pieces::ForEach<std::string>::make(
        std::move(items), [](const std::string& key) { return key; },
        [row = std::move(row)](yat::reactive::Signal<std::string> value, yat::reactive::Signal<std::string>) {
            return row(value);
        });
}

}  // namespace

BoxedPiece steps_section(const Scene& scene, const ItemSignal& item) {
    // The draft is made once per section, outside the keyed rows, so steps coming and going do not
    // disturb what is being typed.
    const auto text = yat::reactive::create_signal(std::string());
    std::vector<BoxedPiece> children;
    // The item source reads through the signal each time it is asked, while the row builder runs
    // only for step ids that have no row yet.
    children.push_back(keyed_rows([scene, item] { return item_steps(scene, item); },
                                  [scene](const ItemSignal& step) { return step_row(scene, step); }));
    children.push_back(input_line(text, key::step_hint, "step_input", key::add_step, "add_step",
                                  std::make_shared<const std::function<void()>>(
                                      [text, scene, item] { (void)submit_step(text, scene, item); })));
    return headed(key::steps, std::move(children));
}

// Built like the steps, but the rows are names rather than documents, so the row builder also
// needs the item whose field it changes.
BoxedPiece tags_section(const Scene& scene, const ItemSignal& item) {
    const auto text = yat::reactive::create_signal(std::string());
    std::vector<BoxedPiece> children;
    children.push_back(keyed_rows([scene, item] { return item_tags(scene, item); },
                                  [scene, item](const ItemSignal& tag) { return tag_row(scene, item, tag); }));
    children.push_back(input_line(text, key::tag_hint, "tag_input", key::add_tag, "add_tag",
                                  std::make_shared<const std::function<void()>>(
                                      [text, scene, item] { (void)submit_tag(text, scene, item); })));
    return headed(key::tags, std::move(children));
}

BoxedPiece versions_section(const Scene& scene, const ItemSignal& item, std::string field) {
    // The condition decides whether the section exists at all, heading included, so a field
    // without other versions takes no room for one. `field` is copied into both closures because
    // they are run again long after this call.
    return std::make_unique<yat::pieces::ChildRegion>(yat::pieces::ChildRegion::make(
        [scene, item, field] { return item_has_versions(scene, item, field); },
        [scene, item, field] {
            std::vector<BoxedPiece> rows;
            rows.push_back(keyed_rows(
                [scene, item, field] { return item_values(scene, item, field); },
                [scene, item, field](const ItemSignal& value) { return version_row(scene, item, field, value); }));
            return headed(key::alternate_versions, std::move(rows));
        }));
}

// Trims, creates, then clears, in that order. Input such as "  buy milk " becomes a step titled
// "buy milk"; input of white space alone is ignored, and the field keeps it.
bool submit_step(const ItemSignal& text, const Scene& scene, const ItemSignal& item) {
    std::string title(yat::trim_white_space(text.get_untracked()));
    if (title.empty()) return false;
    // The item's id is passed as the new step's parent. On a refusal the function leaves before
    // the clearing below, so the typed text is still there to correct or submit again.
    if (!scene.create_item(Kind::Step, std::move(title), item.get_untracked())) return false;
    text.set(std::string());
    return true;
}

// The name is normalized before it becomes part of the field name, so spellings that normalize
// alike reach the same field. Adding a tag the item already has just writes "1" again and clears
// the input.
bool submit_tag(const ItemSignal& text, const Scene& scene, const ItemSignal& item) {
    const std::string name = normalize_tag(text.get_untracked());
    if (name.empty()) return false;
    // As with steps, the text is cleared only once the edit was accepted.
    if (!scene.edit(item.get_untracked(), "tag:" + name, "1")) return false;
    text.set(std::string());
    return true;
}

// Keeping a version is an ordinary edit that writes the chosen value to the field; no separate
// merge step is involved. `value` is taken by value because the row that supplied it may vanish as
// a result of the edit.
void keep_version(const Scene& scene, const ItemSignal& item, std::string_view field, std::string value) {
    (void)scene.edit(item.get_untracked(), field, std::move(value));
}

}  // namespace tavrin
