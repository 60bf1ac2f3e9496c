// The tree piece over the real tree and the fake's native tree view and list:
// the capability asked and the form built, expansion parents first and by binding
// changes, reveal, selection, guarded moves, and the emulated outline's rows,
// glyphs, indentation, header selections, reveal and the list's scroll request.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pieces_fixture.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/outline/outline_operations.hpp"
#include "yat/core/testing/list_driver.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"
#include "yat/pieces/structure/list.hpp"
#include "yat/pieces/structure/tree_piece.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {
namespace {

using reactive::Signal;
using Cmd = core::OutlineCommand;

// Equality compares key and parent, so a reused cell's signal can be checked against a whole row.
struct Row {
    std::string key;
    std::optional<std::string> parent;
    friend bool operator==(const Row&, const Row&) = default;
};
using Rows = std::vector<Row>;

// The tree names rows by this hash in commands and events, so expected commands and simulated
// events are built with it.
std::uint64_t rid(const std::string& key) { return hash_str_default(key); }

// The smallest possible row content, a single native label without properties. What the tests see
// of texts, ids and signals therefore comes from the tree and not from the row.
class RowLeaf final : public core::Piece {
public:
    NodeId build(const NodeId& parent) override {
        return core::append_native_child(parent, "yat.label", core::PropsRef(), core::LayoutParams{});
    }
};

// a ─ b ─ c, a ─ d, e (a leaf at the root)
Rows sample_rows() { return {{"a", {}}, {"b", "a"}, {"c", "b"}, {"d", "a"}, {"e", {}}}; }

// Runs the tree piece on a fake backend whose answer about tree support can be chosen, so one set
// of items can be shown as a native outline or as an emulated one in a list. The capabilities
// asked for and the outline commands sent are recorded for comparison.
class TreePieceTest : public testing::PiecesTest {
public:
    // Has to run before make_tree, which takes a copy of the items signal created here. The chosen
    // level answers both tree capabilities; everything else is supported.
    void begin(core::SupportLevel tree_level = core::SupportLevel::Supported) {
        start();
        items = reactive::create_signal(sample_rows());
        level = tree_level;
        // Reads the level at the moment of the question, so a test can change it between two
        // builds.
        fake->answers.supports = [this](core::Cap cap) {
            asked.push_back(cap);
            if (cap == core::Cap::Tree || cap == core::Cap::TreeSections) return level;
            return core::SupportLevel::Supported;
        };
    }
    std::unique_ptr<TreePiece<Row>> make_tree() {
        auto tree = std::make_unique<TreePiece<Row>>();
        // Reading the signal inside the function makes the tree follow it: setting the items later
        // reaches a tree that is already built.
        tree->items_fn = [s = items] { return s.get(); };
        tree->key_fn = [](const Row& r) { return r.key; };
        tree->parent_fn = [](const Row& r) { return r.parent; };
        tree->row_builder = [](Signal<Row>, Signal<std::string>) -> core::BoxedPiece { return std::make_unique<RowLeaf>(); };
        return tree;
    }
    std::string tree_kind(NodeId node) { return tree->kind(node).value_or(""); }
    core::testing::OutlineDriver& outline(NodeId node) { return fake->outline(view_of(node)); }
    // Returns the commands sent since the previous call and moves the mark forward. There is one
    // mark for the whole fixture, so use it with one outline per test; a second node would start
    // at the first one's position.
    std::vector<Cmd> take_commands(NodeId node) {
        std::vector<Cmd> out(outline(node).commands().begin() + static_cast<std::ptrdiff_t>(seen), outline(node).commands().end());
        seen = outline(node).commands().size();
        return out;
    }

    Signal<Rows> items;
    core::SupportLevel level = core::SupportLevel::Supported;
    std::vector<core::Cap> asked;
    std::size_t seen = 0;
};

// With the flag false this is the command that collapses the row.
Cmd expand(const char* key, bool flag = true) { return {Cmd::SetExpanded{rid(key), flag}}; }
Cmd reload() { return {Cmd::Reload{}}; }

TEST_F(TreePieceTest, TheCapabilityAskedPicksTheFormAndTheTreeIsBuiltOnce) {
    run([&](auto&) {
        struct Case {
            bool sections, multiple;
            core::SupportLevel level;
            core::Cap asked;
            const char* kind;
        };
        // Sections ask for their own capability, unless multiple selection is also on: then the
        // plain tree is asked for. Anything below full support, Partial included, builds the list
        // form.
        const Case cases[] = {
            {false, false, core::SupportLevel::Supported, core::Cap::Tree, "yat.tree"},
            {true, false, core::SupportLevel::Supported, core::Cap::TreeSections, "yat.tree"},
            {true, true, core::SupportLevel::Supported, core::Cap::Tree, "yat.tree"},
            {false, false, core::SupportLevel::Partial, core::Cap::Tree, "yat.list"},
            {true, false, core::SupportLevel::Unsupported, core::Cap::TreeSections, "yat.list"},
        };
        begin();
        for (const Case& c : cases) {
            // Set before the build, because the tree asks for its support while it is being built.
            level = c.level;
            asked.clear();
            auto tree = make_tree();
            tree->sections = c.sections;
            tree->multiple_selection = c.multiple;
            const NodeId node = build(std::move(tree));
            EXPECT_EQ(tree_kind(node), c.kind);
            ASSERT_FALSE(asked.empty());
            // Only the first question is compared, since building the chosen form may ask more of
            // its own.
            EXPECT_EQ(asked.front(), c.asked);
        }
        auto tree = make_tree();
        // The local tree hides the fixture's member of the same name, hence the explicit this.
        // Building a second time must panic, not build a second view.
        tree->build(this->tree->main_root());
        try {
            tree->build(this->tree->main_root());
            ADD_FAILURE() << "built twice";
        } catch (const Panic& p) {
            EXPECT_EQ(std::string(p.what()), "TreePiece built once");
        }
    });
}

TEST_F(TreePieceTest, ExpansionGoesParentsFirstAndOneBindingChangeTouchesOneRow) {
    run([&](auto& loop) {
        begin();
        // The set holds a whole chain and a key without an item. It gives its keys in alphabetical
        // order, which here is also the order from parent to child.
        auto expanded = reactive::create_signal(std::set<std::string>{"c", "b", "a", "later"});
        std::vector<std::pair<std::string, bool>> told;
        auto tree = make_tree();
        tree->expanded_binding = reactive::make_binding_cell(expanded);
        tree->on_expanded = [&](const std::string& key, bool flag) { told.emplace_back(key, flag); };
        const NodeId node = build(std::move(tree));
        EXPECT_EQ(take_commands(node), (std::vector<Cmd>{reload(), expand("a"), expand("b"), expand("c")}))
            << "an unknown key is kept but not sent";

        // "c" stays in the set below the closed "b", so the collapse of "b" is the only command
        // expected; nothing is sent for rows beneath it.
        expanded.update([](auto& keys) { keys.erase("b"); });
        loop.run_pending();
        EXPECT_EQ(take_commands(node), (std::vector<Cmd>{expand("b", false)}));
        expanded.update([](auto& keys) { keys.insert("d"); });
        loop.run_pending();
        EXPECT_EQ(take_commands(node), (std::vector<Cmd>{expand("d")}));

        // The key was in the binding from the start. Adding its item is enough to have it
        // expanded, without another change to the set.
        items.update([](Rows& rows) { rows.push_back({"later", "e"}); });
        loop.run_pending();
        // The new item also makes "e" a parent, so only the leading reload and the presence of the
        // awaited expansion are checked, not the complete list.
        std::vector<Cmd> after = take_commands(node);
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.front(), reload());
        EXPECT_NE(std::find(after.begin(), after.end(), expand("later")), after.end()) << "the item came back";

        // The user's toggles: a change writes the binding and is told; a repeat is not.
        outline(node).toggle(rid("e"), true);
        loop.run_pending();
        EXPECT_TRUE(expanded.get_untracked().contains("e"));
        EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"e", true}}));
        // Takes away the commands that answered the first toggle, so the repeat below can be shown
        // to send none.
        take_commands(node);
        outline(node).toggle(rid("e"), true);
        loop.run_pending();
        EXPECT_EQ(told.size(), 1u);
        EXPECT_EQ(take_commands(node), std::vector<Cmd>{});
    });
}

TEST_F(TreePieceTest, WithoutABindingTheTreeKeepsItsExpansion) {
    run([&](auto& loop) {
        begin();
        int told = 0;
        auto tree = make_tree();
        tree->on_expanded = [&](const std::string&, bool) { ++told; };
        const NodeId node = build(std::move(tree));
        // Drops the commands of the first build, so the next comparison holds only what the toggle
        // causes.
        take_commands(node);
        outline(node).toggle(rid("a"), true);
        loop.run_pending();
        EXPECT_EQ(take_commands(node), (std::vector<Cmd>{expand("a")}));
        outline(node).toggle(rid("a"), true);
        loop.run_pending();
        EXPECT_EQ(take_commands(node), std::vector<Cmd>{}) << "already expanded: no host call";
        EXPECT_EQ(told, 1);
        items.update([](Rows& rows) { rows.push_back({"f", {}}); });
        loop.run_pending();
        // A reload is followed by the expansion again: the tree sends back what it remembers, here
        // "a", without being told of a new toggle.
        EXPECT_EQ(take_commands(node), (std::vector<Cmd>{reload(), expand("a")}));

        items.set(items.get_untracked());  // equal content: reloaded all the same
        loop.run_pending();
        EXPECT_EQ(take_commands(node), (std::vector<Cmd>{reload(), expand("a")}));
        // This copy holds "a" to "f". Setting it back later shows that the expansion of "a"
        // outlived the time when its item was missing.
        const Rows before = items.get_untracked();
        items.set(Rows{{"e", {}}, {"f", {}}});  // "a" is gone: not expanded, still remembered
        loop.run_pending();
        EXPECT_EQ(take_commands(node), (std::vector<Cmd>{reload()}));
        items.set(before);
        loop.run_pending();
        EXPECT_EQ(take_commands(node), (std::vector<Cmd>{reload(), expand("a")}));
    });
}

TEST_F(TreePieceTest, RevealExpandsRootDownThenScrollsOnceAndSelectionIsSentAsGiven) {
    run([&](auto& loop) {
        begin();
        auto target = reactive::create_signal(std::optional<std::string>());
        // "nowhere" names no item and "c" lies under closed rows. Both are sent as they are, and
        // the selection expands nothing.
        auto selected = reactive::create_signal(std::vector<std::string>{"c", "nowhere"});
        std::vector<std::vector<std::string>> picked;
        auto tree = make_tree();
        tree->reveal_key = [target] { return target.get(); };
        tree->selection_fn = [selected] { return selected.get(); };
        tree->on_selection = [&](std::vector<std::string> keys) { picked.push_back(std::move(keys)); };
        const NodeId node = build(std::move(tree));
        EXPECT_EQ(take_commands(node),
                  (std::vector<Cmd>{reload(), Cmd{Cmd::SetSelection{{rid("c"), rid("nowhere")}}}}));
        // The parents of "c" are opened from the top, "a" and then "b", before the reveal. "c"
        // itself is not expanded, because only the rows above it have to be open.
        target.set("c");
        loop.run_pending();
        EXPECT_EQ(take_commands(node), (std::vector<Cmd>{expand("a"), expand("b"), Cmd{Cmd::Reveal{rid("c")}}}));
        // The target is still "c", but a selection change must not scroll again, so a single
        // command is expected.
        selected.set({"d"});
        loop.run_pending();
        EXPECT_EQ(take_commands(node), (std::vector<Cmd>{Cmd{Cmd::SetSelection{{rid("d")}}}}));
        // The middle id belongs to no item, so it cannot be turned back into a key and is left out
        // of what the handler receives.
        fake->emit(node, core::ev::OutlineSelection{{rid("d"), rid("gone"), rid("e")}});
        loop.run_pending();
        EXPECT_EQ(picked, (std::vector<std::vector<std::string>>{{"d", "e"}}));
    });
}

TEST_F(TreePieceTest, MovesAreRefusedBeforeTheGuardAndCarriedOutWithBothWords) {
    run([&](auto& loop) {
        begin();
        int guarded = 0;
        bool deny = false;
        std::vector<std::string> moved;
        auto tree = make_tree();
        tree->movable = true;
        // Returning true refuses the move. Counting the calls shows whether a request was turned
        // down earlier, before the guard was asked at all.
        tree->move_guard = [&](const std::string&, const std::optional<std::string>&, std::uint64_t, std::uint64_t) {
            ++guarded;
            return deny;
        };
        // Only notes the move and leaves the items alone, so every case below starts from the same
        // tree.
        tree->on_move = [&](const std::string& key, const std::optional<std::string>& parent, std::uint64_t first,
                            std::uint64_t second) {
            moved.push_back(key + ">" + parent.value_or("root") + " " + std::to_string(first) + "," + std::to_string(second));
        };
        const NodeId node = build(std::move(tree));
        struct Case {
            const char* name;
            const char* item;
            std::optional<const char*> parent;
            bool refused;
            int guard_calls;
        };
        // The first four break a rule of the tree itself and never reach the guard. "e" has no
        // children and so takes none, whereas "b" already holds "c" and accepts "d". No parent
        // means the root.
        const Case cases[] = {
            {"onto itself", "b", "b", true, 0},
            {"into its own subtree", "a", "c", true, 0},
            {"under a row without children", "d", "e", true, 0},
            {"an unknown row", "zz", "a", true, 0},
            // Asked by the core's move step, and again by the move itself.
            {"to the root, no objection", "c", std::nullopt, false, 2},
            {"under a parent, allowed", "d", "b", false, 2},
        };
        for (const Case& c : cases) {
            guarded = 0;
            // 7 and 9 are different on purpose: swapped or altered numbers would show up in the
            // text that the move handler records.
            core::OutlineMoveRequest request{rid(c.item), c.parent ? std::optional<std::uint64_t>(rid(*c.parent)) : std::nullopt, 7, 9};
            auto result = core::outline_move(node, request);
            EXPECT_EQ(!result.has_value(), c.refused) << c.name;
            EXPECT_EQ(guarded, c.guard_calls) << c.name;
        }
        // The results above are returned at once, but the record is read after the loop has run,
        // so a handler called later is included.
        loop.run_pending();
        EXPECT_EQ(moved, (std::vector<std::string>{"c>root 7,9", "d>b 7,9"}));
        // Same kind of move as the accepted one to the root; only the guard's answer differs, and
        // the handler must not be called.
        deny = true;
        EXPECT_FALSE(core::outline_move(node, {rid("c"), std::nullopt, 1, 2}).has_value()) << "the guard refuses";
        loop.run_pending();
        EXPECT_EQ(moved.size(), 2u);
    });
}

TEST_F(TreePieceTest, RowMenusLiveInOneScopeThatTheNextMenuAndTheOwnerEnd) {
    run([&](auto&) {
        begin();
        std::vector<std::string> ended;
        const ScopeKey owner = reactive::create_child_scope();
        NodeId node;
        reactive::with_owner(owner, [&] {
            auto tree = make_tree();
            tree->menu_fn = [&](const std::string& key) {
                // The cleanup belongs to the scope in which the menu is made, so the list shows
                // exactly when each menu's scope ends.
                reactive::on_cleanup([&ended, key] { ended.push_back(key); });
                return std::vector<MenuItemSpec>{};
            };
            node = build(std::move(tree));
        });
        const auto model = core::outline_model(node);
        ASSERT_TRUE(model && model->context_menu);
        // An unknown row gives an empty menu, and menu_fn is not run for it: no cleanup with that
        // key shows up later.
        EXPECT_TRUE(model->context_menu(rid("nowhere")).empty());
        model->context_menu(rid("a"));
        EXPECT_TRUE(ended.empty());
        // Asking for the menu of "b" ends the scope of "a" first. At most one menu scope is alive,
        // so opening menus repeatedly does not pile up closures.
        model->context_menu(rid("b"));
        EXPECT_EQ(ended, std::vector<std::string>{"a"});
        // The last menu has no successor to end it; the owner of the tree does so.
        reactive::dispose_scope(owner);
        EXPECT_EQ(ended, (std::vector<std::string>{"a", "b"}));
    });
}

// Runs the same trees in their list form. The driver's mirror holds the ids of the rows the list
// shows, in order, so the result of every expansion can be compared as a plain list.
class EmulatedTreeTest : public TreePieceTest {
public:
    core::testing::ListDriver& list(NodeId node) { return fake->list(view_of(node)); }
    std::vector<std::uint64_t> shown(NodeId node) { return list(node).mirror; }
};

TEST_F(EmulatedTreeTest, VisibleRowsGlyphsAndIndentationFollowTheExpansion) {
    run([&](auto& loop) {
        begin(core::SupportLevel::Partial);
        std::vector<std::pair<std::string, bool>> told;
        auto tree = make_tree();
        tree->on_expanded = [&](const std::string& key, bool flag) { told.emplace_back(key, flag); };
        const NodeId node = build(std::move(tree));
        EXPECT_EQ(shown(node), (std::vector<std::uint64_t>{rid("a"), rid("e")})) << "collapsed subtrees are absent";

        fake->emit(node, core::ev::OutlineExpanded{rid("a"), true});
        loop.run_pending();
        EXPECT_EQ(shown(node), (std::vector<std::uint64_t>{rid("a"), rid("b"), rid("d"), rid("e")}));
        fake->emit(node, core::ev::OutlineExpanded{rid("b"), true});
        loop.run_pending();
        EXPECT_EQ(shown(node), (std::vector<std::uint64_t>{rid("a"), rid("b"), rid("c"), rid("d"), rid("e")}));
        // Closing "a" hides b, c and d, but only "a" is reported. "b" is not closed along with it,
        // which is why "c" is back as soon as "a" opens again.
        fake->emit(node, core::ev::OutlineExpanded{rid("a"), false});
        loop.run_pending();
        EXPECT_EQ(shown(node), (std::vector<std::uint64_t>{rid("a"), rid("e")}));
        fake->emit(node, core::ev::OutlineExpanded{rid("a"), true});
        loop.run_pending();
        EXPECT_EQ(shown(node), (std::vector<std::uint64_t>{rid("a"), rid("b"), rid("c"), rid("d"), rid("e")}))
            << "b kept its own expansion";
        EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"a", true}, {"b", true}, {"a", false}, {"a", true}}));

        // Cells: the glyph label and the inset by depth.
        list(node).realize(0, 5, 300);
        // Keyed by label, so a label whose text was set more than once counts once, with its last
        // text.
        std::map<std::uint64_t, std::string> glyphs;
        for (const auto& [id, props] : label_props) glyphs[id] = props.text;
        std::vector<std::string> texts;
        for (const auto& [id, text] : glyphs) texts.push_back(text);
        // Five rows give five glyph labels: two for open rows, none for closed rows with children,
        // and three empty ones. The row content adds no empty text of its own to the count.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "\u25BC"), 2) << "a and b are open";
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "\u25B6"), 0);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), ""), 3) << "c, d and e have no children";
        // The check returns a list of complaints about the native structure; an empty list means
        // that there are none.
        EXPECT_EQ(fake->check(*structure), std::vector<std::string>{});
    });
}

TEST_F(EmulatedTreeTest, AReusedCellFollowsItsNewRow) {
    run([&](auto& loop) {
        begin(core::SupportLevel::Partial);
        // Gains an entry each time the builder runs and keeps the signals it was given, so reuse
        // can be told from a rebuild.
        std::vector<std::pair<Signal<Row>, Signal<std::string>>> built;
        auto expanded = reactive::create_signal(std::set<std::string>{"a"});
        auto tree = make_tree();
        tree->expanded_binding = reactive::make_binding_cell(expanded);
        tree->element_id_fn = [](const std::string& key) { return "row-" + key; };
        tree->row_builder = [&](Signal<Row> item, Signal<std::string> key) -> core::BoxedPiece {
            built.emplace_back(item, key);
            return std::make_unique<RowLeaf>();
        };
        const NodeId node = build(std::move(tree));
        // Realizes the first position only. With "a" open, the next position is "b", so moving the
        // range there hands the one existing cell to a new row.
        list(node).realize(0, 0, 300);
        ASSERT_EQ(built.size(), 1u);
        EXPECT_TRUE(this->tree->find_by_element_id("row-a"));
        list(node).realize(1, 1, 300);
        loop.run_pending();
        EXPECT_EQ(built.size(), 1u) << "the cell was reused, not rebuilt";
        // The tree writes the new key and item into the signals the builder already holds, so the
        // row content updates itself without being built again.
        EXPECT_EQ(built[0].second.get_untracked(), "b");
        EXPECT_EQ(built[0].first.get_untracked(), (Row{"b", "a"}));
        // The element id must move along with the cell, or a search for "row-a" would find the
        // cell that now shows "b".
        EXPECT_TRUE(this->tree->find_by_element_id("row-b"));
        EXPECT_FALSE(this->tree->find_by_element_id("row-a"));
    });
}

TEST_F(EmulatedTreeTest, AHeaderSelectionIsUndoneAndRevealFollowsNearestFirst) {
    run([&](auto& loop) {
        begin(core::SupportLevel::Unsupported);
        // Rows at the root act as section headers here. "x" has a child and sits below a header,
        // so it is an ordinary row that can also be expanded.
        items.set({{"s1", {}}, {"x", "s1"}, {"y", "x"}, {"s2", {}}, {"z", "s2"}});
        auto expanded = reactive::create_signal(std::set<std::string>{"s1", "s2"});
        auto target = reactive::create_signal(std::optional<std::string>());
        std::vector<std::vector<std::string>> picked;
        auto tree = make_tree();
        tree->sections = true;
        tree->expanded_binding = reactive::make_binding_cell(expanded);
        tree->on_selection = [&](std::vector<std::string> keys) { picked.push_back(std::move(keys)); };
        tree->reveal_key = [target] { return target.get(); };
        const NodeId node = build(std::move(tree));
        loop.run_pending();
        // Both sections are open but "x" is closed, so "y" is absent.
        EXPECT_EQ(shown(node), (std::vector<std::uint64_t>{rid("s1"), rid("x"), rid("s2"), rid("z")}));

        // List selections are given by position, not by id: 1 is the second visible row.
        fake->emit(node, core::ev::ListSelection{{1}});  // x
        loop.run_pending();
        EXPECT_EQ(picked, (std::vector<std::vector<std::string>>{{"x"}}));
        fake->emit(node, core::ev::ListSelection{{0}});  // the s1 header
        loop.run_pending();
        EXPECT_EQ(picked.size(), 1u) << "a header selection is not reported";
        ASSERT_FALSE(list(node).selections.empty());
        // The list has already moved its own selection to the header, so the tree has to send the
        // former position, 1, back to it.
        EXPECT_EQ(list(node).selections.back(), (std::vector<std::uint64_t>{1})) << "the earlier selection came back";

        target.set("y");
        loop.run_pending();
        // Revealing "y" opens its closed parent through the binding, so the caller's set now
        // contains "x" as well; "s1" was in it already.
        EXPECT_TRUE(expanded.get_untracked().contains("x"));
        EXPECT_EQ(shown(node), (std::vector<std::uint64_t>{rid("s1"), rid("x"), rid("y"), rid("s2"), rid("z")}));
    });
}

}  // namespace
}  // namespace yat::pieces

namespace yat::pieces {
namespace {

TEST_F(EmulatedTreeTest, AHeaderRevealedIsScrolledToNotSelectedAndARowIsSelected) {
    run([&](auto& loop) {
        begin(core::SupportLevel::Unsupported);
        // No expansion binding is given, so both sections start folded and only "s1" and "s2" are
        // visible.
        items.set({{"s1", {}}, {"x", "s1"}, {"y", "x"}, {"s2", {}}, {"z", "s2"}});
        auto target = reactive::create_signal(std::optional<std::string>());
        auto tree = make_tree();
        tree->sections = true;
        tree->on_selection = [](std::vector<std::string>) {};
        tree->reveal_key = [target] { return target.get(); };
        const NodeId node = build(std::move(tree));
        loop.run_pending();
        // Kept as a starting value, because the first build may already have sent a selection.
        const std::size_t selections = list(node).selections.size();

        target.set("s2");
        loop.run_pending();
        ASSERT_EQ(list(node).reveals.size(), 1u);
        EXPECT_EQ(list(node).reveals[0].position, 1u) << "s2 is the second row while s1 is folded";
        EXPECT_TRUE(list(node).reveals[0].animated);
        EXPECT_EQ(list(node).selections.size(), selections) << "a header is not selected";

        // "s1" and "x" are opened for this and "s2" stays folded, so "z" is missing and "y" is at
        // position 2.
        target.set("y");
        loop.run_pending();
        EXPECT_EQ(shown(node), (std::vector<std::uint64_t>{rid("s1"), rid("x"), rid("y"), rid("s2")}));
        ASSERT_FALSE(list(node).selections.empty());
        EXPECT_EQ(list(node).selections.back(), (std::vector<std::uint64_t>{2}));
        // One reveal came from the header and one from this row. A separate scroll request on top
        // of the selection would make it 3.
        EXPECT_EQ(list(node).reveals.size(), 2u) << "one reveal, by the selection";
        EXPECT_EQ(list(node).reveals.back().position, 2u);
    });
}

TEST_F(TreePieceTest, TheScrollRequestAnswersAHeldRowAnimatedThenClearsIt) {
    run([&](auto&) {
        // The source holds the row to scroll to, and an empty value means no request.
        const auto source = std::make_shared<const TreeRowSource>(
            TreeRowSource{reactive::create_signal<std::optional<std::uint64_t>>(std::nullopt)});
        const ScrollRequestSource pair = tree_scroll_request(source);
        EXPECT_EQ(pair.request(), std::nullopt);
        source->row.set(7);
        // Asking does not use the request up: the row stays held until clear is called, so whoever
        // carries out the scroll has to clear it.
        EXPECT_EQ(pair.request(), (ScrollRequest{7, false, true}));
        pair.clear();
        // Clearing empties the shared signal itself, so other holders of the source see that the
        // request is gone.
        EXPECT_EQ(source->row.get_untracked(), std::nullopt);
        EXPECT_EQ(pair.request(), std::nullopt);
    });
}

}  // namespace
}  // namespace yat::pieces
