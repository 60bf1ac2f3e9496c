#include "tavrin/scene/held_edit.hpp"

#include <cstdint>
#include <utility>

#include "tavrin/catalog.hpp"
#include "tavrin/scene/scene.hpp"
#include "yat/base/log.hpp"
#include "yat/localization/translate.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/reactive/scope.hpp"

namespace tavrin {

namespace {

// How long after the first key of a run the run's text is written: a few keys
// of quick typing, and far longer than a frame.
constexpr std::uint32_t kHeldWriteDelayMs = 400;

// What the held text's write tells when the store refuses it, or when the text
// is refused before it is held.
void tell_refusal(const Scene& scene, std::string_view id, std::string_view why) {
    YAT_LOG(warn, "tavrin::scene", "an edit of {} was not saved: {}", id, why);
    scene.notice.set(yat::localization::translate(key::edit_failed));
}

// A copy of `base` for a key's text `value` of `field`, left without the
// field's old texts, which the key's write replaces: a long note is not copied
// at each key only to be thrown away. A write keeps the field as it is when its
// one text is the value: the copy then holds the value in its place, as the
// base does.
Document without_held_texts(Document& base, std::string_view field, std::string_view value) {
    const auto slot = base.fields.find(field);
    if (slot == base.fields.end()) return base;
    TextMap<std::string> texts = std::move(slot->second.tips);
    Document copy = base;
    slot->second.tips = std::move(texts);
    const TextMap<std::string>& tips = slot->second.tips;
    // A write reads the field's counters alone, kept whole in the copy.
    if (tips.size() == 1 && tips.begin()->second == value)
        copy.fields.find(field)->second.tips.emplace(tips.begin()->first, std::string(value));
    return copy;
}

}  // namespace

bool held_field(std::string_view field) noexcept { return field == "body"; }

void hold_edits_of(Scene& scene) {
    scene.held = std::make_shared<HeldEdit>();
    // The scene's signals are gone by the time its owner's cleanups run: the
    // store alone takes the text, and nobody is left to be told of a refusal.
    yat::reactive::on_cleanup([held = scene.held, store = scene.store.get_untracked()] {
        if (!held->base) return;
        const std::string id = held->base->id;
        auto committed = store->apply_edit(id, {FieldChange{held->field, std::move(held->value)}});
        held->base.reset();
        if (!committed) YAT_LOG(warn, "tavrin::scene", "an edit of {} was not saved: {}", id, committed.error().display());
    });
}

bool hold_edit(const Scene& scene, std::string_view id, std::string_view field, std::string value) {
    HeldEdit& held = *scene.held;
    if (held.base && (held.base->id != id || held.field != field)) (void)scene.write_held_edit();
    if (!held.base) {
        held.base = scene.documents.with_untracked([&](const Documents& map) -> std::optional<Document> {
            auto found = map.find(id);
            if (found == map.end()) return std::nullopt;
            return found->second;
        });
        if (!held.base) {
            tell_refusal(scene, id, "planner.item_missing");
            return false;
        }
        held.field = std::string(field);
    }
    // As the store's write will set it, from the same document: refused here
    // exactly when it would be refused there.
    Document shown = without_held_texts(*held.base, field, value);
    if (shown.take_field(scene.store.get_untracked()->actor(), field, std::move(value))) {
        tell_refusal(scene, id, "planner.invalid_document");
        return false;
    }
    // The text the write will take is copied into the last key's buffer: a new
    // one of a long note's size costs as much again in fresh pages.
    held.value.assign(shown.value(field));
    scene.put_document(std::move(shown));
    scene.notice.set(std::string());
    if (!held.posted) {
        held.posted = true;
        // Later than the frame this key changed, which waits for work posted
        // before it; the keys typed meanwhile join the write.
        yat::reactive::post_delayed(kHeldWriteDelayMs, [scene] {
            scene.held->posted = false;
            (void)scene.write_held_edit();
        });
    }
    return true;
}

bool Scene::write_held_edit() const {
    if (!held || !held->base) return true;
    const std::string id = held->base->id;
    const std::string field = std::exchange(held->field, std::string());
    // Copied, the buffer kept: the next run's first key then writes into pages
    // it has, and a long note's fresh ones are faulted in here, off the key's path.
    std::string value = held->value;
    held->value.clear();
    held->base.reset();
    const std::shared_ptr<PlannerStore> planner = store.get_untracked();
    auto committed = planner->apply_edit(id, {FieldChange{field, std::move(value)}});
    if (!committed) {
        tell_refusal(*this, id, committed.error().display());
        // `documents` showed the text as kept: it shows what the store keeps again.
        if (auto stored = planner->read_document(id); stored && *stored) put_document(std::move(**stored));
        return false;
    }
    put_document(std::move(*committed));
    pending_sync.set(true);
    return true;
}

}  // namespace tavrin
