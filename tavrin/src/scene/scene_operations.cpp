// The scene's state-changing operations: each document change is one store
// transaction, mirrored into `documents` once committed.
#include <algorithm>

#include <fmt/format.h>

#include "tavrin/catalog.hpp"
#include "tavrin/navigation/vocabulary.hpp"
#include "tavrin/scene/held_edit.hpp"
#include "tavrin/model/views.hpp"
#include "tavrin/scene/scene.hpp"
#include "yat/base/log.hpp"
#include "yat/base/try.hpp"
#include "yat/localization/translate.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/spec/date.hpp"

namespace tavrin {

namespace {

// Views that hold no new item: a task or note made there lands in the inbox.
bool view_keeps_no_new_item(std::string_view view, Kind kind) {
    // An empty name, which new_item_in_view passes when no view is selected, counts as such a view
    // too. In "notes" the kind decides: a note stays there, a task does not.
    return view.empty() || view == "trash" || view == "servers" || view == "organize" || view == "completed" ||
           (view == "notes" && kind == Kind::Task);
}

}  // namespace

StoreResult<Scene> build_scene(PlannerStore store) {
    // Both loads read through `store`, so they come before it is moved into the scene's shared
    // pointer.
    Documents documents = YAT_TRY(load_documents(store.database()));
    std::vector<Server> servers = YAT_TRY(load_servers(store.database()));
    using yat::reactive::create_signal;
    Scene scene;
    scene.owner = yat::reactive::current_owner();
    scene.store = create_signal(std::make_shared<PlannerStore>(std::move(store)));
    scene.documents = create_signal(std::move(documents));
    scene.view = create_signal(std::optional<std::string>("inbox"));
    scene.selected = create_signal(std::optional<std::string>());
    scene.search = create_signal(std::string());
    scene.notice = create_signal(std::string());
    scene.today = create_signal(yat::spec::today().fmt());
    scene.servers = create_signal(std::move(servers));
    scene.syncing = create_signal(false);
    scene.passwords = create_signal(PasswordCache());
    scene.pending_sync = create_signal(false);
    scene.sync_status = create_signal(std::string());
    scene.sort = create_signal(SortOrder::Focus);
    scene.changes = std::make_shared<DocumentChanges>();
    hold_edits_of(scene);
    create_scene_memos(scene);
    return scene;
}

// Gives the id of the list that the view names. A view that is no document, a document of another
// kind and a list in the trash all give an empty string, which create_item takes as no parent.
std::string parent_for_view(const Documents& documents, std::string_view view) {
    auto it = documents.find(view);
    if (it == documents.end() || it->second.kind != Kind::List || it->second.value("trash") == "1") return {};
    return it->second.id;
}

// A held field goes to hold_edit, whose result is returned; other fields are committed here at
// once. Those first write out an edit still being held, so that the store gets the changes in the
// order they were made. A refused commit leaves `documents` as it was.
bool Scene::edit(std::string_view id, std::string_view field, std::string value) const {
    if (held && held_field(field)) return hold_edit(*this, id, field, std::move(value));
    (void)write_held_edit();
    const std::shared_ptr<PlannerStore> planner = store.get_untracked();
    auto committed = planner->apply_edit(id, {FieldChange{std::string(field), std::move(value)}});
    if (!committed) {
        // The store's own message is not for the user, but it is what tells a full
        // disk from a refused value or a locked file.
        YAT_LOG(warn, "tavrin::scene", "an edit of {} was not saved: {}", id, committed.error().display());
        notice.set(yat::localization::translate(key::edit_failed));
        return false;
    }
    put_document(std::move(*committed));
    // Raised even when nothing changed: the sync loop only looks, it never compares.
    pending_sync.set(true);
    notice.set(std::string());
    return true;
}

std::optional<std::string> Scene::create_item(Kind kind, std::string title, std::string_view parent) const {
    const std::string selected_view = view.get_untracked().value_or(std::string());
    std::vector<FieldChange> fields;
    fields.push_back({"title", std::move(title)});
    if (kind == Kind::Step) {
        // The clock value is raised to zero before the cast, as a negative one would wrap: -5
        // would become 18446744073709551611, while here it gives 0.
        const auto now = static_cast<std::uint64_t>(std::max<std::int64_t>(0, yat::spec::now_unix_millis()));
        const std::uint64_t created = new_step_created(*lists_groups_steps.get_untracked(), parent, now);
        fields.push_back({"created", fmt::format("{}", created)});
    }
    if (!parent.empty()) fields.push_back({"parent", std::string(parent)});
    // A task or note takes on the field that goes with the selected view: in "starred" it gets
    // `star` set to 1, in "tag:home" a field named "tag:home" set to 1. Other kinds skip this.
    if (kind == Kind::Task || kind == Kind::Note) {
        if (selected_view == "planned") fields.push_back({"due", today.get_untracked()});
        else if (selected_view == "starred") fields.push_back({"star", "1"});
        else if (selected_view == "today") fields.push_back({"day", today.get_untracked()});
        else if (selected_view.size() >= 4 && selected_view.starts_with("tag:")) fields.push_back({selected_view, "1"});
    }
    (void)write_held_edit();
    const std::shared_ptr<PlannerStore> planner = store.get_untracked();
    auto created = planner->create_item(kind, fields);
    if (!created) {
        YAT_LOG(warn, "tavrin::scene", "a new item was not saved: {}", created.error().display());
        notice.set(yat::localization::translate(key::edit_failed));
        return std::nullopt;
    }
    // The id is copied out first because the next line moves the document away.
    std::string id = created->id;
    put_document(std::move(*created));
    pending_sync.set(true);
    notice.set(std::string());
    return id;
}

bool Scene::new_item_in_view(Kind kind, std::string title) const {
    const std::string current = view.get_untracked().value_or(std::string());
    const std::string parent =
        documents.with_untracked([&](const Documents& map) { return parent_for_view(map, current); });
    // The item is created before search, view and selection are touched, so a failure leaves them
    // as they were. From "trash", success turns the view to the inbox and selects the new id.
    std::optional<std::string> id = create_item(kind, std::move(title), parent);
    if (!id) return false;
    search.set(std::string());
    if (view_keeps_no_new_item(current, kind)) view.set(std::optional<std::string>("inbox"));
    selected.set(std::move(id));
    return true;
}

// Any value other than "1", an empty one included, counts as not done and becomes "1".
void Scene::toggle_done(Document document) const {
    (void)edit(document.id, "done", document.value("done") == "1" ? "0" : "1");
}

void Scene::select_view(std::optional<std::string> key) const {
    // Choosing the view already shown returns here and keeps its selection and search text.
    // Otherwise both are cleared before the view changes, so what reacts to the new view finds no
    // selection left from the old one.
    if (view.get_untracked() == key) return;
    selected.set(std::nullopt);
    search.set(std::string());
    view.set(std::move(key));
}

}  // namespace tavrin
