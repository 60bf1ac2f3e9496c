// The read side of the planner: which items each view shows, and the rows the
// sidebar, the editor and the list-and-group manager derive from the documents.
//
// Every query is one pass over the documents map, in id order, and keeps no
// state; the callers sort the results with the orders of "tavrin/model/orders.hpp".
// Localized texts (the untitled titles, the "lists" heading) enter as arguments,
// so the queries stay pure: a caller resolves them inside its own tracked read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/model/document.hpp"
#include "tavrin/model/orders.hpp"

namespace tavrin {

// Which of `views` (at most 32) the document belongs to: bit i for `views[i]`.
std::uint32_t view_memberships(const Document& document, std::span<const std::string_view> views,
                               const Documents& documents, std::string_view today);

// How many documents each view shows, in the order of `views`: one pass over the
// documents for all of them.
std::vector<std::size_t> view_counts(const Documents& documents, std::span<const std::string_view> views,
                                     std::string_view today);

// Whether the document is in the trash ("trash" holds "1").
bool in_trash(const Document& document);

// The tags in use on documents outside the trash, sorted and distinct.
std::vector<std::string> tag_names(const Documents& documents);
// What one document adds to `tag_names`: its tags while it is outside the trash.
std::vector<std::string> tags_in_use(const Document& document);

// Every live list with its group, in id order; `lists_heading` is the localized
// "lists" text that stands for lists without a live group.
std::vector<ListEntry> list_entries(const Documents& documents, std::string_view lists_heading,
                                    const UntitledTitles& untitled);

// The live documents of one kind with their display titles, in id order.
std::vector<ParentChoice> parent_choices(const Documents& documents, Kind kind, const UntitledTitles& untitled);

// Every document of one kind with its trash state, in id order.
std::vector<KindEntry> kind_entries(const Documents& documents, Kind kind);

// The ids of a task's live steps in step order.
std::vector<std::string> task_steps(const Documents& documents, std::string_view task_id);

// The live steps of every task that has some, by the task's id: `task_steps` of
// every task in one pass.
TextMap<std::vector<std::string>> steps_by_task(const Documents& documents);

// The "created" number for a new step of `parent`: the time `now`, or one past the
// newest of its steps (in the trash too) when that is not older, so that a step
// added within the same millisecond as the last, or after the clock stepped back,
// is still listed last.
std::uint64_t new_step_created(const Documents& documents, std::string_view parent, std::uint64_t now);

// The search text as the item list matches it: trimmed and lower-cased.
std::string search_needle(std::string_view search);

// Whether a document matches a search needle: an empty needle matches all, else
// the lower-cased title or body, or one of its tags, contains it.
bool matches_search(const Document& document, std::string_view needle);

// A document's key in the item list of a view, none when the list leaves it out
// (not a member, or not matching `needle`, a `search_needle`).
std::optional<ItemSortKey> item_list_key(const Document& document, const Documents& documents,
                                         std::string_view view, std::string_view today, std::string_view needle,
                                         SortOrder order, const UntitledTitles& untitled);

// The keys of the item list of a view, in list order (`item_list_key` of every
// document, sorted).
std::vector<ItemSortKey> item_list_keys(const Documents& documents, std::string_view view, std::string_view today,
                                        std::string_view needle, SortOrder order, const UntitledTitles& untitled);

// The ids of `item_list_keys`, in its order, as views of the map's keys: what
// the visible items are built from, without a key's texts kept per row.
std::vector<std::string_view> item_list_ids(const Documents& documents, std::string_view view, std::string_view today,
                                            std::string_view needle, SortOrder order, const UntitledTitles& untitled);

// What a start shows before anything is edited: `view_counts` of `views`,
// `tag_names` and `item_list_ids` of one view, each exactly as those give it,
// from one pass that reads each document's fields once.
struct StartViews {
    std::vector<std::size_t> counts;
    std::vector<std::string> tags;
    std::vector<std::string_view> ids;  // views of the map's keys
    // The lists, groups and steps among the documents, in id order: what the
    // sidebar's lists and the editor's choices and steps are made from.
    std::vector<const Documents::value_type*> lists_groups_steps;
};
StartViews start_views(const Documents& documents, std::span<const std::string_view> views, std::string_view today,
                       std::string_view view, std::string_view needle, SortOrder order,
                       const UntitledTitles& untitled);

// The ids of the item list of a view: members matching the search, ordered by
// their keys in `order`.
std::vector<std::string> item_list(const Documents& documents, std::string_view view, std::string_view today,
                                   std::string_view search, SortOrder order, const UntitledTitles& untitled);

}  // namespace tavrin
