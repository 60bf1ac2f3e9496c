// What the views show as memos over the scene: the selected view's rows, shared by
// the list, its count, its selection and every row's actions; the smart views'
// counts, the tags and lists for the sidebar, the parent choices and the tasks'
// steps for the editor.
//
// Each memo keeps what it built and the place in the change record it built it
// at. When only documents changed, and the record says which, it follows those
// alone: the rows take out and put in the changed documents' keys, the counts
// subtract and add their memberships, and the rest rebuild only when a changed
// document is one they show. Anything else (another view, search, date, order or
// language, a gap in the record, a list changed, which moves its tasks in and out
// of the inbox) rebuilds from the whole map, as the first run does.
#include <algorithm>
#include <array>
#include <numeric>

#include "tavrin/catalog.hpp"
#include "tavrin/model/views.hpp"
#include "tavrin/navigation/vocabulary.hpp"
#include "tavrin/scene/scene.hpp"
#include "yat/localization/translate.hpp"

namespace tavrin {

VisibleItems::VisibleItems(std::vector<std::string> ids) : by_id_(ids.size()) {
    ids_.reserve(ids.size());
    for (std::string& id : ids) ids_.push_back(std::make_shared<const std::string>(std::move(id)));
    std::iota(by_id_.begin(), by_id_.end(), std::size_t{0});
    std::ranges::sort(by_id_, [&](std::size_t a, std::size_t b) { return *ids_[a] < *ids_[b]; });
}

VisibleItems::VisibleItems(const VisibleItems& from, std::span<const std::size_t> removed,
                           std::span<const std::pair<std::size_t, std::string>> inserted) {
    constexpr std::size_t gone = SIZE_MAX;
    const std::size_t size = from.ids_.size() - removed.size() + inserted.size();
    ids_.reserve(size);
    std::vector<std::size_t> row_after(from.ids_.size(), gone);  // old row -> new row
    auto next_removed = removed.begin();
    auto next_inserted = inserted.begin();
    std::size_t old_row = 0;
    while (ids_.size() < size) {
        if (next_inserted != inserted.end() && next_inserted->first == ids_.size()) {
            ids_.push_back(std::make_shared<const std::string>(next_inserted->second));
            ++next_inserted;
            continue;
        }
        if (next_removed != removed.end() && *next_removed == old_row) {
            ++next_removed;
        } else {
            row_after[old_row] = ids_.size();
            ids_.push_back(from.ids_[old_row]);
        }
        ++old_row;
    }
    by_id_.reserve(size);
    for (std::size_t row : from.by_id_)
        if (row_after[row] != gone) by_id_.push_back(row_after[row]);
    for (const auto& [row, id] : inserted) {
        auto at = std::ranges::lower_bound(by_id_, std::string_view(id), {},
                                           [&](std::size_t r) { return std::string_view(*ids_[r]); });
        by_id_.insert(at, row);
    }
}

std::optional<std::size_t> VisibleItems::row_of(std::string_view id) const {
    auto it = std::ranges::lower_bound(by_id_, id, {}, [&](std::size_t row) { return std::string_view(*ids_[row]); });
    if (it == by_id_.end() || *ids_[*it] != id) return std::nullopt;
    return *it;
}

bool VisibleItems::operator==(const VisibleItems& other) const {
    return std::ranges::equal(ids_, other.ids_, [](const Id& a, const Id& b) { return a == b || *a == *b; });
}

namespace {

using yat::reactive::Memo;

// The current document of a change; null when it is no longer stored.
const Document* now_of(const Documents& map, const DocumentChange& change) {
    auto it = map.find(change.id);
    return it == map.end() ? nullptr : &it->second;
}

bool is_kind(const Document* document, Kind kind) { return document && document->kind == kind; }

// A list's trash state decides whether its tasks are in the inbox.
bool moves_inbox(const Documents& map, const DocumentChange& change) {
    return is_kind(change.before, Kind::List) || is_kind(now_of(map, change), Kind::List);
}

// ---- The rows --------------------------------------------------------------------------

struct RowsInputs {
    std::string view;
    std::string today;
    std::string needle;
    SortOrder order = SortOrder::Focus;
    UntitledTitles untitled;
    bool operator==(const RowsInputs&) const = default;
};

struct RowsState {
    bool valid = false;
    ChangeCursor cursor;
    RowsInputs inputs;
    std::shared_ptr<const VisibleItems> items;
};

// Past this many changed documents one pass over the map costs no more.
constexpr std::size_t most_followed = 256;

void rebuild_rows(RowsState& state, const Documents& map) {
    const RowsInputs& in = state.inputs;
    std::vector<ItemSortKey> keys = item_list_keys(map, in.view, in.today, in.needle, in.order, in.untitled);
    std::vector<std::string> ids;
    ids.reserve(keys.size());
    for (ItemSortKey& key : keys) ids.push_back(std::move(key.id));
    state.items = std::make_shared<const VisibleItems>(std::move(ids));
}

// The rows with the changed documents taken out where they were and put in where
// their new keys go; false when the change is not one to follow, leaving the
// state as it was. No key is kept between runs: a row's key is made from its
// document when a search passes it, which gives the key it was listed by, as
// only the changed documents differ from then and those are searched by their old
// keys.
bool follow_rows(RowsState& state, const Documents& map, const std::vector<DocumentChange>& changes) {
    if (changes.size() > most_followed) return false;
    const RowsInputs& in = state.inputs;
    auto key_of = [&](const Document* document) -> std::optional<ItemSortKey> {
        if (!document) return std::nullopt;
        return item_list_key(*document, map, in.view, in.today, in.needle, in.order, in.untitled);
    };
    const VisibleItems& rows = *state.items;
    std::vector<std::pair<std::size_t, ItemSortKey>> removed;  // row, and the key it was listed by
    std::vector<ItemSortKey> added;
    for (const DocumentChange& change : changes) {
        if (moves_inbox(map, change)) return false;
        std::optional<ItemSortKey> before = key_of(change.before);
        std::optional<ItemSortKey> now = key_of(now_of(map, change));
        if (before == now) continue;
        if (before) {
            // A listed key the rows do not hold means they were not built from this map.
            const std::optional<std::size_t> row = rows.row_of(change.id);
            if (!row) return false;
            removed.emplace_back(*row, std::move(*before));
        }
        if (now) added.push_back(std::move(*now));
    }
    if (removed.empty() && added.empty()) return true;
    std::ranges::sort(removed, {}, &std::pair<std::size_t, ItemSortKey>::first);
    std::ranges::sort(added, item_key_order);
    std::vector<std::size_t> removed_rows;
    removed_rows.reserve(removed.size());
    for (const auto& [row, key] : removed) removed_rows.push_back(row);
    // The key a row was listed by: its old key for a changed one, else its document's.
    bool missing = false;
    auto listed_key = [&](std::size_t row) -> ItemSortKey {
        auto changed = std::ranges::lower_bound(removed_rows, row);
        if (changed != removed_rows.end() && *changed == row)
            return removed[static_cast<std::size_t>(changed - removed_rows.begin())].second;
        auto document = map.find(*rows.id_at(row));
        if (document == map.end()) {
            missing = true;
            return ItemSortKey{};
        }
        return item_sort_key(document->second, in.order, in.untitled);
    };
    // An added key's row: the kept rows before it, and the added keys before it.
    std::vector<std::pair<std::size_t, std::string>> inserted;
    inserted.reserve(added.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        std::size_t below = 0;
        for (std::size_t count = rows.size(); count > 0;) {
            const std::size_t half = count / 2;
            if (item_key_order(listed_key(below + half), added[i])) {
                below += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        if (missing) return false;
        const auto removed_below =
            static_cast<std::size_t>(std::ranges::lower_bound(removed_rows, below) - removed_rows.begin());
        inserted.emplace_back(below - removed_below + i, std::move(added[i].id));
    }
    state.items = std::make_shared<const VisibleItems>(rows, removed_rows, inserted);
    return true;
}

Memo<std::shared_ptr<const VisibleItems>> create_visible_items(const Scene& scene) {
    auto state = std::make_shared<RowsState>();
    auto build = [documents = scene.documents, view = scene.view, search = scene.search, today = scene.today,
                  sort = scene.sort, changes = scene.changes, state] {
        RowsInputs in{view.get().value_or(std::string()), today.get(), search_needle(search.get()), sort.get(),
                      untitled_titles()};
        std::optional<std::vector<DocumentChange>> changed = state->cursor.advance(changes.get(), documents.key());
        return documents.with([&](const Documents& map) {
            const bool follow = state->valid && changed && state->inputs == in;
            // Invalid until the rows are whole again: a failure midway rebuilds next time.
            state->valid = false;
            if (!follow || !follow_rows(*state, map, *changed)) {
                state->inputs = std::move(in);
                rebuild_rows(*state, map);
            }
            state->valid = true;
            return state->items;
        });
    };
    // Equal rows keep the old value, so a change that leaves the order as it was
    // re-runs none of the list's readers.
    auto same_rows = [](const std::shared_ptr<const VisibleItems>& a, const std::shared_ptr<const VisibleItems>& b) {
        return a == b || (a && b && *a == *b);
    };
    return yat::reactive::create_memo(std::move(build), std::move(same_rows));
}

// ---- The smart views' counts -----------------------------------------------------------

struct CountsState {
    bool valid = false;
    ChangeCursor cursor;
    std::string today;
    std::vector<std::size_t> counts;
};

Memo<std::vector<std::size_t>> create_smart_view_counts(const Scene& scene) {
    auto state = std::make_shared<CountsState>();
    return yat::reactive::create_memo([documents = scene.documents, today = scene.today, changes = scene.changes,
                                       state] {
        std::array<std::string_view, SmartView::count> views;
        for (std::size_t position = 0; position < SmartView::count; ++position) views[position] = SmartView::key(position);
        std::string date = today.get();
        std::optional<std::vector<DocumentChange>> changed = state->cursor.advance(changes.get(), documents.key());
        return documents.with([&](const Documents& map) {
            bool follow = state->valid && changed && state->today == date && changed->size() <= most_followed &&
                          std::ranges::none_of(*changed, [&](const DocumentChange& c) { return moves_inbox(map, c); });
            state->valid = false;
            if (follow) {
                for (const DocumentChange& change : *changed) {
                    const Document* now = now_of(map, change);
                    const std::uint32_t before = change.before ? view_memberships(*change.before, views, map, date) : 0;
                    const std::uint32_t after = now ? view_memberships(*now, views, map, date) : 0;
                    for (std::size_t position = 0; position < views.size(); ++position) {
                        const std::uint32_t bit = std::uint32_t{1} << position;
                        if ((before & bit) && !(after & bit)) --state->counts[position];
                        if (!(before & bit) && (after & bit)) ++state->counts[position];
                    }
                }
            } else {
                state->counts = view_counts(map, views, date);
                state->today = std::move(date);
            }
            state->valid = true;
            return state->counts;
        });
    });
}

// ---- The sidebar's collections and the parent choices -----------------------------------

// A memo of `build(map, inputs)` that keeps its value while only documents changed,
// the record says which, and none of them `touches(before, now)` it. `inputs()`
// makes the memo's other tracked reads; a change of what it answers rebuilds.
template <class Inputs, class Build, class Touches>
auto create_followed_memo(const Scene& scene, Inputs inputs, Build build, Touches touches) {
    using In = std::invoke_result_t<Inputs&>;
    using T = std::invoke_result_t<Build&, const Documents&, const In&>;
    struct State {
        bool valid = false;
        ChangeCursor cursor;
        std::optional<In> inputs;
        T value{};
    };
    auto state = std::make_shared<State>();
    return yat::reactive::create_memo([documents = scene.documents, changes = scene.changes, state,
                                       inputs = std::move(inputs), build = std::move(build),
                                       touches = std::move(touches)] {
        In in = inputs();
        std::optional<std::vector<DocumentChange>> changed = state->cursor.advance(changes.get(), documents.key());
        return documents.with([&](const Documents& map) {
            const bool keep = state->valid && changed && state->inputs == in &&
                              std::ranges::none_of(*changed, [&](const DocumentChange& c) {
                                  return touches(c.before, now_of(map, c));
                              });
            if (!keep) {
                state->valid = false;
                state->value = build(map, in);
                state->inputs = std::move(in);
                state->valid = true;
            }
            return state->value;
        });
    });
}

Memo<std::vector<std::string>> create_tag_names(const Scene& scene) {
    auto in_use = [](const Document* document) {
        return document ? tags_in_use(*document) : std::vector<std::string>();
    };
    return create_followed_memo(
        scene, [] { return true; }, [](const Documents& map, bool) { return tag_names(map); },
        [in_use](const Document* before, const Document* now) { return in_use(before) != in_use(now); });
}

struct ListsInputs {
    std::string heading;
    UntitledTitles untitled;
    bool operator==(const ListsInputs&) const = default;
};

Memo<std::vector<ListEntry>> create_lists(const Scene& scene) {
    return create_followed_memo(
        scene, [] { return ListsInputs{yat::localization::translate(key::lists), untitled_titles()}; },
        [](const Documents& map, const ListsInputs& in) {
            std::vector<ListEntry> entries = list_entries(map, in.heading, in.untitled);
            std::ranges::sort(entries, list_entry_order);
            return entries;
        },
        [](const Document* before, const Document* now) {
            return is_kind(before, Kind::List) || is_kind(before, Kind::Group) || is_kind(now, Kind::List) ||
                   is_kind(now, Kind::Group);
        });
}

Memo<std::vector<ParentChoice>> create_choices(const Scene& scene, Kind kind) {
    return create_followed_memo(
        scene, [] { return untitled_titles(); },
        [kind](const Documents& map, const UntitledTitles& untitled) { return parent_choices(map, kind, untitled); },
        [kind](const Document* before, const Document* now) { return is_kind(before, kind) || is_kind(now, kind); });
}

Memo<std::shared_ptr<const TextMap<std::vector<std::string>>>> create_steps(const Scene& scene) {
    return create_followed_memo(
        scene, [] { return true; },
        [](const Documents& map, bool) {
            return std::make_shared<const TextMap<std::vector<std::string>>>(steps_by_task(map));
        },
        [](const Document* before, const Document* now) { return is_kind(before, Kind::Step) || is_kind(now, Kind::Step); });
}

}  // namespace

void create_scene_memos(Scene& scene) {
    scene.listed = create_visible_items(scene);
    scene.smart_view_counts = create_smart_view_counts(scene);
    scene.tags = create_tag_names(scene);
    scene.lists = create_lists(scene);
    scene.list_choices = create_choices(scene, Kind::List);
    scene.group_choices = create_choices(scene, Kind::Group);
    scene.steps = create_steps(scene);
}

std::shared_ptr<const VisibleItems> Scene::visible_items() const { return listed.get(); }

}  // namespace tavrin
