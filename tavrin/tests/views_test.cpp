/*
 * Builds small document maps in memory and checks which views show a document, what the sidebar
 * and pickers list, and in what order items come. Some tests compare against tables written out by
 * hand. Others fill a map from a seeded generator and require a combined or in-place pass to give
 * exactly what the plainer functions give. The tests share only the constants `untitled` and
 * `today`, which keep results free of the clock and the language, and the builders `titled`,
 * `map_of` and `start_file`.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <span>

#include "fixtures.hpp"
#include "tavrin/model/orders.hpp"
#include "tavrin/model/views.hpp"

namespace tavrin {
namespace {

using testing::id_of;
using testing::make_document;

// Stand in for an empty or blank title, in sorting as well as in display: a note titled "" sorts
// as "untitled note".
const UntitledTitles untitled{{"Untitled task", "Untitled note", "Untitled list", "Untitled group", "Untitled step"}};
constexpr std::string_view today = "2024-05-10";

// `set_field` returns something truthy when it refuses a value. The throw keeps a refused title
// from turning into an untitled document that would sort elsewhere.
Document titled(char id, Kind kind, std::string title, std::initializer_list<std::pair<std::string, std::string>> fields = {}) {
    Document d = make_document(id, kind, fields);
    if (d.set_field(testing::actor_a, "title", title)) throw std::logic_error("title");
    return d;
}

// `emplace` keeps the first document of an id and drops later ones without a word, so each id may
// appear only once in `docs`.
Documents map_of(std::initializer_list<Document> docs) {
    Documents m;
    for (const auto& d : docs) m.emplace(d.id, d);
    return m;
}

// Each document is asked about each view in `all_views`, so a case fails for a view it should not
// be in as well as for one it misses.
TEST(Views, MembershipTable) {
    const std::string live_list = id_of('a'), trashed_list = id_of('b'), group = id_of('9');
    // Holds only the possible parents. `in_view` looks a parent up here to see whether it is a
    // live list; the documents under test need not be in the map.
    Documents docs = map_of({titled('a', Kind::List, "L"), titled('b', Kind::List, "M", {{"trash", "1"}}),
                             titled('9', Kind::Group, "G")});
    // A live list takes a task out of the inbox, but a trashed list or a group does not, so the
    // task stays reachable there while still matching the view of its parent's id. The view ""
    // shows documents with no parent, which is why the three cases with a parent lack it. Done and
    // trashed at once counts as trashed only.
    struct Case {
        const char* name;
        Document doc;
        std::vector<std::string> views;  // every view among `all_views` that shows it
    } cases[] = {
        {"plain task", make_document('1', Kind::Task), {"inbox", "all", ""}},
        {"done and trashed", make_document('1', Kind::Task, {{"done", "1"}, {"trash", "1"}}), {"trash"}},
        {"done", make_document('1', Kind::Task, {{"done", "1"}}), {"completed"}},
        {"list", make_document('1', Kind::List), {}},
        {"step in trash", make_document('1', Kind::Step, {{"trash", "1"}}), {}},
        {"under a live list", make_document('1', Kind::Task, {{"parent", live_list}}), {"all", live_list}},
        {"under a trashed list", make_document('1', Kind::Task, {{"parent", trashed_list}}), {"inbox", "all", trashed_list}},
        {"under a group", make_document('1', Kind::Note, {{"parent", group}}), {"inbox", "notes", "all", group}},
        {"day today", make_document('1', Kind::Task, {{"day", "2024-05-10"}}), {"inbox", "today", "all", ""}},
        {"day another", make_document('1', Kind::Task, {{"day", "2024-05-11"}}), {"inbox", "all", ""}},
        {"due yesterday", make_document('1', Kind::Task, {{"due", "2024-05-09"}}), {"inbox", "today", "planned", "all", ""}},
        {"due tomorrow", make_document('1', Kind::Task, {{"due", "2024-05-11"}}), {"inbox", "planned", "all", ""}},
        {"starred with tag", make_document('1', Kind::Task, {{"star", "1"}, {"tag:work", "1"}}), {"inbox", "starred", "all", "", "tag:work"}},
        {"tag cleared", make_document('1', Kind::Task, {{"tag:work", "0"}}), {"inbox", "all", ""}},
    };
    // Includes near misses that no case expects: "tag:Work" differs from the tag in case only,
    // "tag:" names no tag, and "al" is the start of "all".
    const std::vector<std::string> all_views = {"inbox", "today", "planned", "starred", "all", "notes", "completed",
                                                "trash", "tag:work", "tag:Work", "tag:", "", live_list, trashed_list, group, "al"};
    for (const auto& c : cases) {
        std::vector<std::string> shown;
        for (const auto& v : all_views)
            if (c.doc.in_view(v, docs, today)) shown.push_back(v);
        // Rebuilt in the order of `all_views`, so a case may name its views in any order. A view
        // named in a case has to be listed in `all_views` too, or it drops out of the comparison.
        std::vector<std::string> expected;
        for (const auto& v : all_views)
            if (std::ranges::find(c.views, v) != c.views.end()) expected.push_back(v);
        EXPECT_EQ(shown, expected) << c.name;
    }
    // Concurrent "trash" values 1 and 0: in the trash.
    Document both = make_document('1', Kind::Task, {{"trash", "0"}});
    // Edits the register directly, since two tips side by side are the state after two devices
    // wrote without seeing each other. Device b says "0" and device a says "1", and a single "1"
    // is enough.
    both.fields["trash"].seen[testing::actor_b] = 9;
    both.fields["trash"].tips[testing::actor_b] = "0";
    both.fields["trash"].tips[testing::actor_a] = "1";
    EXPECT_TRUE(both.in_view("trash", docs, today));
}

TEST(Views, TagsListsChoicesAndSteps) {
    const std::string g = id_of('9'), task = id_of('5');
    Documents docs = map_of({
        titled('1', Kind::Task, "a", {{"tag:work", "1"}, {"tag:home", "1"}}),
        titled('2', Kind::Note, "b", {{"tag:work", "1"}, {"tag:old", "0"}}),
        titled('3', Kind::Task, "c", {{"tag:gone", "1"}, {"trash", "1"}}),
        titled('9', Kind::Group, "Zeta"),
        titled('8', Kind::Group, "Trashed", {{"trash", "1"}}),
        titled('a', Kind::List, "Banana", {{"parent", g}, {"color", "mint"}}),
        titled('b', Kind::List, "apple", {{"parent", id_of('8')}}),
        titled('c', Kind::List, " ", {{"parent", id_of('a')}}),
        titled('d', Kind::List, "Old", {{"trash", "1"}}),
        titled('5', Kind::Task, "task"),
        titled('6', Kind::Step, "s10", {{"parent", task}, {"created", "10"}}),
        titled('7', Kind::Step, "s9", {{"parent", task}, {"created", "9"}}),
        titled('4', Kind::Step, "s?", {{"parent", task}, {"done", "1"}, {"created", "0"}}),
        titled('e', Kind::Step, "gone", {{"parent", task}, {"trash", "1"}, {"created", "1"}}),
    });
    // "work" is on two documents but listed once. "old" is set to "0" and "gone" is only on a
    // trashed task, so neither appears.
    EXPECT_EQ(tag_names(docs), (std::vector<std::string>{"home", "work"}));
    EXPECT_EQ(docs.at(id_of('1')).tags(), (std::vector<std::string>{"home", "work"}));

    // Sorted here with the order that belongs to the entries, so the test does not depend on the
    // order `list_entries` returns. The heading decides first, then the title by bytes, which puts
    // "Untitled list" before "apple". A list whose parent is a trashed group, or another list,
    // falls back to the "Lists" heading; the trashed list is left out.
    auto entries = list_entries(docs, "Lists", untitled);
    std::sort(entries.begin(), entries.end(), list_entry_order);
    EXPECT_EQ(entries, (std::vector<ListEntry>{
                           {"Lists", "", "Untitled list", id_of('c'), ""},
                           {"Lists", "", "apple", id_of('b'), ""},
                           {"Zeta", g, "Banana", id_of('a'), "mint"},
                       }));

    // The choice with the empty id comes first whatever its label, and the live lists follow by
    // title. "Inbox" would otherwise land between "Banana" and "Untitled list".
    auto options = picker_options(parent_choices(docs, Kind::List, untitled), "Inbox");
    EXPECT_EQ(options, (std::vector<ParentChoice>{
                           {"", "Inbox"}, {id_of('a'), "Banana"}, {id_of('c'), "Untitled list"}, {id_of('b'), "apple"}}));

    // Unlike the lists above, trashed groups are kept and flagged. The flag sorts before the id,
    // so live group 9 precedes trashed group 8.
    auto kinds = kind_entries(docs, Kind::Group);
    std::sort(kinds.begin(), kinds.end(), kind_entry_order);
    EXPECT_EQ(kinds, (std::vector<KindEntry>{{false, g}, {true, id_of('8')}}));

    // Ordered by `created` as a number: 0, 9, 10. Compared as text, "10" would come before "9" and
    // swap the last two. A done step stays in its place, a trashed one is left out.
    EXPECT_EQ(task_steps(docs, task), (std::vector<std::string>{id_of('4'), id_of('7'), id_of('6')}));

    // A new step is listed last even within the millisecond of the newest, or after
    // the clock stepped back; another task's steps do not count.
    EXPECT_EQ(new_step_created(docs, task, 50), 50u);
    // The newest step of this task has 10, so a clock at 10 or at 3 both give 10 + 1, while 50
    // above is already later and is used as it is. Task 1 has no steps, so its 3 stands.
    EXPECT_EQ(new_step_created(docs, task, 10), 11u);
    EXPECT_EQ(new_step_created(docs, task, 3), 11u);
    EXPECT_EQ(new_step_created(docs, id_of('1'), 3), 3u);
    // Here a trashed step does count, though `task_steps` hides it: with the newest at 60, a clock
    // at 50 gives 61.
    docs.emplace(id_of('f'), titled('f', Kind::Step, "late", {{"parent", task}, {"trash", "1"}, {"created", "60"}}));
    EXPECT_EQ(new_step_created(docs, task, 50), 61u) << "a trashed step may come back";
}

// The sidebar's tags are read with the trash field in one walk from a document's
// first tag, past its title, which sorts between them.
TEST(Views, TagNamesSkipTrashedCarriersAndUnsetTags) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> fields;
        std::vector<std::string> tags;
    } cases[] = {
        {"tags and a live trash field", {{"tag:work", "1"}, {"tag:zz", "1"}, {"trash", "0"}}, {"work", "zz"}},
        {"trashed past its title", {{"tag:work", "1"}, {"trash", "1"}}, {}},
        {"a tag set to 0", {{"tag:home", "0"}, {"tag:work", "1"}}, {"work"}},
        {"no trash field", {{"tag:a", "1"}}, {"a"}},
        {"no tags", {{"trash", "0"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d = titled('1', Kind::Task, "t");
        // A false result means the field was accepted. This asserts rather than expects, because
        // the tags compared below mean nothing once a field is missing.
        for (const auto& [name, value] : c.fields) ASSERT_FALSE(d.set_field(testing::actor_a, name, value)) << name;
        EXPECT_EQ(tag_names(map_of({d})), c.tags);
    }
    // Names met in several documents once each, a trashed carrier's left out.
    EXPECT_EQ(tag_names(map_of({titled('1', Kind::Task, "a", {{"tag:work", "1"}}),
                                titled('2', Kind::Note, "b", {{"tag:work", "1"}, {"tag:gone", "1"}, {"trash", "1"}}),
                                titled('3', Kind::Task, "c", {{"tag:home", "1"}})})),
              (std::vector<std::string>{"home", "work"}));
}

// A file of every kind for the start's pass: trashed and done items and lists,
// tags on carriers in and out of the trash (a list's and a step's too), due dates
// and days around today, stars, parents live, trashed and missing, and a trash
// field two devices disagree on. `lists` gets the lists' ids. Random ids, when
// asked, spread over every digit, as a device makes them.
Documents start_file(int count, std::vector<std::string>& lists, bool random_ids = false) {
    // The seeds are fixed, so a failure repeats. Ids have a generator of their own: asking for
    // random ones does not shift the draws that decide kinds, titles and fields.
    std::mt19937 rng(5);
    std::mt19937_64 ids(7);
    // An empty entry leaves the field unset further down, so about one document in four has no due
    // date, and likewise no day.
    const std::vector<std::string> days = {"", "2024-05-09", "2024-05-10", "2024-05-11"};
    // The empty and the blank title fall back to the untitled ones, and "apple" and "Apple" are
    // equal once lower-cased, so sort keys tie often.
    const std::vector<std::string> titles = {"", " ", "apple", "Apple", "banana"};
    const std::vector<std::string> tags = {"tag:a", "tag:b", "tag:work"};
    Documents docs;
    for (int n = 0; n < count; ++n) {
        Document d;
        // Two 64-bit numbers, each padded to 16 hex digits, make an id of 32 characters.
        d.id = random_ids ? fmt::format("{:016x}{:016x}", ids(), ids()) : testing::fmt_id(n);
        const std::uint32_t pick = rng() % 12;
        // Out of twelve draws, 0 to 5 give a task, 6 and 7 a note, 8 and 9 a list, 10 a group and
        // 11 a step.
        d.kind = pick < 6 ? Kind::Task : pick < 8 ? Kind::Note : pick < 10 ? Kind::List : pick < 11 ? Kind::Group : Kind::Step;
        // Refused values (a note's "done", a group's tag) leave the field out, as a
        // store would.
        auto set = [&](const std::string& name, const std::string& value) {
            (void)d.set_field(testing::actor_a, name, value);
        };
        set("title", titles[rng() % titles.size()]);
        if (rng() % 4 == 0) set("trash", rng() % 2 ? "1" : "0");
        if (rng() % 4 == 0) set("done", "1");
        if (rng() % 3 == 0) set("star", "1");
        if (const std::string& due = days[rng() % days.size()]; !due.empty()) set("due", due);
        if (const std::string& day = days[rng() % days.size()]; !day.empty()) set("day", day);
        for (const std::string& tag : tags)
            if (rng() % 3 == 0) set(tag, rng() % 4 ? "1" : "0");
        // Parents come from the lists made so far, so no document before the first list has one.
        // One time in five the parent is a fixed id instead of a list's.
        if (!lists.empty() && rng() % 2) set("parent", rng() % 5 ? lists[rng() % lists.size()] : testing::id_of('f'));
        if (rng() % 10 == 0) {
            Register& trash = d.fields["trash"];
            trash.seen[testing::actor_b] = 9;
            trash.tips[testing::actor_b] = "0";
            trash.tips[testing::actor_a] = "1";
            // Keeps the count device a already has if it wrote the field above, and otherwise
            // gives it one, so that its tip has a write behind it.
            trash.seen.try_emplace(testing::actor_a, 1);
        }
        // Only a task or a note takes a tag, but the passes read any map.
        auto carry = [&](const std::string& name) {
            // Goes around `set_field`, which refuses a tag on a group; that is the only way such a
            // document gets into the map.
            Register& tag = d.fields[name];
            tag.seen[testing::actor_a] = 1;
            tag.tips[testing::actor_a] = "1";
        };
        if (d.kind != Kind::Task && d.kind != Kind::Note && rng() % 3 == 0) carry("tag:other");
        // A tag only trashed documents carry, which the sidebar leaves out.
        if (d.value("trash") == "1") carry(d.kind == Kind::Task ? "tag:gone" : "tag:gone-other");
        // Has to come before the next line, which moves the document away.
        if (d.kind == Kind::List) lists.push_back(d.id);
        docs.insert_or_assign(d.id, std::move(d));
    }
    return docs;
}

// A start's one pass gives each of the passes it stands for, for each shown view,
// order and search asked.
void expect_start_views_match(const Documents& docs, const std::vector<std::string>& shown,
                              std::span<const SortOrder> orders, std::span<const std::string_view> needles) {
    std::array<std::string_view, 8> views{"inbox", "today", "planned", "starred", "all", "completed", "trash", "notes"};
    // Collects pointers to the map's own entries. The comparison below is therefore by address:
    // the pass must return the very entries of `docs`, in map order, not equal copies.
    std::vector<const Documents::value_type*> lists_groups_steps;
    for (const auto& entry : docs)
        if (entry.second.kind == Kind::List || entry.second.kind == Kind::Group || entry.second.kind == Kind::Step)
            lists_groups_steps.push_back(&entry);
    for (const std::string& view : shown)
        for (SortOrder order : orders)
            for (std::string_view needle : needles) {
                SCOPED_TRACE(view + " " + std::string(sort_order_label(order)) + " '" + std::string(needle) + "'");
                // `views` are the ones to count, `view` is the one whose items are listed. The
                // counts and tags do not depend on the view, order or search, yet are compared for
                // each combination, so a choice that leaks into them shows up.
                const StartViews start = start_views(docs, views, today, view, needle, order, untitled);
                EXPECT_EQ(start.counts, view_counts(docs, views, today));
                EXPECT_EQ(start.tags, tag_names(docs));
                // The needle is passed as it stands. The ones used here are already lower-case and
                // without outer spaces, the form in which this function expects them.
                EXPECT_EQ(start.ids, item_list_ids(docs, view, today, needle, order, untitled));
                EXPECT_EQ(start.lists_groups_steps, lists_groups_steps);
            }
}

TEST(Views, StartViewsMatchTheSeparatePasses) {
    std::vector<std::string> lists;
    // Fills `lists`, so it must run before the next line reads the first and last of them. The
    // first list can be the parent of almost anything made after it, the last of few documents or
    // none, which gives a fuller and a thinner view.
    const Documents docs = start_file(300, lists);
    const std::vector<std::string> shown = {"inbox", "today", "trash", "tag:a", lists.front(), lists.back()};
    const SortOrder orders[] = {SortOrder::Focus, SortOrder::Title, SortOrder::Due};
    const std::string_view needles[] = {"", "app"};
    expect_start_views_match(docs, shown, orders, needles);
}

// A file large enough that the pass walks it in parts on several threads, whose
// sorted rows merge into one order where many keys tie up to their ids.
TEST(Views, StartViewsOfALargeFileMatchTheSeparatePasses) {
    std::vector<std::string> lists;
    // Random ids make the map's order unrelated to the order of creation. With five titles over
    // 20000 documents, long runs of rows tie on everything but the id, and a merge that ignored
    // the id would misplace them.
    const Documents docs = start_file(20000, lists, true);
    // Each combination repeats every separate pass over the whole file, so entries here multiply
    // the running time: two views by two orders by one search are four rounds, against 36 in the
    // small test.
    const std::vector<std::string> shown = {"inbox", lists.front()};
    const SortOrder orders[] = {SortOrder::Focus, SortOrder::Title};
    const std::string_view needles[] = {""};
    expect_start_views_match(docs, shown, orders, needles);
}

TEST(Orders, CreatedNumbers) {
    // The whole text has to be a number that fits 64 bits, and anything else counts as 0. So "1x"
    // is not read as 1, and one more than the largest value gives 0 instead of wrapping or
    // stopping at the maximum. A leading plus and leading zeros are accepted.
    struct Case {
        const char* text;
        std::uint64_t value;
    } cases[] = {{"", 0}, {"+", 0}, {"-1", 0}, {"+12", 12}, {"1x", 0}, {"18446744073709551615", UINT64_MAX},
                 {"18446744073709551616", 0}, {"007", 7}};
    for (const auto& c : cases) EXPECT_EQ(created_number(c.text), c.value) << c.text;
}

TEST(Orders, ItemListInEachOrder) {
    Documents docs = map_of({
        titled('1', Kind::Task, "Banana"),
        titled('2', Kind::Task, "apple", {{"due", "2024-05-01"}}),
        titled('3', Kind::Task, "cherry", {{"star", "1"}}),
        titled('4', Kind::Task, "date", {{"due", "2024-04-01"}}),
        titled('5', Kind::Task, "apple"),
        titled('6', Kind::Note, "", {{"body", "Find ME"}}),
    });
    // The first character of each id is the one given to `titled`, so a whole order reads as a
    // short string.
    auto ids = [&](SortOrder order, std::string_view search = "") {
        auto list = item_list(docs, "all", today, search, order, untitled);
        std::string out;
        for (const auto& id : list) out.push_back(id[0]);
        return out;
    };
    // The visible items' ids, read in place, come in the same order.
    for (SortOrder order : {SortOrder::Focus, SortOrder::Title, SortOrder::Due})
        for (std::string_view search : {"", "  find me ", "APP"}) {
            // These are views into `docs`, which must stay unchanged while they are used. This
            // function takes a prepared needle, whereas `item_list` takes the search text as
            // typed, so the two agree only if `search_needle` prepares it the same way.
            const std::vector<std::string_view> in_place =
                item_list_ids(docs, "all", today, search_needle(search), order, untitled);
            EXPECT_EQ(std::vector<std::string>(in_place.begin(), in_place.end()),
                      item_list(docs, "all", today, search, order, untitled))
                << sort_order_label(order) << " '" << search << "'";
        }
    // The starred 3 leads, then the due dates in order, 4 before 2. The rest have none and go by
    // title: apple (5), banana (1), untitled note (6).
    EXPECT_EQ(ids(SortOrder::Focus), "342516");
    EXPECT_EQ(ids(SortOrder::Title), "251346");  // lower-cased titles; "untitled note" last
    // The same rule without the star: 3 drops back among the items without a due date, after
    // banana.
    EXPECT_EQ(ids(SortOrder::Due), "425136");
    // Found through the body "Find ME", with the outer spaces of the search dropped and case
    // ignored.
    EXPECT_EQ(ids(SortOrder::Title, "  find me "), "6");
    EXPECT_EQ(ids(SortOrder::Title, "APP"), "25");
    // A "star" other than exactly "1" is not important.
    ItemSortKey key = item_sort_key(titled('7', Kind::Task, "x"), SortOrder::Focus, untitled);
    EXPECT_TRUE(key.not_starred);
    EXPECT_EQ(sort_order_label(SortOrder::Due), "sort_due");
}

// Titles and due dates that begin alike for eight and sixteen bytes (titles ending
// within or past them, with bytes above 0x7f) and repeat: the ids read in place sort
// by numbers made of the texts' first bytes, and only the whole key may decide.
TEST(Orders, ItemListIdsOrderAsTheirKeysWhereTextsBeginAlike) {
    // "task 100" is exactly eight bytes long, and the two titles ending in 000 and 001 are 17
    // bytes long and differ only in the last, just past the sixteenth. The byte 0xc3 belongs after
    // "z", but would come before it if bytes were compared as signed. "Task 1" and "task 1" tie
    // once lower-cased.
    const std::vector<std::string> titles = {"",         "Task 1",           "task 1",           "task 10",
                                             "task 100", "task 1000000",     "task 10000000",    "task 100000000000",
                                             "task 100000000001", "task 1000000000000000x", "task 10000000\xc3\xa9",
                                             "task 10000000z", "  ", "\xc3\x89t\xc3\xa9"};
    const std::vector<std::string> dues = {"", "2024-05-01", "2024-05-02", "2024-05-11", "2024-06-01", "2023-12-31"};
    std::mt19937 rng(11);
    Documents docs;
    for (int n = 0; n < 400; ++n) {
        Document d;
        // Drawn at random so that map order says nothing about age. An id drawn twice replaces the
        // earlier document, so the map can hold slightly fewer than 400.
        d.id = testing::fmt_id(static_cast<int>(rng() % 100000));
        d.kind = rng() % 5 == 0 ? Kind::Note : Kind::Task;
        auto set = [&](const std::string& name, const std::string& value) {
            // Each field set here is valid for both kinds, so a refusal is an error, unlike in
            // `start_file`, where it is expected.
            if (d.set_field(testing::actor_a, name, value)) throw std::logic_error("field refused: " + name);
        };
        set("title", titles[rng() % titles.size()]);
        if (const std::string& due = dues[rng() % dues.size()]; !due.empty()) set("due", due);
        if (rng() % 3 == 0) set("star", "1");
        docs.insert_or_assign(d.id, std::move(d));
    }
    // The search "task 1000" keeps only the seven titles that share those nine bytes, so nearly
    // each comparison has to look past the first eight.
    for (SortOrder order : {SortOrder::Focus, SortOrder::Title, SortOrder::Due})
        for (std::string_view search : {"", "task 1000"}) {
            const std::vector<std::string_view> in_place =
                item_list_ids(docs, "all", today, search_needle(search), order, untitled);
            EXPECT_EQ(std::vector<std::string>(in_place.begin(), in_place.end()),
                      item_list(docs, "all", today, search, order, untitled))
                << sort_order_label(order) << " '" << search << "'";
        }
}

TEST(Orders, IgnoreInputPermutation) {
    std::vector<std::pair<ItemSortKey, std::size_t>> keys;
    std::mt19937 rng(7);
    // Two flags and two texts of three values each allow 36 combinations. With 40 keys some must
    // agree on all four, and then only the id can separate them.
    for (int i = 0; i < 40; ++i)
        keys.push_back({{rng() % 2 == 0, rng() % 2 == 0, std::to_string(rng() % 3), std::to_string(rng() % 3),
                         testing::fmt_id(i)},
                        0});
    // The reference is the same sort on the unshuffled keys. The test therefore pins that the
    // result does not depend on the order of the input, not which order is right.
    auto sorted = keys;
    sort_item_keys(sorted);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(keys.begin(), keys.end(), rng);
        // Numbers the rows anew after each shuffle, so a sort that let this number break ties
        // would give a different result per round. Only the keys are compared below, since the
        // numbers differ by design.
        for (std::size_t i = 0; i < keys.size(); ++i) keys[i].second = i;
        sort_item_keys(keys);
        for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].first, sorted[i].first);
    }
}

// A picker reports its choice as an index, so the position of each option matters as much as its
// name: swapping two would make the same choice mean something else.
TEST(Orders, PickerOptionTables) {
    const std::vector<std::string_view> colours(colour_option_keys().begin(), colour_option_keys().end());
    EXPECT_EQ(colours, (std::vector<std::string_view>{"iris", "mint", "rose", "amber", "blue", "slate"}));
    const auto sorts = sort_order_options();
    const std::vector<std::pair<SortOrder, std::string_view>> expected = {
        {SortOrder::Focus, "sort_focus"}, {SortOrder::Title, "sort_title"}, {SortOrder::Due, "sort_due"}};
    EXPECT_EQ(std::vector(sorts.begin(), sorts.end()), expected);
}

}  // namespace
}  // namespace tavrin
