// The scene's reads over a seeded documents map: one-document lookups, the
// collections and their orders, row cells and the remembered passwords.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "sync_fixture.hpp"
#include "tavrin/catalog.hpp"
#include "tavrin/scene/document_reads.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/reactive/effect.hpp"

namespace tavrin {
namespace {

using testing::id_of;
using testing::make_document;

// Owns the files and the device for the whole test, so both outlive the Scene that seeded() hands
// out by value.
class ReadsTest : public yat::reactive::testing::LoopTest {
public:
    // Declared before the device on purpose: members are destroyed in reverse order, so the device
    // goes first and the files it was opened from go last.
    testing::PlannerFiles files;
    std::optional<testing::Device> device;

    // A scene whose documents are exactly `documents`.
    Scene seeded(std::initializer_list<Document> documents) {
        // Needed before any read that resolves a catalogue text, such as the "Untitled note" title
        // or the due labels.
        yat::localization::install_app_catalog(app_base_locale, app_catalog_locales());
        device.emplace(files.open());
        // Built aside and set in one go, which replaces whatever map the device opened with. If
        // two documents share an id, the later one wins.
        Documents map;
        for (const Document& d : documents) map.insert_or_assign(d.id, d);
        device->scene.documents.set(std::move(map));
        return device->scene;
    }
};

// The field as a device stored it, past the write rules: values other devices or
// older versions may have written.
Document with_raw(Document document, const std::string& field, const std::string& value) {
    // Builds a register with a single value from one device and puts it in place of the whole
    // field, so values written earlier through make_document are gone. The seen entry is needed as
    // well, because a tip whose actor is not in seen makes a document malformed.
    Register reg;
    reg.seen.insert_or_assign(testing::actor_c, 1);
    reg.tips.insert_or_assign(testing::actor_c, value);
    document.fields.insert_or_assign(field, std::move(reg));
    return document;
}

// Also checks that row_of is the inverse of id_at for each row, so every test that compares an
// order through this helper covers the lookup by id too.
std::vector<std::string> ids_of(const std::shared_ptr<const VisibleItems>& listed) {
    std::vector<std::string> out;
    for (std::size_t row = 0; row < listed->size(); ++row) {
        out.push_back(*listed->id_at(row));
        EXPECT_EQ(listed->row_of(out.back()), row) << out.back();
    }
    return out;
}

// Document 6 is in the trash but would match both the title order and the search, so its absence
// from the results shows that the "all" view leaves trashed items out.
YAT_LOOP_TEST(ReadsTest, VisibleItemsFollowEachSortOrder) {
    // apple and Banana: the title order ignores case; equal titles fall back to the id.
    const Scene scene = self.seeded({
        make_document('1', Kind::Task, {{"title", "Banana"}}),
        make_document('2', Kind::Task, {{"title", "apple"}, {"due", "2025-01-02"}, {"star", "1"}}),
        make_document('3', Kind::Task, {{"title", "cherry"}, {"due", "2024-12-31"}, {"star", "1"}}),
        make_document('4', Kind::Task, {{"title", "date"}, {"due", "2024-05-10"}}),
        make_document('5', Kind::Task, {{"title", "Apple"}, {"star", "1"}}),
        make_document('6', Kind::Note, {{"title", "apple"}, {"trash", "1"}}),
    });
    scene.view.set("all");
    // Focus puts starred items first and sorts by due date within each part, undated last: 3
    // (2024-12-31), 2 (2025-01-02), 5 (no date), then the unstarred 4 (dated) and 1. Due sorts by
    // date alone, and the undated 5 and 1 follow in title order, Apple before Banana.
    const std::vector<std::pair<SortOrder, std::vector<char>>> cases = {
        {SortOrder::Focus, {'3', '2', '5', '4', '1'}},
        {SortOrder::Title, {'2', '5', '1', '3', '4'}},
        {SortOrder::Due, {'4', '3', '2', '5', '1'}},
    };
    for (const auto& [order, expected] : cases) {
        scene.sort.set(order);
        std::vector<std::string> ids;
        for (char c : expected) ids.push_back(id_of(c));
        EXPECT_EQ(ids_of(scene.visible_items()), ids) << int(order);
    }
    // The search text is trimmed and compared without regard to case, so it finds both "apple" and
    // "Apple".
    scene.search.set("  APPLE ");
    scene.sort.set(SortOrder::Title);
    EXPECT_EQ(ids_of(scene.visible_items()), (std::vector{id_of('2'), id_of('5')}));
}

// The rows are built once per change and shared: every reader gets the same list,
// a change that leaves the rows as they were keeps it, and a row is found by id.
YAT_LOOP_TEST(ReadsTest, VisibleItemsAreSharedUntilTheRowsChange) {
    const Scene scene = self.seeded({
        make_document('1', Kind::Task, {{"title", "Banana"}}),
        make_document('2', Kind::Task, {{"title", "apple"}}),
        make_document('3', Kind::Note, {{"title", "cherry"}, {"trash", "1"}}),
    });
    scene.view.set("all");
    scene.sort.set(SortOrder::Title);
    // Kept for the whole test. Comparing shared pointers compares addresses, and as long as this
    // one holds the old list alive, a rebuilt list cannot turn up at the same address.
    const auto first = scene.visible_items();
    EXPECT_EQ(scene.visible_items(), first) << "a second reader builds nothing";
    // The title order is apple, Banana, so document 1 is in row 1. The list has two rows, and
    // id_at answers a row past the end with a null pointer.
    EXPECT_EQ(first->row_of(id_of('1')), 1u);
    EXPECT_EQ(first->row_of(id_of('3')), std::nullopt) << "in the trash, not listed";
    EXPECT_EQ(first->id_at(2), nullptr);

    // Document 3 is in the trash before and after the change, so it is in the "all" view at
    // neither time and the rows cannot differ.
    scene.documents.update([](Documents& map) { map.at(id_of('3')) = make_document('3', Kind::Note, {{"title", "date"}, {"trash", "1"}}); });
    EXPECT_EQ(scene.visible_items(), first) << "a change outside the view";

    // "Avocado" still sorts after "apple", so the ids stay in the order 2, 1. The list holds the
    // order of the rows, not their titles, and a new title alone does not replace it.
    scene.documents.update([](Documents& map) { map.at(id_of('1')) = make_document('1', Kind::Task, {{"title", "Avocado"}}); });
    EXPECT_EQ(scene.visible_items(), first) << "renamed in place: the order holds";
    // "Aardvark" sorts before "apple", which swaps the two rows and forces a new list.
    scene.documents.update([](Documents& map) { map.at(id_of('1')) = make_document('1', Kind::Task, {{"title", "Aardvark"}}); });
    const auto renamed = scene.visible_items();
    EXPECT_NE(renamed, first);
    EXPECT_EQ(ids_of(renamed), (std::vector{id_of('1'), id_of('2')}));
    // The numbers follow the documents, not the positions: the old list had those of 2 and 1, the
    // new one has the same two the other way round.
    EXPECT_EQ(renamed->ids(), (std::vector{first->ids()[1], first->ids()[0]}))
        << "a rebuild numbers the rows as before, so the list makes no key for a kept row";
}

// Id 9 is in no map. Lookups answer that with false or nullopt, while document 1 is found as usual
// although it is in the trash.
YAT_LOOP_TEST(ReadsTest, OneDocumentLookups) {
    const Scene scene = self.seeded({
        make_document('1', Kind::Task, {{"title", "Call"}, {"tag:work", "1"}, {"tag:home", "1"}, {"trash", "1"}}),
        make_document('2', Kind::Note),
    });
    EXPECT_TRUE(is_task(scene, id_of('1')));
    EXPECT_FALSE(is_task(scene, id_of('2')));
    EXPECT_FALSE(is_task(scene, id_of('9')));
    EXPECT_EQ(title_of(scene, id_of('1')), "Call");
    EXPECT_EQ(title_of(scene, id_of('2')), "Untitled note");
    EXPECT_EQ(title_of(scene, id_of('9')), std::nullopt);

    std::vector<std::string> titles;
    // The effect records the title each time it runs. Pending work is run after creation and after
    // each change, so each state leaves its own entry: nothing selected, document 1 selected,
    // document 1 erased.
    yat::reactive::create_effect([&] { titles.push_back(detail_title(scene)); });
    loop.run_pending();
    scene.selected.set(id_of('1'));
    loop.run_pending();
    // The document goes; the selection stays and the title follows the map alone.
    scene.documents.update([](Documents& map) { map.erase(id_of('1')); });
    loop.run_pending();
    EXPECT_EQ(titles, (std::vector<std::string>{"Details", "Call", "Details"}));

    // This signal first names a missing document, which reads as not trashed and without tags, and
    // is later pointed at document 1 to show that the same readers follow it.
    const auto item = yat::reactive::create_signal(id_of('9'));
    EXPECT_FALSE(item_in_trash(scene, item));
    EXPECT_TRUE(item_tags(scene, item).empty());
    // A tag field holding "0" is a removed tag, so "old" must not be listed. The others come back
    // sorted, home before work, although they were written the other way round.
    scene.documents.update([](Documents& map) {
        map.insert_or_assign(id_of('1'), make_document('1', Kind::Task, {{"tag:work", "1"}, {"tag:home", "1"},
                                                                         {"tag:old", "0"}, {"trash", "1"}}));
    });
    item.set(id_of('1'));
    EXPECT_TRUE(item_in_trash(scene, item));
    EXPECT_EQ(item_tags(scene, item), (std::vector<std::string>{"home", "work"}));
}

YAT_LOOP_TEST(ReadsTest, AlternateValuesAreDistinctAndInByteOrder) {
    // Three devices wrote the title without seeing each other.
    Document merged = make_document('1', Kind::Task, {{"title", "same"}}, testing::actor_a);
    // No device's register has seen another's write, so merging drops none of the values and the
    // title ends up with three tips, two of them equal.
    merged = *merge_documents(merged, make_document('1', Kind::Task, {{"title", "same"}}, testing::actor_b));
    merged = *merge_documents(merged, make_document('1', Kind::Task, {{"title", "Zebra"}}, testing::actor_c));
    const Scene scene = self.seeded({merged});
    const auto item = yat::reactive::create_signal(id_of('1'));
    // The two equal tips collapse into one. Byte order puts capitals first, 'Z' (0x5A) before 's'
    // (0x73), unlike the title sort of the item list. A field that was never written has no
    // values.
    EXPECT_EQ(item_values(scene, item, "title"), (std::vector<std::string>{"Zebra", "same"}));
    EXPECT_TRUE(item_values(scene, item, "body").empty());
}

YAT_LOOP_TEST(ReadsTest, CollectionsAndTheirOrders) {
    // Beside each kind of live item stands a trashed one or one with a damaged value: a creation
    // time that is no number, a list whose group is trashed, and a list whose parent does not
    // exist.
    const Scene scene = self.seeded({
        make_document('a', Kind::Task, {{"tag:work", "1"}}),
        make_document('b', Kind::Note, {{"tag:work", "1"}, {"tag:home", "1"}}),
        make_document('c', Kind::Task, {{"tag:gone", "1"}, {"trash", "1"}}),
        with_raw(make_document('1', Kind::Step, {{"parent", id_of('a')}}), "created", "10"),
        with_raw(make_document('2', Kind::Step, {{"parent", id_of('a')}}), "created", "9"),
        with_raw(make_document('3', Kind::Step, {{"parent", id_of('a')}}), "created", "x"),
        with_raw(make_document('4', Kind::Step, {{"parent", id_of('a')}, {"trash", "1"}}), "created", "1"),
        make_document('5', Kind::Group, {{"title", "Home"}}),
        make_document('6', Kind::Group, {{"title", "Home"}}),
        make_document('7', Kind::Group, {{"title", "Old"}, {"trash", "1"}}),
        make_document('8', Kind::List, {{"title", "Shop"}, {"parent", id_of('5')}, {"color", "mint"}}),
        make_document('9', Kind::List, {{"title", "Chores"}, {"parent", id_of('6')}}),
        make_document('d', Kind::List, {{"title", "Attic"}, {"parent", id_of('7')}}),
        make_document('e', Kind::List, {{"parent", testing::fmt_id(999)}}),
        make_document('f', Kind::List, {{"title", "Bin"}, {"trash", "1"}}),
    });
    const auto item = yat::reactive::create_signal(id_of('a'));
    // Creation times compare as numbers, so 9 comes before 10, which text order would reverse. The
    // unreadable "x" sorts before both, and the trashed step 4 is left out.
    EXPECT_EQ(item_steps(scene, item), (std::vector{id_of('3'), id_of('2'), id_of('1')}));
    // "work" is on two items but listed once, and "gone" is missing because only a trashed item
    // carries it.
    EXPECT_EQ(sidebar_tag_names(scene), (std::vector<std::string>{"home", "work"}));

    using Section = std::optional<std::pair<std::string, std::string>>;
    // A section is present only on the first list under a heading. Headings go by group id, so the
    // two groups named "Home" stay apart. Lists whose group is trashed or unknown share the
    // "Lists" heading with an empty id: d opens it, e carries nothing. The trashed list f does not
    // appear.
    const std::vector<std::pair<std::string, Section>> lists = {
        {id_of('8'), std::pair{id_of('5'), std::string("Home")}},
        {id_of('9'), std::pair{id_of('6'), std::string("Home")}},
        {id_of('d'), std::pair{std::string(), std::string("Lists")}},
        {id_of('e'), std::nullopt},
    };
    const auto entries = sidebar_lists(scene);
    ASSERT_EQ(entries.size(), lists.size());
    for (std::size_t i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(entries[i].entry.list_id, lists[i].first) << i;
        EXPECT_EQ(entries[i].section, lists[i].second) << i;
    }
    EXPECT_EQ(entries[0].entry.color, "mint");
    EXPECT_EQ(entries[3].entry.list_title, "Untitled list");

    // Choices leave out the trashed group 7, whereas kind_members below keeps trashed documents
    // and flags them. Its order is by id, since by title Attic would come before Chores and Shop.
    const auto groups = kind_choices(scene, Kind::Group);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (ParentChoice{id_of('5'), "Home"}));
    const auto members = kind_members(scene, Kind::List);
    std::vector<std::string> member_ids;
    for (const auto& m : members) member_ids.push_back(m.id);
    EXPECT_EQ(member_ids, (std::vector{id_of('8'), id_of('9'), id_of('d'), id_of('e'), id_of('f')}));
    EXPECT_TRUE(members.back().trashed);
    // Four seeded documents are trashed, a task, a step, a group and a list, but only the task
    // counts: views count tasks and notes.
    EXPECT_EQ(view_count(scene, "trash"), 1u);
    EXPECT_EQ(view_count(scene, "tag:work"), 2u);
    EXPECT_EQ(view_count(scene, "notes"), 1u);
}

// Today is set by hand so that the labels do not depend on the clock. A due date is overdue only
// when it is earlier than today and the item is not done, so 2024-05-10 itself is still "Due".
// Notes can be overdue as well.
YAT_LOOP_TEST(ReadsTest, RowCellsAndDueLabels) {
    const Scene scene = self.seeded({});
    scene.today.set("2024-05-10");
    struct Case {
        Document document;
        std::optional<std::string> label;
    };
    const std::vector<Case> cases = {
        {make_document('1', Kind::Task, {{"due", "2024-05-09"}}), "Overdue \u00b7 \u20685/9/2024\u2069"},
        {make_document('2', Kind::Task, {{"due", "2024-05-09"}, {"done", "1"}}), "Due \u20685/9/2024\u2069"},
        {make_document('3', Kind::Task, {{"due", "2024-05-10"}}), "Due \u20685/10/2024\u2069"},
        {make_document('4', Kind::Note, {{"due", "2024-05-09"}}), "Overdue \u00b7 \u20685/9/2024\u2069"},
        {make_document('5', Kind::Task), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(due_label(scene, c.document), c.label) << c.document.id;

    // The colour "Mint" does not match the lower-case name, so the row falls back to iris, and the
    // blank title falls back to the placeholder.
    const auto row = yat::reactive::create_signal(
        with_raw(make_document('6', Kind::Task, {{"title", "  "}, {"star", "1"}, {"done", "1"}}), "color", "Mint"));
    EXPECT_EQ(row_tint(row), color_rgb("iris"));
    EXPECT_EQ(row_title(row), "Untitled task");
    EXPECT_TRUE(row_done(row));
    EXPECT_TRUE(row_is_task(row));
    EXPECT_TRUE(row_starred(row));
    // Replaces the whole document in the same signal, so each cell must now answer for the note
    // and keep nothing of the earlier task.
    row.set(make_document('7', Kind::Note, {{"color", "rose"}}));
    EXPECT_EQ(row_tint(row), color_rgb("rose"));
    EXPECT_FALSE(row_done(row));
    EXPECT_FALSE(row_is_task(row));
    EXPECT_FALSE(row_starred(row));
}

YAT_LOOP_TEST(ReadsTest, TwoAccountsOnOneServerKeepSeparatePasswords) {
    const Scene scene = self.seeded({});
    EXPECT_TRUE(servers_empty(scene, Tracking::untracked));
    auto secret = [](const char* text) { return std::make_shared<const yat::SecretText>(text); };
    scene.passwords.set(PasswordCache{{{"https://dav.example/", "ann"}, secret("a-secret")},
                                      {{"https://dav.example/", "bob"}, secret("b-secret")}});
    // Copies the characters out while found still holds the secret, so the comparison does not
    // lean on a view into it. A missing entry becomes nullopt.
    auto text = [&](const char* url, const char* user) -> std::optional<std::string> {
        auto found = password_for(scene, url, user);
        return found ? std::optional<std::string>(found->view()) : std::nullopt;
    };
    EXPECT_EQ(text("https://dav.example/", "ann"), "a-secret");
    EXPECT_EQ(text("https://dav.example/", "bob"), "b-secret");
    // Disconnecting one account removes only its pair.
    scene.passwords.update([](PasswordCache& cache) { cache.erase({"https://dav.example/", "ann"}); });
    EXPECT_EQ(text("https://dav.example/", "ann"), std::nullopt);
    EXPECT_EQ(text("https://dav.example/", "bob"), "b-secret");
    // The address is part of the key: a user name known on one server finds nothing on another.
    EXPECT_EQ(text("https://other.example/", "bob"), std::nullopt);
}

}  // namespace
}  // namespace tavrin
