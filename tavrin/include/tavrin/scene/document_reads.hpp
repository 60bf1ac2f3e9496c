// The planner's reads of its scene: the field read behind every input bound to a
// document field, the lookups of one document, the collections the sidebar, the
// editor and the organize view list, the cells of an item row and the accounts.
//
// A tracked read subscribes the running effect to the whole `documents` map (or to
// the row's own document signal), not to one document: any write of the map re-runs
// it. The untracked forms take a value once (initial values, handlers). Nothing here
// writes a signal except `write_field`, which is one `Scene::edit`, and nothing
// fails on data: a missing document or field reads as the empty text, false,
// nothing or an empty list. UI thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrin/navigation/vocabulary.hpp"
#include "tavrin/scene/scene.hpp"
#include "yat/reactive/value_binding.hpp"
#include "yat/spec/date.hpp"

namespace tavrin {

enum class Tracking : std::uint8_t { tracked, untracked };

// An input control's view of one field of one document: the planner's kind of
// binding. `read` gets the stored text, none when the document or the field is
// missing; `write` gives the text to store for the control's value; `same`, when
// given, tells whether a stored text reads as a value without reading it into one.
// Setting is one `Scene::edit` and answers whether the store kept the value. Cheap
// to copy: two texts, the scene's handles and three plain functions.
template <class T>
class FieldBinding final : public yat::reactive::ValueBinding<T> {
public:
    using Read = T (*)(std::optional<std::string_view> stored);
    using Write = std::string (*)(T value);
    using Same = bool (*)(std::optional<std::string_view> stored, const T& value);

    FieldBinding(Scene scene_, std::string_view document_id_, std::string_view field_, Read read_, Write write_,
                 Same same_ = nullptr)
        : document_id(document_id_), field(field_), scene(std::move(scene_)), read(read_), write(write_), same(same_) {}

    // Read where the text lies: a note's text is copied once, into the value.
    T get() const override { return scene.documents.with([&](const Documents& map) { return read(stored(map)); }); }
    T get_untracked() const override {
        return scene.documents.with_untracked([&](const Documents& map) { return read(stored(map)); });
    }
    bool set(T value) const override { return scene.edit(document_id, field, write(std::move(value))); }
    // A note's text is compared where it lies, at each key.
    bool holds(const T& value) const override {
        if (same == nullptr) return yat::reactive::ValueBinding<T>::holds(value);
        return scene.documents.with([&](const Documents& map) { return same(stored(map), value); });
    }

    std::string document_id;
    std::string field;
    Scene scene;
    Read read = nullptr;
    Write write = nullptr;
    Same same = nullptr;

private:
    std::optional<std::string_view> stored(const Documents& map) const {
        auto document = map.find(document_id);
        if (document == map.end() || !document->second.fields.contains(field)) return std::nullopt;
        return document->second.value(field);
    }
};

// Flags are stored as text: exactly "1" is set.
bool flag_from_text(std::string_view text) noexcept;
std::string flag_to_text(bool flag);
std::string text_identity(std::string text) noexcept;
// A colour name as stored; none or empty reads as "iris".
std::string colour_from_text(std::optional<std::string_view> stored);
// A stored date; none, empty or a text that names no date reads as 1970-01-01.
yat::spec::Date date_from_text(std::optional<std::string_view> stored);
std::string date_to_text(yat::spec::Date date);

FieldBinding<bool> bool_field(const Scene& scene, std::string_view id, std::string_view field);
FieldBinding<std::string> text_field(const Scene& scene, std::string_view id, std::string_view field);
FieldBinding<std::string> colour_field(const Scene& scene, std::string_view id, std::string_view field);
FieldBinding<yat::spec::Date> date_field(const Scene& scene, std::string_view id, std::string_view field);
// A picker's view of a text field: always a key (the stored text, "iris" for a
// colour); choosing none writes nothing the store keeps.
FieldBinding<std::optional<std::string>> choice_field(const Scene& scene, std::string_view id, std::string_view field);
FieldBinding<std::optional<std::string>> colour_choice_field(const Scene& scene, std::string_view id,
                                                             std::string_view field);

// A binding cell holding a copy of the field binding, owned by the current owner.
template <class T>
yat::reactive::BindingCell<T> field_cell(FieldBinding<T> binding) {
    return yat::reactive::make_binding_cell<T>(std::make_shared<FieldBinding<T>>(std::move(binding)));
}

template <class T>
T read_field(const FieldBinding<T>& binding, Tracking tracking = Tracking::tracked) {
    return tracking == Tracking::tracked ? binding.get() : binding.get_untracked();
}

// Formats the control's value and writes it; answers whether it was committed.
template <class T>
bool write_field(const FieldBinding<T>& binding, T value) {
    return binding.set(std::move(value));
}

// ---- One document ---------------------------------------------------------------------

// Untracked: whether the id names a task.
bool is_task(const Scene& scene, std::string_view id);
// The display title of the id's document; none when absent.
std::optional<std::string> title_of(const Scene& scene, std::string_view id);
// The selected item's display title, else the localized "details".
std::string detail_title(const Scene& scene);
// Of the document `item` names (the editor's item id, read tracked):
bool item_in_trash(const Scene& scene, const yat::reactive::Signal<std::string>& item);
std::vector<std::string> item_tags(const Scene& scene, const yat::reactive::Signal<std::string>& item);
// The field's current values over every device, distinct, in byte order.
std::vector<std::string> item_values(const Scene& scene, const yat::reactive::Signal<std::string>& item,
                                     std::string_view field);
bool item_has_versions(const Scene& scene, const yat::reactive::Signal<std::string>& item, std::string_view field);

// ---- Collections ----------------------------------------------------------------------

// The live steps of the editor's item, in step order.
std::vector<std::string> item_steps(const Scene& scene, const yat::reactive::Signal<std::string>& item);
std::vector<std::string> sidebar_tag_names(const Scene& scene);

// A list of the sidebar; `section` (group id, group title) marks the first list of
// each group run.
struct SidebarList {
    ListEntry entry;
    std::optional<std::pair<std::string, std::string>> section;
    bool operator==(const SidebarList&) const = default;
};
std::vector<SidebarList> sidebar_lists(const Scene& scene);

// The live documents of a kind with their display titles, in id order.
std::vector<ParentChoice> kind_choices(const Scene& scene, Kind kind);
// Every document of a kind: those outside the trash first, each part in id order.
std::vector<KindEntry> kind_members(const Scene& scene, Kind kind);
// How many documents the view shows today.
std::size_t view_count(const Scene& scene, std::string_view view);

// ---- Item rows ------------------------------------------------------------------------

using RowDocument = yat::reactive::Signal<Document>;

Color row_tint(const RowDocument& row);
std::string row_title(const RowDocument& row);
bool row_done(const RowDocument& row);
bool row_is_task(const RowDocument& row);
bool row_starred(const RowDocument& row);
// "Overdue · date" while the due date has passed and the item is not done, else
// "Due date"; none without a due date. Reads the scene's today tracked.
std::optional<std::string> due_label(const Scene& scene, const Document& document);
std::optional<std::string> row_due_label(const Scene& scene, const RowDocument& row);

// ---- Accounts -------------------------------------------------------------------------

bool servers_empty(const Scene& scene, Tracking tracking = Tracking::tracked);
// Untracked: the password remembered for the account; null when none.
std::shared_ptr<const yat::SecretText> password_for(const Scene& scene, std::string_view url, std::string_view user);

}  // namespace tavrin
