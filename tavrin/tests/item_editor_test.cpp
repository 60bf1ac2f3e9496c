// The item editor over the real tree and the fake toolkit: every control shows its
// stored field and writes each change as one edit; the date toggles, the pickers,
// the trash button, steps, tags and versions; labels follow the locale in place.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "tavrin/editor/item_editor.hpp"
#include "tavrin/model/views.hpp"
#include "tavrin/navigation/row_labels.hpp"
#include "view_fixture.hpp"
#include "yat/localization/localizer.hpp"

namespace tavrin {
namespace {

using testing::new_document;
using testing::store_field;
using testing::ViewTest;
using yat::NodeId;

// Reads the value the field currently shows, that is the register's winner, without subscribing to
// the signal. The id must exist, as `at` throws otherwise.
std::string stored(const Scene& scene, const std::string& id, std::string_view field) {
    return std::string(scene.documents.get_untracked().at(id).value(field));
}

// Matches a whole label, not a part of one, so looking for "Note" does not find a longer text
// containing it.
bool contains(const std::vector<std::string>& texts, std::string_view text) {
    return std::ranges::find(texts, text) != texts.end();
}

// The localizer wraps an argument put into a message in these two invisible characters, first
// strong isolate and pop directional isolate, so that the argument's writing direction cannot
// disturb the text around it. Expected labels with a tag name must contain them.
const std::string isolate_open = "\u2068";
const std::string isolate_close = "\u2069";

// The first half reads the controls right after building, the second changes them and reads the
// store. Work is queued on the loop, so each half runs it before checking.
YAT_CORE_TEST(ViewTest, ATaskShowsEveryStoredFieldAndWritesEachChange) {
    const Scene scene = self.start();
    const std::string list = new_document(scene, Kind::List, "Errands");
    const std::string task = new_document(scene, Kind::Task, "Buy", list);
    store_field(scene, task, "body", "first line");
    store_field(scene, task, "star", "1");
    store_field(scene, task, "due", "2024-05-12");
    self.build(item_editor(scene, task));
    loop.run_pending();

    EXPECT_EQ(self.show("item_title").text, "Buy");
    EXPECT_EQ(self.show("item_body").text, "first line");
    EXPECT_FALSE(self.show("item_done").on);
    EXPECT_TRUE(self.show("item_star").on);
    EXPECT_FALSE(self.show("item_today").on);
    // The schedule toggle has no field of its own: it is on because `due` holds a date. My Day is
    // off because `day` was never written.
    EXPECT_TRUE(self.show("schedule").on);
    EXPECT_EQ(self.show("item_due").date, yat::spec::Date::make(2024, 5, 12));
    EXPECT_EQ(self.show("parent_picker").options, (std::vector<std::string>{"Inbox", "Errands"}));
    // Index 0 is the empty parent, shown as Inbox, so the one list in the scene is index 1.
    EXPECT_EQ(self.show("parent_picker").selected, 1u);
    EXPECT_EQ(self.show("item_color").options,
              (std::vector<std::string>{"Iris", "Mint", "Rose", "Amber", "Blue", "Slate"}));
    EXPECT_EQ(self.show("item_color").selected, 0u) << "no colour reads as iris";
    EXPECT_EQ(self.show("item_trash").text, "Move to Trash");

    // One edit per typed text, the whole text each time.
    self.type(self.node("item_title"), "Buy m");
    self.type(self.node("item_title"), "Buy milk");
    self.type(self.node("item_body"), "two\nlines");
    self.flip(self.node("item_done"), true);
    // Iris is already shown as selected, but nothing is stored yet. Picking it must still count as
    // a change, unlike the star below, whose stored value already matches.
    self.choose(self.node("item_color"), 0);
    // Choice 0 carries an empty id, so moving the task to the Inbox clears `parent`.
    self.choose(self.node("parent_picker"), 0);
    self.pick_date(self.node("item_due"), "2024-06-01");
    loop.run_pending();
    EXPECT_EQ(stored(scene, task, "title"), "Buy milk");
    EXPECT_EQ(stored(scene, task, "body"), "two\nlines");
    EXPECT_EQ(stored(scene, task, "done"), "1");
    EXPECT_EQ(stored(scene, task, "color"), "iris") << "choosing iris writes it";
    EXPECT_EQ(stored(scene, task, "parent"), "");
    EXPECT_EQ(stored(scene, task, "due"), "2024-06-01");

    // The star already on (a sync set it): setting it on writes nothing.
    const int executes = self.failures->executes;
    // The count was taken after the earlier edits had run, so a difference could come only from
    // this flip.
    self.flip(self.node("item_star"), true);
    loop.run_pending();
    EXPECT_EQ(self.failures->executes, executes);
}

// A note cannot hold `done`, so the editor must leave the toggle out instead of offering a write
// that would be refused.
YAT_CORE_TEST(ViewTest, ANoteOrAMissingDocumentHasNoDoneToggle) {
    const Scene scene = self.start();
    const std::string note = new_document(scene, Kind::Note, "Idea");
    const NodeId built = self.build(item_editor(scene, note));
    loop.run_pending();
    EXPECT_FALSE(self.find("item_done"));
    auto labels = self.labels_under(self.tree->main_root());
    EXPECT_TRUE(contains(labels, "Note"));
    EXPECT_FALSE(contains(labels, "Task"));
    (void)built;
}

YAT_CORE_TEST(ViewTest, AMissingDocumentReadsAsEmptyValues) {
    const Scene scene = self.start();
    // The id is well formed but belongs to no document, as when an editor outlives its item.
    const std::string missing(32, 'e');
    self.build(item_editor(scene, missing));
    loop.run_pending();
    EXPECT_FALSE(self.find("item_done"));
    EXPECT_EQ(self.show("item_title").text, "");
    // With no date stored the picker is not built at all, rather than shown empty.
    EXPECT_FALSE(self.find("item_due"));
    EXPECT_EQ(self.show("item_trash").text, "Move to Trash");
    // The edit goes to the store like any other and comes back as a notice; the editor itself does
    // not have to guard against a missing document.
    self.type(self.node("item_title"), "x");
    loop.run_pending();
    EXPECT_FALSE(scene.notice.get_untracked().empty()) << "the store refuses a write to nothing";
}

YAT_CORE_TEST(ViewTest, DateTogglesWriteTodayOrNothingAndFollowTheDate) {
    const Scene scene = self.start();  // today is 2024-05-10
    const std::string task = new_document(scene, Kind::Task, "Plan");
    store_field(scene, task, "day", "2024-05-09");
    self.build(item_editor(scene, task));
    loop.run_pending();
    EXPECT_FALSE(self.show("item_today").on) << "yesterday is not My Day";
    // Switching My Day on stores today's date, not a flag, and so replaces yesterday's 2024-05-09
    // with 2024-05-10.
    self.flip(self.node("item_today"), true);
    loop.run_pending();
    EXPECT_EQ(stored(scene, task, "day"), "2024-05-10");
    EXPECT_TRUE(self.show("item_today").on);
    // The clock signal alone changes here. The stored day stays 2024-05-10, but it no longer
    // equals today, so the toggle goes off without an edit.
    scene.today.set("2024-05-11");
    loop.run_pending();
    EXPECT_FALSE(self.show("item_today").on) << "after midnight";
    // The toggle already shows off, so this must not clear the old date. A write here would make
    // an edit out of a control that did not change.
    self.flip(self.node("item_today"), false);
    loop.run_pending();
    EXPECT_EQ(stored(scene, task, "day"), "2024-05-10") << "already off: nothing written";

    EXPECT_FALSE(self.find("item_due"));
    // Scheduling starts from the current value of `today`, which the test moved to the 11th, not
    // from the day on which the editor was built.
    self.flip(self.node("schedule"), true);
    loop.run_pending();
    EXPECT_EQ(stored(scene, task, "due"), "2024-05-11");
    ASSERT_TRUE(self.find("item_due"));
    EXPECT_EQ(self.show("item_due").date, yat::spec::Date::make(2024, 5, 11));
    // Switching off stores an empty date, and the picker leaves the tree with it.
    self.flip(self.node("schedule"), false);
    loop.run_pending();
    EXPECT_EQ(stored(scene, task, "due"), "");
    EXPECT_FALSE(self.find("item_due"));
}

YAT_CORE_TEST(ViewTest, AnInvalidDueDateShowsTheEpochAndStaysStored) {
    const Scene scene = self.start();
    const std::string task = new_document(scene, Kind::Task, "Odd");
    // As a sync might bring it: the document as another device wrote it.
    Document odd = scene.documents.get_untracked().at(task);
    // set_field would refuse 30 February, so the register is filled by hand under another actor.
    Register due;
    due.seen[testing::actor_b] = 1;
    due.tips[testing::actor_b] = "2024-02-30";
    odd.fields["due"] = due;
    scene.put_document(odd);
    // Taken after the document is in place, so the count covers the editor alone.
    const int executes = self.failures->executes;
    self.build(item_editor(scene, task));
    loop.run_pending();
    // The picker needs some real date, and 1970-01-01 stands in for one that cannot be parsed. It
    // must stay a matter of display: writing it back would replace the other device's value merely
    // because the item was opened.
    EXPECT_EQ(self.show("item_due").date, yat::spec::Date::make(1970, 1, 1));
    EXPECT_EQ(stored(scene, task, "due"), "2024-02-30");
    EXPECT_EQ(self.failures->executes, executes) << "shown, never rewritten";
}

// Sorting uses the titles as shown, byte by byte: "Banana" (B is 0x42), "Untitled list" (U is
// 0x55), "apple" (a is 0x61). Sorting by the stored titles would put the two blank ones ahead of
// "Banana".
YAT_CORE_TEST(ViewTest, ParentOptionsPutTheEmptyChoiceFirstThenTitlesBytewise) {
    const Scene scene = self.start();
    new_document(scene, Kind::List, "apple");
    new_document(scene, Kind::List, "Banana");
    const std::string u1 = new_document(scene, Kind::List, "");
    const std::string u2 = new_document(scene, Kind::List, " ");
    store_field(scene, new_document(scene, Kind::List, "Old"), "trash", "1");
    new_document(scene, Kind::Group, "Home");
    // Both blank lists show the same title, so their ids decide the order. That keeps equal titles
    // from changing places between two readings.
    const auto [first, second] = std::minmax(u1, u2);
    std::vector<std::pair<std::string, std::string>> shown;
    for (const ParentChoice& c : parent_options(scene, Kind::List)) shown.emplace_back(c.id, c.title);
    // Five entries are the empty choice and four lists. The trashed list is left out, and so is
    // the group, which is not of the kind asked for.
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0], (std::pair<std::string, std::string>{"", "Inbox"}));
    EXPECT_EQ(shown[1].second, "Banana");
    EXPECT_EQ(shown[2], (std::pair<std::string, std::string>{first, "Untitled list"}));
    EXPECT_EQ(shown[3], (std::pair<std::string, std::string>{second, "Untitled list"}));
    EXPECT_EQ(shown[4].second, "apple");
    // The empty choice is named after the kind of parent: a list outside any group reads
    // "Ungrouped".
    EXPECT_EQ(parent_options(scene, Kind::Group).front().title, "Ungrouped");
}

YAT_CORE_TEST(ViewTest, TheTrashButtonClosesTheEditorOnlyAfterAKeptWrite) {
    const Scene scene = self.start();
    const std::string task = new_document(scene, Kind::Task, "Bin me");
    scene.selected.set(std::optional<std::string>(task));
    self.build(item_editor(scene, task));
    loop.run_pending();
    const NodeId trash = self.node("item_trash");

    // With the write refused the item is still where it was, so the editor must stay open on it
    // and the notice must say that something failed.
    self.refuse_writes(true);
    self.press(trash);
    loop.run_pending();
    EXPECT_EQ(scene.selected.get_untracked(), task);
    EXPECT_FALSE(scene.notice.get_untracked().empty());
    self.refuse_writes(false);

    self.press(trash);
    loop.run_pending();
    EXPECT_EQ(stored(scene, task, "trash"), "1");
    // The selection is cleared after the write was kept, which is what closes the editor in the
    // real window.
    EXPECT_EQ(scene.selected.get_untracked(), std::nullopt);
    // The editor was built directly and does not hang on the selection here, so its button is
    // still there to be read.
    EXPECT_EQ(self.show(trash).text, "Restore") << "the label follows the item's flag";

    // Selected again, because the next check needs a selection that the restore can clear.
    scene.selected.set(std::optional<std::string>(task));
    self.press(trash);
    loop.run_pending();
    // Restoring stores "0" instead of removing the field, and it closes the editor just as
    // trashing does.
    EXPECT_EQ(stored(scene, task, "trash"), "0");
    EXPECT_EQ(scene.selected.get_untracked(), std::nullopt);
    EXPECT_EQ(self.show(trash).text, "Move to Trash");
}

// Uses a note, since steps are not limited to tasks. The node ids gathered along the way are kept
// across edits on purpose: they show that a row is updated in place.
YAT_CORE_TEST(ViewTest, StepsAreAddedEditedCompletedAndRemoved) {
    const Scene scene = self.start();
    const std::string note = new_document(scene, Kind::Note, "Trip");
    self.build(item_editor(scene, note));
    loop.run_pending();
    const NodeId input = self.node("step_input");
    self.type(input, "   ");
    self.press(self.node("add_step"));
    loop.run_pending();
    // The blank text is dropped before it reaches the store, so there is no step with an empty
    // title to clean up.
    EXPECT_TRUE(task_steps(scene.documents.get_untracked(), note).empty()) << "blank adds nothing";
    // The first title loses its outer spaces. Both are sent with submit instead of the button, so
    // the two ways of adding are covered, and the input must be empty again for the next step.
    for (const char* title : {"  Pack  ", "Book"}) {
        self.type(input, title);
        self.submit(input);
        loop.run_pending();
        EXPECT_EQ(self.show(input).text, "") << title;
    }
    const std::vector<std::string> steps = task_steps(scene.documents.get_untracked(), note);
    // ASSERT, because the lines below index into the list.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(stored(scene, steps[0], "title"), "Pack");
    EXPECT_EQ(stored(scene, steps[1], "title"), "Book");

    // The rows: a toggle, the title and the remove button, in step order.
    std::vector<NodeId> toggles = self.nodes_of_kind(self.tree->main_root(), "yat.toggle");
    // Filtering by text leaves out the note's own title and the empty inputs, which are text
    // fields as well.
    std::vector<NodeId> fields;
    for (NodeId f : self.nodes_of_kind(self.tree->main_root(), "yat.text_field"))
        if (self.show(f).text == "Pack" || self.show(f).text == "Book") fields.push_back(f);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(self.show(fields[0]).text, "Pack");
    // Typing through the node found earlier checks that the write does not replace the row; a
    // rebuilt row would cost the user focus and caret in the middle of a word.
    self.type(fields[1], "Book flights");
    loop.run_pending();
    EXPECT_EQ(stored(scene, steps[1], "title"), "Book flights");
    EXPECT_EQ(self.show(fields[1]).text, "Book flights") << "the row survives its own write";
    // Steps come after the item's own toggles, in step order, so the last toggle belongs to the
    // second step, "Book flights".
    const NodeId step_toggle = toggles.back();
    self.flip(step_toggle, true);
    loop.run_pending();
    EXPECT_EQ(stored(scene, steps[1], "done"), "1");

    std::vector<NodeId> removes;
    for (NodeId b : self.nodes_of_kind(self.tree->main_root(), "yat.button"))
        if (self.show(b).text == "Remove step") removes.push_back(b);
    ASSERT_EQ(removes.size(), 2u);
    // Removing a step moves it to the trash, so its document stays in the store while task_steps
    // stops listing it.
    self.press(removes[0]);
    loop.run_pending();
    EXPECT_EQ(stored(scene, steps[0], "trash"), "1");
    EXPECT_EQ(task_steps(scene.documents.get_untracked(), note), std::vector<std::string>{steps[1]});
    // The row that remains keeps its node although the one before it is gone: rows follow the
    // step's id, not its position.
    EXPECT_EQ(self.show(fields[1]).text, "Book flights");
}

YAT_CORE_TEST(ViewTest, TagsAreCanonicalAndARefusedNameStaysTyped) {
    const Scene scene = self.start();
    const std::string task = new_document(scene, Kind::Task, "Tagged");
    self.build(item_editor(scene, task));
    loop.run_pending();
    const NodeId input = self.node("tag_input");
    struct Case {
        std::string typed;
        bool added;
    };
    // Three outcomes: a usable name is stored and the input emptied; a name that normalizes to
    // nothing is ignored and stays typed, without a notice; a name of 81 bytes is refused with a
    // notice and stays typed, so the user can shorten it.
    const std::vector<Case> cases = {{"  # Work ", true}, {"###", false}, {"  ", false}, {std::string(81, 'x'), false},
                                     {std::string(80, 'y'), true}};
    for (const Case& c : cases) {
        // Cleared for each case, or the notice from the 81-byte name would still be there for the
        // 80-byte one after it.
        scene.notice.set(std::string());
        self.type(input, c.typed);
        self.press(self.node("add_tag"));
        loop.run_pending();
        EXPECT_EQ(self.show(input).text, c.added ? "" : c.typed) << c.typed;
        const bool refused = c.typed.size() == 81;
        EXPECT_EQ(scene.notice.get_untracked().empty(), !refused) << c.typed;
    }
    EXPECT_EQ(stored(scene, task, "tag:work"), "1");
    // Finds the tag buttons by their common start. "Remove step" does not match, because the '#'
    // is part of the prefix.
    const auto titles = [&] {
        std::vector<std::string> out;
        for (NodeId b : self.nodes_of_kind(self.tree->main_root(), "yat.button"))
            if (self.show(b).text.starts_with("Remove #")) out.push_back(self.show(b).text);
        return out;
    };
    // The typed "  # Work " shows up as "work": the button carries the canonical name, not the
    // text as entered.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Remove #" + isolate_open + "work" + isolate_close,
                                                  "Remove #" + isolate_open + std::string(80, 'y') + isolate_close}));
    for (NodeId b : self.nodes_of_kind(self.tree->main_root(), "yat.button"))
        if (self.show(b).text == "Remove #" + isolate_open + "work" + isolate_close) self.press(b);
    loop.run_pending();
    // Removing a tag writes "0" and keeps the register. The removal is then a write with a counter
    // of its own that can supersede the "1" on other devices, whereas a missing field would simply
    // be filled in again by the next merge.
    EXPECT_EQ(stored(scene, task, "tag:work"), "0") << "removed, not deleted";
    EXPECT_EQ(titles().size(), 1u);
}

YAT_CORE_TEST(ViewTest, VersionsFromOtherDevicesAreShownUntilOneIsKept) {
    const Scene scene = self.start();
    const std::string task = new_document(scene, Kind::Task, "a");
    // Plays the part of another device: a fresh document with the same id whose title that actor
    // wrote at counter 1. Neither side has seen the other's write, so the merge keeps both tips.
    // The merged document is then handed to the scene, which is what the editor watches.
    auto merge_title = [&](const std::string& actor, const std::string& title) {
        Document remote;
        remote.id = task;
        remote.kind = Kind::Task;
        ASSERT_FALSE(remote.set_field(actor, "title", title));
        auto merged = scene.store.get_untracked()->merge_remote_documents(remote, "https://dav.example", "v1");
        ASSERT_TRUE(merged) << merged.error().display();
        scene.put_document(*merged);
    };
    self.build(item_editor(scene, task));
    loop.run_pending();
    // Counts the "Keep this version" buttons, one for each version shown, so 0 means that the
    // section is absent.
    auto version_labels = [&] {
        std::vector<std::string> out;
        for (NodeId b : self.nodes_of_kind(self.tree->main_root(), "yat.button"))
            if (self.show(b).text == "Keep this version") out.push_back(b.bits() ? "row" : "");
        return out.size();
    };
    EXPECT_EQ(version_labels(), 0u);
    merge_title(testing::actor_b, "a");
    loop.run_pending();
    EXPECT_EQ(version_labels(), 0u) << "two tips with one text are one version";
    merge_title(testing::actor_c, "a b");
    loop.run_pending();
    // There are three tips by now but two different texts, "a" and "a b", hence two rows.
    ASSERT_EQ(version_labels(), 2u);
    auto labels = self.labels_under(self.tree->main_root());
    const auto shorter = std::ranges::find(labels, "a");
    const auto longer = std::ranges::find(labels, "a b");
    ASSERT_NE(shorter, labels.end());
    ASSERT_NE(longer, labels.end());
    // Compares positions in the label list. "a" is a prefix of "a b", so it sorts first.
    EXPECT_LT(shorter, longer) << "byte order";
    std::vector<NodeId> keeps;
    for (NodeId b : self.nodes_of_kind(self.tree->main_root(), "yat.button"))
        if (self.show(b).text == "Keep this version") keeps.push_back(b);
    // The last button belongs to "a b", following the order just checked.
    self.press(keeps.back());
    loop.run_pending();
    EXPECT_EQ(stored(scene, task, "title"), "a b");
    // The stored title alone would not prove that the conflict is settled, since one tip always
    // wins; the missing section shows that one text remains.
    EXPECT_EQ(version_labels(), 0u) << "one version left: the section goes";
}

YAT_CORE_TEST(ViewTest, ALocaleChangeRetitlesRowsWithoutRebuildingThem) {
    const Scene scene = self.start();
    // Fluent messages with CRLF line ends. They cover the three labels this test reads after the
    // switch.
    static constexpr std::string_view german =
        "remove_tag = Entferne #{ $tag }\r\nmove_trash = In den Papierkorb\r\nrestore = Wiederherstellen\r\n";
    const yat::localization::CatalogLocale locales[] = {{app_base_locale, app_catalog_text()}, {"de", german}};
    yat::localization::install_app_catalog(app_base_locale, locales);
    // English has to be active before the build, because the tag button is found by its English
    // text.
    yat::localization::set_locale("en");
    const std::string task = new_document(scene, Kind::Task, "Tagged");
    store_field(scene, task, "tag:home", "1");
    self.build(item_editor(scene, task));
    loop.run_pending();
    const NodeId trash = self.node("item_trash");
    NodeId chip;
    for (NodeId b : self.nodes_of_kind(self.tree->main_root(), "yat.button"))
        if (self.show(b).text.starts_with("Remove #")) chip = b;
    // From here on the nodes are reached through the ids found earlier; the prefix "Remove #" no
    // longer exists in German.
    yat::localization::set_locale("de");
    loop.run_pending();
    EXPECT_EQ(self.show(trash).text, "In den Papierkorb");
    // The message is formatted anew with the same argument, so the tag name keeps its isolates in
    // the German text.
    EXPECT_EQ(self.show(chip).text, "Entferne #" + isolate_open + "home" + isolate_close);
    EXPECT_EQ(self.node("item_trash"), trash) << "the same node";
}

// Follows the selection from none to a task, to a note and back to none. The editor must be built
// anew per id, because its inputs hold text that is not stored anywhere.
YAT_CORE_TEST(ViewTest, TheDetailShowsTheSelectedItemsEditorOrThePlaceholder) {
    const Scene scene = self.start();
    const std::string first = new_document(scene, Kind::Task, "First");
    const std::string second = new_document(scene, Kind::Note, "Second");
    self.build(selected_item_detail(scene));
    loop.run_pending();
    EXPECT_TRUE(contains(self.labels_under(self.tree->main_root()), "Select a task or note"));
    EXPECT_FALSE(self.find("item_title"));
    scene.selected.set(std::optional<std::string>(first));
    loop.run_pending();
    EXPECT_EQ(self.show("item_title").text, "First");
    // Unfinished text belongs to the first item. If the editor were reused for the second, a press
    // on "add" could tag the wrong item.
    self.type(self.node("tag_input"), "half typed");
    scene.selected.set(std::optional<std::string>(second));
    loop.run_pending();
    EXPECT_EQ(self.show("item_title").text, "Second");
    EXPECT_EQ(self.show("tag_input").text, "") << "a new editor for a new id";
    EXPECT_FALSE(self.find("item_done"));
    scene.selected.set(std::nullopt);
    loop.run_pending();
    EXPECT_FALSE(self.find("item_title"));
}

YAT_CORE_TEST(ViewTest, RowLabels) {
    const Scene scene = self.start();
    const auto selection = yat::reactive::create_signal(std::optional<std::string>());
    // No selection compares as the empty id, so a row with an empty id counts as selected then.
    EXPECT_TRUE(row_is_selected(selection, ""));
    EXPECT_FALSE(row_is_selected(selection, "inbox"));
    selection.set(std::optional<std::string>("inbox"));
    EXPECT_TRUE(row_is_selected(selection, "inbox"));
    // The ids are compared exactly; a trailing space makes another id.
    EXPECT_FALSE(row_is_selected(selection, "inbox "));
    const auto pair = yat::reactive::create_signal(std::pair<std::string, std::string>("https://dav", "ann"));
    EXPECT_EQ(row_pair_first_label(pair), "https://dav");
    EXPECT_EQ(row_pair_second_label(pair), "ann");
    // The argument is whether the item is in the trash now, and the label names what the button
    // would do about it.
    EXPECT_EQ(trash_toggle_label(true), "Restore");
    EXPECT_EQ(trash_toggle_label(false), "Move to Trash");
    (void)scene;
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

// A title typed or pasted past its limit keeps what fits, in the item's title
// and in a step's alike: the field shows it and the store keeps it.
YAT_CORE_TEST(ViewTest, ATitlePastItsLimitIsCutThereNotRefused) {
    const Scene scene = self.start();
    const std::string task = new_document(scene, Kind::Task, "Short");
    const std::string step = *scene.create_item(Kind::Step, "Step", task);
    self.build(item_editor(scene, task));
    loop.run_pending();
    const NodeId step_title = self.field_showing("Step");
    ASSERT_NE(step_title, NodeId{});
    // Plain ASCII, so bytes and characters agree and the cut falls exactly at max_title_bytes.
    const std::string long_title(max_title_bytes + 1000, 'x');
    // The item's title and the step's title are separate fields in the editor, and both must apply
    // the limit before the store sees the text; the store itself refuses a title that is too long.
    for (const auto& [id, field] : {std::pair(task, self.node("item_title")), std::pair(step, step_title)}) {
        self.type(field, long_title);
        loop.run_pending();
        EXPECT_EQ(stored(scene, id, "title"), long_title.substr(0, max_title_bytes));
        EXPECT_EQ(self.show(field).text, long_title.substr(0, max_title_bytes));
        // Cutting a title is silent, while a note that is cut raises a notice.
        EXPECT_EQ(scene.notice.get_untracked(), "");
    }
}

// A paste that would take a note past its limit keeps what fits, counted in
// bytes as the store counts them and cut between characters, with the note's
// text on either side of it: the field shows it, the store keeps it, and the
// notice says that not all of it was kept.
YAT_CORE_TEST(ViewTest, ANotePastItsLimitIsCutThereNotRefused) {
    const Scene scene = self.start();
    const std::string note = new_document(scene, Kind::Note, "Recipe");
    store_field(scene, note, "body", "start end");
    self.build(item_editor(scene, note));
    loop.run_pending();
    std::string pasted;
    // Two bytes per character, so the paste is 2,000,000 bytes and a cut at an arbitrary byte
    // could split a character and leave invalid UTF-8, which the store refuses.
    for (int i = 0; i < 1'000'000; ++i) pasted += "\u00e9";
    // The field reports its whole new text, not the paste. The editor has to compare it with the
    // stored "start end" to find what was inserted, and shorten that part alone; cutting at the
    // end would lose "end".
    self.type(self.node("item_body"), "start " + pasted + "end");
    loop.run_pending();
    // 6 + 3 bytes around the paste leave an odd count for it: its last whole character ends a byte short.
    const std::string kept = "start " + pasted.substr(0, max_body_bytes - 10) + "end";
    // In all 6 + (max_body_bytes - 10) + 3 bytes, which is one below the limit, since another
    // character would need two.
    EXPECT_EQ(stored(scene, note, "body"), kept);
    EXPECT_EQ(self.show("item_body").text, kept);
    EXPECT_EQ(scene.notice.get_untracked(), yat::localization::translate(key::edit_failed));
}

// With every write refused, each control shows the stored value again at once, and
// a later focus loss sends nothing.
YAT_CORE_TEST(ViewTest, ARefusedEditNeverStaysOnScreen) {
    // Every field starts with a value that differs from what its case will enter, so a control
    // that kept the refused input cannot pass by chance.
    const Scene scene = self.start();
    const std::string list = new_document(scene, Kind::List, "Errands");
    const std::string task = new_document(scene, Kind::Task, "Stored", list);
    store_field(scene, task, "body", "kept body");
    store_field(scene, task, "due", "2024-05-12");
    store_field(scene, task, "color", "mint");
    const std::string step = *scene.create_item(Kind::Step, "Step", task);
    self.build(item_editor(scene, task));
    loop.run_pending();
    const NodeId step_title = self.field_showing("Step");
    // The item has one step, and step toggles come last in the tree, so this one is the step's.
    const NodeId step_done = self.nodes_of_kind(self.tree->main_root(), "yat.toggle").back();

    self.refuse_writes(true);
    // `act` makes the edit, `shows_stored` tells whether the control is back at the stored value,
    // and `blur` names the node to leave afterwards. It is set for the text fields, where losing
    // focus could send the text once more.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<bool()> shows_stored;
        std::optional<NodeId> blur;
    };
    // The expected indices come from the setup: parent 1 is "Errands" after the Inbox, and colour
    // 1 is "mint" after iris.
    const std::vector<Case> cases = {
        {"title", [&] { self.type(self.node("item_title"), "Changed"); },
         [&] { return self.show("item_title").text == "Stored"; }, self.node("item_title")},
        {"body", [&] { self.type(self.node("item_body"), "other"); },
         [&] { return self.show("item_body").text == "kept body"; }, self.node("item_body")},
        {"star", [&] { self.flip(self.node("item_star"), true); }, [&] { return !self.show("item_star").on; }, {}},
        {"my_day", [&] { self.flip(self.node("item_today"), true); }, [&] { return !self.show("item_today").on; }, {}},
        {"schedule", [&] { self.flip(self.node("schedule"), false); }, [&] { return self.show("schedule").on; }, {}},
        {"due", [&] { self.pick_date(self.node("item_due"), "2024-06-01"); },
         [&] { return self.show("item_due").date == yat::spec::Date::make(2024, 5, 12); }, {}},
        {"parent", [&] { self.choose(self.node("parent_picker"), 0); },
         [&] { return self.show("parent_picker").selected == 1; }, {}},
        {"colour", [&] { self.choose(self.node("item_color"), 0); },
         [&] { return self.show("item_color").selected == 1; }, {}},
        {"step title", [&] { self.type(step_title, "Other"); }, [&] { return self.show(step_title).text == "Step"; },
         step_title},
        {"step done", [&] { self.flip(step_done, true); }, [&] { return !self.show(step_done).on; }, {}},
    };
    ASSERT_NE(step_title, NodeId{});
    // The cases share one editor, so each also starts from whatever the refusals before it left on
    // screen.
    for (const Case& c : cases) {
        c.act();
        // A note's text is written, and refused, a little after its keys.
        loop.advance(1000);
        // Checked before any blur: the control must return to the stored value by itself, not when
        // the user leaves it.
        EXPECT_TRUE(c.shows_stored()) << c.name;
        EXPECT_FALSE(scene.notice.get_untracked().empty()) << c.name;
        if (c.blur) {
            // Taken after the refused write, so it leaves out the edit itself and covers just the
            // blur and submit that follow.
            const int executes = self.failures->executes;
            self.blur(*c.blur);
            self.submit(*c.blur);
            loop.run_pending();
            EXPECT_EQ(self.failures->executes, executes) << c.name << ": nothing sent again";
        }
    }
    // The screen could agree with itself and still be wrong, so the store is read too: the title
    // is untouched and the step's `done` was never written.
    EXPECT_EQ(stored(scene, task, "title"), "Stored");
    EXPECT_EQ(stored(scene, step, "done"), "");

    // Writes kept again: the same controls write as before.
    self.refuse_writes(false);
    // The same text that was refused before is accepted now. The field must not remember it as
    // already sent, or this edit would be skipped as no change.
    self.type(self.node("item_title"), "Changed");
    loop.run_pending();
    EXPECT_EQ(stored(scene, task, "title"), "Changed");
    EXPECT_EQ(self.show("item_title").text, "Changed");
}

}  // namespace
}  // namespace tavrin
