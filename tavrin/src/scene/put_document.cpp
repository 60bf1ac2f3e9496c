/*
 * Stores one document in the scene's map and records what it replaced between the two write
 * stamps; an equal document writes nothing, so no reader runs again.
 */
#include "tavrin/scene/scene.hpp"
#include "yat/reactive/write_stamp.hpp"

namespace tavrin {

void Scene::put_document(Document document) const {
    const bool same = documents.with_untracked([&](const Documents& map) {
        auto it = map.find(document.id);
        return it != map.end() && it->second == document;
    });
    if (same) return;
    const std::uint64_t before = yat::reactive::write_stamp(documents.key());
    // Copied first: the update moves `document` away, and the record still needs its id.
    std::string id = document.id;
    std::optional<Document> replaced;
    documents.update([&](Documents& map) {
        auto [entry, added] = map.try_emplace(id);
        if (!added) replaced = std::move(entry->second);
        entry->second = std::move(document);
    });
    if (changes) changes->record(before, yat::reactive::write_stamp(documents.key()), std::move(id), std::move(replaced));
}

}  // namespace tavrin
