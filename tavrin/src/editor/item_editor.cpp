// The item editor's build: its sections in order, the field controls, the two
// pickers the organize page shares, the date toggles and the trash button.
#include "tavrin/editor/item_editor.hpp"

#include <memory>
#include <utility>

#include "tavrin/catalog.hpp"
#include "tavrin/element_ids.hpp"
#include "tavrin/model/document.hpp"
#include "tavrin/navigation/app_text.hpp"
#include "tavrin/navigation/row_labels.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/tree_access/try_tree.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/base/log.hpp"
#include "yat/localization/translate.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"
#include "yat/pieces/containers/card.hpp"
#include "yat/pieces/containers/scroll.hpp"
#include "yat/pieces/datetime/date_picker.hpp"
#include "yat/pieces/decorators/accessibility.hpp"
#include "yat/pieces/forms/form.hpp"
#include "yat/pieces/image/image.hpp"
#include "yat/pieces/inputs/picker.hpp"
#include "yat/pieces/inputs/text_area.hpp"
#include "yat/pieces/leaves/button.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/leaves/text_field.hpp"
#include "yat/pieces/leaves/toggle.hpp"
#include "yat/pieces/structure/child_region.hpp"
#include "yat/pieces/structure/switch.hpp"
#include "yat/reactive/runtime.hpp"

namespace tavrin {

namespace {

using yat::core::BoxedPiece;
using yat::core::PieceDescriptor;
using yat::pieces::TextSource;
using ItemSignal = yat::reactive::Signal<std::string>;

BoxedPiece with_id(BoxedPiece piece, yat::core::ElementId element_id) {
    return yat::core::box_piece(PieceDescriptor(std::move(piece)).element_id(std::move(element_id)));
}

// For the planner's static ids, given by name; the overload above takes an id that is already
// made, as the shared picker rows do.
BoxedPiece with_id(BoxedPiece piece, std::string_view element_id) {
    return with_id(std::move(piece), app_element_id(element_id));
}

BoxedPiece labelled(std::string_view label, BoxedPiece control) {
    return std::make_unique<yat::pieces::FormRow>(app_text(label), std::move(control));
}

// A section headed by a message of the catalogue, following the locale.
BoxedPiece section(std::optional<std::string_view> heading, std::vector<BoxedPiece> children) {
    yat::pieces::SectionCard card(std::move(children));
    // The header is translated each time it is asked for, so it follows the locale, and the
    // closure owns a copy of the key because the view passed in may not outlive this call. Without
    // a heading the card stays bare, as in the trash section.
    if (heading) card = std::move(card).header([key = std::string(*heading)] { return yat::localization::translate(key); });
    return std::make_unique<yat::pieces::SectionCard>(std::move(card));
}

BoxedPiece flag_toggle(const Scene& scene, std::string_view id, std::string_view field) {
    return std::make_unique<yat::pieces::Toggle>(field_cell(bool_field(scene, id, field)));
}

// A binding of the toggle to the rule of its date field.
class DateToggleBinding final : public yat::reactive::ValueBinding<bool> {
public:
    explicit DateToggleBinding(DateToggle toggle) : toggle_(std::move(toggle)) {}
    bool get() const override { return date_toggle_on(toggle_, Tracking::tracked); }
    bool get_untracked() const override { return date_toggle_on(toggle_, Tracking::untracked); }
    // Turns a switch position into a date: on writes today's date, off writes the empty string.
    // The result is that of the field's own write, so a refused edit is reported to the toggle.
    bool set(bool on) const override {
        // Already in the asked state, so nothing is written. This protects a chosen date: with
        // `due` set to next Friday the schedule toggle is on, and setting it on again must not
        // replace Friday with today. Likewise, setting an exact toggle off while the field holds
        // another day leaves that day in place.
        if (date_toggle_on(toggle_, Tracking::untracked) == on) return true;
        return toggle_.binding.set(on ? toggle_.today.get_untracked() : std::string());
    }

private:
    DateToggle toggle_;
};

// Reads tracked, because the date picker's region uses this as its condition and has to be told
// when the field is filled or cleared.
bool due_set(const Scene& scene, std::string_view id) {
    return !read_field(text_field(scene, id, "due"), Tracking::tracked).empty();
}

// `id` binds the fields once, while `item` goes to the sections that read the id through a signal.
// `task` only chooses the heading.
BoxedPiece first_section(const Scene& scene, const std::string& id, const ItemSignal& item, bool task) {
    std::vector<BoxedPiece> rows;
    rows.push_back(labelled(key::title, with_id(title_field(scene, id), "item_title")));
    auto body = std::make_unique<yat::pieces::TextArea>(field_cell(text_field(scene, id, "body")));
    body->placeholder = app_text(key::body_hint);
    body->min_lines = 4;
    body->max_lines = 14;
    // Counted as the store counts, so a long paste is cut to what it keeps rather
    // than refused whole; what it leaves out is told as a refused edit is.
    body->max_bytes = static_cast<std::uint32_t>(max_body_bytes);
    // Holds just the notice signal, not the whole scene, and translates when the cut happens, so
    // the message is in the locale of that moment.
    body->on_cut = std::make_shared<const std::function<void()>>(
        [notice = scene.notice] { notice.set(yat::localization::translate(key::edit_failed)); });
    // The text area stands without a form row, so no visible label names it; the accessibility
    // wrapper gives assistive tools the name that `labelled` gives the other fields.
    rows.push_back(yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(body)))
                                            .push_wrapper(yat::pieces::accessibility(
                                                yat::pieces::AccessibilitySpec{.label = app_text(key::body)}))
                                            .element_id(app_element_id("item_body"))));
    // These sit here permanently but show nothing until the field has versions to choose from.
    rows.push_back(versions_section(scene, item, "title"));
    rows.push_back(versions_section(scene, item, "body"));
    return section(task ? key::task : key::note, std::move(rows));
}

BoxedPiece details_section(const Scene& scene, const std::string& id) {
    std::vector<BoxedPiece> rows;
    // Decided once, when the editor is built: notes get no done toggle.
    if (is_task(scene, id)) rows.push_back(labelled(key::done, with_id(flag_toggle(scene, id, "done"), "item_done")));
    rows.push_back(labelled(key::star, with_id(flag_toggle(scene, id, "star"), "item_star")));
    // Exact: on only while the `day` field equals today's date, so an item put in yesterday's plan
    // shows as off today and can be switched on again.
    rows.push_back(labelled(
        key::my_day,
        with_id(std::make_unique<yat::pieces::Toggle>(date_toggle_cell({text_field(scene, id, "day"), scene.today, true})),
                "item_today")));
    // Not exact: any date in `due` counts as on. Switching it on starts from today, and the picker
    // below then refines the date; switching it off clears the field.
    rows.push_back(labelled(
        key::schedule,
        with_id(std::make_unique<yat::pieces::Toggle>(date_toggle_cell({text_field(scene, id, "due"), scene.today, false})),
                "schedule")));
    // The picker exists only while `due` holds a date. Switching the schedule on writes today's
    // date, the condition turns true and the picker appears showing it; clearing the field takes
    // the picker away.
    rows.push_back(std::make_unique<yat::pieces::ChildRegion>(yat::pieces::ChildRegion::make(
        [scene, id] { return due_set(scene, id); },
        [scene, id] {
            return labelled(key::due,
                            with_id(std::make_unique<yat::pieces::DatePicker>(field_cell(date_field(scene, id, "due"))),
                                    "item_due"));
        })));
    rows.push_back(parent_picker_row(scene, id, Kind::List, app_element_id("parent_picker")));
    rows.push_back(color_picker_row(scene, id, app_element_id("item_color")));
    return section(key::details, std::move(rows));
}

BoxedPiece trash_section(const Scene& scene, const ItemSignal& item) {
    // Computed rather than fixed, so the title changes between trashing and restoring as the
    // item's state does.
    auto button = std::make_unique<yat::pieces::Button>(
        yat::pieces::computed([scene, item] { return trash_button_title(scene, item); }));
    button->action = std::make_shared<const std::function<void()>>([scene, item] { toggle_item_trash(scene, item); });
    std::vector<BoxedPiece> rows;
    rows.push_back(with_id(std::move(button), "item_trash"));
    return section(std::nullopt, std::move(rows));
}

}  // namespace

// The one rule behind both date toggles. Take a field holding yesterday's date: an exact toggle is
// off, as the value differs from today, while an inexact one is on, as the value is not empty. An
// empty field is off for the inexact kind.
bool date_toggle_on(const DateToggle& toggle, Tracking tracking) {
    const std::string value = read_field(toggle.binding, tracking);
    if (!toggle.exact) return !value.empty();
    // A tracked read subscribes to `today` as well as to the field, so an exact toggle turns off
    // by itself when the day changes. Inexact toggles return above and never depend on it.
    return value == (tracking == Tracking::tracked ? toggle.today.get() : toggle.today.get_untracked());
}

yat::reactive::BindingCell<bool> date_toggle_cell(DateToggle toggle) {
    return yat::reactive::make_binding_cell<bool>(std::make_shared<DateToggleBinding>(std::move(toggle)));
}

std::vector<ParentChoice> parent_options(const Scene& scene, Kind kind) {
    // The second argument is the wording of the choice that stands beside the real parents: one
    // text where groups are offered, another for the other kinds. It is translated on each call,
    // so callers that want it to follow changes must call this from a computed source.
    return picker_options(kind_choices(scene, kind),
                          yat::localization::translate(kind == Kind::Group ? key::no_group : key::inbox));
}

BoxedPiece parent_picker_row(const Scene& scene, std::string_view id, Kind kind, yat::core::ElementId element_id) {
    using Option = yat::pieces::PickerOption<std::string>;
    // The options are computed, so lists or groups that are added, renamed or removed show up
    // without rebuilding the row. The closure copies the scene and the kind, as it runs again
    // later.
    auto picker = std::make_unique<yat::pieces::Picker<std::string>>(
        field_cell(choice_field(scene, id, "parent")), yat::pieces::computed([scene, kind] {
            std::vector<Option> options;
            // Each choice is consumed into its option: the id becomes the picker's value and the
            // title its text. The vector is a temporary of this pass, so moving out of it costs
            // nothing later.
            for (ParentChoice& choice : parent_options(scene, kind))
                options.push_back({std::move(choice.id), TextSource(std::move(choice.title))});
            return options;
        }));
    return labelled(kind == Kind::Group ? key::group : key::list, with_id(std::move(picker), std::move(element_id)));
}

BoxedPiece color_picker_row(const Scene& scene, std::string_view id, yat::core::ElementId element_id) {
    std::vector<yat::pieces::PickerOption<std::string>> options;
    // Each name does two jobs: it is the value the option stands for and the message key of its
    // text. A new colour key therefore needs a message in the catalogue. The set is fixed, so a
    // plain vector is enough here.
    for (std::string_view name : colour_option_keys()) options.push_back({std::string(name), app_text(name)});
    auto picker = std::make_unique<yat::pieces::Picker<std::string>>(field_cell(colour_choice_field(scene, id, "color")),
                                                                      std::move(options));
    return labelled(key::color, with_id(std::move(picker), std::move(element_id)));
}

// Used for the item's own title and for each step's, so one limit governs both. Returned unboxed,
// so callers can wrap it with an id or a flex of their own.
std::unique_ptr<yat::pieces::TextField> title_field(const Scene& scene, std::string_view id) {
    auto field = std::make_unique<yat::pieces::TextField>(field_cell(text_field(scene, id, "title")));
    // Characters against the store's bytes: text of one byte a character is cut
    // exactly at the store's limit; wider characters can still be refused there,
    // and the notice says so.
    field->max_chars = static_cast<std::uint32_t>(max_title_bytes);
    return field;
}

std::string trash_button_title(const Scene& scene, const ItemSignal& item) {
    return trash_toggle_label(item_in_trash(scene, item));
}

// Runs from a click, so it reads everything untracked. The present state is looked up at that
// moment, not remembered from the build.
void toggle_item_trash(const Scene& scene, const ItemSignal& item) {
    const std::string id = item.get_untracked();
    const bool trashed = scene.documents.with_untracked([&](const Documents& map) {
        auto document = map.find(id);
        // An id with no document counts as not trashed, so the edit below then asks for "1".
        return document != map.end() && document->second.value("trash") == "1";
    });
    // The editor closes only on a kept change; a refused one leaves it open with
    // the notice showing.
    if (scene.edit(id, "trash", trashed ? "0" : "1")) scene.selected.set(std::nullopt);
}

BoxedPiece item_editor(const Scene& scene, std::string_view id_text) {
    // Copied because the closures made below outlive the view passed in.
    const std::string id(id_text);
    // Nothing in this editor sets the signal again: choosing another item makes the switch in
    // selected_item_detail build a new editor with a new signal.
    const ItemSignal item = yat::reactive::create_signal(id);
    const bool task = is_task(scene, id);
    auto column = std::make_unique<yat::pieces::BoxedStack>();
    column->spacing = 16;
    column->children.push_back(first_section(scene, id, item, task));
    column->children.push_back(details_section(scene, id));
    column->children.push_back(steps_section(scene, item));
    column->children.push_back(tags_section(scene, item));
    column->children.push_back(trash_section(scene, item));
    yat::pieces::Scroll scroll;
    // The padding is inside the scroll, so it moves with the content instead of framing the
    // viewport.
    scroll.content = yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(column))).padding_all(12));
    return yat::core::box_piece(PieceDescriptor(std::move(scroll)));
}

BoxedPiece detail_editor(const Scene& scene, std::string_view selected) { return item_editor(scene, selected); }

BoxedPiece selected_item_detail(const Scene& scene) {
    using Selected = std::optional<std::string>;
    // Two optionals with different meanings: the outer one is always filled, so the switch always
    // has something to show, and the inner one is the selection. With nothing selected the key is
    // a filled optional holding nullopt, which builds the empty view; an empty outer one would
    // show no detail at all.
    return yat::pieces::Switch<Selected>::make([scene] { return std::optional<Selected>(scene.selected.get()); },
                                               [scene](const Selected& id) {
                                                   return id ? detail_editor(scene, *id) : empty_detail_view();
                                               });
}

BoxedPiece empty_detail_view() {
    auto mark = std::make_unique<yat::pieces::Image>();
    mark->source = yat::core::ImageSource(yat::core::image_source::Text{"planner_mark"});
    auto column = std::make_unique<yat::pieces::BoxedStack>();
    column->spacing = 12;
    column->children.push_back(yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(mark))).size(84.0, 84.0)));
    column->children.push_back(std::make_unique<yat::pieces::Label>(app_text(key::choose_item)));
    column->children.push_back(std::make_unique<yat::pieces::Label>(app_text(key::empty_detail)));
    return yat::core::box_piece(
        PieceDescriptor(BoxedPiece(std::move(column))).padding_all(24).push_flex(yat::core::FlexAxis::both));
}

// Returns whether the item was made, not whether its title got the focus: a missing field is only
// logged.
bool new_item_to_title(const Scene& scene, Kind kind) {
    // A refusal ends here, before any focus is moved.
    if (!scene.new_item_in_view(kind, std::string())) return false;
    // At once, not in a posted task: keys the person typed right after the click
    // are already queued behind this handler and must find the title focused, so
    // the detail column's switch builds the new editor now.
    yat::reactive::drain_effects();
    // The order matters: draining the effects lets the detail switch see the new selection, and
    // the flush then carries out the tree work this caused. Only after both can the lookup below
    // find the new editor's title.
    yat::core::flush_tree_work();
    const auto focused = yat::core::try_with_tree([](yat::core::TreeHost& tree) {
        auto title = tree.find_by_element_id(app_element_id("item_title").text);
        if (title) tree.focus(*title, 1);
        return title.has_value();
    });
    // Covers two cases: no tree to ask, where the result is empty, and a tree without the title,
    // where it holds false.
    if (!focused.value_or(false)) YAT_LOG(warn, "tavrin::editor", "the new item's title field was not there to focus");
    return true;
}

}  // namespace tavrin
