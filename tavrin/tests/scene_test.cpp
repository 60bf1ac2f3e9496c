/*
 * Each test builds a scene over a SQLite planner file, drives it through operations such as
 * creating, editing and selecting, and compares the scene's signals, the stored documents or the
 * logged SQL with what is expected. Signals are read with get_untracked(), so the checks
 * themselves subscribe to nothing. Values set on a signal can be read back at once, but effects
 * rerun only when the test runs the loop, and a note's held text reaches the store only after the
 * loop advances or another action forces the write. The fixture gathers the SQL of its store in
 * one list, which a test clears just before the action it wants to examine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "store_fixture.hpp"
#include "tavrin/catalog.hpp"
#include "tavrin/scene/document_reads.hpp"
#include "tavrin/scene/scene.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/log_capture.hpp"

namespace tavrin {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A scene over a real planner file, the application's catalogue installed.
class SceneTest : public yat::reactive::testing::LoopTest {
public:
    testing::PlannerFiles files;
    // SQL texts in the order the store logged them. Opening the store and creating items add to it
    // too, so clear it before looking for the statements of one action.
    std::vector<std::string> statements;

    // Opens database, store and scene in turn and throws on the first failure. The gtest ASSERT
    // macros cannot be used here, because they return void from the enclosing function and this
    // one returns a Scene.
    Scene open_scene() {
        yat::localization::install_app_catalog(app_base_locale, app_catalog_locales());
        yat::persistence::StoreOptions options;
        options.path = files.file("planner.sqlite");
        // Captures the fixture itself, so the fixture must outlive the store. The text is copied
        // because a string_view does not keep its characters alive.
        options.logger = [this](std::string_view sql) { statements.emplace_back(sql); };
        auto database = Database::open(std::move(options));
        if (!database) throw std::runtime_error(database.error().display());
        auto store = PlannerStore::open(*database, files.config());
        if (!store) throw std::runtime_error(store.error().display());
        auto scene = build_scene(std::move(*store));
        if (!scene) throw std::runtime_error(scene.error().display());
        // Pins the day, so dates taken from it, such as a new task's "due" in the planned view,
        // can be compared with fixed text.
        scene->today.set("2024-05-10");
        return *scene;
    }
};

// Every field but "created" (a time) with its value, in field order.
Fields fields_of(const Scene& scene, const std::string& id) {
    Fields out;
    // Copied out, so the loop below refers to a document of its own. An unknown id throws from
    // at() and fails the test there.
    const Document document = scene.documents.get_untracked().at(id);
    for (const auto& [name, reg] : document.fields)
        out.emplace_back(name, name == "created" ? "<time>" : std::string(document.value(name)));
    return out;
}

// Unwraps the optional id and throws on a refusal, so a failed setup stops the test instead of
// leading to checks on an empty id.
std::string create(const Scene& scene, Kind kind, std::string title, std::string_view parent = {}) {
    auto id = scene.create_item(kind, std::move(title), parent);
    if (!id) throw std::runtime_error("create_item refused");
    return *id;
}

// The selected view decides which extra field a new item gets, but the kind can overrule it: a
// list made in "planned" gets no "due", and a step made in "starred" gets "created" and no "star".
// A bare "tag", with no name after a colon, adds nothing.
YAT_LOOP_TEST(SceneTest, CreateItemAddsTheFieldOfTheSelectedView) {
    const Scene scene = self.open_scene();
    const std::string list = create(scene, Kind::List, "Errands");
    struct Case {
        std::optional<std::string> view;
        Kind kind;
        std::string parent;
        Fields fields;
    };
    // Fields is a vector, so the comparison covers order as well as content. The step, for
    // example, must yield "created", "parent", "title" in exactly that order.
    const std::vector<Case> cases = {
        {"planned", Kind::Task, "", {{"due", "2024-05-10"}, {"title", "t"}}},
        {"starred", Kind::Task, "", {{"star", "1"}, {"title", "t"}}},
        {"today", Kind::Note, "", {{"day", "2024-05-10"}, {"title", "t"}}},
        {"tag:work", Kind::Note, "", {{"tag:work", "1"}, {"title", "t"}}},
        {"tag", Kind::Task, "", {{"title", "t"}}},
        {"inbox", Kind::Task, "", {{"title", "t"}}},
        {"all", Kind::Task, list, {{"parent", list}, {"title", "t"}}},
        {std::nullopt, Kind::Task, "", {{"title", "t"}}},
        {"planned", Kind::List, "", {{"title", "t"}}},
        {"starred", Kind::Step, list, {{"created", "<time>"}, {"parent", list}, {"title", "t"}}},
    };
    for (const Case& c : cases) {
        // Must come before the create, which takes the view from the scene and not as an argument.
        scene.view.set(c.view);
        const std::string id = create(scene, c.kind, "t", c.parent);
        EXPECT_EQ(fields_of(scene, id), c.fields) << c.view.value_or("(none)") << " kind " << int(c.kind);
        EXPECT_EQ(scene.documents.get_untracked().at(id).kind, c.kind);
    }
    EXPECT_TRUE(scene.pending_sync.get_untracked());
}

// Where the current view cannot show the new item, the scene moves to "inbox": a task made in
// "notes" lands there, while a note made in "notes" stays. A view that is a live list also becomes
// the parent. A trashed list or a group stays selected but leaves the parent empty.
YAT_LOOP_TEST(SceneTest, NewItemInViewPicksParentLandingViewAndSelection) {
    const Scene scene = self.open_scene();
    const std::string list = create(scene, Kind::List, "Errands");
    const std::string trashed = create(scene, Kind::List, "Old");
    ASSERT_TRUE(scene.edit(trashed, "trash", "1"));
    const std::string group = create(scene, Kind::Group, "Home");
    struct Case {
        std::optional<std::string> view;
        Kind kind;
        std::optional<std::string> lands_in;
        std::string parent;
    };
    const std::vector<Case> cases = {
        {"notes", Kind::Task, "inbox", ""},     {"notes", Kind::Note, "notes", ""},
        {"trash", Kind::Task, "inbox", ""},     {"completed", Kind::Task, "inbox", ""},
        {"organize", Kind::Task, "inbox", ""},  {"servers", Kind::Task, "inbox", ""},
        {std::nullopt, Kind::Task, "inbox", ""}, {"all", Kind::Task, "all", ""},
        {"today", Kind::Task, "today", ""},     {"planned", Kind::Task, "planned", ""},
        {"starred", Kind::Task, "starred", ""}, {list, Kind::Task, list, list},
        {trashed, Kind::Task, trashed, ""},     {group, Kind::Note, group, ""},
    };
    for (const Case& c : cases) {
        scene.view.set(c.view);
        // Set to something non-empty on each round, so the later check for "" shows that the
        // operation cleared it.
        scene.search.set("milk");
        const auto before = scene.documents.get_untracked().size();
        scene.new_item_in_view(c.kind, "");
        const std::string label = c.view.value_or("(none)");
        // Asserted, like the selection below, because the remaining checks look up the selected
        // document and mean nothing if no item was made.
        ASSERT_EQ(scene.documents.get_untracked().size(), before + 1) << label;
        const auto selected = scene.selected.get_untracked();
        ASSERT_TRUE(selected) << label;
        EXPECT_EQ(scene.view.get_untracked(), c.lands_in) << label;
        EXPECT_EQ(scene.search.get_untracked(), "") << label;
        const Document made = scene.documents.get_untracked().at(*selected);
        EXPECT_EQ(made.kind, c.kind) << label;
        EXPECT_EQ(made.value("parent"), c.parent) << label;
    }
}

// The scene starts in "inbox", so selecting "inbox" counts as the same key and must leave both the
// selection and the search alone.
YAT_LOOP_TEST(SceneTest, SelectViewClearsSelectionAndSearchOnlyForAnotherKey) {
    const Scene scene = self.open_scene();
    std::vector<std::string> order;
    yat::reactive::create_effect([&] {
        scene.selected.get();
        order.push_back("selected");
    });
    yat::reactive::create_effect([&] {
        scene.search.get();
        order.push_back("search");
    });
    yat::reactive::create_effect([&] {
        scene.view.get();
        order.push_back("view");
    });
    // Gives each effect its first run, which is what subscribes it to its signal. The names
    // recorded by that run are then dropped.
    loop.run_pending();
    order.clear();
    scene.selected.set("x");
    scene.search.set("milk");
    // Delivers the two changes made by the setup, so that whatever is recorded afterwards comes
    // from select_view alone.
    loop.run_pending();
    order.clear();

    scene.select_view("inbox");
    loop.run_pending();
    EXPECT_EQ(scene.selected.get_untracked(), "x");
    EXPECT_EQ(scene.search.get_untracked(), "milk");
    // Checked after running the loop, as a rerun would only show up then. Empty means that no
    // signal was changed, not even to an equal value that notifies.
    EXPECT_TRUE(order.empty());

    // From here the signals are read without running the loop: select_view has set all three by
    // the time it returns.
    scene.select_view("today");
    EXPECT_EQ(scene.selected.get_untracked(), std::nullopt);
    EXPECT_EQ(scene.search.get_untracked(), "");
    EXPECT_EQ(scene.view.get_untracked(), "today");
    scene.select_view(std::nullopt);
    EXPECT_EQ(scene.view.get_untracked(), std::nullopt);
    scene.select_view(std::nullopt);  // both absent: nothing
    EXPECT_EQ(scene.view.get_untracked(), std::nullopt);
}

// Only "1" toggles to "0". An absent value and "0" both toggle to "1".
YAT_LOOP_TEST(SceneTest, ToggleDoneWritesZeroOnlyAfterExactlyOne) {
    const Scene scene = self.open_scene();
    const std::string id = create(scene, Kind::Task, "t");
    // The store keeps "done" to "0" and "1"; the empty text reads as absent.
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {std::nullopt, "1"}, {"0", "1"}, {"1", "0"}};
    for (const auto& [before, after] : cases) {
        std::string task = id;
        // The absent case uses the first task, which was never given a "done". The others get a
        // task of their own, so no case sees what an earlier toggle wrote.
        if (before) {
            task = create(scene, Kind::Task, "t");
            ASSERT_TRUE(scene.edit(task, "done", *before));
        }
        // toggle_done takes a document and not an id, so it is fetched after the edit in order to
        // carry the value under test.
        scene.toggle_done(scene.documents.get_untracked().at(task));
        EXPECT_EQ(scene.documents.get_untracked().at(task).value("done"), after) << before.value_or("(absent)");
    }
}

YAT_LOOP_TEST(SceneTest, AnEqualDocumentIsNotWrittenButStillRaisesPendingSync) {
    const Scene scene = self.open_scene();
    const std::string id = create(scene, Kind::Task, "same");
    // Creating the task raised the flag, so it is lowered here for the later check to show that
    // the edit raised it again.
    scene.pending_sync.set(false);
    scene.notice.set("old notice");
    int runs = 0;
    yat::reactive::create_effect([&] {
        // Reading through with() subscribes the effect to the documents; the empty callback needs
        // nothing from them.
        scene.documents.with([](const Documents&) {});
        ++runs;
    });
    loop.run_pending();
    // The store writes the title again with the same value; the register changes
    // only when the value differs.
    ASSERT_TRUE(scene.edit(id, "title", "same"));
    loop.run_pending();
    // The single run is the effect's first one. The changed title below brings it to 2, which
    // proves the effect was subscribed and could have seen a change here.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(scene.pending_sync.get_untracked());
    EXPECT_EQ(scene.notice.get_untracked(), "");

    ASSERT_TRUE(scene.edit(id, "title", "changed"));
    loop.run_pending();
    EXPECT_EQ(runs, 2);
}

YAT_LOOP_TEST(SceneTest, AFailedEditShowsTheNoticeAndChangesNothingElse) {
    const Scene scene = self.open_scene();
    const std::string id = create(scene, Kind::Task, "t");
    scene.pending_sync.set(false);
    // A full copy, so the comparisons below would catch a change to any document and not only to
    // the edited one.
    const Documents before = scene.documents.get_untracked();
    // Two refusals of different origin: an id that no document has, then a value far too long for
    // the field. Both return false.
    EXPECT_FALSE(scene.edit(std::string(32, 'f'), "title", "x"));
    EXPECT_FALSE(scene.edit(id, "done", std::string(3000000, 'x')));
    EXPECT_EQ(scene.notice.get_untracked(),
              "Couldn\u2019t save this edit. Check its length and the storage available on this device.");
    EXPECT_FALSE(scene.pending_sync.get_untracked());
    EXPECT_EQ(scene.documents.get_untracked(), before);
    EXPECT_EQ(scene.create_item(Kind::Task, std::string(3000000, 'x'), ""), std::nullopt);
    EXPECT_EQ(scene.documents.get_untracked(), before);

    // The notice stays up until an edit succeeds, which clears it.
    ASSERT_TRUE(scene.edit(id, "title", "fine"));
    EXPECT_EQ(scene.notice.get_untracked(), "");
}

// A full disk shows the same notice as a refused value; only the log tells them
// apart, so the store's own error is written there.
YAT_LOOP_TEST(SceneTest, ASaveTheStoreRefusesIsLoggedWithTheStoresError) {
    const Scene scene = self.open_scene();
    const std::string id = create(scene, Kind::Task, "t");
    {
        // The file may grow no further: the next larger write fails with SQLITE_FULL.
        auto driver = scene.store.get_untracked()->database().driver_mut();
        // SQLite does not lower this limit below the file's current size, so asking for 1 page
        // fixes it at the pages already in use. Small writes may still fit into those, hence the
        // large texts below.
        ASSERT_TRUE(driver->execute_batch("PRAGMA max_page_count = 1"));
    }
    // Opened after the setup, so the counts below cover only the two refused saves.
    yat::testing::LogCapture log(yat::LogLevel::warn);
    // Within the length limits, but more than the file has room for.
    const std::string title(4000, 'x');
    const std::string body(200'000, 'y');
    EXPECT_EQ(scene.create_item(Kind::Task, title, ""), std::nullopt);
    // A note's text is refused when it is written, after its keys; the editor
    // then shows what the store kept.
    EXPECT_TRUE(scene.edit(id, "body", body));
    // Lets the held text be written. The edit above returned true because the text had only been
    // taken in; the refusal comes here and puts the shown body back to the stored "".
    loop.advance(1000);
    EXPECT_EQ(scene.documents.get_untracked().at(id).value("body"), "");
    EXPECT_EQ(scene.notice.get_untracked(),
              "Couldn\u2019t save this edit. Check its length and the storage available on this device.");
    EXPECT_EQ(log.count("a new item was not saved: "), 1u);
    EXPECT_EQ(log.count("an edit of " + id + " was not saved: "), 1u);
    // Once for each refusal: the new item and the edit.
    EXPECT_EQ(log.count("full"), 2u) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(log.count(title), 0u);  // the texts stay out of the log
    EXPECT_EQ(log.count(body), 0u);
}

// Typed into, a note's text shows at once and is written once after its keys,
// as the store would have kept each; before any other edit; and when the scene
// goes, so closing the window right after a key keeps it.
YAT_LOOP_TEST(SceneTest, ANotesTextIsShownAtOnceAndWrittenOnceAfterItsKeys) {
    std::shared_ptr<PlannerStore> store;  // outlives the scene, as the window's last frame does
    auto stored_body = [&](const std::string& id) {
        auto document = store->read_document(id);
        return document && *document ? std::string((*document)->value("body")) : std::string("<none>");
    };
    auto writes = [&] {
        return std::ranges::count_if(self.statements,
                                     [](const std::string& s) { return s.starts_with("INSERT INTO planner_document"); });
    };
    // The scene is built under a scope of its own, so the test can end it midway and look at the
    // store afterwards.
    const yat::reactive::ScopeKey owner = yat::reactive::create_child_scope();
    yat::reactive::with_owner(owner, [&] {
        const Scene scene = self.open_scene();
        store = scene.store.get_untracked();
        const std::string id = create(scene, Kind::Note, "n");
        // Creating the note logged an insert of its own, which would otherwise be counted by
        // writes().
        self.statements.clear();
        for (std::string typed : {"a", "ab", "abc"}) ASSERT_TRUE(scene.edit(id, "body", typed));
        EXPECT_EQ(scene.documents.get_untracked().at(id).value("body"), "abc");
        // The text already shows in the scene while nothing has been written; the write waits for
        // the loop to advance.
        EXPECT_EQ(writes(), 0);
        loop.advance(1000);
        EXPECT_EQ(writes(), 1) << "one write for the three keys";
        EXPECT_EQ(stored_body(id), "abc");
        EXPECT_TRUE(scene.pending_sync.get_untracked());
        auto document = store->read_document(id);
        ASSERT_TRUE(document && *document);
        EXPECT_EQ(scene.documents.get_untracked().at(id), **document) << "shown as the store keeps it";

        ASSERT_TRUE(scene.edit(id, "body", "held"));
        // The loop is not advanced here, so it is the title edit itself that makes the held text
        // go out first.
        ASSERT_TRUE(scene.edit(id, "title", "m"));
        EXPECT_EQ(stored_body(id), "held") << "written before the title";
        ASSERT_TRUE(scene.edit(id, "body", "held again"));
        EXPECT_TRUE(scene.create_item(Kind::Task, "t", ""));
        EXPECT_EQ(stored_body(id), "held again") << "written before the new item";

        ASSERT_TRUE(scene.edit(id, "body", "last key"));
        // Ends the scene with text still held. The next check comes before the loop advances, so
        // the write must happen during the disposal.
        yat::reactive::dispose_scope(owner);
        EXPECT_EQ(stored_body(id), "last key") << "written as the scene went";
        // Runs past the time at which the held text would have been written, to show that nothing
        // left behind alters the stored text.
        loop.advance(1000);
        EXPECT_EQ(stored_body(id), "last key");
    });
}

// Each key of a held note shows the stored document with the key's text set as
// the store will set it: a key that changes the stored text, one that puts it
// back, and one that sets what an earlier key set.
YAT_LOOP_TEST(SceneTest, EachKeyOfANoteShowsTheStoredDocumentWithItsText) {
    const Scene scene = self.open_scene();
    const std::string id = create(scene, Kind::Note, "n");
    ASSERT_TRUE(scene.edit(id, "body", "stored text"));
    loop.advance(1000);
    const std::shared_ptr<PlannerStore> store = scene.store.get_untracked();
    auto stored = store->read_document(id);
    ASSERT_TRUE(stored && *stored);
    // The stored document stays as it is while keys are held, so each expectation below starts
    // afresh from this copy and not from the previous key's result.
    const Document base = **stored;
    for (const char* typed : {"stored text!", "stored text", "stored tex", "stored text", "", "stored tex"}) {
        ASSERT_TRUE(scene.edit(id, "body", typed)) << typed;
        Document expected = base;
        // A result that tests false means the text was accepted. The store's own actor is used, so
        // the whole document can be compared and not only its text.
        ASSERT_FALSE(expected.set_field(store->actor(), "body", typed));
        EXPECT_EQ(scene.documents.get_untracked().at(id), expected) << "after the key \"" << typed << '"';
    }
    loop.advance(1000);
    stored = store->read_document(id);
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->value("body"), "stored tex");
    EXPECT_EQ(scene.documents.get_untracked().at(id), **stored) << "shown as the store keeps it";
}

// Looks for the statements by their beginnings and compares where they stand in the log: begin,
// receipt delete, document upsert, commit.
YAT_LOOP_TEST(SceneTest, AnEditDeletesReceiptsThenUpsertsTheJsonInOneTransaction) {
    const Scene scene = self.open_scene();
    const std::string id = create(scene, Kind::Task, "t");
    self.statements.clear();
    ASSERT_TRUE(scene.edit(id, "title", "u"));
    // Gives the first statement with this prefix, or end() if there is none. The log was cleared
    // just before the edit, so the first match belongs to it.
    auto at = [&](std::string_view prefix) {
        return std::ranges::find_if(self.statements, [&](const std::string& s) { return s.starts_with(prefix); });
    };
    const auto begin = at("BEGIN IMMEDIATE");
    // The logged SQL carries the values in place of its parameters, so the id can be part of the
    // prefix.
    const auto erase = at("DELETE FROM planner_receipt WHERE id='" + id + "'");
    const auto insert = at("INSERT INTO planner_document(id,json) VALUES('" + id + "',");
    const auto commit = at("COMMIT");
    ASSERT_NE(insert, self.statements.end());
    EXPECT_TRUE(begin < erase && erase < insert && insert < commit);
    // Matches the line break and indentation of the store's SQL exactly, so reformatting that
    // statement breaks this check.
    EXPECT_TRUE(insert->ends_with(")\n         ON CONFLICT(id) DO UPDATE SET json=excluded.json")) << *insert;
}

// A bool field is true only for exactly "1"; " 1", "1 " and "01" all read as false. Writing turns
// true into "1" and false into "0".
YAT_LOOP_TEST(SceneTest, FieldBindingsReadTheStoredTextAndWriteThroughEdit) {
    const Scene scene = self.open_scene();
    const std::string id = create(scene, Kind::Task, "t");
    struct Case {
        std::optional<std::string> stored;
        bool shown;
    };
    // A free text field, so every text can be stored.
    for (const Case& c : std::vector<Case>{{std::nullopt, false}, {"1", true}, {"0", false}, {" 1", false},
                                           {"1 ", false}, {"01", false}, {"", false}}) {
        // The absent case comes first, while "body" has never been set on this task; every later
        // case overwrites the text of the one before.
        if (c.stored) {
            ASSERT_TRUE(scene.edit(id, "body", *c.stored));
        }
        EXPECT_EQ(read_field(bool_field(scene, id, "body")), c.shown) << c.stored.value_or("(absent)");
    }
    // An id with no document reads as false and does not throw.
    EXPECT_FALSE(read_field(bool_field(scene, std::string(32, 'e'), "done"), Tracking::untracked));
    ASSERT_TRUE(write_field(bool_field(scene, id, "star"), true));
    EXPECT_EQ(scene.documents.get_untracked().at(id).value("star"), "1");
    ASSERT_TRUE(write_field(bool_field(scene, id, "star"), false));
    EXPECT_EQ(scene.documents.get_untracked().at(id).value("star"), "0");
    // Spaces and line breaks at the ends must survive the round trip, since the field neither
    // trims nor joins lines.
    ASSERT_TRUE(write_field(text_field(scene, id, "body"), std::string("  two\nlines ")));
    EXPECT_EQ(read_field(text_field(scene, id, "body")), "  two\nlines ");
    EXPECT_EQ(read_field(text_field(scene, id, "missing")), "");
    // Compared where they lie, they read as they are read out.
    EXPECT_TRUE(text_field(scene, id, "body").holds("  two\nlines "));
    EXPECT_FALSE(text_field(scene, id, "body").holds("  two\nlines"));
    EXPECT_TRUE(text_field(scene, id, "missing").holds(""));
    // No colour was ever stored for this task, so this is the value the binding falls back to.
    EXPECT_TRUE(colour_field(scene, id, "colour").holds("iris"));
}

YAT_LOOP_TEST(SceneTest, OperationsInsideAnEffectDoNotSubscribeIt) {
    const Scene scene = self.open_scene();
    // In this view a new task takes its due date from today, so the operation reads that signal as
    // well as the view.
    scene.view.set("planned");
    int runs = 0;
    yat::reactive::create_effect([&] {
        ++runs;
        // Creates only on the first run. If the operation did subscribe the effect, it would run
        // again and fail the count instead of creating items without end.
        if (runs == 1) scene.new_item_in_view(Kind::Task, "from an effect");
    });
    loop.run_pending();
    ASSERT_EQ(runs, 1);
    // Every signal the operation read or wrote changes again: the effect stays put.
    scene.new_item_in_view(Kind::Note, "again");
    scene.select_view("today");
    scene.today.set("2024-05-11");
    loop.run_pending();
    EXPECT_EQ(runs, 1);
    // One item from the effect and one from the call after it; a rerun adds none.
    EXPECT_EQ(scene.documents.get_untracked().size(), 2u);
}

}  // namespace
}  // namespace tavrin
