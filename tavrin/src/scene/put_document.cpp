#include "tavrin/scene/scene.hpp"

namespace tavrin {

void Scene::put_document(Document document) const {
    const bool same = documents.with_untracked([&](const Documents& map) {
        auto it = map.find(document.id);
        return it != map.end() && it->second == document;
    });
    if (same) return;
    documents.update([&](Documents& map) {
        std::string id = document.id;
        map.insert_or_assign(std::move(id), std::move(document));
    });
}

}  // namespace tavrin
