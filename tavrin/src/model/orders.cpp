/*
 * Builds the sort keys for items and steps, and holds the comparisons that put items, steps, lists
 * and choices in order. item_sort_key fills in only what the chosen SortOrder looks at and leaves
 * the rest at its defaults, so item_key_order can serve each order without being told which one is
 * in use. The comparisons work field by field and use an id to settle equal titles or times. No
 * state is kept between calls, and display_title hands back a view of the text it was given, which
 * must outlive the result.
 */
#include "tavrin/model/orders.hpp"

#include <tuple>

#include "yat/base/text_case.hpp"
#include "yat/base/white_space.hpp"

namespace tavrin {

// Focus leaves the switch and shares the last return with any value outside the enum.
std::string_view sort_order_label(SortOrder order) noexcept {
    switch (order) {
        case SortOrder::Title: return "sort_title";
        case SortOrder::Due: return "sort_due";
        case SortOrder::Focus: break;
    }
    return "sort_focus";
}

// Each option sits at the index equal to its order's number, so the enum's values must run from 0
// to 2.
std::array<std::pair<SortOrder, std::string_view>, 3> sort_order_options() noexcept {
    std::array<std::pair<SortOrder, std::string_view>, 3> options{};
    for (std::uint8_t i = 0; i < options.size(); ++i) {
        const auto order = static_cast<SortOrder>(i);
        options[i] = {order, sort_order_label(order)};
    }
    return options;
}

std::string_view display_title(const Document& document, const UntitledTitles& untitled) {
    return display_title(document.value("title"), document.kind, untitled);
}

std::string_view display_title(std::string_view title, Kind kind, const UntitledTitles& untitled) {
    // A title of white space alone counts as untitled; any other is returned untrimmed.
    if (yat::has_non_white_space(title)) return title;
    return untitled.by_kind[static_cast<std::size_t>(kind)];
}

ItemSortKey item_sort_key(const Document& document, SortOrder order, const UntitledTitles& untitled) {
    ItemSortKey key;
    // False sorts before true, so starred items come first.
    if (order == SortOrder::Focus) key.not_starred = document.value("star") != "1";
    if (order != SortOrder::Title) {
        key.due = document.value("due");
        // Compared ahead of the date itself, because an empty date would otherwise sort before
        // each real one.
        key.no_due = key.due.empty();
    }
    key.title = yat::lower_case(display_title(document, untitled));
    key.id = document.id;
    return key;
}

StepKey step_key(const Document& step) { return {created_number(step.value("created")), step.id}; }

// Reads "+12" and "12" as 12; empty text, a lone "+", any other character or an overflow gives 0.
std::uint64_t created_number(std::string_view created) noexcept {
    if (!created.empty() && created.front() == '+') created.remove_prefix(1);
    if (created.empty()) return 0;
    std::uint64_t n = 0;
    for (char c : created) {
        if (c < '0' || c > '9') return 0;
        auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, since unsigned arithmetic would wrap: after
        // 1844674407370955161 a digit 5 still fits, while a 6 gives 0.
        if (n > (UINT64_MAX - digit) / 10) return 0;
        n = n * 10 + digit;
    }
    return n;
}

// std::string compares through char_traits<char>, which orders bytes as unsigned
// char: byte order, a prefix before the longer text.
bool step_order(const StepKey& a, const StepKey& b) noexcept {
    return std::tie(a.created, a.id) < std::tie(b.created, b.id);
}

bool item_key_order(const ItemSortKey& a, const ItemSortKey& b) noexcept {
    return std::tie(a.not_starred, a.no_due, a.due, a.title, a.id) <
           std::tie(b.not_starred, b.no_due, b.due, b.title, b.id);
}

bool list_entry_order(const ListEntry& a, const ListEntry& b) noexcept {
    return std::tie(a.group_title, a.group_id, a.list_title, a.list_id, a.color) <
           std::tie(b.group_title, b.group_id, b.list_title, b.list_id, b.color);
}

bool choice_order(const ParentChoice& a, const ParentChoice& b) noexcept {
    return std::tie(a.title, a.id) < std::tie(b.title, b.id);
}

bool kind_entry_order(const KindEntry& a, const KindEntry& b) noexcept {
    return std::tie(a.trashed, a.id) < std::tie(b.trashed, b.id);
}

void sort_item_keys(std::vector<std::pair<ItemSortKey, std::size_t>>& keys) {
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        if (item_key_order(a.first, b.first)) return true;
        if (item_key_order(b.first, a.first)) return false;
        // The number settles equal keys, as std::sort does not keep their order.
        return a.second < b.second;
    });
}

std::vector<ParentChoice> picker_options(std::vector<ParentChoice> choices, std::string_view none_label) {
    std::sort(choices.begin(), choices.end(), choice_order);
    // Inserted after the sort, so the empty choice stays first whatever its label.
    choices.insert(choices.begin(), ParentChoice{"", std::string(none_label)});
    return choices;
}

}  // namespace tavrin
