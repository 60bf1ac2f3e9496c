// Toolbar items: buttons, toggles, segmented choices and menus that a piece puts
// on its window's toolbar, kept current by effects.
//
// `Toolbar::install` converts the descriptions into the core's items and registers
// them as one toolbar source for the host; everything it makes belongs to the owner
// current at installation, and disposing that owner withdraws the toolbar. A fixed
// list keeps its texts, checked states, selections and enabled flags current in
// place; a computed list is converted again, under a fresh scope, whenever the
// closure reads a changed signal or the locale changes, and the previous
// conversion's scope is disposed after it. Actions are registered under the
// conversion's owner: a rebuilt or withdrawn toolbar releases them.
//
//     Toolbar::install(core::toolbar_scope_host(),
//                      ToolbarItems(std::vector{ToolbarItemSpec::button("add", "Add").symbol(4)}));
//
// The one trap: ids must be unique within a window's bar; the core keeps the first
// of equal ids. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "yat/core/toolbar/toolbar.hpp"
#include "yat/pieces/menus/menu_item.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::pieces {

struct ToolbarOption {
    TextSource title;
    ItemImage image;
};

struct ToolbarItemKind {
    struct Button {};
    // The selected index; one past the options selects none.
    struct Segmented {
        std::vector<ToolbarOption> options;
        reactive::BindingCell<std::uint64_t> selected;
    };
    struct Toggle {
        reactive::BindingCell<bool> checked;
    };
    // A toggle showing state the action owns: the closure answers it.
    struct ActionToggle {
        std::shared_ptr<const std::function<bool()>> state;
    };
    struct Menu {
        std::vector<MenuItemSpec> items;
    };
    struct TextLabel {};
    struct Separator {};

    std::variant<Button, Segmented, Toggle, ActionToggle, Menu, TextLabel, Separator> value;
};

struct ToolbarItemSpec {
    std::string id;
    std::optional<TextSource> label;    // none: empty
    std::optional<TextSource> tooltip;  // none: the label serves
    ItemImage image;
    ToolbarItemKind kind;
    FlagSource enabled = true;
    MenuAction action;  // runs after the kind's own handling
    std::uint8_t flag = 0;  // passed through to the core
    std::uint8_t display = 0;  // 0 icon and title, 1 icon only, 2 title only
    std::uint8_t placement = 0;  // 0 to 5

    static ToolbarItemSpec make(std::string id, ToolbarItemKind kind);
    static ToolbarItemSpec button(std::string id, std::string label);
    ToolbarItemSpec symbol(std::uint8_t index) && {
        image = spec::MenuImage::symbol(index);
        return std::move(*this);
    }
    ToolbarItemSpec with_action(std::function<void()> run) && {
        action = std::make_shared<const std::function<void()>>(std::move(run));
        return std::move(*this);
    }
};

// A fixed list, or a closure whose list is rebuilt when what it reads changes.
using ToolbarItems = ValueSource<std::vector<ToolbarItemSpec>>;

struct Toolbar {
    static void install(core::ToolbarHost host, ToolbarItems items);
};

// The split view's sidebar toggle for the navigation node `navigation`, titled in
// the locale current now.
ToolbarItemSpec sidebar_toggle_item(NodeId navigation);

// What the navigation split view puts on its window's toolbar.
struct SplitViewToolbar {
    std::vector<ToolbarItems> toolbars;  // installed in list order
    bool sidebar_toggle = false;          // asks for the toggle ahead of them
    NodeId navigation;                    // whose sidebar the toggle shows and hides
};

// Installs the split view's toolbars, each hosted by `owner`, inside a toolbar
// scope of `owner` in `window` with `placement`. The sidebar toggle, when asked
// for, goes first unless the host cannot show it; the other toolbars go in
// either way.
void install_split_view_toolbar(NodeId owner, std::uint8_t placement, NodeId window, SplitViewToolbar context);

// The converted item; its effects and handlers belong to the current owner.
spec::ToolbarItem convert_toolbar_item(ToolbarItemSpec spec, core::ToolbarHost host, std::uint8_t scope_placement);

}  // namespace yat::pieces
