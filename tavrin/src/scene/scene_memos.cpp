// What the views show as memos over the scene: the selected view's rows, shared by
// the list, its count, its selection and every row's actions; the smart views'
// counts, the tags and lists for the sidebar, the parent choices and the tasks'
// steps for the editor.
//
// Each memo keeps what it built and the place in the change record it built it
// at. When only documents changed, and the record says which, it follows those
// alone: the rows take out and put in the changed documents' keys, the counts
// subtract and add their memberships, the tags rebuild only when a changed
// document's tags changed, and the lists, groups and steps take in their changed
// ones, from which the sidebar's lists, the parent choices and the steps are made
// without passing over the tasks and notes. Anything else (another view, search,
// date, order or language, a gap in the record, a list changed, which moves its
// tasks in and out of the inbox) rebuilds from the whole map, as the first run does.
#include <algorithm>
#include <array>

#include "tavrin/catalog.hpp"
#include "tavrin/model/views.hpp"
#include "tavrin/navigation/vocabulary.hpp"
#include "tavrin/scene/scene.hpp"
#include "yat/localization/translate.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/write_stamp.hpp"

namespace tavrin {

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

// Shared values compared by what they hold: an equal value keeps the memo's old
// one, so its readers do not run again.
constexpr auto same_value = [](const auto& a, const auto& b) { return a == b || (a && b && *a == *b); };

// ---- The rows --------------------------------------------------------------------------

struct RowsInputs {
    std::string view;
    std::string today;
    std::string needle;
    SortOrder order = SortOrder::Focus;
    UntitledTitles untitled;
    bool operator==(const RowsInputs&) const = default;
};

// Where the rows' inputs come from: read tracked by the rows, and untracked by the
// start's pass when another memo runs first.
struct RowsSources {
    yat::reactive::Signal<std::optional<std::string>> view;
    yat::reactive::Signal<std::string> search;
    yat::reactive::Signal<std::string> today;
    yat::reactive::Signal<SortOrder> sort;

    RowsInputs read() const {
        return {view.get().value_or(std::string()), today.get(), search_needle(search.get()), sort.get(),
                untitled_titles()};
    }
};

std::array<std::string_view, SmartView::count> smart_view_keys() {
    std::array<std::string_view, SmartView::count> views;
    for (std::size_t position = 0; position < SmartView::count; ++position) views[position] = SmartView::key(position);
    return views;
}

// The first runs of the rows, the counts, the tags and the lists, groups and
// steps would each pass over every document, tens of thousands at a start. The
// first of them to run makes one pass for the four (`start_views`) and leaves the
// others theirs. A part is taken only
// while the documents are those the pass read (by their write stamp, so the rows'
// views of the map's keys still hold) and the taker's inputs those it was made
// with; else the taker builds its own. Taken or refused, a part is dropped: any
// later rebuild is not the start's, and passes over the map itself.
class StartPass {
public:
    StartPass(yat::reactive::Signal<Documents> documents, RowsSources rows) : documents_(documents), rows_(rows) {}

    std::optional<std::vector<std::string_view>> take_ids(const Documents& map, const RowsInputs& in) {
        walk(map);
        return take(ids_, in == inputs_);
    }
    std::optional<std::vector<std::size_t>> take_counts(const Documents& map, std::string_view today) {
        walk(map);
        return take(counts_, today == inputs_.today);
    }
    std::optional<std::vector<std::string>> take_tags(const Documents& map) {
        walk(map);
        return take(tags_, true);
    }
    std::optional<std::vector<const Documents::value_type*>> take_lists_groups_steps(const Documents& map) {
        walk(map);
        return take(lists_groups_steps_, true);
    }

private:
    template <class T>
    std::optional<T> take(std::optional<T>& part, bool inputs_match) {
        std::optional<T> out;
        if (yat::reactive::write_stamp(documents_.key()) != stamp_) {
            // The documents moved on: no part is of use to anyone any more.
            counts_.reset();
            tags_.reset();
            ids_.reset();
            lists_groups_steps_.reset();
            return out;
        }
        if (inputs_match) out = std::move(part);
        part.reset();
        return out;
    }

    void walk(const Documents& map) {
        if (walked_) return;
        // Marked first: a pass that fails is not made again by the next taker.
        walked_ = true;
        stamp_ = yat::reactive::write_stamp(documents_.key());
        // Untracked: the memo running now depends on its own inputs only.
        inputs_ = yat::reactive::untrack([&] { return rows_.read(); });
        const std::array<std::string_view, SmartView::count> views = smart_view_keys();
        StartViews first = start_views(map, views, inputs_.today, inputs_.view, inputs_.needle, inputs_.order,
                                       inputs_.untitled);
        counts_ = std::move(first.counts);
        tags_ = std::move(first.tags);
        ids_ = std::move(first.ids);
        lists_groups_steps_ = std::move(first.lists_groups_steps);
    }

    yat::reactive::Signal<Documents> documents_;
    RowsSources rows_;
    bool walked_ = false;
    std::uint64_t stamp_ = 0;
    RowsInputs inputs_;
    std::optional<std::vector<std::size_t>> counts_;
    std::optional<std::vector<std::string>> tags_;
    std::optional<std::vector<std::string_view>> ids_;
    std::optional<std::vector<const Documents::value_type*>> lists_groups_steps_;
};

struct RowsState {
    bool valid = false;
    ChangeCursor cursor;
    RowsInputs inputs;
    std::shared_ptr<VisibleItems::Texts> texts;
    std::shared_ptr<const VisibleItems> items;
};

// Past this many changed documents one pass over the map costs no more.
constexpr std::size_t most_followed = 256;

void rebuild_rows(RowsState& state, const Documents& map, StartPass& start) {
    const RowsInputs& in = state.inputs;
    std::optional<std::vector<std::string_view>> ids = start.take_ids(map, in);
    if (!ids) ids = item_list_ids(map, in.view, in.today, in.needle, in.order, in.untitled);
    state.items = std::make_shared<const VisibleItems>(state.texts, *ids);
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
    std::vector<std::string_view> removed_ids;
    std::vector<ItemSortKey> added;
    for (const DocumentChange& change : changes) {
        if (moves_inbox(map, change)) return false;
        std::optional<ItemSortKey> before = key_of(change.before);
        std::optional<ItemSortKey> now = key_of(now_of(map, change));
        if (before == now) continue;
        if (before) {
            removed.emplace_back(0, std::move(*before));
            removed_ids.push_back(change.id);
        }
        if (now) added.push_back(std::move(*now));
    }
    if (removed.empty() && added.empty()) return true;
    const std::vector<std::optional<std::size_t>> found = rows.rows_of(removed_ids);
    for (std::size_t i = 0; i < removed.size(); ++i) {
        // A listed key the rows do not hold means they were not built from this map.
        if (!found[i]) return false;
        removed[i].first = *found[i];
    }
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

Memo<std::shared_ptr<const VisibleItems>> create_visible_items(const Scene& scene,
                                                               std::shared_ptr<VisibleItems::Texts> texts,
                                                               RowsSources sources, std::shared_ptr<StartPass> start) {
    auto state = std::make_shared<RowsState>();
    state->texts = std::move(texts);
    auto build = [documents = scene.documents, sources, changes = scene.changes, state, start] {
        RowsInputs in = sources.read();
        std::optional<std::vector<DocumentChange>> changed = state->cursor.advance(changes.get(), documents.key());
        return documents.with([&](const Documents& map) {
            const bool follow = state->valid && changed && state->inputs == in;
            // Invalid until the rows are whole again: a failure midway rebuilds next time.
            state->valid = false;
            if (!follow || !follow_rows(*state, map, *changed)) {
                state->inputs = std::move(in);
                rebuild_rows(*state, map, *start);
            }
            state->valid = true;
            return state->items;
        });
    };
    // Equal rows keep the old value, so a change that leaves the order as it was
    // re-runs none of the list's readers.
    return yat::reactive::create_memo(std::move(build), same_value);
}

// ---- The smart views' counts -----------------------------------------------------------

struct CountsState {
    bool valid = false;
    ChangeCursor cursor;
    std::string today;
    std::vector<std::size_t> counts;
};

Memo<std::vector<std::size_t>> create_smart_view_counts(const Scene& scene, std::shared_ptr<StartPass> start) {
    auto state = std::make_shared<CountsState>();
    return yat::reactive::create_memo([documents = scene.documents, today = scene.today, changes = scene.changes,
                                       state, start] {
        const std::array<std::string_view, SmartView::count> views = smart_view_keys();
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
                std::optional<std::vector<std::size_t>> counts = start->take_counts(map, date);
                state->counts = counts ? std::move(*counts) : view_counts(map, views, date);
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

Memo<std::vector<std::string>> create_tag_names(const Scene& scene, std::shared_ptr<StartPass> start) {
    auto in_use = [](const Document* document) {
        return document ? tags_in_use(*document) : std::vector<std::string>();
    };
    auto build = [start = std::move(start)](const Documents& map, bool) {
        std::optional<std::vector<std::string>> tags = start->take_tags(map);
        return tags ? std::move(*tags) : tag_names(map);
    };
    return create_followed_memo(
        scene, [] { return true; }, std::move(build),
        [in_use](const Document* before, const Document* now) { return in_use(before) != in_use(now); });
}

bool of_lists_groups_steps(const Document* document) {
    return document &&
           (document->kind == Kind::List || document->kind == Kind::Group || document->kind == Kind::Step);
}

Memo<std::shared_ptr<const Documents>> create_lists_groups_steps(const Scene& scene, std::shared_ptr<StartPass> start) {
    struct State {
        bool valid = false;
        ChangeCursor cursor;
        std::shared_ptr<const Documents> few;
    };
    auto state = std::make_shared<State>();
    return yat::reactive::create_memo([documents = scene.documents, changes = scene.changes, state, start] {
        std::optional<std::vector<DocumentChange>> changed = state->cursor.advance(changes.get(), documents.key());
        return documents.with([&](const Documents& map) {
            const bool follow = state->valid && changed && changed->size() <= most_followed;
            state->valid = false;
            if (follow) {
                // Copied at the first change that is one of them; a task's or a note's
                // change leaves the same map, so no reader runs again.
                std::optional<Documents> next;
                for (const DocumentChange& change : *changed) {
                    const Document* now = now_of(map, change);
                    if (!of_lists_groups_steps(change.before) && !of_lists_groups_steps(now)) continue;
                    if (!next) next = *state->few;
                    if (of_lists_groups_steps(now)) {
                        next->insert_or_assign(std::string(change.id), *now);
                    } else if (auto it = next->find(change.id); it != next->end()) {
                        next->erase(it);
                    }
                }
                if (next) state->few = std::make_shared<const Documents>(std::move(*next));
            } else {
                Documents few;
                if (std::optional<std::vector<const Documents::value_type*>> found = start->take_lists_groups_steps(map))
                    for (const Documents::value_type* entry : *found) few.emplace_hint(few.end(), *entry);
                else
                    for (const auto& [id, document] : map)
                        if (of_lists_groups_steps(&document)) few.emplace_hint(few.end(), id, document);
                state->few = std::make_shared<const Documents>(std::move(few));
            }
            state->valid = true;
            return state->few;
        });
    });
}

Memo<std::vector<ListEntry>> create_lists(const Scene& scene) {
    return yat::reactive::create_memo([few = scene.lists_groups_steps] {
        const std::string heading = yat::localization::translate(key::lists);
        const UntitledTitles untitled = untitled_titles();
        const std::shared_ptr<const Documents> documents = few.get();
        std::vector<ListEntry> entries = list_entries(*documents, heading, untitled);
        std::ranges::sort(entries, list_entry_order);
        return entries;
    });
}

Memo<std::vector<ParentChoice>> create_choices(const Scene& scene, Kind kind) {
    return yat::reactive::create_memo([few = scene.lists_groups_steps, kind] {
        const UntitledTitles untitled = untitled_titles();
        return parent_choices(*few.get(), kind, untitled);
    });
}

Memo<std::shared_ptr<const TextMap<std::vector<std::string>>>> create_steps(const Scene& scene) {
    // Equal steps keep the old value: a list's change leaves the editor's steps be.
    return yat::reactive::create_memo(
        [few = scene.lists_groups_steps] {
            return std::make_shared<const TextMap<std::vector<std::string>>>(steps_by_task(*few.get()));
        },
        same_value);
}

}  // namespace

void create_scene_memos(Scene& scene) {
    auto texts = std::make_shared<VisibleItems::Texts>();
    scene.listed_texts = texts;
    const RowsSources sources{scene.view, scene.search, scene.today, scene.sort};
    auto start = std::make_shared<StartPass>(scene.documents, sources);
    scene.listed = create_visible_items(scene, std::move(texts), sources, start);
    scene.smart_view_counts = create_smart_view_counts(scene, start);
    scene.tags = create_tag_names(scene, start);
    scene.lists_groups_steps = create_lists_groups_steps(scene, std::move(start));
    scene.lists = create_lists(scene);
    scene.list_choices = create_choices(scene, Kind::List);
    scene.group_choices = create_choices(scene, Kind::Group);
    scene.steps = create_steps(scene);
}

std::shared_ptr<const VisibleItems> Scene::visible_items() const { return listed.get(); }

}  // namespace tavrin
