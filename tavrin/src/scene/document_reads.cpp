/*
 * Turns the scene's stored text into the values the views show, and back. The first part pairs
 * converters with a document's field to make the bindings that editors read and write through; the
 * rest answers questions about documents, lists, counts, rows and servers. Most reads are tracked,
 * so the view or memo that asks runs again when the answer's sources change, and the untracked
 * ones serve callers that need the value just once. A missing document or field gives an empty or
 * default value instead of an error.
 */
#include "tavrin/scene/document_reads.hpp"

#include <algorithm>

#include "tavrin/catalog.hpp"
#include "tavrin/model/views.hpp"
#include "yat/localization/translate.hpp"

namespace tavrin {

namespace {

bool read_flag(std::optional<std::string_view> stored) { return stored && flag_from_text(*stored); }
std::string read_text(std::optional<std::string_view> stored) { return std::string(stored.value_or("")); }
// Compares without building a string from the stored text; a missing field equals an empty one.
bool same_text(std::optional<std::string_view> stored, const std::string& value) {
    return stored.value_or("") == value;
}
// A missing field reads as the choice "" and not as no choice, so a picker can match it with an
// option whose key is empty.
std::optional<std::string> read_choice(std::optional<std::string_view> stored) { return read_text(stored); }
std::optional<std::string> read_colour_choice(std::optional<std::string_view> stored) {
    return colour_from_text(stored);
}
// No choice is stored as empty text, which `read_choice` gives back as "".
std::string write_choice(std::optional<std::string> key) { return key.value_or(std::string()); }

// The document the editor's item id names, read tracked inside the map's read.
template <class R, class F>
R with_item(const Scene& scene, const yat::reactive::Signal<std::string>& item, F&& found) {
    // The item's id is read inside the map's read, so the caller depends on both: selecting
    // another item runs it again, as does a change of the documents.
    return scene.documents.with([&](const Documents& map) -> R {
        auto document = map.find(item.get());
        // An id that is not in the map gives R's empty value: false for a flag, an empty vector
        // for texts.
        if (document == map.end()) return R{};
        return found(document->second);
    });
}

}  // namespace

// Only the exact text "1" is set; "", "0" and "true" all read as unset.
bool flag_from_text(std::string_view text) noexcept { return text == "1"; }
std::string flag_to_text(bool flag) { return flag ? "1" : "0"; }
// Fills the writing side of a binding whose value is already the stored text.
std::string text_identity(std::string text) noexcept { return text; }

// The default colour is supplied on reading alone: the field stays empty in the store until a
// colour is picked.
std::string colour_from_text(std::optional<std::string_view> stored) {
    if (!stored || stored->empty()) return "iris";
    return std::string(*stored);
}

yat::spec::Date date_from_text(std::optional<std::string_view> stored) {
    // A malformed stored date is shown, never rewritten: only a pick writes.
    if (stored)
        if (auto date = yat::spec::parse_date(*stored)) return *date;
    // Shown for a missing date as well as a malformed one.
    return *yat::spec::Date::make(1970, 1, 1);
}

std::string date_to_text(yat::spec::Date date) { return date.fmt(); }

FieldBinding<bool> bool_field(const Scene& scene, std::string_view id, std::string_view field) {
    return {scene, id, field, read_flag, flag_to_text};
}

// The one binding here given its own comparison, so checking a long text against the stored one
// needs no copy of it.
FieldBinding<std::string> text_field(const Scene& scene, std::string_view id, std::string_view field) {
    return {scene, id, field, read_text, text_identity, same_text};
}

FieldBinding<std::string> colour_field(const Scene& scene, std::string_view id, std::string_view field) {
    return {scene, id, field, colour_from_text, text_identity};
}

FieldBinding<yat::spec::Date> date_field(const Scene& scene, std::string_view id, std::string_view field) {
    return {scene, id, field, date_from_text, date_to_text};
}

FieldBinding<std::optional<std::string>> choice_field(const Scene& scene, std::string_view id, std::string_view field) {
    return {scene, id, field, read_choice, write_choice};
}

// An unset colour shows as "iris", yet no choice is written as "": clearing the field makes it
// read "iris" again.
FieldBinding<std::optional<std::string>> colour_choice_field(const Scene& scene, std::string_view id,
                                                             std::string_view field) {
    return {scene, id, field, read_colour_choice, write_choice};
}

// Untracked, so the caller does not run again if the document changes; an unknown id is not a
// task.
bool is_task(const Scene& scene, std::string_view id) {
    return scene.documents.with_untracked([&](const Documents& map) {
        auto document = map.find(id);
        return document != map.end() && document->second.kind == Kind::Task;
    });
}

// Tells a missing document (no value) from an untitled one, which gets the placeholder title of
// its kind from `untitled`.
std::optional<std::string> title_of(const Scene& scene, std::string_view id) {
    const UntitledTitles untitled = untitled_titles();
    return scene.documents.with([&](const Documents& map) -> std::optional<std::string> {
        auto document = map.find(id);
        if (document == map.end()) return std::nullopt;
        return std::string(display_title(document->second, untitled));
    });
}

// Falls back to the general heading both when nothing is selected and when the selected id is no
// longer in the map.
std::string detail_title(const Scene& scene) {
    const UntitledTitles untitled = untitled_titles();
    std::optional<std::string> title = scene.documents.with([&](const Documents& map) -> std::optional<std::string> {
        const std::optional<std::string> selected = scene.selected.get();
        if (!selected) return std::nullopt;
        auto document = map.find(*selected);
        if (document == map.end()) return std::nullopt;
        return std::string(display_title(document->second, untitled));
    });
    return title ? std::move(*title) : yat::localization::translate(key::details);
}

bool item_in_trash(const Scene& scene, const yat::reactive::Signal<std::string>& item) {
    return with_item<bool>(scene, item, [](const Document& d) { return d.value("trash") == "1"; });
}

std::vector<std::string> item_tags(const Scene& scene, const yat::reactive::Signal<std::string>& item) {
    return with_item<std::vector<std::string>>(scene, item, [](const Document& d) { return d.tags(); });
}

std::vector<std::string> item_values(const Scene& scene, const yat::reactive::Signal<std::string>& item,
                                     std::string_view field) {
    return with_item<std::vector<std::string>>(scene, item, [&](const Document& d) { return d.versions(field); });
}

bool item_has_versions(const Scene& scene, const yat::reactive::Signal<std::string>& item, std::string_view field) {
    return with_item<bool>(scene, item, [&](const Document& d) { return d.has_versions(field); });
}

// Reads the steps memo, not the documents, so typing in a note's body does not pass over the map
// here. A task without steps has no entry and gives an empty vector.
std::vector<std::string> item_steps(const Scene& scene, const yat::reactive::Signal<std::string>& item) {
    const std::string task = item.get();
    return scene.steps.with([&](const std::shared_ptr<const TextMap<std::vector<std::string>>>& steps) {
        auto found = steps->find(task);
        return found == steps->end() ? std::vector<std::string>() : found->second;
    });
}

std::vector<std::string> sidebar_tag_names(const Scene& scene) { return scene.tags.get(); }

// Marks the first list of each run of equal group ids with a section heading. The lists must
// arrive with each group's together, as the memo's sort is there to provide: group ids "", "a",
// "a", "b" put headings on the first, second and fourth, while a group split in two would get two
// headings.
std::vector<SidebarList> sidebar_lists(const Scene& scene) {
    std::vector<ListEntry> entries = scene.lists.get();
    std::vector<SidebarList> out;
    out.reserve(entries.size());
    const std::string* previous_group = nullptr;
    for (ListEntry& entry : entries) {
        SidebarList list{std::move(entry), std::nullopt};
        if (!previous_group || *previous_group != list.entry.group_id)
            list.section = std::pair{list.entry.group_id, list.entry.group_title};
        out.push_back(std::move(list));
        // Points at the entry in `out`, since `list` has been moved from. It is read before the
        // next push and then set anew.
        previous_group = &out.back().entry.group_id;
    }
    return out;
}

// Lists and groups have memos of their own; another kind is gathered from the whole map at each
// call.
std::vector<ParentChoice> kind_choices(const Scene& scene, Kind kind) {
    if (kind == Kind::List) return scene.list_choices.get();
    if (kind == Kind::Group) return scene.group_choices.get();
    const UntitledTitles untitled = untitled_titles();
    return scene.documents.with([&](const Documents& map) { return parent_choices(map, kind, untitled); });
}

std::vector<KindEntry> kind_members(const Scene& scene, Kind kind) {
    std::vector<KindEntry> members = scene.documents.with([&](const Documents& map) { return kind_entries(map, kind); });
    std::ranges::sort(members, kind_entry_order);
    return members;
}

// A smart view's count sits in the memo at the position of its key. Another view, such as one
// list's, is counted over every document and also depends on today's date.
std::size_t view_count(const Scene& scene, std::string_view view) {
    for (std::size_t position = 0; position < SmartView::count; ++position)
        if (SmartView::key(position) == view)
            return scene.smart_view_counts.with([&](const std::vector<std::size_t>& counts) { return counts[position]; });
    const std::string today = scene.today.get();
    return scene.documents.with([&](const Documents& map) {
        return static_cast<std::size_t>(
            std::ranges::count_if(map, [&](const auto& entry) { return entry.second.in_view(view, map, today); }));
    });
}

Color row_tint(const RowDocument& row) {
    return row.with([](const Document& d) { return color_rgb(d.value("color")); });
}

std::string row_title(const RowDocument& row) {
    const UntitledTitles untitled = untitled_titles();
    return row.with([&](const Document& d) { return std::string(display_title(d, untitled)); });
}

bool row_done(const RowDocument& row) {
    return row.with([](const Document& d) { return d.value("done") == "1"; });
}

bool row_is_task(const RowDocument& row) {
    return row.with([](const Document& d) { return d.kind == Kind::Task; });
}

bool row_starred(const RowDocument& row) {
    return row.with([](const Document& d) { return d.value("star") == "1"; });
}

// The dates are compared as text, which orders them rightly when both are written year first at
// equal widths: due "2024-03-09" is overdue on "2024-03-10", and a date due today is not. A done
// document is never overdue.
std::optional<std::string> due_label(const Scene& scene, const Document& document) {
    const std::string_view due = document.value("due");
    if (due.empty()) return std::nullopt;
    // Read after the early return, so a document without a due date does not make its reader
    // depend on today's date.
    const std::string today = scene.today.get();
    const bool overdue = due < std::string_view(today) && document.value("done") != "1";
    return yat::localization::LocalizedText(std::string(overdue ? key::overdue : key::due_on))
        .arg("date", std::string(due))
        .resolve();
}

std::optional<std::string> row_due_label(const Scene& scene, const RowDocument& row) {
    return row.with([&](const Document& d) { return due_label(scene, d); });
}

// The caller chooses whether to run again when the servers change; the answer is the same either
// way.
bool servers_empty(const Scene& scene, Tracking tracking) {
    auto empty = [](const std::vector<Server>& servers) { return servers.empty(); };
    return tracking == Tracking::tracked ? scene.servers.with(empty) : scene.servers.with_untracked(empty);
}

// Null when the cache has no password for this exact pair of url and user. The shared pointer
// keeps the text alive for the caller even if the cache drops its entry meanwhile.
std::shared_ptr<const yat::SecretText> password_for(const Scene& scene, std::string_view url,
                                                    std::string_view user) {
    return scene.passwords.with_untracked([&](const PasswordCache& cache) -> std::shared_ptr<const yat::SecretText> {
        auto found = cache.find(std::pair{std::string(url), std::string(user)});
        if (found == cache.end()) return nullptr;
        return found->second;
    });
}

}  // namespace tavrin
