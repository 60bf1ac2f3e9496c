// The documents' entries the sidebar and the editor list: the lists with their
// groups, the parents to choose, a kind's documents, the tasks' steps in order.
#include <algorithm>

#include "tavrin/model/orders.hpp"
#include "tavrin/model/views.hpp"

namespace tavrin {

// Entries come out in the order of the documents map; nothing is sorted here.
std::vector<ListEntry> list_entries(const Documents& documents, std::string_view lists_heading,
                                    const UntitledTitles& untitled) {
    std::vector<ListEntry> out;
    for (const auto& [id, doc] : documents) {
        if (doc.kind != Kind::List || in_trash(doc)) continue;
        ListEntry entry;
        // A parent that is empty, unknown, not a group or in the trash leads to the general
        // heading, so trashing a group moves its lists there and does not hide them.
        auto group = documents.find(doc.value("parent"));
        if (group != documents.end() && group->second.kind == Kind::Group && !in_trash(group->second)) {
            entry.group_title = display_title(group->second, untitled);
            entry.group_id = group->first;
        } else {
            entry.group_title = lists_heading;
        }
        entry.list_title = display_title(doc, untitled);
        entry.list_id = id;
        entry.color = doc.value("color");
        out.push_back(std::move(entry));
    }
    return out;
}

std::vector<ParentChoice> parent_choices(const Documents& documents, Kind kind, const UntitledTitles& untitled) {
    std::vector<ParentChoice> out;
    for (const auto& [id, doc] : documents)
        if (doc.kind == kind && !in_trash(doc)) out.push_back({id, std::string(display_title(doc, untitled))});
    return out;
}

// Unlike parent_choices, this keeps trashed documents and marks each with a flag.
std::vector<KindEntry> kind_entries(const Documents& documents, Kind kind) {
    std::vector<KindEntry> out;
    for (const auto& [id, doc] : documents)
        if (doc.kind == kind) out.push_back({in_trash(doc), id});
    return out;
}

// Sorts light keys instead of whole documents, then moves the ids out of them.
std::vector<std::string> task_steps(const Documents& documents, std::string_view task_id) {
    std::vector<StepKey> steps;
    for (const auto& [id, doc] : documents)
        if (doc.kind == Kind::Step && doc.value("parent") == task_id && !in_trash(doc))
            steps.push_back(step_key(doc));
    std::sort(steps.begin(), steps.end(), step_order);
    std::vector<std::string> out;
    out.reserve(steps.size());
    for (auto& step : steps) out.push_back(std::move(step.id));
    return out;
}

// Gathers the steps of all tasks in one pass, where calling task_steps for each task would walk
// every document each time. The parent is not checked: steps without one are grouped under the
// empty key.
TextMap<std::vector<std::string>> steps_by_task(const Documents& documents) {
    TextMap<std::vector<StepKey>> keys;
    for (const auto& [id, doc] : documents)
        if (doc.kind == Kind::Step && !in_trash(doc)) keys[std::string(doc.value("parent"))].push_back(step_key(doc));
    TextMap<std::vector<std::string>> out;
    for (auto& [task, steps] : keys) {
        std::sort(steps.begin(), steps.end(), step_order);
        std::vector<std::string>& ids = out[task];
        ids.reserve(steps.size());
        for (StepKey& step : steps) ids.push_back(std::move(step.id));
    }
    return out;
}

// Picks a number above those of the existing steps, even if the clock stands still or runs back.
// With now at 100 and siblings at 100 and 105, the result is 106. Trashed siblings count too, so a
// restored step does not share the new number.
std::uint64_t new_step_created(const Documents& documents, std::string_view parent, std::uint64_t now) {
    std::uint64_t created = now;
    for (const auto& [id, doc] : documents)
        if (doc.kind == Kind::Step && doc.value("parent") == parent) {
            const std::uint64_t newest = created_number(doc.value("created"));
            // A sibling at UINT64_MAX is passed over, since adding 1 would wrap to 0.
            if (newest >= created && newest != UINT64_MAX) created = newest + 1;
        }
    return created;
}

}  // namespace tavrin
