// The item list's column: header, quick capture, sort picker, the list with its
// selection and empty state, the search field and the toolbar's new items.
#include "tavrin/navigation/item_list.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "tavrin/catalog.hpp"
#include "tavrin/editor/item_editor.hpp"
#include "tavrin/element_ids.hpp"
#include "tavrin/navigation/app_text.hpp"
#include "tavrin/navigation/vocabulary.hpp"
#include "tavrin/scene/document_reads.hpp"
#include "yat/base/white_space.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/localization/translate.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"
#include "yat/pieces/forms/form.hpp"
#include "yat/pieces/image/image.hpp"
#include "yat/pieces/inputs/picker.hpp"
#include "yat/pieces/leaves/button.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/leaves/text_field.hpp"
#include "yat/pieces/search/search_field.hpp"
#include "yat/pieces/structure/child_region.hpp"
#include "yat/pieces/toolbar/toolbar_items.hpp"
#include "yat/reactive/effect.hpp"

namespace tavrin {

namespace {

using yat::core::BoxedPiece;
using yat::core::PieceDescriptor;
using yat::localization::LocalizedText;
using yat::pieces::TextSource;

const yat::spec::Color header_background = yat::spec::Color::rgba(81 / 255.0, 68 / 255.0, 104 / 255.0);
const yat::spec::Color header_title_colour = yat::spec::Color::rgba(1, 1, 1);
const yat::spec::Color header_count_colour = yat::spec::Color::rgba(234 / 255.0, 226 / 255.0, 240 / 255.0);

// Reads the view with tracking, so a computed text or effect that calls this runs again when the
// view changes. No view reads as an empty string, which matches none of the named views.
std::string current_view(const Scene& scene) { return scene.view.get().value_or(std::string()); }

BoxedPiece stack_of(std::vector<BoxedPiece> children, double spacing,
                    yat::core::StackAxis axis = yat::core::StackAxis::vertical) {
    auto stack = std::make_unique<yat::pieces::BoxedStack>();
    stack->children = std::move(children);
    stack->spacing = spacing;
    stack->axis = axis;
    return stack;
}

// The title and the count are closures, so their labels follow the scene without the card being
// rebuilt. Each closure holds its own copy of the scene because it runs after this function has
// returned.
BoxedPiece header_card(const Scene& scene) {
    auto title = std::make_unique<yat::pieces::Label>(yat::pieces::computed([scene] { return view_title(scene); }));
    title->color = header_title_colour;
    title->font = yat::spec::Font::text_style(3);
    auto count = std::make_unique<yat::pieces::Label>(yat::pieces::computed([scene] { return item_count_text(scene); }));
    count->color = header_count_colour;
    std::vector<BoxedPiece> texts;
    texts.push_back(std::move(title));
    texts.push_back(std::move(count));
    auto hills = std::make_unique<yat::pieces::Image>();
    hills->source = yat::core::ImageSource(yat::core::image_source::Text{"hills"});
    std::vector<BoxedPiece> row;
    // The texts flex to take the width left over by the picture, which has a fixed size of 105 by
    // 64.
    row.push_back(yat::core::box_piece(PieceDescriptor(stack_of(std::move(texts), 4)).push_flex(yat::core::FlexAxis::horizontal)));
    row.push_back(yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(hills))).size(105.0, 64.0)));
    return yat::core::box_piece(PieceDescriptor(stack_of(std::move(row), 8, yat::core::StackAxis::horizontal))
                                    .padding_all(12)
                                    .push_flex(yat::core::FlexAxis::horizontal)
                                    .background(yat::spec::Paint(header_background))
                                    .corner_radius(12));
}

// The field and the submit action share one signal: the field writes what is typed into it, and a
// successful submit empties the field by clearing it.
BoxedPiece quick_capture_row(const Scene& scene, yat::reactive::Signal<std::string> text) {
    auto field = std::make_unique<yat::pieces::TextField>(yat::reactive::make_binding_cell(text));
    field->placeholder = app_text(key::quick_capture);
    // One shared function serves both the field's submit and the button, so the two ways of adding
    // a task cannot drift apart.
    auto submit = std::make_shared<const std::function<void()>>([scene, text] { quick_capture_submit(scene, text); });
    field->on_submit = submit;
    auto add = std::make_unique<yat::pieces::Button>(app_text(key::add));
    add->action = submit;
    std::vector<BoxedPiece> row;
    row.push_back(yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(field)))
                                           .element_id(app_element_id("quick_capture"))
                                           .push_flex(yat::core::FlexAxis::horizontal)));
    row.push_back(yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(add))).element_id(app_element_id("capture"))));
    return stack_of(std::move(row), 8, yat::core::StackAxis::horizontal);
}

// The scene's sort order as the picker's index.
class SortBinding final : public yat::reactive::ValueBinding<std::optional<std::uint64_t>> {
public:
    explicit SortBinding(yat::reactive::Signal<SortOrder> sort) : sort_(sort) {}
    // The tracked read: whatever shows the picker's choice follows a change of order made
    // elsewhere. The untracked twin below gives the same number without subscribing the caller.
    std::optional<std::uint64_t> get() const override { return static_cast<std::uint64_t>(sort_.get()); }
    std::optional<std::uint64_t> get_untracked() const override {
        return static_cast<std::uint64_t>(sort_.get_untracked());
    }
    // Refuses an absent index and one above Due, leaving the order as it was, so the cast never
    // stores a number past that bound. This relies on Due having the highest value in the enum; an
    // order added after it would be refused until the bound moves.
    bool set(std::optional<std::uint64_t> index) const override {
        if (!index || *index > static_cast<std::uint64_t>(SortOrder::Due)) return false;
        sort_.set(static_cast<SortOrder>(*index));
        return true;
    }

private:
    yat::reactive::Signal<SortOrder> sort_;
};

BoxedPiece sort_picker(const Scene& scene) {
    std::vector<yat::pieces::PickerOption<std::uint64_t>> options;
    // The option's value is the order's own number, the same cast SortBinding uses in both
    // directions, so the picker's choice and the scene's order match without a table between them.
    for (const auto& [order, label] : sort_order_options())
        options.push_back({static_cast<std::uint64_t>(order), app_text(label)});
    auto picker = std::make_unique<yat::pieces::Picker<std::uint64_t>>(
        yat::reactive::make_binding_cell<std::optional<std::uint64_t>>(std::make_shared<SortBinding>(scene.sort)),
        std::move(options));
    return std::make_unique<yat::pieces::FormRow>(
        app_text(key::sort),
        yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(picker))).element_id(app_element_id("sort"))));
}

// The symbol and message are computed from the scene, so they change in place when the view or the
// search does, while the list goes on showing the same empty state.
BoxedPiece empty_state(const Scene& scene) {
    auto symbol = std::make_unique<yat::pieces::SymbolImage>();
    symbol->name = yat::pieces::computed([scene] { return smart_view_style(current_view(scene)).symbol; });
    symbol->tint = yat::spec::Color(color_rgb("iris"));
    std::vector<BoxedPiece> children;
    children.push_back(yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(symbol))).size(38.0, 38.0)));
    children.push_back(
        std::make_unique<yat::pieces::Label>(yat::pieces::computed([scene] { return empty_message(scene); })));
    // The first closure decides whether there is a hint at all and the second builds its label, so
    // a view without a hint has no blank line in the stack.
    children.push_back(std::make_unique<yat::pieces::ChildRegion>(yat::pieces::ChildRegion::make(
        [scene] { return empty_hint(scene).has_value(); },
        [scene]() -> BoxedPiece {
            // The label reads the hint afresh each time, and the fallback covers a read made once
            // the hint has gone, where dereferencing the empty optional would be undefined.
            return std::make_unique<yat::pieces::Label>(
                yat::pieces::computed([scene] { return empty_hint(scene).value_or(std::string()); }));
        })));
    return yat::core::box_piece(
        PieceDescriptor(stack_of(std::move(children), 12)).padding_all(16).push_flex(yat::core::FlexAxis::both));
}

// A row shows only the first line of a note: its copy of a note's versions ends
// there, so a key in a long note is neither copied nor compared by the rows, and
// one past the first line changes nothing they hold. The winning version is
// chosen by counters and actors alone, so it is the one the whole note has.
Register first_lines(const Register& body) {
    // The seen counters are copied whole and each actor keeps its entry in tips; only the values
    // are shortened. Dropping an entry could change which version wins.
    Register cut{.seen = body.seen, .tips = {}};
    // "milk\neggs" is kept as "milk". Without a line break find gives npos, and substr then takes
    // the whole text; a body that starts with a break is kept as an empty text.
    for (const auto& [actor, value] : body.tips)
        cut.tips.emplace(actor, std::string_view(value).substr(0, value.find('\n')));
    return cut;
}

// Both row_copy and row_holds ask this which field is cut. If they disagreed, a row would never
// match its document and would be set again at each change.
bool is_row_body(std::string_view field) { return field == "body"; }

// Copies the fields in the order the source map yields them, so the hint at the end is right each
// time and no insertion has to search.
Document row_copy(const Document& document) {
    Document copy{.version = document.version, .id = document.id, .kind = document.kind, .fields = {}};
    for (const auto& [name, reg] : document.fields)
        copy.fields.emplace_hint(copy.fields.end(), name, is_row_body(name) ? first_lines(reg) : reg);
    return copy;
}

// Whether a row's copy is what `row_copy` makes of `document`, found without
// copying more than a note's first lines.
bool row_holds(const Document& row, const Document& document) {
    // The cheap comparisons come first, and a different version is enough to call the row stale
    // even if its fields look the same. The ranges must also be equally long, so an added or
    // removed field counts as a change.
    return row.version == document.version && row.id == document.id && row.kind == document.kind &&
           std::ranges::equal(row.fields, document.fields, [](const auto& shown, const auto& now) {
               // Names are compared before values, so a body is cut only against another body.
               return shown.first == now.first &&
                      (is_row_body(now.first) ? shown.second == first_lines(now.second) : shown.second == now.second);
           });
}

// A realised row's document, kept in step with the documents by an effect of the
// row's own: the list itself holds only ids, so a change of one document costs
// the realised rows a lookup each, and the list nothing.
yat::reactive::Signal<Document> row_document(const Scene& scene, yat::reactive::Signal<std::string> id) {
    // Both first reads are untracked: building a row must not subscribe whatever is building it to
    // the id or to the whole documents map. An id not in the map starts the row with a blank
    // document.
    const std::string first = id.get_untracked();
    auto row = yat::reactive::create_signal(scene.documents.with_untracked([&](const Documents& map) {
        auto it = map.find(first);
        return it == map.end() ? Document{} : row_copy(it->second);
    }));
    // Runs again when the documents change or when the row is given another id; in the second case
    // row_holds fails on the id and the new document is copied in. The row itself is read
    // untracked, since a tracked read would make the effect depend on the signal it sets.
    yat::reactive::create_effect([scene, id, row] {
        const std::string key = id.get();
        // The copy is handed out of the read and set afterwards, so nothing that follows the row
        // runs while the map is still being read.
        std::optional<Document> changed = scene.documents.with([&](const Documents& map) -> std::optional<Document> {
            auto it = map.find(key);
            // A row whose document went stays as it was until the list drops it.
            if (it == map.end() || row.with_untracked([&](const Document& shown) { return row_holds(shown, it->second); }))
                return std::nullopt;
            return row_copy(it->second);
        });
        // Set only when something the row holds has changed, so an edit to one document does not
        // wake the other rows.
        if (changed) row.set(std::move(*changed));
    });
    return row;
}

BoxedPiece item_list(const Scene& scene) {
    // The rows are the numbered ids of the visible items, kept by the list as the
    // visible items hold them (no id is copied per change); the rows a change kept
    // keep their numbers, so the list makes keys only for the rows that changed.
    auto list = std::make_unique<yat::pieces::List<VisibleItems::Id>>();
    // The returned pointer shares ownership of the whole VisibleItems but points at its ids. The
    // list can therefore hold the vector without a copy, and it stays alive even after the scene
    // has moved on to newer items.
    list->shared_items = [scene] {
        std::shared_ptr<const VisibleItems> items = scene.visible_items();
        return std::shared_ptr<const std::vector<VisibleItems::Id>>(items, &items->ids());
    };
    // Turns an item's number into its text id, which is what the cell and on_select receive. It
    // captures the shared texts alone rather than the scene.
    list->key = [texts = scene.listed_texts](VisibleItems::Id id) { return texts->text(id); };
    // The numbered id goes unused: the row follows the text id's signal, so a cell given another
    // item changes its document through row_document.
    list->cell = [scene](yat::reactive::Signal<VisibleItems::Id>, yat::reactive::Signal<std::string> id) {
        return item_row(row_document(scene, id), scene);
    };
    // Selection goes round through the scene: on_select writes the id, and this reads it back as a
    // row number. Code elsewhere that sets scene.selected therefore moves the highlight too.
    list->selected_rows = [scene] { return selected_item_rows(scene); };
    list->on_select = [scene](const std::string& id) { scene.selected.set(std::optional<std::string>(id)); };
    list->leading_actions = [scene](std::uint64_t row) { return row_swipe_actions(row, scene); };
    list->empty = [scene] { return empty_state(scene); };
    // The list stays as the view changes: each view's rows start at the top, as
    // a list built for the view would show them.
    list->scroll_request = yat::pieces::ScrollRequestSource{[scene] {
                                                                (void)scene.view.get();
                                                                // The request is the same for each view, so the read
                                                                // just above, whose value is thrown away, is what
                                                                // ties this source to a change of view. Without it
                                                                // nothing here would depend on the view.
                                                                return std::optional<yat::pieces::ScrollRequest>(
                                                                    yat::pieces::ScrollRequest{0, true, false});
                                                            },
                                                            {}};
    return yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(list)))
                                    .element_id(app_element_id("item_list"))
                                    .push_flex(yat::core::FlexAxis::both));
}

yat::pieces::ToolbarItems new_item_toolbar(const Scene& scene) {
    // The helper borrows the scene only while this function runs, but the action it makes outlives
    // the call and so captures the scene and kind by value.
    auto item = [&](const char* id, std::string_view title, std::uint8_t symbol, Kind kind) {
        auto spec = yat::pieces::ToolbarItemSpec::make(id, {yat::pieces::ToolbarItemKind::Button{}});
        spec.label = app_text(title);
        spec.image = yat::spec::MenuImage::symbol(symbol);
        return std::move(spec).with_action([scene, kind] { (void)new_item_to_title(scene, kind); });
    };
    std::vector<yat::pieces::ToolbarItemSpec> items;
    items.push_back(item("new_task", key::new_task, 0, Kind::Task));
    items.push_back(item("new_note", key::new_note, 4, Kind::Note));
    return items;
}

}  // namespace

// Tries the most specific name first: "tag:home" gives "home" without a lookup, then comes the
// title of a document whose id is the view's key, and last the title of a smart view.
std::string view_title(const Scene& scene) {
    const std::string view = current_view(scene);
    if (view.starts_with("tag:")) return view.substr(4);
    if (std::optional<std::string> title = title_of(scene, view)) return std::move(*title);
    return smart_view_style(view).title.resolve();
}

// Counts the same visible items that the list takes its rows from, so header and list agree. The
// number goes in as an argument of the localized text, leaving its wording to the translation.
std::string item_count_text(const Scene& scene) {
    const auto count = static_cast<std::int64_t>(scene.visible_items()->size());
    return LocalizedText(std::string(key::item_count)).arg("count", count).resolve();
}

// Hidden in the trash and completed views. empty_hint leaves out its hint for the same two, so a
// view added here belongs there as well, or the hint would speak of a field that is not shown.
bool quick_capture_shown(const Scene& scene) {
    const std::string view = current_view(scene);
    return view != "trash" && view != "completed";
}

void quick_capture_submit(const Scene& scene, const yat::reactive::Signal<std::string>& text) {
    // Read untracked because this answers a user's action and has nothing to keep up to date. The
    // title is copied out of the trimmed text, as it is moved into the new item below.
    std::string title(yat::trim_white_space(text.get_untracked()));
    // Text of white space alone makes no item and stays in the field. A failed creation also
    // leaves the text, so it can be submitted again.
    if (title.empty()) return;
    // The result, not the notice: a notice left by an earlier failure would keep
    // the text of a capture that succeeded.
    if (scene.new_item_in_view(Kind::Task, std::move(title))) text.set(std::string());
}

// Gives one row or none. A selected item that the view or search leaves out gives none, but
// scene.selected is not cleared, so the highlight comes back when the item is listed again.
std::vector<std::uint64_t> selected_item_rows(const Scene& scene) {
    const std::optional<std::string> selected = scene.selected.get();
    if (!selected) return {};
    if (const std::optional<std::size_t> row = scene.visible_items()->row_of(*selected)) return {*row};
    return {};
}

// The search is asked first: with text in the search field, an empty today view says that nothing
// was found rather than that the day is clear.
std::string empty_message(const Scene& scene) {
    if (!scene.search.get().empty()) return yat::localization::translate(key::empty_search);
    const std::string view = current_view(scene);
    if (view == "today") return yat::localization::translate(key::empty_today);
    if (view == "inbox") return yat::localization::translate(key::empty_inbox);
    return yat::localization::translate(key::empty_list);
}

// There is no hint during a search, where adding an item is not the answer to an empty list, nor
// in the two views without quick capture. Of the others, today has a hint of its own.
std::optional<std::string> empty_hint(const Scene& scene) {
    const std::string view = current_view(scene);
    if (view == "trash" || view == "completed" || !scene.search.get().empty()) return std::nullopt;
    return yat::localization::translate(view == "today" ? key::empty_day_hint : key::empty_capture);
}

// Makes a capture text private to this view; the other overload lets the caller keep the draft and
// read or set it from outside.
BoxedPiece item_list_view(const Scene& scene) { return item_list_view(scene, yat::reactive::create_signal(std::string())); }

BoxedPiece item_list_view(const Scene& scene, yat::reactive::Signal<std::string> capture) {
    std::vector<BoxedPiece> top;
    top.push_back(header_card(scene));
    // The region may drop and rebuild the capture row as the view changes, but the text's signal
    // is made outside it. A half-typed title is therefore still there after a visit to the trash.
    top.push_back(std::make_unique<yat::pieces::ChildRegion>(yat::pieces::ChildRegion::make(
        [scene] { return quick_capture_shown(scene); }, [scene, capture] { return quick_capture_row(scene, capture); })));
    top.push_back(sort_picker(scene));
    std::vector<BoxedPiece> column;
    // Only the controls are padded; the list is a sibling with no spacing, so its rows reach the
    // column's edges. The list alone flexes in height and takes what the controls leave.
    column.push_back(yat::core::box_piece(PieceDescriptor(stack_of(std::move(top), 12)).padding_all(16)));
    column.push_back(item_list(scene));
    yat::pieces::SearchField search;
    search.prompt = app_text(key::search);
    // Bound straight to the scene's search signal, the one empty_message and empty_hint read, so
    // typing changes those texts with no handler in between.
    search.text = yat::reactive::make_binding_cell(scene.search);
    return yat::core::box_piece(PieceDescriptor(stack_of(std::move(column), 0))
                                    .push_flex(yat::core::FlexAxis::both)
                                    .searchable(std::move(search))
                                    .toolbar(new_item_toolbar(scene)));
}

}  // namespace tavrin
