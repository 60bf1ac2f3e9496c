// The scene's memos follow edits by the changed documents alone; whatever the edits,
// each must hold what a pass over the whole map gives.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store_fixture.hpp"
#include "tavrin/catalog.hpp"
#include "tavrin/model/views.hpp"
#include "tavrin/navigation/vocabulary.hpp"
#include "tavrin/scene/document_reads.hpp"
#include "tavrin/scene/scene.hpp"
#include "yat/base/panic.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace tavrin {
namespace {
// Apart from the other tests' names: the test files may be built as one unit.
namespace scene_memos {

enum class Step : int {
    create_task, create_note, create_list, create_group, create_step, complete, move, tag, trash, restore, title, star, due,
    day, change_list, change_group, select_view, sort, search, write_directly, burst, count
};

struct Op {
    int step;
    int target;
    int value;
};

void showValue(const Op& op, std::ostream& os) { os << "step " << op.step << " on " << op.target << " with " << op.value; }

const std::array<const char*, 7> titles{"", " ", "apple", "Apple", "banana", "apple", "Zucchini"};
const std::array<const char*, 4> dates{"", "2024-05-01", "2024-05-10", "2024-06-01"};
const std::array<const char*, 3> tag_fields{"tag:a", "tag:b", "tag:c"};
const std::array<const char*, 4> searches{"", "a", "B", "tag"};
const std::array<const char*, 9> smart_views{"inbox", "all", "today", "planned", "starred",
                                             "completed", "trash", "notes", "tag:a"};

template <class T>
const T& pick(const std::vector<T>& from, int at) {
    return from[static_cast<std::size_t>(at) % from.size()];
}
template <class T, std::size_t N>
const T& pick(const std::array<T, N>& from, int at) {
    return from[static_cast<std::size_t>(at) % N];
}

class SceneMemosTest : public yat::reactive::testing::LoopTest {
public:
    testing::PlannerFiles files;
};

// The planner's documents grown and edited by `ops`, with the ids it made.
struct Planner {
    Scene scene;
    std::vector<std::string> items, lists, groups, steps;
    int written = 0;

    void create(Kind kind, int title, std::string parent) {
        auto id = scene.create_item(kind, pick(titles, title), parent);
        RC_ASSERT(id.has_value());
        (kind == Kind::List ? lists : kind == Kind::Group ? groups : kind == Kind::Step ? steps : items).push_back(*id);
    }
    void edit(const std::vector<std::string>& ids, int target, const char* field, std::string value) {
        if (ids.empty()) return;
        // Some edits are refused (a note has no "done"): a refusal changes nothing.
        (void)scene.edit(pick(ids, target), field, std::move(value));
    }

    void apply(const Op& op) {
        const std::string none;
        switch (static_cast<Step>(op.step)) {
        case Step::create_task: return create(Kind::Task, op.value, lists.empty() || op.value % 2 ? none : pick(lists, op.target));
        case Step::create_note: return create(Kind::Note, op.value, none);
        case Step::create_list: return create(Kind::List, op.value, groups.empty() || op.value % 2 ? none : pick(groups, op.target));
        case Step::create_group: return create(Kind::Group, op.value, none);
        case Step::create_step:
            if (items.empty()) return;
            return create(Kind::Step, op.value, pick(items, op.target));
        case Step::complete: return edit(items, op.target, "done", op.value % 3 ? "1" : "0");
        case Step::move: return edit(items, op.target, "parent", lists.empty() || op.value % 3 == 0 ? none : pick(lists, op.value));
        case Step::tag: return edit(items, op.target, pick(tag_fields, op.value), op.value % 2 ? "1" : "0");
        case Step::trash: return edit(op.value % 4 ? items : steps, op.target, "trash", "1");
        case Step::restore: return edit(items, op.target, "trash", "0");
        case Step::title: return edit(items, op.target, "title", pick(titles, op.value));
        case Step::star: return edit(items, op.target, "star", op.value % 2 ? "1" : "0");
        case Step::due: return edit(items, op.target, "due", pick(dates, op.value));
        case Step::day: return edit(items, op.target, "day", op.value % 2 ? "2024-05-10" : "");
        case Step::change_list:
            if (op.value % 4 == 0) return edit(lists, op.target, "trash", op.value % 8 ? "1" : "0");
            if (op.value % 4 == 1) return edit(lists, op.target, "parent", groups.empty() ? none : pick(groups, op.value));
            return edit(lists, op.target, "title", pick(titles, op.value));
        case Step::change_group:
            return edit(groups, op.target, op.value % 2 ? "trash" : "title", op.value % 2 ? (op.value % 4 == 1 ? "1" : "0")
                                                                                        : pick(titles, op.value));
        case Step::select_view: {
            std::string view = op.value % 10 == 9 && !lists.empty() ? pick(lists, op.target) : pick(smart_views, op.value);
            return scene.select_view(std::move(view));
        }
        case Step::sort: return scene.sort.set(static_cast<SortOrder>(op.value % 3));
        case Step::search: return scene.search.set(pick(searches, op.value));
        case Step::write_directly: {
            // A write the change record does not see, as a test or a future caller
            // might make: the memos must notice the gap.
            if (items.empty()) return;
            const std::string& id = pick(items, op.target);
            scene.documents.update([&](Documents& map) {
                Document& document = map.at(id);
                (void)document.set_field("ffffffffffffffffffffffffffffffff", "title",
                                         "direct " + std::to_string(++written));
            });
            return;
        }
        case Step::burst:
            // Several writes between two reads.
            for (int i = 0; i < 3; ++i) apply(Op{(op.value + i * 7) % static_cast<int>(Step::select_view), op.target + i, op.value + i});
            return;
        case Step::count: return;
        }
    }

    // Every memo against the pass over the whole map it stands for.
    void check() const {
        const Documents map = scene.documents.get_untracked();
        const std::string view = scene.view.get_untracked().value_or(std::string());
        const std::string today = scene.today.get_untracked();
        const UntitledTitles untitled = untitled_titles();
        const std::shared_ptr<const VisibleItems> rows = scene.visible_items();
        const std::vector<std::string> expected =
            item_list(map, view, today, scene.search.get_untracked(), scene.sort.get_untracked(), untitled);
        RC_ASSERT(rows->size() == expected.size());
        for (std::size_t row = 0; row < expected.size(); ++row) RC_ASSERT(*rows->id_at(row) == expected[row]);
        for (std::size_t row = 0; row < expected.size(); ++row) RC_ASSERT(rows->row_of(expected[row]) == row);
        for (const auto& [id, document] : map)
            if (std::ranges::find(expected, id) == expected.end()) RC_ASSERT(!rows->row_of(id));
        // Asked all at once, listed or not, in the map's order.
        std::vector<std::string_view> asked;
        for (const auto& [id, document] : map) asked.push_back(id);
        const std::vector<std::optional<std::size_t>> found = rows->rows_of(asked);
        for (std::size_t i = 0; i < asked.size(); ++i) RC_ASSERT(found[i] == rows->row_of(asked[i]));

        std::array<std::string_view, SmartView::count> views;
        for (std::size_t position = 0; position < SmartView::count; ++position) views[position] = SmartView::key(position);
        RC_ASSERT(scene.smart_view_counts.get() == view_counts(map, views, today));
        RC_ASSERT(scene.tags.get() == tag_names(map));
        Documents few;
        for (const auto& [id, document] : map)
            if (document.kind == Kind::List || document.kind == Kind::Group || document.kind == Kind::Step)
                few.emplace(id, document);
        RC_ASSERT(*scene.lists_groups_steps.get() == few);
        std::vector<ListEntry> entries = list_entries(map, yat::localization::translate(key::lists), untitled);
        std::ranges::sort(entries, list_entry_order);
        RC_ASSERT(scene.lists.get() == entries);
        RC_ASSERT(scene.list_choices.get() == parent_choices(map, Kind::List, untitled));
        RC_ASSERT(scene.group_choices.get() == parent_choices(map, Kind::Group, untitled));
        const auto by_task = scene.steps.get();
        for (const std::string& item : items) {
            const auto found = by_task->find(item);
            RC_ASSERT((found == by_task->end() ? std::vector<std::string>() : found->second) == task_steps(map, item));
        }
    }
};

YAT_LOOP_TEST(SceneMemosTest, EveryEditLeavesTheMemosAsAWholePassWouldBuildThem) {
    yat::localization::install_app_catalog(app_base_locale, app_catalog_locales());
    int run = 0;
    const bool ok = rc::check("memos follow random edits", [&] {
        const auto ops = *rc::gen::container<std::vector<Op>>(rc::gen::construct<Op>(
            rc::gen::inRange(0, static_cast<int>(Step::count)), rc::gen::inRange(0, 64), rc::gen::inRange(0, 64)));
        const yat::reactive::ScopeKey owner = yat::reactive::create_child_scope();
        struct Dispose {
            yat::reactive::ScopeKey owner;
            ~Dispose() { yat::reactive::dispose_scope(owner); }
        } dispose{owner};
        // Each case on a file of its own, so a shrunk case replays from nothing.
        const std::string file = "planner-" + std::to_string(++run) + ".sqlite";
        auto scene = yat::reactive::with_owner(owner, [&] { return build_scene(self.files.open(file)); });
        RC_ASSERT(scene.has_value());
        scene->today.set("2024-05-10");
        Planner planner{*scene, {}, {}, {}, {}};
        planner.check();
        for (const Op& op : ops) {
            planner.apply(op);
            planner.check();
        }
        // A start on the file the edits left, whose memos' first runs share one pass
        // over it, made when the rows are first read; the date turns before the
        // others read theirs. Then an edit, which each follows on its own.
        auto again = yat::reactive::with_owner(owner, [&] { return build_scene(self.files.open(file)); });
        RC_ASSERT(again.has_value());
        RC_ASSERT(again->visible_items() != nullptr);
        again->today.set("2024-05-10");
        Planner started{*again, planner.items, planner.lists, planner.groups, planner.steps};
        started.check();
        if (!ops.empty()) {
            started.apply(ops.front());
            started.check();
        }
    });
    EXPECT_TRUE(ok);
    loop.run_pending();
}

// A task that an edit moves down the list is put in among the rows that stay: its
// new row counts no row taken out above it, its own old one included. Each case
// edits the tasks after the title order has listed them, so the rows follow the
// edits rather than being built again.
YAT_LOOP_TEST(SceneMemosTest, AFollowedInsertCountsTheRowsRemovedAboveIt) {
    yat::localization::install_app_catalog(app_base_locale, app_catalog_locales());
    struct Edit {
        int task;
        const char* field;
        const char* value;
    };
    struct Case {
        const char* name;
        std::vector<const char*> titles;
        std::vector<Edit> edits;  // made together, between two reads of the rows
        std::vector<const char*> listed;  // titles, in list order
    };
    const Case cases[] = {
        {"moved down past rows that stay", {"a", "b", "c", "d"}, {{0, "title", "bz"}}, {"b", "bz", "c", "d"}},
        {"moved to the end", {"a", "b", "c"}, {{0, "title", "z"}}, {"b", "c", "z"}},
        {"a row trashed above it too", {"a", "b", "c", "d", "e"}, {{0, "trash", "1"}, {1, "title", "dz"}},
         {"c", "d", "dz", "e"}},
        {"two moved down", {"a", "b", "c", "d"}, {{0, "title", "cz"}, {1, "title", "e"}}, {"c", "cz", "d", "e"}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Dispose {
            yat::reactive::ScopeKey owner;
            ~Dispose() { yat::reactive::dispose_scope(owner); }
        } dispose{yat::reactive::create_child_scope()};
        auto store = self.files.open("followed-" + std::to_string(++run) + ".sqlite");
        auto scene = yat::reactive::with_owner(dispose.owner, [&] { return build_scene(std::move(store)); });
        ASSERT_TRUE(scene.has_value());
        scene->select_view("all");
        scene->sort.set(SortOrder::Title);
        std::vector<std::string> tasks;
        for (const char* title : c.titles) tasks.push_back(scene->create_item(Kind::Task, title, "").value());
        ASSERT_EQ(scene->visible_items()->size(), c.titles.size());
        for (const Edit& edit : c.edits) ASSERT_TRUE(scene->edit(tasks[edit.task], edit.field, edit.value));
        std::shared_ptr<const VisibleItems> rows;
        try {
            rows = scene->visible_items();
        } catch (const yat::Panic& e) {
            ADD_FAILURE() << "the moved task's row counts the rows taken out above it: " << e.what();
            continue;
        }
        std::vector<std::string> listed;
        for (std::size_t row = 0; row < rows->size(); ++row)
            listed.push_back(title_of(*scene, *rows->id_at(row)).value_or("?"));
        EXPECT_EQ(listed, std::vector<std::string>(c.listed.begin(), c.listed.end()))
            << "the moved task's row counts the rows taken out above it";
    }
    // Changes the rows cannot reach are refused, not copied towards for ever.
    const auto texts = std::make_shared<VisibleItems::Texts>();
    const VisibleItems two(texts, {"a", "b"});
    const std::pair<std::size_t, std::string> past_the_end[] = {{3, "c"}};
    EXPECT_THROW((void)VisibleItems(two, {}, past_the_end), yat::Panic);
    // The first list, numbered without a look-up, is found by its texts, and a list
    // after it keeps their numbers.
    EXPECT_EQ(two.row_of("b"), 1u);
    EXPECT_EQ(texts->find("c"), std::nullopt);
    const VisibleItems three(texts, {"c", "b", "a"});
    EXPECT_EQ(three.ids(), (std::vector<VisibleItems::Id>{2, 1, 0}));
    EXPECT_EQ(*three.id_at(0), "c");
    EXPECT_EQ(two, VisibleItems(std::make_shared<VisibleItems::Texts>(), {"a", "b"}));
}

// The record answers only for an unbroken chain of the writes it saw; a span with a
// write it did not see, older than it keeps or running past its last, is answered
// with nothing, never with the changes recorded so far.
TEST(DocumentChangesTest, AnswersOnlyForAnUnbrokenChainOfRecordedWrites) {
    DocumentChanges changes;
    Document task;
    task.id = std::string(32, '1');
    changes.record(10, 11, task.id, std::nullopt);
    changes.record(11, 12, task.id, task);
    changes.record(13, 14, std::string(32, '2'), std::nullopt);
    struct Case {
        std::uint64_t from, to;
        std::optional<std::size_t> changed;  // none: the record cannot tell
    };
    const Case cases[] = {
        {10, 12, 1},  // one id written twice: once, as it was at 10 (absent)
        {11, 12, 1},
        {12, 12, 0},
        {12, 14, std::nullopt},  // 12 -> 13 was not recorded
        {13, 14, 1},
        {9, 11, std::nullopt},   // older than the record
        {10, 13, std::nullopt},  // ends between writes
        {13, 15, std::nullopt},  // runs past the last recorded write, which ends at 14
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        const auto got = changes.between(c.from, c.to);
        ASSERT_EQ(got.has_value(), c.changed.has_value())
            << (got ? "changes answered for a span the record cannot tell, where a reader must rebuild"
                    : "a rebuild asked for a span the record holds");
        if (got) {
            EXPECT_EQ(got->size(), *c.changed);
        }
    }
    const auto both = changes.between(10, 12);
    ASSERT_TRUE(both && both->size() == 1);
    EXPECT_EQ(both->front().before, nullptr);
    const auto second = changes.between(11, 12);
    ASSERT_TRUE(second && second->size() == 1);
    EXPECT_EQ(*second->front().before, task);
}

// Each key in a long note replaces the whole note: the record keeps the last of
// those it needs, not a thousand copies of the note.
TEST(DocumentChangesTest, KeepsTheReplacedTextsWithinItsBound) {
    DocumentChanges changes;
    Document note;
    note.id = std::string(32, '1');
    note.fields["body"].tips[std::string(32, 'a')] = std::string(DocumentChanges::kept_bytes / 8, 'n');
    constexpr std::uint64_t writes = 40;
    for (std::uint64_t stamp = 0; stamp < writes; ++stamp) changes.record(stamp, stamp + 1, note.id, note);
    EXPECT_FALSE(changes.between(0, writes)) << "the record still holds every copy of the note";
    const auto recent = changes.between(writes - 4, writes);
    ASSERT_TRUE(recent) << "the last writes were dropped with the old ones";
    ASSERT_EQ(recent->size(), 1u);
    EXPECT_EQ(*recent->front().before, note);
}

}  // namespace scene_memos
}  // namespace
}  // namespace tavrin
