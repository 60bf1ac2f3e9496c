// The toolbar item model and the in-place update of one item.
//
// A window's toolbar is a list of `ToolbarItem`s; the core's toolbar module
// keeps them. A change of one item travels as a `ToolbarUpdate` naming the item
// by id; `apply_toolbar_item_update` applies it to a list in place. Whether a
// change is then forwarded to the native bar is the toolbar module's choice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "yat/spec/menu_entry.hpp"

namespace yat::spec {

struct ToolbarSegment {
    std::string label;
    std::optional<MenuImage> image;
    friend bool operator==(const ToolbarSegment&, const ToolbarSegment&) = default;
};

struct ToolbarItemKind {
    struct PlainButton {
        friend bool operator==(PlainButton, PlainButton) = default;
    };
    struct ToggleButton {
        bool checked = false;
        friend bool operator==(ToggleButton, ToggleButton) = default;
    };
    struct MenuButton {
        std::vector<MenuEntry> entries;  // the item's drop-down
        friend bool operator==(const MenuButton&, const MenuButton&) = default;
    };
    struct SearchField {
        std::string text;
        std::string placeholder;
        std::vector<std::string> suggestions;
        friend bool operator==(const SearchField&, const SearchField&) = default;
    };
    struct Segmented {
        std::vector<ToolbarSegment> segments;
        std::uint64_t selected = 0;
        friend bool operator==(const Segmented&, const Segmented&) = default;
    };
    struct TextLabel {
        friend bool operator==(TextLabel, TextLabel) = default;
    };
    struct BarSeparator {
        friend bool operator==(BarSeparator, BarSeparator) = default;
    };

    std::variant<PlainButton, ToggleButton, MenuButton, SearchField, Segmented, TextLabel, BarSeparator> value;
    friend bool operator==(const ToolbarItemKind&, const ToolbarItemKind&) = default;
};

struct ToolbarItem {
    std::string id{};  // unique within one window's bar
    std::string label{};
    std::optional<std::string> tooltip{};  // none: the native host shows the label
    std::optional<MenuImage> image{};
    ToolbarItemKind kind{};
    // The action the item triggers; while the item is on a bar, its native key.
    MenuActionId action = 0;
    bool enabled = true;
    std::uint8_t attr_a = 0;  // set by the item's producer; compared, not interpreted
    std::uint8_t display = 0;  // 0 default, 1 icon style, 2 title style
    std::uint8_t scope_placement = 0;
    std::uint8_t placement = 0;  // 0..5, orders the bar
    friend bool operator==(const ToolbarItem&, const ToolbarItem&) = default;
};

struct ToolbarUpdate {
    struct FocusItem {
        friend bool operator==(FocusItem, FocusItem) = default;
    };
    struct SetText {
        std::string text;
        friend bool operator==(const SetText&, const SetText&) = default;
    };
    struct SetChecked {
        bool checked = false;
        friend bool operator==(SetChecked, SetChecked) = default;
    };
    struct SetSelected {
        std::uint64_t index = 0;
        friend bool operator==(SetSelected, SetSelected) = default;
    };
    struct SetEnabled {
        bool enabled = false;
        friend bool operator==(SetEnabled, SetEnabled) = default;
    };
    struct SetSuggestions {
        std::vector<std::string> suggestions;
        friend bool operator==(const SetSuggestions&, const SetSuggestions&) = default;
    };
    struct SetLabel {
        std::string label;
        std::optional<std::string> tooltip;
        friend bool operator==(const SetLabel&, const SetLabel&) = default;
    };
    struct SetPlaceholder {
        std::string placeholder;
        friend bool operator==(const SetPlaceholder&, const SetPlaceholder&) = default;
    };
    using Change =
        std::variant<FocusItem, SetText, SetChecked, SetSelected, SetEnabled, SetSuggestions, SetLabel, SetPlaceholder>;

    std::string id;
    Change change;
    friend bool operator==(const ToolbarUpdate&, const ToolbarUpdate&) = default;
};

// Applies the update to the first item whose id equals the update's, byte for
// byte. True when that item exists and its kind takes the change (`FocusItem`
// changes nothing and is taken by a search field); otherwise nothing changes.
bool apply_toolbar_item_update(const ToolbarUpdate& update, std::vector<ToolbarItem>& items);

}  // namespace yat::spec
