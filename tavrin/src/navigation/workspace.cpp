#include "tavrin/navigation/workspace.hpp"

#include <memory>
#include <string>
#include <utility>

#include "tavrin/navigation/app_text.hpp"
#include "tavrin/catalog.hpp"
#include "tavrin/element_ids.hpp"
#include "tavrin/scene/document_reads.hpp"
#include "tavrin/views/view_pieces.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/pieces/nav/split_view.hpp"

namespace tavrin {

yat::core::BoxedPiece workspace_split_view(const Scene& scene, WorkspaceColumns columns, ToolPages pages,
                                           std::optional<yat::pieces::NavItem> settings) {
    yat::pieces::NavSplitView view;
    view.rows = workspace_sections(scene, std::move(pages), std::move(settings));
    view.title = app_text(key::app_title);
    view.selection = yat::reactive::make_binding_cell<std::string>(std::make_shared<ViewSelection>(scene));
    // The item list and the editor stand beside every row but the Tools pages.
    view.gate = std::make_shared<const std::function<bool(const std::string&)>>(
        [](const std::string& key) { return uses_item_list(key.empty() ? std::nullopt : std::optional(key)); });
    view.gate_content = std::make_shared<const std::function<yat::core::BoxedPiece()>>(columns.item_list);
    view.gate_width = 370.0;
    view.unlock = yat::reactive::make_binding_cell<bool>(std::make_shared<ItemSelected>(scene));
    view.gate_title = yat::pieces::computed([scene] { return detail_title(scene); });
    // Smart views, lists and tags have no page of their own: theirs is the detail column.
    view.content_fallback = std::make_shared<const std::function<yat::core::BoxedPiece(const std::string&)>>(
        [detail = std::move(columns.detail)](const std::string&) { return detail(); });
    // Their page is one whatever the view: the item list and the editor follow the
    // scene's view and selection, so a view switch keeps the page and its rows.
    view.fallback_shared = true;
    return yat::core::box_piece(yat::core::PieceDescriptor(std::move(view).boxed())
                                    .element_id(app_element_id("nav"))
                                    .push_flex(yat::core::FlexAxis::both));
}

}  // namespace tavrin
