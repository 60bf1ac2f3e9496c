// The organize page on the real tree over the fake toolkit: creating from the name
// fields, the rows' order and keys, renaming, trashing and restoring, the name
// fields' accessible names, a refused creation, and the rows' colour and group
// pickers.
#include <gtest/gtest.h>

#include <map>

#include "accounts_fixture.hpp"
#include "tavrin/element_ids.hpp"
#include "tavrin/navigation/vocabulary.hpp"
#include "tavrin/organize/organize_view.hpp"
#include "view_fixture.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/pieces/services.hpp"

namespace tavrin {
namespace {

using yat::NodeId;
namespace ev = yat::core::ev;

// Joins the fake toolkit's tree with the account setup that supplies scenes. `show` must run
// before the other helpers, since it makes the tree they search; the helpers that emit an event
// also run the loop, so a test can check the outcome on its next line.
class OrganizeTest : public yat::core::testing::TreeFixture, public testing::AccountsSetup {
public:
    NodeId show(const Scene& scene) {
        make_tree(800, 4000);
        yat::pieces::install_services();
        return yat::core::build_boxed_piece(organize_view(scene), tree->main_root());
    }
    // The id must be on the page, because the lookup's result is dereferenced without a test.
    NodeId find(const std::string& id) const { return *tree->find_by_element_id(id); }
    // Compares the whole text, case and spaces included, and keeps the order of `all_nodes`. No
    // match gives an empty vector, so a caller that takes `back()` needs the text to be on the
    // page.
    std::vector<NodeId> showing(const std::string& text) const {
        std::vector<NodeId> out;
        for (NodeId node : tree->all_nodes())
            if (auto s = tree->automation_snapshot(node); s && s->text == text) out.push_back(node);
        return out;
    }
    // Climbs from the node through its parents. A node counts as under itself, which lets
    // `row_order` begin its climb at a field.
    bool under(NodeId node, NodeId root) const {
        for (std::optional<NodeId> at = node; at; at = tree->parent(*at))
            if (*at == root) return true;
        return false;
    }
    // The ids of a kind's documents in the order their rows stand in the region
    // that holds them all (the rows' lowest common ancestor).
    std::vector<std::string> row_order(const Scene& scene, Kind kind) const {
        // Pairs each document's title field with its id. Titles must differ within the kind: two
        // equal ones would both resolve to the last node that shows the text.
        std::vector<std::pair<NodeId, std::string>> fields;
        for (const auto& [id, document] : scene.documents.get_untracked())
            if (document.kind == kind) fields.emplace_back(showing(std::string(document.value("title"))).back(), id);
        // One field alone would be its own common ancestor, and none would leave no place to
        // start, so fewer than two rows give an empty order.
        if (fields.size() < 2) return {};
        std::optional<NodeId> region = fields[0].first;
        // Climbs from the first field until the region holds every field. With fields in rows A, B
        // and C, it goes from A's field through row A, which lacks the other two, up to the parent
        // of all three rows.
        while (region && !std::ranges::all_of(fields, [&](const auto& f) { return under(f.first, *region); }))
            region = tree->parent(*region);
        std::vector<std::string> out;
        // The order comes from the region's children, not from the documents. A child that holds
        // none of the fields, such as a heading, adds nothing.
        for (NodeId row : yat::core::TreeInspector::children(*structure, *region))
            for (const auto& [field, id] : fields)
                if (under(field, row)) out.push_back(id);
        return out;
    }
    // The event carries the field's entire new text, not a keystroke, so each call replaces what
    // the field held.
    void type(NodeId field, const std::string& text, yat::reactive::testing::ManualLoop& loop) {
        fake->emit(field, ev::TextChanged{text});
        loop.run_pending();
    }
    void emit(NodeId node, yat::core::NativeEvent event, yat::reactive::testing::ManualLoop& loop) {
        fake->emit(node, std::move(event));
        loop.run_pending();
    }
};

// Sorted, so a comparison doesn't depend on which ids the documents got; equal titles stay as
// separate entries.
std::vector<std::string> titles_of(const Scene& scene, Kind kind) {
    std::vector<std::string> out;
    for (const auto& [id, document] : scene.documents.get_untracked())
        if (document.kind == kind) out.emplace_back(document.value("title"));
    std::ranges::sort(out);
    return out;
}

YAT_CORE_TEST(OrganizeTest, CreatesTrimmedNamesAndIgnoresBlankOnes) {
    const Scene scene = self.open_scene();
    self.show(scene);
    const NodeId list_name = self.find("list_name");
    self.type(list_name, "  Errands \t", loop);
    // Submitting the field is one way to create; pressing the button, used further down, is the
    // other.
    self.emit(list_name, ev::Submitted{}, loop);
    EXPECT_EQ(titles_of(scene, Kind::List), std::vector<std::string>{"Errands"});
    EXPECT_EQ(self.tree->automation_snapshot(list_name)->text, "") << "the field empties";
    // The new list is the only document at this point, so the first entry is it.
    const Document created = scene.documents.get_untracked().begin()->second;
    EXPECT_EQ(created.value("parent"), "");
    // `value` gives "" for a field that was never set as well, so the line above can't tell a
    // missing parent from an empty one; this check can.
    EXPECT_FALSE(created.fields.contains("parent")) << "only the title is set";

    self.type(list_name, "   ", loop);
    self.emit(self.find("new_list"), ev::Pressed{}, loop);
    EXPECT_EQ(scene.documents.get_untracked().size(), 1u);
    EXPECT_EQ(self.tree->automation_snapshot(list_name)->text, "   ") << "a blank name stays";
    EXPECT_EQ(scene.notice.get_untracked(), "");

    // Same names are two documents; a group from its own section.
    self.type(list_name, "Errands", loop);
    self.emit(self.find("new_list"), ev::Pressed{}, loop);
    self.type(self.find("group_name"), "Home", loop);
    self.emit(self.find("new_group"), ev::Pressed{}, loop);
    EXPECT_EQ(titles_of(scene, Kind::List), (std::vector<std::string>{"Errands", "Errands"}));
    EXPECT_EQ(titles_of(scene, Kind::Group), std::vector<std::string>{"Home"});
    // A name field that still held its text would be a third match, so this also shows that
    // creating by the button empties it.
    EXPECT_EQ(self.showing("Errands").size(), 2u) << "two rows";
}

YAT_CORE_TEST(OrganizeTest, RowsStandByTrashThenIdAndToggleInPlace) {
    const Scene scene = self.open_scene();
    std::vector<std::string> ids;
    for (const char* title : {"one", "two", "three"}) ids.push_back(*scene.create_item(Kind::List, title, ""));
    // The rows are expected in the order of their ids, which need not be the order of creation,
    // hence a sorted copy to compare with.
    std::vector<std::string> sorted = ids;
    std::ranges::sort(sorted);
    self.show(scene);
    EXPECT_EQ(self.row_order(scene, Kind::List), sorted);
    ASSERT_EQ(self.showing("Move to Trash").size(), 3u);
    EXPECT_TRUE(self.showing("Restore").empty());

    // Trashing the first row moves it after the live ones; its button flips in place.
    const std::string first = sorted[0];
    // Which of the three titles has the lowest id isn't known beforehand, so it is looked up.
    const std::string first_title(scene.documents.get_untracked().at(first).value("title"));
    const NodeId first_field = self.showing(first_title).back();
    const auto buttons_before = self.showing("Move to Trash");
    self.emit(buttons_before[0], ev::Pressed{}, loop);
    EXPECT_EQ(scene.documents.get_untracked().at(first).value("trash"), "1");
    // With ids a, b, c and a trashed, the order becomes b, c, a: the live rows keep their order
    // and the trashed one goes last.
    EXPECT_EQ(self.row_order(scene, Kind::List), (std::vector<std::string>{sorted[1], sorted[2], first}));
    const auto restore = self.showing("Restore");
    ASSERT_EQ(restore.size(), 1u);
    // An equal node id means the button changed its text and the row moved; a rebuilt row would
    // have new nodes, and a user's focus in it would be lost.
    EXPECT_EQ(restore[0], buttons_before[0]) << "the row kept its nodes";
    EXPECT_EQ(self.showing(first_title).back(), first_field);

    self.emit(restore[0], ev::Pressed{}, loop);
    EXPECT_EQ(scene.documents.get_untracked().at(first).value("trash"), "0") << "restored, never deleted";
    EXPECT_EQ(self.tree->automation_snapshot(restore[0])->text, "Move to Trash");
    EXPECT_EQ(self.row_order(scene, Kind::List), sorted);
}

YAT_CORE_TEST(OrganizeTest, TitleFieldsWriteEveryChangeAndNameThemselves) {
    const Scene scene = self.open_scene();
    const std::string list = *scene.create_item(Kind::List, "Errands", "");
    const std::string group = *scene.create_item(Kind::Group, "Home", "");
    self.show(scene);
    const NodeId list_field = self.showing("Errands").back();
    const NodeId group_field = self.showing("Home").back();
    EXPECT_EQ(yat::core::spec_snapshot_of(list_field)->label, "List name");
    EXPECT_EQ(yat::core::spec_snapshot_of(group_field)->label, "Group name");
    self.type(list_field, " Chores ", loop);
    // Unlike the name fields for creating, a row's field stores its text as typed, spaces at both
    // ends included.
    EXPECT_EQ(scene.documents.get_untracked().at(list).value("title"), " Chores ") << "not trimmed";
    self.type(group_field, "", loop);
    EXPECT_EQ(scene.documents.get_untracked().at(group).value("title"), "");
    // The stored title stays empty; the words to show are derived from the document's kind.
    EXPECT_EQ(untitled_title(scene.documents.get_untracked().at(group)), "Untitled group");
}

// A name typed or pasted past a title's limit keeps what fits, in a list's row
// and a group's alike: the field shows it, the store keeps it, no notice.
YAT_CORE_TEST(OrganizeTest, ANamePastATitlesLimitIsCutThereNotRefused) {
    const Scene scene = self.open_scene();
    const std::string list = *scene.create_item(Kind::List, "Errands", "");
    const std::string group = *scene.create_item(Kind::Group, "Home", "");
    self.show(scene);
    // The limit counts bytes, and each "n" is one byte, so the first `max_title_bytes` characters
    // are exactly what fits.
    const std::string long_name(max_title_bytes + 1000, 'n');
    const std::string kept = long_name.substr(0, max_title_bytes);
    // Both fields are found by their first titles before either is typed in, since the list is
    // built ahead of the first pass.
    for (const auto& [id, field] : {std::pair(list, self.showing("Errands").back()),
                                    std::pair(group, self.showing("Home").back())}) {
        self.type(field, long_name, loop);
        EXPECT_EQ(scene.documents.get_untracked().at(id).value("title"), kept);
        EXPECT_EQ(self.tree->automation_snapshot(field)->text, kept);
        EXPECT_EQ(scene.notice.get_untracked(), "");
    }
}

YAT_CORE_TEST(OrganizeTest, ARefusedCreationKeepsTheName) {
    const Scene scene = self.open_scene();
    self.show(scene);
    {
        auto driver = scene.store.get_untracked()->database().driver_mut();
        // The trigger aborts each insert into the documents' table, so the creation fails in the
        // database itself, beneath the page's own checks.
        ASSERT_TRUE(driver->execute("CREATE TRIGGER refuse BEFORE INSERT ON planner_document "
                                    "BEGIN SELECT RAISE(ABORT, 'full'); END",
                                    {}));
    }
    const NodeId group_name = self.find("group_name");
    self.type(group_name, "Home", loop);
    self.emit(group_name, ev::Submitted{}, loop);
    EXPECT_TRUE(scene.documents.get_untracked().empty());
    // The field empties only after a creation that worked, so the user can try again without
    // retyping.
    EXPECT_EQ(self.tree->automation_snapshot(group_name)->text, "Home");
    EXPECT_EQ(scene.notice.get_untracked(),
              "Couldn\u2019t save this edit. Check its length and the storage available on this device.");
}

// The rows repeat the same controls: each has an id of its own, keyed by its
// row's document, and choosing through a keyed id changes that row alone.
YAT_CORE_TEST(OrganizeTest, EveryElementIdOnThePageIsUnique) {
    const Scene scene = self.open_scene();
    // Two documents of each kind, so an id that a row's control failed to key by its document
    // would be counted twice.
    const std::string home = *scene.create_item(Kind::Group, "Home", "");
    const std::string work = *scene.create_item(Kind::Group, "Work", "");
    const std::string errands = *scene.create_item(Kind::List, "Errands", "");
    const std::string chores = *scene.create_item(Kind::List, "Chores", "");
    self.show(scene);
    loop.run_pending();

    // The ids as automation finds nodes by them, node by node.
    std::map<std::string, int> shown;
    for (NodeId node : self.tree->all_nodes())
        if (auto id = self.tree->node_element_id(node)) ++shown[*id];
    // Without this, a page with no ids at all would pass the loop below.
    ASSERT_FALSE(shown.empty());
    for (const auto& [id, count] : shown) EXPECT_EQ(count, 1) << id;
    const auto keyed = [](std::string_view name, const std::string& document) {
        return app_element_id(name, document).text;
    };
    for (const std::string& document : {home, work, errands, chores})
        for (std::string_view name : {"organize_name", "organize_color", "organize_trash"})
            EXPECT_TRUE(shown.contains(keyed(name, document))) << name << " " << document;
    for (const std::string& list : {errands, chores}) EXPECT_TRUE(shown.contains(keyed("organize_group", list)));
    for (const std::string& group : {home, work}) EXPECT_FALSE(shown.contains(keyed("organize_group", group)));

    // Choices count from 0, so 2 is the third colour, stored as "rose".
    self.emit(self.find(keyed("organize_color", chores)), ev::Selected{2}, loop);
    EXPECT_EQ(scene.documents.get_untracked().at(chores).value("color"), "rose");
    EXPECT_EQ(scene.documents.get_untracked().at(errands).value("color"), "");
}

// The rows' pickers are the editor's own: every row has a colour picker, only a
// list has the group picker, offering no group and the live groups; each choice
// is one write, and a refused one shows the stored value again.
using testing::ViewTest;

YAT_CORE_TEST(ViewTest, OrganizeRowsPickColoursAndGroups) {
    const Scene scene = self.start();
    const std::string home = testing::new_document(scene, Kind::Group, "Home");
    const std::string old = testing::new_document(scene, Kind::Group, "Old");
    // Trashed before the page is built, so the group still has a row of its own but must be
    // missing from the list's group choices.
    testing::store_field(scene, old, "trash", "1");
    const std::string list = testing::new_document(scene, Kind::List, "Errands");
    const NodeId page = self.build(organize_view(scene));
    loop.run_pending();

    const std::vector<std::string> colours{"Iris", "Mint", "Rose", "Amber", "Blue", "Slate"};
    std::vector<NodeId> colour_pickers;
    std::vector<NodeId> group_pickers;
    // Both kinds of picker share one node kind, so the options tell them apart: exactly the six
    // colours, or else a group picker.
    for (NodeId picker : self.nodes_of_kind(page, "yat.picker"))
        (self.show(picker).options == colours ? colour_pickers : group_pickers).push_back(picker);
    ASSERT_EQ(colour_pickers.size(), 3u) << "one for each row, trashed or not";
    ASSERT_EQ(group_pickers.size(), 1u) << "the list's only";
    const NodeId group_picker = group_pickers[0];
    const NodeId list_colour = colour_pickers.back();  // the lists come after the groups
    EXPECT_EQ(self.show(group_picker).options, (std::vector<std::string>{"Ungrouped", "Home"}));
    EXPECT_EQ(self.show(group_picker).selected, 0u);
    const std::vector<std::string> labels = self.labels_under(page);
    EXPECT_EQ(std::ranges::count(labels, "Group"), 1);
    EXPECT_EQ(std::ranges::count(labels, "Color"), 3);

    // Reads the document anew at each call, so it sees the writes made since.
    auto stored = [&](std::string_view field) {
        return std::string(scene.documents.get_untracked().at(list).value(field));
    };
    self.choose(group_picker, 1);
    self.choose(list_colour, 2);
    loop.run_pending();
    EXPECT_EQ(stored("parent"), home);
    EXPECT_EQ(stored("color"), "rose");
    EXPECT_EQ(self.show(colour_pickers[0]).selected, 0u) << "the other rows keep theirs";

    // Both choices below differ from what is stored, 0 against 1 for the group and 4 against 2 for
    // the colour, so a picker that kept the refused choice would show.
    self.refuse_writes(true);
    self.choose(group_picker, 0);
    self.choose(list_colour, 4);
    loop.run_pending();
    EXPECT_EQ(stored("parent"), home);
    EXPECT_EQ(stored("color"), "rose");
    EXPECT_EQ(self.show(group_picker).selected, 1u) << "the stored group again";
    EXPECT_EQ(self.show(list_colour).selected, 2u) << "the stored colour again";
    EXPECT_FALSE(scene.notice.get_untracked().empty());
    self.refuse_writes(false);

    // The same choice that was refused above now goes through, and choosing the first entry clears
    // the parent to "".
    self.choose(group_picker, 0);
    loop.run_pending();
    EXPECT_EQ(stored("parent"), "") << "no group";
}

}  // namespace
}  // namespace tavrin
