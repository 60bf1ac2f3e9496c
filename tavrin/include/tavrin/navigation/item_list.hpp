// The item list: the middle column of the workspace, showing the tasks and notes
// of the selected view with its header, quick capture, sort picker, search field,
// toolbar items, selection and empty state; and its rows, each with its done
// button or note symbol, title, detail line, importance mark, colour dot, context
// menu and swipe action.
//
// Built once from a copy of the `Scene`; from then on every part follows the
// scene's signals. The view's only state of its own is the quick capture text,
// created under the owner current at the build. Every change goes through the
// scene's operations, so a refused one shows the "edit_failed" notice and changes
// nothing. The label functions below read tracked; the actions read untracked.
// UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tavrin/scene/scene.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/pieces/menus/menu_item.hpp"
#include "yat/pieces/structure/list.hpp"

namespace tavrin {

// ---- The view --------------------------------------------------------------------------

// The quick capture's text is `capture`: a column built again (as for another
// size of the window) shows what was typed into the one before it.
yat::core::BoxedPiece item_list_view(const Scene& scene, yat::reactive::Signal<std::string> capture);
yat::core::BoxedPiece item_list_view(const Scene& scene);

// The header's title: a tag view's name, a document's display title, else the
// smart view's localized title (Inbox's for an unknown key).
std::string view_title(const Scene& scene);
// "item_count" over the listed documents.
std::string item_count_text(const Scene& scene);
// Shown in every view but Trash and Completed.
bool quick_capture_shown(const Scene& scene);
// Creates a task from the trimmed text; the text is cleared only when it was created.
void quick_capture_submit(const Scene& scene, const yat::reactive::Signal<std::string>& text);
// The list's selected row: the selected item's index among the listed ones.
std::vector<std::uint64_t> selected_item_rows(const Scene& scene);
// The empty state's texts: its message and, outside Trash, Completed and a
// search, its hint.
std::string empty_message(const Scene& scene);
std::optional<std::string> empty_hint(const Scene& scene);

// ---- Rows ------------------------------------------------------------------------------

yat::core::BoxedPiece item_row(yat::reactive::Signal<Document> row, const Scene& scene);
// The due label, else the tags joined by ", ", else the body's first line (120
// characters at most); reads the scene's today tracked.
std::string row_detail_text(const Document& document, const Scene& scene);
// Complete or reopen (tasks outside the trash), then trash or restore.
std::vector<yat::pieces::MenuItemSpec> row_actions(const Document& document, const Scene& scene);
// Complete or reopen for a task outside the trash at that row of the listed
// items; nothing past the end.
std::vector<yat::pieces::RowAction> row_swipe_actions(std::uint64_t row, const Scene& scene);

}  // namespace tavrin
