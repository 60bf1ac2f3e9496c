/*
 * Builds a menu as ordinary nodes: a layer with a clear backdrop below and a panel of rows above.
 * The layout knows the two by their index, so the backdrop must be added first. The rows come from
 * a recursive walk over the entries that lists a submenu's items in place, indented, instead of
 * opening a second panel. A tap on the backdrop or on a row with an action clears the `presented`
 * signal, which closes the popup, and the row then runs its action.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "yat/core/appearance/appearance.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/layout/stack_layout.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/decorators/background.hpp"
#include "yat/pieces/decorators/opacity.hpp"
#include "yat/pieces/element_ids.hpp"
#include "yat/pieces/leaves/button.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/menus/context_menu.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::pieces {

namespace {

// Used both for the rows and as the width offered to the panel; the two have to agree for the rows
// to fill it.
constexpr double menu_row_width = 220.0;
using PresentedId = reactive::Signal<std::optional<std::string>>;

spec::Paint rgba_paint(double r, double g, double b, double a) { return spec::Paint(spec::Color(spec::Rgba{r, g, b, a})); }

// Fills what it is offered: the backdrop gets the whole layer, the panel its own
// size at the anchor.
class MenuPopupLayout final : public core::Layout {
public:
    explicit MenuPopupLayout(core::Point anchor) : anchor_(anchor) {}

    // A dimension without a proposal counts as 0, so the layer takes no size of its own from its
    // children.
    core::Size measure(core::LayoutChildren&, std::span<const NodeId>, core::Proposal proposal) const override {
        return core::Size{proposal.width.value_or(0.0), proposal.height.value_or(0.0)};
    }

    void place(core::LayoutChildren& cx, std::span<const NodeId> children, core::Rect rect) const override {
        // Copes with a layer that is still being filled: no child places nothing, and one child is
        // taken as the backdrop.
        if (children.empty()) return;
        (void)cx.measure_child(children[0], core::Proposal{rect.width, rect.height});
        cx.place_child(children[0], core::Rect{0, 0, rect.width, rect.height});
        if (children.size() < 2) return;
        // The height is left open, so the panel reports what its rows need, and that size is then
        // used to keep it inside the layer.
        const core::Size panel = cx.measure_child(children[1], core::Proposal{menu_row_width, std::nullopt});
        const core::Point at = menu_panel_origin(core::Size{rect.width, rect.height}, panel, anchor_);
        cx.place_child(children[1], core::Rect{at.x, at.y, panel.width, panel.height});
    }

private:
    core::Point anchor_;
};

// The node needs both steps: the gesture switched on in the tree and a handler. The handler
// ignores events of other kinds.
void on_tap_of(NodeId node, std::function<void()> action) {
    core::with_tree([&](core::TreeHost& tree) { tree.enable_gesture(node, core::GestureKind::Tap); });
    core::attach_event_handler(node, [action = std::move(action)](NodeId, core::NativeEvent event) {
        if (std::holds_alternative<core::ev::Tap>(event)) action();
    });
}

// An empty container that fills the layer behind the panel.
struct PlainFill {
    spec::Paint paint;
    NodeId build(const NodeId& parent) && {
        core::ContainerProps props;
        props.background = std::move(paint);
        return core::append_child_with_handlers(parent, "yat.container", core::PropsRef::of(props),
                                                std::make_shared<core::OriginLayout>(), core::LayoutParams{}, false);
    }
};

// The line between groups of rows.
struct MenuSeparatorLine {
    NodeId build(const NodeId& parent) && { return divider(false, parent); }
};

// The rows of the entries, in order; `position` counts items over all levels.
class MenuRows {
public:
    MenuRows(NodeId stack, PresentedId presented) : stack_(stack), presented_(presented) {}

    // `indent` grows by 12 for each submenu level and every row adds 12 of its own, so items sit
    // at 12 on the top level, 24 in a submenu and 36 in a submenu of that.
    void add(const std::vector<MenuEntry>& entries, double indent) {
        for (const MenuEntry& entry : entries) {
            if (const auto* item = std::get_if<spec::MenuItem>(&entry.value)) {
                add_item(*item, indent);
            } else if (const auto* submenu = std::get_if<spec::MenuSubmenu>(&entry.value)) {
                // The submenu's title is a dimmed heading with no tap handler; its items follow
                // directly below.
                core::build_decorated(core::decorate(Label(submenu->title))
                                          .padding(core::EdgeInsets{5, indent + 12, 5, indent + 12})
                                          .size(menu_row_width)
                                          .push_wrapper(opacity(0.55)),
                                      stack_);
                add(submenu->children, indent + 12);
            } else {
                core::build_decorated(core::decorate(MenuSeparatorLine{}).padding(core::EdgeInsets{4, 0, 4, 0}),
                                      stack_);
            }
        }
    }

private:
    void add_item(const spec::MenuItem& item, double indent) {
        // Taken before the checks below, so disabled rows and rows with their own id use up a
        // number too. For A, a submenu with B and C, then D, the positions are 0, 1, 2 and 3, and
        // the heading gets none.
        const std::uint64_t position = position_++;
        std::string prefix;
        // An unchecked item gets two wide spaces in place of the mark and one space, which keeps
        // its title about level with checked ones. An item without a check state gets no prefix.
        if (item.check_state) prefix = *item.check_state ? "\u2713\u2002" : "\u2002\u2002";
        core::ElementId id = item.element_id ? core::ElementId{*item.element_id, nullptr}
                                             : core::keyed_element_id(menu_item_element_id(), position);
        auto row = core::decorate(Label(prefix + item.title))
                       .element_id(std::move(id))
                       .padding(core::EdgeInsets{5, indent + 12, 5, indent + 12})
                       .size(menu_row_width);
        // Such a row is still shown, only dimmed, and returns before a tap handler is attached.
        if (!item.enabled || item.action == 0) {
            core::build_decorated(std::move(row).push_wrapper(opacity(0.45)), stack_);
            return;
        }
        // The transparent fill makes the whole row take taps.
        const NodeId node = core::build_decorated(std::move(row).background(rgba_paint(0, 0, 0, 0)), stack_);
        on_tap_of(node, [presented = presented_, action = item.action] {
            // The popup closes before the action runs. For a menu from attach_context_menu the
            // action stays registered, because it belongs to the request's scope and not to the
            // popup's nodes.
            presented.set(std::nullopt);
            core::perform_menu_action(action);
        });
    }

    NodeId stack_;
    PresentedId presented_;
    std::uint64_t position_ = 0;
};

struct MenuPanel {
    std::vector<MenuEntry> entries;
    PresentedId presented;
    NodeId build(const NodeId& parent) && {
        const NodeId stack = core::append_layout_child(
            parent, std::make_shared<core::StackLayout>(0.0, core::StackAlignment::start, core::StackAxis::vertical),
            core::LayoutParams{}, false);
        MenuRows rows(stack, presented);
        rows.add(entries, 0.0);
        return stack;
    }
};

}  // namespace

// Moves the panel left and up just as far as it needs to fit. In a layer of 800 by 600, a panel of
// 220 by 150 anchored at (700, 100) goes to (580, 100).
core::Point menu_panel_origin(core::Size layer, core::Size panel, core::Point anchor) noexcept {
    // A layer that was not laid out yet has no room to keep the panel in.
    if (!(layer.width > 1.0 && layer.height > 1.0)) return anchor;
    // The outer fmax wins when the panel is larger than the layer: a height of 700 in 600 gives
    // -100, which becomes 0, so the top rows stay visible and the overflow is at the bottom.
    return core::Point{std::fmax(0.0, std::fmin(anchor.x, layer.width - panel.width)),
                       std::fmax(0.0, std::fmin(anchor.y, layer.height - panel.height))};
}

NodeId MenuPopup::build(const NodeId& parent) {
    const NodeId layer =
        core::append_layout_child(parent, std::make_shared<MenuPopupLayout>(anchor), core::LayoutParams{}, false);
    const NodeId backdrop = std::move(PlainFill{rgba_paint(0, 0, 0, 0)}).build(layer);
    on_tap_of(backdrop, [presented = presented] { presented.set(std::nullopt); });

    // Read untracked, so a theme change does not rebuild an open menu; it keeps the colours it was
    // built with.
    const bool dark = reactive::untrack([] { return core::is_dark_mode(); });
    Background panel_background;
    panel_background.corner_radius = CornerRadius::absolute(8);
    panel_background.fill = dark ? rgba_paint(0.22, 0.22, 0.24, 1) : rgba_paint(0.97, 0.97, 0.97, 1);
    // Moves the entries out of the piece, so one MenuPopup can be built once.
    core::build_decorated(core::decorate(MenuPanel{std::move(entries), presented})
                              .padding(core::EdgeInsets{5, 0, 5, 0})
                              .push_wrapper(background(std::move(panel_background), false)),
                          layer);
    return layer;
}

}  // namespace yat::pieces
