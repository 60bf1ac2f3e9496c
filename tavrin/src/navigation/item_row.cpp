// One row of the item list: its cells follow the row's document signal, so a
// change of the document updates the row in place; its actions go through the
// scene's edits.
#include <memory>
#include <utility>

#include "tavrin/catalog.hpp"
#include "tavrin/element_ids.hpp"
#include "tavrin/navigation/app_text.hpp"
#include "tavrin/navigation/item_list.hpp"
#include "tavrin/navigation/vocabulary.hpp"
#include "tavrin/scene/document_reads.hpp"
#include "yat/base/utf8.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/localization/translate.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"
#include "yat/pieces/image/image.hpp"
#include "yat/pieces/leaves/button.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/structure/child_region.hpp"

namespace tavrin {

namespace {

using yat::core::BoxedPiece;
using yat::core::PieceDescriptor;
using yat::localization::LocalizedText;
using RowSignal = yat::reactive::Signal<Document>;

// Limit handed to yat::utf8_prefix for the body preview; due labels and joined tags return earlier
// and are not cut.
constexpr std::size_t detail_max_chars = 120;
constexpr std::uint8_t done_symbol = 43;
constexpr std::uint8_t open_symbol = 48;
const yat::spec::Color star_amber = yat::spec::Color::rgba(189 / 255.0, 112 / 255.0, 27 / 255.0);

// Only the exact value "1" counts as done; any other value offers completion. The row's button,
// its menu and the swipe all take their wording from here, so they agree.
std::string_view done_action_key(const Document& document) {
    return document.value("done") == "1" ? key::reopen : key::done;
}

BoxedPiece sized(BoxedPiece piece, double width, double height) {
    return yat::core::box_piece(PieceDescriptor(std::move(piece)).size(width, height));
}

BoxedPiece symbol_of(std::string name, yat::pieces::ColorSource tint, double size) {
    auto symbol = std::make_unique<yat::pieces::SymbolImage>();
    symbol->name = std::move(name);
    symbol->tint = std::move(tint);
    return sized(std::move(symbol), size, size);
}

// Title, symbol and element id are closures over the row signal, so one button stays right while
// its document changes and need not be rebuilt when "done" flips.
BoxedPiece done_button(RowSignal row, const Scene& scene) {
    auto button = std::make_unique<yat::pieces::Button>(yat::pieces::computed([row] {
        return yat::localization::translate(row.with([](const Document& d) { return std::string(done_action_key(d)); }));
    }));
    button->image = yat::pieces::computed([row] {
        return std::optional(yat::spec::MenuImage::symbol(row_done(row) ? done_symbol : open_symbol));
    });
    button->icon_only = true;
    // The document is read when the button is pressed, not when it is built, so the toggle starts
    // from the current "done" value.
    button->action = std::make_shared<const std::function<void()>>([row, scene] { scene.toggle_done(row.get_untracked()); });
    return yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(button)))
                                    .bound_element_id(app_element_declaration("row_done"),
                                                      yat::core::bound<std::optional<std::string>>([row] {
                                                          return std::optional(row.with([](const Document& d) { return d.id; }));
                                                      })));
}

// The condition reads the row signal, so the cell follows a change of kind: a task gets a working
// done button, anything else a tinted image with no action.
BoxedPiece kind_cell(RowSignal row, const Scene& scene) {
    return std::make_unique<yat::pieces::ChildRegion>(
        yat::pieces::ChildRegion::make([row] { return row_is_task(row); }, [row, scene] { return done_button(row, scene); })
            .with_when_false([row] {
                auto note = std::make_unique<yat::pieces::Image>();
                note->source = yat::core::ImageSource(yat::core::image_source::Text{"kind_note"});
                note->tint_with([row] { return yat::spec::Color(row_tint(row)); });
                return sized(std::move(note), 24, 24);
            }));
}

BoxedPiece text_column(RowSignal row, const Scene& scene) {
    auto column = std::make_unique<yat::pieces::BoxedStack>();
    column->spacing = 4;
    column->children.push_back(std::make_unique<yat::pieces::Label>(yat::pieces::computed([row] { return row_title(row); })));
    // Shared by the region's condition and the label's text, so both judge the same string: an
    // empty detail builds no label instead of leaving a blank second line.
    auto detail = [row, scene] { return row.with([&](const Document& d) { return row_detail_text(d, scene); }); };
    column->children.push_back(std::make_unique<yat::pieces::ChildRegion>(yat::pieces::ChildRegion::make(
        [detail] { return !detail().empty(); },
        [detail]() -> BoxedPiece {
            auto label = std::make_unique<yat::pieces::Label>(yat::pieces::computed(detail));
            label->secondary = true;
            return label;
        })));
    // The text column takes the row's spare width, which pushes the star and the dot after it to
    // the far edge.
    return yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(column))).push_flex(yat::core::FlexAxis::horizontal));
}

void run_swipe(const Scene& scene, Document document) { scene.toggle_done(std::move(document)); }

}  // namespace

BoxedPiece item_row(RowSignal row, const Scene& scene) {
    auto stack = std::make_unique<yat::pieces::BoxedStack>();
    stack->axis = yat::core::StackAxis::horizontal;
    stack->spacing = 8;
    // The title's first line on the Complete button's text line; the symbols,
    // which have no baseline, centred on the row.
    stack->alignment = yat::core::StackAlignment::baseline;
    stack->children.push_back(kind_cell(row, scene));
    stack->children.push_back(text_column(row, scene));
    // The star exists only while row_starred holds, whereas the dot below is there for every row
    // and only its tint changes.
    stack->children.push_back(std::make_unique<yat::pieces::ChildRegion>(yat::pieces::ChildRegion::make(
        [row] { return row_starred(row); }, [] { return symbol_of("star", star_amber, 15); })));
    stack->children.push_back(
        symbol_of("color_dot", yat::pieces::computed([row] { return yat::spec::Color(row_tint(row)); }), 9));
    return yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(stack)))
                                    .padding_all(8)
                                    .context_menu([row, scene](double, double) {
                                        // Entries are built from the document as it is when the
                                        // menu is asked for, so a row trashed since it was built
                                        // offers to restore.
                                        return yat::pieces::menu_items_into_entries(
                                            row_actions(row.get_untracked(), scene));
                                    }));
}

// The first source that has something wins: due label, then tags, then the body's first line. A
// document with both a due label and tags shows only the due label; one with none of the three
// gives an empty string, which makes text_column leave the line out.
std::string row_detail_text(const Document& document, const Scene& scene) {
    if (std::optional<std::string> due = due_label(scene, document)) return std::move(*due);
    const std::vector<std::string> tags = document.tags();
    if (!tags.empty()) {
        std::string joined;
        for (const std::string& tag : tags) {
            if (!joined.empty()) joined += ", ";
            joined += tag;
        }
        return joined;
    }
    std::string_view line = document.value("body");
    // Without a line break find returns npos and substr keeps the whole body. For "Milk\r\nEggs"
    // the break is at index 5, which leaves "Milk\r", and the next line drops the carriage return.
    line = line.substr(0, line.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The view does not own its text, so the preview is copied into a string before it leaves the
    // function.
    return std::string(yat::utf8_prefix(line, detail_max_chars));
}

// A live task gets two entries, the done toggle first; a live note gets only the move to trash;
// anything trashed gets only the restore, so it can't be completed from there.
std::vector<yat::pieces::MenuItemSpec> row_actions(const Document& document, const Scene& scene) {
    std::vector<yat::pieces::MenuItemSpec> actions;
    const bool trashed = document.value("trash") == "1";
    if (document.kind == Kind::Task && !trashed)
        actions.push_back(yat::pieces::MenuItemSpec::item(app_text(done_action_key(document)),
                                                          [scene, document] { scene.toggle_done(document); }));
    // Label and written value come from the same trashed flag, fixed when the entry is built, so
    // the entry does what it says: "0" for restore, "1" for trash. The closure keeps just the id,
    // not the whole document.
    actions.push_back(yat::pieces::MenuItemSpec::item(
        app_text(trashed ? key::restore : key::move_trash),
        [scene, id = document.id, trashed] { (void)scene.edit(id, "trash", trashed ? "0" : "1"); }));
    return actions;
}

// The row number is a position among the visible items. The result is empty when that position has
// no id, when the id is not in the documents, or when the document is not a task or is in the
// trash.
std::vector<yat::pieces::RowAction> row_swipe_actions(std::uint64_t row, const Scene& scene) {
    // Held in a local for the whole call, so the string that id points to stays alive while it is
    // used below.
    const std::shared_ptr<const VisibleItems> items = scene.visible_items();
    const std::string* id = items->id_at(row);
    if (id == nullptr) return {};
    // The row's copy holds what the flip reads, its id and "done": a task's
    // notes may be long, and every row in sight is given its action.
    std::optional<Document> found = scene.documents.with([&](const Documents& map) -> std::optional<Document> {
        auto it = map.find(*id);
        if (it == map.end() || it->second.kind != Kind::Task || it->second.value("trash") == "1") return std::nullopt;
        Document copy{.version = it->second.version, .id = it->second.id, .kind = it->second.kind, .fields = {}};
        // "done" is copied only where it is present, so done_action_key gives the same answer for
        // the copy as for the full document. Fields {body, done: "1"} become {done: "1"}, and the
        // title is still the reopen one.
        if (auto done = it->second.fields.find("done"); done != it->second.fields.end()) copy.fields.insert(*done);
        return copy;
    });
    if (!found) return {};
    const Document& document = *found;
    yat::pieces::RowAction action;
    action.title = app_text(done_action_key(document));
    action.icon = yat::spec::SymbolIcon{done_symbol};
    // The handler outlives this call, so it captures its own copy of the document, not the local
    // reference.
    action.handler = [scene, document] { run_swipe(scene, document); };
    return {std::move(action)};
}

}  // namespace tavrin
