// Small pieces a navigation sidebar and its pages are made of: a row's content and
// its icon that follow the row, and a region that remembers the toolbar scope it
// was built in.
//
// A row's icon shows the row's symbol (variant 0) or its second symbol (variant
// 1, the row's `detail`) tinted with the tint or the accent that goes with it; the
// image follows the text, and the tint is sent only when it changed. The row icon
// piece picks the form by the text: a file path shows as an image file, a name as
// a template symbol, both 20 by 20.
//
//     nav_row_icon_piece(entry, 0);   // the row's symbol, tinted
//
// A keyed row's node takes the row's tint (or accent) as its style the same way:
// sent once when bound, then only when it changed.
//
// A context region keeps the toolbar context it was built in, so that what is
// built in it later (after the region's own build returned) contributes to the
// same toolbar scope.
//
// The one trap: the icon reads its row through the signal; a row disposed while
// its icon is shown is the runtime's read-of-disposed failure. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "yat/base/guarded.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/pieces/nav/nav_state.hpp"
#include "yat/pieces/nav/sidebar_entries.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {

// The icon of a sidebar row.
class NavRowIcon final : public core::Piece {
public:
    NavRowIcon(reactive::Signal<SidebarEntry> item, std::uint8_t variant, std::uint8_t image_flag)
        : item_(item), variant_(variant), image_flag_(image_flag) {}
    NodeId build(const NodeId& parent) override;

private:
    reactive::Signal<SidebarEntry> item_;
    std::uint8_t variant_ = 0;
    std::uint8_t image_flag_ = 0;
};

// The symbol and the tint of the variant; none where the row has none.
std::optional<std::string> nav_item_symbol(const SidebarEntry& entry, std::uint8_t variant);
std::optional<spec::Color> nav_item_tint(const SidebarEntry& entry, std::uint8_t variant);
// Whether the text names a file by an absolute path (a drive or a root).
bool nav_symbol_is_file(const std::string& text) noexcept;

// The row's icon in the form its text asks for, 20 by 20.
core::BoxedPiece nav_row_icon_piece(reactive::Signal<SidebarEntry> item, std::uint8_t variant);
// The row's icon as a template symbol, 20 by 20.
core::BoxedPiece row_icon_piece(reactive::Signal<SidebarEntry> item, std::uint8_t variant);
// An empty square that keeps an icon's place.
core::BoxedPiece square_placeholder(double side = 20.0);

// Keeps a keyed row's node styled by its row's tint, or its accent when `second`
// is set: the first run sends the style, later runs only a changed one.
void bind_nav_row_style(NodeId row, reactive::Signal<SidebarEntry> item, bool second);

// ---- Row content -----------------------------------------------------------------------

// The accessory at a row's trailing end: rebuilt whenever `key` (tracked) answers
// another key than before; none leaves the place empty.
struct NavRowAccessory {
    std::function<std::optional<std::string>(const SidebarEntry& row)> key{};
    std::function<core::BoxedPiece(const std::string& key)> build{};
};

// A sidebar row: the title (filling the width), the badge in a smaller style and
// the accessory, 8 apart and centred, inset 8 at both ends; both texts follow the row.
core::BoxedPiece nav_row_content(reactive::Signal<SidebarEntry> row, NavRowAccessory accessory);

// ---- Context regions -----------------------------------------------------------------------

using NavContextCell = std::shared_ptr<Guarded<std::optional<ToolbarScopeSnapshot>>>;
inline NavContextCell make_nav_context_cell() { return std::make_shared<Guarded<std::optional<ToolbarScopeSnapshot>>>(); }

// A child region that first stores the toolbar context current at its build.
class NavContextRegion final : public core::Piece {
public:
    NavContextRegion(NavContextCell cell, std::function<core::BoxedPiece()> content)
        : cell_(std::move(cell)), content_(std::move(content)) {}
    NodeId build(const NodeId& parent) override;

private:
    NavContextCell cell_;
    std::function<core::BoxedPiece()> content_;
};

// Builds the piece inside the stored context's toolbar scope (directly without
// one, or when it was captured outside any scope); the scope is popped also when
// the build fails.
NodeId build_in_captured_context(const NavContextCell& cell, core::BoxedPiece piece, const NodeId& parent);

}  // namespace yat::pieces
