// The orders of every planner list on screen: the item list in its three orders,
// a task's steps, the sidebar's lists, the organize view's rows, the parent
// picker's options, and the options of the colour and sort pickers. (The depth
// order of tree rows is the tree piece's own.)
//
// Orders 1 to 5 are total (they end with the unique id), so any sort gives the same
// result. Keys are computed once per document, never inside a comparison.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrin/model/document.hpp"

namespace tavrin {

// The localized untitled text of each kind, indexed by `Kind`.
struct UntitledTitles {
    std::array<std::string, 5> by_kind;
    bool operator==(const UntitledTitles&) const = default;
};

// The "title" value when it has a character other than white space, else the
// untitled text of the document's kind.
std::string_view display_title(const Document& document, const UntitledTitles& untitled);
// The same of a "title" value already read, for a document of `kind`.
std::string_view display_title(std::string_view title, Kind kind, const UntitledTitles& untitled);

// The item list's order, chosen by the user; one byte.
enum class SortOrder : std::uint8_t { Focus = 0, Title = 1, Due = 2 };

// "sort_focus", "sort_title", "sort_due".
std::string_view sort_order_label(SortOrder order) noexcept;

struct ItemSortKey {
    bool not_starred = false;
    bool no_due = false;
    std::string due;
    std::string title;  // the display title, lower-cased
    std::string id;
    bool operator==(const ItemSortKey&) const = default;
};

struct ListEntry {
    std::string group_title;
    std::string group_id;
    std::string list_title;
    std::string list_id;
    std::string color;
    bool operator==(const ListEntry&) const = default;
};

struct ParentChoice {
    std::string id;
    std::string title;
    bool operator==(const ParentChoice&) const = default;
};

struct KindEntry {
    bool trashed = false;
    std::string id;
    bool operator==(const KindEntry&) const = default;
};

// A step's "created" value as a number: one optional "+", then digits only; empty,
// any other byte or overflow reads as 0.
std::uint64_t created_number(std::string_view created) noexcept;

struct StepKey {
    std::uint64_t created = 0;
    std::string id;
};

// The item list's key of one document, computed once per rebuild.
ItemSortKey item_sort_key(const Document& document, SortOrder order, const UntitledTitles& untitled);
// A step's key: its "created" number and id.
StepKey step_key(const Document& step);

bool step_order(const StepKey& a, const StepKey& b) noexcept;
bool item_key_order(const ItemSortKey& a, const ItemSortKey& b) noexcept;
bool list_entry_order(const ListEntry& a, const ListEntry& b) noexcept;
bool choice_order(const ParentChoice& a, const ParentChoice& b) noexcept;
bool kind_entry_order(const KindEntry& a, const KindEntry& b) noexcept;

// Sorts item keys (each with its input position) in the item list's order.
void sort_item_keys(std::vector<std::pair<ItemSortKey, std::size_t>>& keys);

// The parent picker's options: sorted, then one option with an empty id in front,
// labelled `none_label` (the localized "no_group" for groups, "inbox" for lists).
std::vector<ParentChoice> picker_options(std::vector<ParentChoice> choices, std::string_view none_label);

// The colour picker's options, in the order shown; each value is also its
// message key.
std::span<const std::string_view> colour_option_keys() noexcept;

// The sort picker's options: each order with its label's message key.
std::array<std::pair<SortOrder, std::string_view>, 3> sort_order_options() noexcept;

}  // namespace tavrin
