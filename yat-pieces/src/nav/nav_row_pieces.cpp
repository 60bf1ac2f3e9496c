/*
 * Builds the icon, title, badge and accessory of a sidebar row from a reactive entry and keeps its
 * colours current. Variant 0 reads the entry's symbol and tint, other variants its detail and
 * accent. Colour changes go through one shared effect that patches the existing node, so the icon
 * is not rebuilt for them. The context region and the captured build work as a pair: the region
 * stores the toolbar scope around it in a cell, and a piece built later reads the cell to place
 * its toolbars there.
 */
#include "yat/pieces/nav/nav_row_pieces.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "yat/core/piece/descriptor.hpp"
#include "yat/core/piece/modifiers.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/containers/stack.hpp"
#include "yat/pieces/image/image.hpp"
#include "yat/pieces/leaves/empty_piece.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/structure/child_region.hpp"
#include "yat/pieces/structure/switch.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::pieces {

std::optional<std::string> nav_item_symbol(const SidebarEntry& entry, std::uint8_t variant) {
    return variant == 0 ? entry.symbol : entry.detail;
}

std::optional<spec::Color> nav_item_tint(const SidebarEntry& entry, std::uint8_t variant) {
    return variant == 0 ? entry.tint : entry.accent;
}

// Judges by form alone and does not look at the disk. A leading slash or backslash is enough;
// otherwise a drive prefix is needed. "C:/a.png" passes, since 'C' | 0x20 is 'c' and a colon and a
// slash follow, while "C:" is too short and "house" has no colon.
bool nav_symbol_is_file(const std::string& text) noexcept {
    if (!text.empty() && (text[0] == '/' || text[0] == '\\')) return true;
    const bool drive_letter = text.size() >= 3 && ((text[0] | 0x20) >= 'a' && (text[0] | 0x20) <= 'z') &&
                              text[1] == ':' && (text[2] == '\\' || text[2] == '/');
    return drive_letter;
}

namespace {

// Sends the row's tint or accent whenever it differs from the one held, which
// starts as `last` (none: the first run sends). Colours holding a NaN never
// compare equal, so such a colour is sent again on every change of the row.
void follow_nav_item_tint(reactive::Signal<SidebarEntry> item, std::uint8_t variant,
                          std::optional<std::optional<spec::Color>> last,
                          std::function<void(const std::optional<spec::Color>&)> send) {
    // The closure is not mutable, so the held colour sits behind a shared pointer that it can
    // still write through.
    reactive::create_effect([item, variant, send = std::move(send),
                             last = std::make_shared<std::optional<std::optional<spec::Color>>>(std::move(last))] {
        std::optional<spec::Color> tint = nav_item_tint(item.get(), variant);
        // The outer optional says whether a colour is held at all, the inner one whether the row
        // has a colour. An outer none therefore differs from a held "no colour", and the first run
        // sends even when the row has none.
        if (*last && **last == tint) return;
        // Only the entry read above should rerun this effect; signals read while sending must not
        // become dependencies.
        reactive::untrack([&] { send(tint); });
        *last = std::move(tint);
    });
}

}  // namespace

NodeId NavRowIcon::build(const NodeId& parent) {
    // The first colour goes directly into the image and is also given to the effect as the one
    // already held, so the effect's first run sends nothing while the colour is unchanged. The
    // read is untracked so that the surrounding build does not depend on the entry.
    const std::optional<spec::Color> first = reactive::untrack([&] { return nav_item_tint(item_.get(), variant_); });
    Image image;
    // The source stays bound to the entry, so a new symbol reaches the same image node. A missing
    // symbol becomes an empty text.
    image.source = core::bound<core::ImageSource>(std::function<core::ImageSource()>([item = item_, variant = variant_] {
        return core::ImageSource(core::image_source::Text{nav_item_symbol(item.get(), variant).value_or(std::string())});
    }));
    image.tint = first;
    image.options = {0, static_cast<std::uint8_t>(image_flag_ == 1 ? 1 : 0), 0};
    const NodeId node = image.build(parent);
    follow_nav_item_tint(item_, variant_, first, [node](const std::optional<spec::Color>& tint) {
        if (!tint) return;
        core::with_tree([&](core::TreeHost& tree) {
            tree.update_props(node, core::BoxedProps::make(core::ImagePatch(core::image_patch::Tint{*tint})), false);
        });
    });
    return node;
}

void bind_nav_row_style(NodeId row, reactive::Signal<SidebarEntry> item, bool second) {
    // Starting without a held colour makes the first run send the style, and a missing colour is
    // sent on as an empty entry.
    follow_nav_item_tint(item, second ? 1 : 0, std::nullopt, [row](const std::optional<spec::Color>& entry) {
        core::with_tree([&](core::TreeHost& tree) {
            tree.update_props(row, core::BoxedProps::make(core::NavRowStyle{entry}), false);
        });
    });
}

// The case is the answer to "is it a file", not the symbol's text: within one case the icon's
// bound source follows the text by itself.
core::BoxedPiece nav_row_icon_piece(reactive::Signal<SidebarEntry> item, std::uint8_t variant) {
    return Switch<bool>::make(
        [item, variant]() -> std::optional<bool> {
            const std::optional<std::string> symbol = nav_item_symbol(item.get(), variant);
            // A missing symbol gives false, not an empty case, so such a row still gets the icon
            // of the non-file branch.
            return symbol && nav_symbol_is_file(*symbol);
        },
        [item, variant](const bool& file) -> core::BoxedPiece {
            if (!file) return row_icon_piece(item, variant);
            core::Wrapper size = core::modifier::size(20.0, 20.0);
            return size(std::make_unique<NavRowIcon>(item, variant, 0));
        });
}

core::BoxedPiece row_icon_piece(reactive::Signal<SidebarEntry> item, std::uint8_t variant) {
    core::Wrapper size = core::modifier::size(20.0, 20.0);
    return size(std::make_unique<NavRowIcon>(item, variant, 1));
}

core::BoxedPiece square_placeholder(double side) {
    core::Wrapper size = core::modifier::size(side, side);
    return size(empty_piece());
}

core::BoxedPiece nav_row_content(reactive::Signal<SidebarEntry> row, NavRowAccessory accessory) {
    Label title(computed([row] { return row.get().title; }));
    title.font = spec::Font::text_style(6);
    // Without a badge the label stays in the row with an empty text, so a badge that arrives later
    // only changes the text.
    Label badge(computed([row] { return row.get().badge.value_or(std::string()); }));
    badge.font = spec::Font::text_style(9);
    std::vector<core::BoxedPiece> children;
    // Of the three children the title alone is flexible, so it takes the spare width and the badge
    // and accessory keep their own.
    children.push_back(core::modifier::flex(core::FlexAxis::horizontal)(std::make_unique<Label>(std::move(title))));
    children.push_back(std::make_unique<Label>(std::move(badge)));
    children.push_back(Switch<std::string>::make(
        [row, key = std::move(accessory.key)]() -> std::optional<std::string> {
            // Without a key function there is no case to choose, and the accessory's build
            // function is not asked for a piece.
            if (!key) return std::nullopt;
            return key(row.get());
        },
        [build = std::move(accessory.build)](const std::string& key) -> core::BoxedPiece {
            return build ? build(key) : empty_piece();
        }));
    return core::box_piece(core::decorate(HStack(std::move(children)).spacing(8.0).alignment(core::StackAlignment::center))
                               .padding(core::EdgeInsets{0.0, 8.0, 0.0, 8.0})
                               .push_flex(core::FlexAxis::horizontal));
}

// The cell is filled before the content is built, so pieces inside that build through
// build_in_captured_context already find the scope.
NodeId NavContextRegion::build(const NodeId& parent) {
    std::optional<ToolbarScopeSnapshot> previous;
    {
        auto stored = cell_->write();
        // The old snapshot moves to a variable outside this block, so its handles are released
        // after the cell's write borrow has ended.
        previous = std::exchange(*stored, capture_toolbar_scope());
    }
    ChildRegion region = ChildRegion::make([] { return true; }, std::move(content_));
    return region.build(parent);
}

NodeId build_in_captured_context(const NavContextCell& cell, core::BoxedPiece piece, const NodeId& parent) {
    // A copy is taken so that the read borrow ends with this statement; the build below may then
    // write the same cell.
    std::optional<ToolbarScopeSnapshot> context = *cell->read();
    // With nothing captured, or a host that is not a scope node, the piece is built in the toolbar
    // scope current at the call.
    if (!context || context->host.kind != core::ToolbarHost::Kind::Scope)
        return core::build_boxed_piece(std::move(piece), parent);
    // The guard must outlive the build call, since toolbars look up their scope while the piece is
    // being built.
    core::ToolbarScopeGuard scope(context->host.node, context->owner, context->sink, context->placement);
    return core::build_boxed_piece(std::move(piece), parent);
}

}  // namespace yat::pieces
