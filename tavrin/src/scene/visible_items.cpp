// What the views show as memos over the scene: the selected view's rows, shared by
// the list, its count, its selection and every row's actions, and the smart views'
// counts for the sidebar, each built once per change.
#include <algorithm>
#include <array>
#include <numeric>

#include "tavrin/model/views.hpp"
#include "tavrin/navigation/vocabulary.hpp"
#include "tavrin/scene/scene.hpp"

namespace tavrin {

VisibleItems::VisibleItems(std::vector<std::string> ids) : ids_(std::move(ids)), by_id_(ids_.size()) {
    std::iota(by_id_.begin(), by_id_.end(), std::size_t{0});
    std::ranges::sort(by_id_, [&](std::size_t a, std::size_t b) { return ids_[a] < ids_[b]; });
}

std::optional<std::size_t> VisibleItems::row_of(std::string_view id) const {
    auto it = std::ranges::lower_bound(by_id_, id, {}, [&](std::size_t row) { return std::string_view(ids_[row]); });
    if (it == by_id_.end() || ids_[*it] != id) return std::nullopt;
    return *it;
}

yat::reactive::Memo<std::shared_ptr<const VisibleItems>> create_visible_items(const Scene& scene) {
    auto build = [documents = scene.documents, view = scene.view, search = scene.search, today = scene.today,
                  sort = scene.sort] {
        const std::string current = view.get().value_or(std::string());
        const std::string text = search.get();
        const std::string date = today.get();
        const SortOrder order = sort.get();
        const UntitledTitles untitled = untitled_titles();
        return std::make_shared<const VisibleItems>(documents.with(
            [&](const Documents& map) { return item_list(map, current, date, text, order, untitled); }));
    };
    // Equal rows keep the old value, so a change that leaves the order as it was
    // re-runs none of the list's readers.
    auto same_rows = [](const std::shared_ptr<const VisibleItems>& a, const std::shared_ptr<const VisibleItems>& b) {
        return a && b && *a == *b;
    };
    return yat::reactive::create_memo(std::move(build), std::move(same_rows));
}

yat::reactive::Memo<std::vector<std::size_t>> create_smart_view_counts(const Scene& scene) {
    return yat::reactive::create_memo([documents = scene.documents, today = scene.today] {
        std::array<std::string_view, SmartView::count> views;
        for (std::size_t position = 0; position < SmartView::count; ++position) views[position] = SmartView::key(position);
        const std::string date = today.get();
        return documents.with([&](const Documents& map) { return view_counts(map, views, date); });
    });
}

std::shared_ptr<const VisibleItems> Scene::visible_items() const { return listed.get(); }

}  // namespace tavrin
