// The list piece over the real tree and the fake's native list: props, rows kept
// in step by diff, reload or nothing, native deletes and moves with their guards,
// end following and end reached, the selection binding, selected rows, scroll
// requests, the dynamic mode, row actions and the callbacks' key texts.
#include <gtest/gtest.h>

#include <map>

#include "created_nodes.hpp"
#include "pieces_fixture.hpp"
#include "yat/core/list/list_registry.hpp"
#include "yat/core/testing/list_driver.hpp"
#include "yat/pieces/structure/list.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/reactive/trigger.hpp"

namespace yat::pieces {
namespace {

using core::testing::ListDriver;
using reactive::Signal;

// Drives a list from a signal of items and compares what the native side shows, the driver's
// mirror of row ids and its steps, with what the application's callbacks were told. A write to the
// items passes through loop.run_pending() and reaches the driver as a diff, a reload or nothing.
// The other way, native_delete and native_move change the mirror first and then tell the list,
// which has to find out whether the application followed. begin() must run before a list is made,
// and steps are cleared after the build wherever a test compares them.
struct ListItem {
    std::string key;
    int value = 0;
    friend bool operator==(const ListItem&, const ListItem&) = default;
};

// The value is the item's place in the argument list, since the size is read before the item is
// added: a gets 0, b gets 1.
std::vector<ListItem> list_items_of(std::initializer_list<const char*> keys) {
    std::vector<ListItem> out;
    for (const char* k : keys) out.push_back({k, static_cast<int>(out.size())});
    return out;
}

// The mirror holds ids rather than keys, so expected rows are written as the hash of their key
// text.
std::uint64_t key_id(const std::string& key) { return hash_str_default(key); }

// The least a cell or an empty view can be: one label node with no props.
class ListLeaf final : public core::Piece {
public:
    NodeId build(const NodeId& parent) override {
        return core::append_native_child(parent, "yat.label", core::PropsRef(), core::LayoutParams{});
    }
};

class ListTest : public testing::PiecesTest {
public:
    // Must run before make_list, which copies the items handle, and before any build, because the
    // listener only hears of nodes created after it is installed.
    void begin() {
        start();
        testing::on_node_created(*recording, [this](NodeId node, core::PropsRef props, const core::LayoutParams& params) {
            // Nodes without list props give null here and are skipped, so the map holds lists
            // only.
            if (const auto* p = props.get<core::ListNodeProps>()) list_props[node.bits()] = {*p, params};
        });
        items = reactive::create_signal(list_items_of({"a", "b", "c"}));
    }

    // A list over `items` with the test's options.
    std::unique_ptr<List<ListItem>> make_list() {
        auto list = std::make_unique<List<ListItem>>();
        // The lambda owns a copy of the signal handle; a later items.set on the fixture's handle
        // still reaches the list.
        list->items = [s = items] { return s.get(); };
        list->key = [](const ListItem& i) { return i.key; };
        list->cell = [this](Signal<ListItem> item, Signal<std::string>) -> core::BoxedPiece {
            // One entry for each cell built, so the size counts builds, and a test can read
            // through the signal what a kept cell shows now.
            cells.push_back(item);
            return std::make_unique<ListLeaf>();
        };
        return list;
    }
    ListDriver& native(NodeId node) { return fake->list(view_of(node)); }

    // What the native list does on a delete or move: the row leaves or moves at once.
    bool native_delete(NodeId node, std::uint64_t row) {
        ListDriver& d = native(node);
        // A row outside the mirror, or one the list refuses, changes nothing and is not reported.
        if (row >= d.mirror.size() || !d.adapter().can_delete(row)) return false;
        // The row leaves the mirror before the list hears of it. Sending nothing is then the right
        // answer to an application that follows, and a needless reload shows up in the steps.
        d.mirror.erase(d.mirror.begin() + static_cast<std::ptrdiff_t>(row));
        return d.delete_row(row);
    }
    std::optional<std::uint64_t> native_move(NodeId node, std::uint64_t from, std::uint64_t to) {
        ListDriver& d = native(node);
        // The list may refuse, or answer with another place than the one asked for. Both the
        // mirror and the report use the place it answered.
        auto landed = d.adapter().reorder_target(from, to);
        if (!landed) return std::nullopt;
        // Removes the row and puts it back at its final index: 0 to 2 turns a, b, c, d into b, c,
        // a, d.
        KeyedRows<std::uint64_t>::move_within(d.mirror, from, *landed);
        d.adapter().reorder_apply(from, *landed);
        return landed;
    }

    Signal<std::vector<ListItem>> items;
    // In the order the cells were built, not that of the current rows: after a reorder, the third
    // entry is still the cell built for the third item.
    std::vector<Signal<ListItem>> cells;
    // Props and params as they were at creation, by node bits; later patches do not change them.
    std::map<std::uint64_t, std::pair<core::ListNodeProps, core::LayoutParams>> list_props;
};

// Each case sets its options on a fresh list and makes the matching edits to default props. The
// whole struct is compared, so an option that touched an extra field would fail too.
TEST_F(ListTest, PropsFollowTheOptionsAndTheListIsBuiltOnce) {
    run([&](auto&) {
        begin();
        struct Case {
            const char* name;
            std::function<void(List<ListItem>&)> set;
            std::function<void(core::ListNodeProps&)> expect;
        };
        const std::vector<Case> cases{
            {"defaults", [](List<ListItem>&) {}, [](core::ListNodeProps&) {}},
            {"fixed height", [](List<ListItem>& l) { l.row_height = RowHeight::of(30); },
             [](core::ListNodeProps& p) { p.row_height_tag = 0, p.row_height = 30; }},
            {"activation makes it selectable", [](List<ListItem>& l) { l.on_activate = [](const std::string&) {}; },
             [](core::ListNodeProps& p) { p.activatable = true, p.selectable = true; }},
            {"binding",
             [](List<ListItem>& l) {
                 // The getter yields no selection and the setter does nothing: the presence of a
                 // binding is enough to make the list selectable.
                 l.selection = SelectionBinding{[] { return std::optional<std::uint64_t>(); },
                                                [](std::optional<std::uint64_t>) {},
                                                [](const std::string&) { return std::uint64_t{0}; }};
             },
             [](core::ListNodeProps& p) { p.selectable = true; }},
            {"delete with label",
             [](List<ListItem>& l) { l.delete_rows = DeleteOptions{.label = TextSource(std::string("Remove"))}; },
             [](core::ListNodeProps& p) { p.delete_label = "Remove", p.deletable = true; }},
            {"sections keep delete off",
             [](List<ListItem>& l) {
                 // Both options are set, but the expected props carry only the sectioned flag, so
                 // deletable has to stay false.
                 l.delete_rows = DeleteOptions{};
                 l.section_of = [](std::uint64_t) { return 0; };
             },
             [](core::ListNodeProps& p) { p.sectioned = true; }},
            {"reorder, actions, dynamic mode, options",
             [](List<ListItem>& l) {
                 // These options do not disturb each other, so one case covers them together; the
                 // mode prop takes the value its source gives at build.
                 l.reorder = ReorderOptions{};
                 l.trailing_actions = [](std::uint64_t) { return std::vector<RowAction>{}; };
                 l.mode = computed([] { return true; });
                 l.native_options = {4, 5, 6};
             },
             [](core::ListNodeProps& p) {
                 p.reorderable = p.has_row_actions = p.mode = true;
                 p.first_option = 4, p.second_option = 5, p.third_option = 6;
             }},
        };
        for (const Case& c : cases) {
            auto list = make_list();
            c.set(*list);
            const NodeId node = build(std::move(list));
            core::ListNodeProps expected;
            c.expect(expected);
            EXPECT_EQ(list_props[node.bits()].first, expected) << c.name;
            EXPECT_TRUE(list_props[node.bits()].second.fills_width && list_props[node.bits()].second.fills_height);
        }
        auto list = make_list();
        list->build(tree->main_root());
        // Built directly, because the fixture's build takes ownership and would leave no list to
        // build again.
        try {
            list->build(tree->main_root());
            // Reached only if the second build returns without a Panic.
            ADD_FAILURE() << "built twice";
        } catch (const Panic& p) {
            EXPECT_EQ(std::string(p.what()), "List built once");
        }
    });
}

TEST_F(ListTest, RowsFollowTheItemsByDiffAndCallbacksGetKeyTexts) {
    run([&](auto& loop) {
        begin();
        // Emptied before the build so that the list starts in its empty state.
        items.set({});
        std::vector<std::string> selected, activated;
        std::vector<std::vector<std::string>> many;
        auto list = make_list();
        list->empty = [] { return core::BoxedPiece(std::make_unique<ListLeaf>()); };
        list->on_select = [&](const std::string& k) { selected.push_back(k); };
        list->on_select_many = [&](std::vector<std::string> k) { many.push_back(std::move(k)); };
        list->on_activate = [&](const std::string& k) { activated.push_back(k); };
        const NodeId node = build(std::move(list));
        ListDriver& d = native(node);
        // The empty view is a row of its own, with a fixed id in place of a key hash.
        EXPECT_EQ(d.mirror, std::vector<std::uint64_t>{core::fixed_item_id(core::FixedItem::EmptyState)});

        items.set(list_items_of({"a", "b", "c"}));
        loop.run_pending();
        EXPECT_EQ(d.mirror, (std::vector<std::uint64_t>{key_id("a"), key_id("b"), key_id("c")}));
        // Asks for rows 0 to 2 to be shown, after which each of the three has one cell.
        d.realize(0, 2, 300);
        EXPECT_EQ(cells.size(), 3u);

        // A reorder is a diff of moves: cells are kept, not rebuilt.
        d.steps.clear();
        // One write carries both a new order and new values: c goes from last to first and its
        // value from 2 to 9. The key is unchanged, so its cell must be kept and given the new
        // item.
        items.set(std::vector<ListItem>{{"c", 9}, {"a", 1}, {"b", 2}});
        loop.run_pending();
        d.refresh();
        EXPECT_EQ(d.mirror, (std::vector<std::uint64_t>{key_id("c"), key_id("a"), key_id("b")}));
        // Only the absence of a reload is checked; how the diff words its moves is left open.
        EXPECT_EQ(std::ranges::count(d.steps, std::string("reload")), 0);
        EXPECT_EQ(cells.size(), 3u);
        EXPECT_EQ(cells[2].get_untracked().value, 9) << "the kept cell was rebound";

        // After the reorder row 1 is a and row 2 is b; the callbacks receive these key texts, not
        // row numbers.
        d.select(1);
        d.activate(2);
        loop.run_pending();
        EXPECT_EQ(selected, std::vector<std::string>{"a"});
        // A single select reaches the many callback twice but the single one once. Activating b
        // adds b to neither.
        EXPECT_EQ(many, (std::vector<std::vector<std::string>>{{"a"}, {"a"}}));
        EXPECT_EQ(activated, std::vector<std::string>{"b"});
        // No row: no single callback, an empty list for the many one.
        fake->emit(node, core::ev::Selected{-1});
        loop.run_pending();
        EXPECT_EQ(selected.size(), 1u);
        EXPECT_EQ(many.back(), std::vector<std::string>{});
    });
}

// What the application writes after a native change decides the cost: rows equal to what the
// native list already shows send nothing, other rows bring a reload.
TEST_F(ListTest, NativeDeletesAndMovesCostNothingWhenTheApplicationFollows) {
    run([&](auto& loop) {
        begin();
        items.set(list_items_of({"a", "b", "c", "d"}));
        std::vector<std::uint64_t> deleted;
        bool follow = true;
        auto list = make_list();
        // The row number refers to the items as they stand when the callback runs, so it is
        // applied to a fresh copy of them and not to one taken earlier.
        list->delete_rows = DeleteOptions{.on_delete = [&](std::uint64_t row) {
            deleted.push_back(row);
            auto now = items.get_untracked();
            // Not following: the application writes its items unchanged.
            if (follow) now.erase(now.begin() + static_cast<std::ptrdiff_t>(row));
            items.set(now);
        }};
        list->empty = [] { return core::BoxedPiece(std::make_unique<ListLeaf>()); };
        const NodeId node = build(std::move(list));
        ListDriver& d = native(node);
        d.steps.clear();

        // The last row, then the first: followed, so the native list is left alone.
        ASSERT_TRUE(native_delete(node, 3));
        loop.run_pending();
        ASSERT_TRUE(native_delete(node, 0));
        loop.run_pending();
        EXPECT_EQ(deleted, (std::vector<std::uint64_t>{3, 0}));
        EXPECT_TRUE(d.steps.empty());
        EXPECT_EQ(d.mirror, (std::vector<std::uint64_t>{key_id("b"), key_id("c")}));

        // Two deletes in one turn, both of the last row: both reach the application.
        ASSERT_TRUE(native_delete(node, 1));
        ASSERT_TRUE(native_delete(node, 0));
        loop.run_pending();
        EXPECT_EQ(deleted, (std::vector<std::uint64_t>{3, 0, 1, 0}));
        EXPECT_EQ(d.steps, std::vector<std::string>{"reload"}) << "the empty view comes back by reload";
        EXPECT_TRUE(items.get_untracked().empty());

        // Not followed: the list reloads and the row is back.
        items.set(list_items_of({"x", "y"}));
        loop.run_pending();
        d.steps.clear();
        follow = false;
        // The application writes x and y again, while the mirror has already lost x, so the two
        // differ and only a reload brings the row back.
        ASSERT_TRUE(native_delete(node, 0));
        loop.run_pending();
        EXPECT_EQ(d.steps, std::vector<std::string>{"reload"});
        EXPECT_EQ(d.mirror, (std::vector<std::uint64_t>{key_id("x"), key_id("y")}));
        // The mirror has two rows, so the helper stops at its size check and the list is not told.
        EXPECT_FALSE(native_delete(node, 5)) << "out of range: nothing";
    });
}

// The record fills the memory of hashes it handed out earlier only once no reader
// holds them: a snapshot kept across refreshes stays as it was.
TEST(KeyedRowsTest, HashesAReaderHoldsStayAsTheyWereAcrossRefreshes) {
    std::vector<std::string> now{"a", "b", "c"};
    // The source reads now by reference, so each refresh sees the keys assigned just before it.
    auto rows = KeyedRows<std::string>::make([&] { return now; }, [](const std::string& key) { return key; });
    auto hashes_of = [](const std::vector<std::string>& keys) {
        std::vector<std::uint64_t> out;
        for (const std::string& key : keys) out.push_back(hash_str_default(key));
        return out;
    };
    // This copy is the reader that keeps the first hashes in use through all the rounds.
    const KeyedRows<std::string>::Hashes held = rows->refresh();
    const std::vector<std::uint64_t> first = hashes_of(now);
    ASSERT_EQ(*held, first);
    // The sizes go from 3 to 2, 3, 1, 0 and 2, so memory that is filled again has to cope with
    // shrinking, growing and being empty.
    const std::vector<std::vector<std::string>> rounds{{"d", "b"}, {"e", "f", "g"}, {"h"}, {}, {"i", "j"}};
    for (std::size_t round = 0; round < rounds.size(); ++round) {
        now = rounds[round];
        // The refreshed hashes are let go at the end of the statement, so their memory may be
        // filled again in the next round, while the held ones must not change.
        EXPECT_EQ(*rows->refresh(), hashes_of(now)) << "round " << round;
        EXPECT_EQ(*held, first) << "round " << round;
    }
}

// A list fed a shared item list keeps it as it is; a delete or a move the native
// list makes changes a copy of the list's own, never the caller's, so an
// application that does not follow gets its rows back by reload, and its next
// list is diffed from what the native list shows.
TEST_F(ListTest, ASharedItemListIsNeverWrittenThrough) {
    run([&](auto& loop) {
        begin();
        using Shared = std::shared_ptr<const std::vector<ListItem>>;
        auto shared = reactive::create_signal<Shared>(std::make_shared<const std::vector<ListItem>>(list_items_of({"a", "b", "c", "d"})));
        // A second owner of the application's list, kept to compare its contents after the native
        // changes.
        const Shared first = shared.get_untracked();
        // Put together by hand, because make_list feeds the list through items instead of
        // shared_items.
        auto list = std::make_unique<List<ListItem>>();
        list->shared_items = [shared] { return shared.get(); };
        list->key = [](const ListItem& i) { return i.key; };
        list->cell = [](Signal<ListItem>, Signal<std::string>) -> core::BoxedPiece { return std::make_unique<ListLeaf>(); };
        // Not following: the application writes its list again unchanged.
        list->delete_rows = DeleteOptions{.on_delete = [&](std::uint64_t) { shared.set(shared.get_untracked()); }};
        // Writes the same pointer back. This must still reach the list, or the moved row would
        // stay where the native list put it.
        list->reorder = ReorderOptions{.on_move = [&](std::uint64_t, std::uint64_t) { shared.set(shared.get_untracked()); }};
        const NodeId node = build(std::move(list));
        ListDriver& d = native(node);
        const std::vector<std::uint64_t> all{key_id("a"), key_id("b"), key_id("c"), key_id("d")};

        d.steps.clear();
        // A delete of row 1 and then a move of row 0 to 3, each followed by its own loop run, so
        // each that is not followed costs one reload.
        ASSERT_TRUE(native_delete(node, 1));
        loop.run_pending();
        ASSERT_EQ(native_move(node, 0, 3), 3u);
        loop.run_pending();
        EXPECT_EQ(d.steps, (std::vector<std::string>{"reload", "reload"}));
        EXPECT_EQ(d.mirror, all);
        EXPECT_EQ(*first, list_items_of({"a", "b", "c", "d"}));

        d.steps.clear();
        // From a, b, c, d to a, c, d, e: b leaves position 1, then e enters at 3 of the three rows
        // left. These steps come out only if the diff starts from the four restored rows and not
        // from the edited copy.
        shared.set(std::make_shared<const std::vector<ListItem>>(list_items_of({"a", "c", "d", "e"})));
        loop.run_pending();
        EXPECT_EQ(d.steps, (std::vector<std::string>{"delete 1", "insert 3"}));
        EXPECT_EQ(d.mirror, (std::vector<std::uint64_t>{key_id("a"), key_id("c"), key_id("d"), key_id("e")}));
    });
}

// Asks the model's guards directly for each verdict, then sends one allowed move through the
// native path to see that it costs no step.
TEST_F(ListTest, MovesAndGuardVerdicts) {
    run([&](auto& loop) {
        begin();
        items.set(list_items_of({"a", "b", "c", "d"}));
        std::vector<std::pair<std::uint64_t, std::uint64_t>> moved;
        auto enabled = reactive::create_signal(true);
        // Unset stands for allow, through value_or in can_move; the cases below fill it in.
        std::optional<ReorderVerdict> verdict;
        auto list = make_list();
        list->reorder = ReorderOptions{
            .on_move = [&](std::uint64_t from, std::uint64_t to) {
                moved.emplace_back(from, to);
                auto now = items.get_untracked();
                KeyedRows<ListItem>::move_within(now, from, to);
                items.set(now);
            },
            .can_move = [&](std::uint64_t, std::uint64_t) { return verdict.value_or(ReorderVerdict::allow()); },
            .enabled = computed([enabled] { return enabled.get(); })};
        // Two conditions guard a delete: row 0 is refused by can_delete, and every row is refused
        // while enabled is false.
        list->delete_rows = DeleteOptions{.can_delete = [](std::uint64_t row) { return row != 0; },
                                          .enabled = computed([enabled] { return enabled.get(); })};
        const NodeId node = build(std::move(list));
        ListDriver& d = native(node);
        d.steps.clear();
        auto model = core::list_model_for(node);

        struct Case {
            const char* name;
            std::optional<ReorderVerdict> verdict;
            bool enabled;
            std::optional<std::uint64_t> target;
        };
        // Each case asks for a move from 0 to 2. Allow keeps 2, deny gives no target, move_to(3)
        // replaces the 2 with 3, and a disabled list gives no target even though the verdict
        // allows it.
        for (const Case& c : std::vector<Case>{{"allow", ReorderVerdict::allow(), true, 2},
                                                {"deny", ReorderVerdict::deny(), true, std::nullopt},
                                                {"move to", ReorderVerdict::move_to(3), true, 3},
                                                {"disabled", ReorderVerdict::allow(), false, std::nullopt}}) {
            verdict = c.verdict;
            // The loop is not run before the checks, so the guards have to read the flag at the
            // moment they are asked.
            enabled.set(c.enabled);
            EXPECT_EQ(model->reorder->target(0, 2), c.target) << c.name;
            // Row 1 passes can_delete, so its guard follows the enabled flag alone.
            EXPECT_EQ(model->delete_rows->guard(1), c.enabled) << c.name;
        }
        enabled.set(true);
        EXPECT_FALSE(model->delete_rows->guard(0));

        verdict.reset();
        EXPECT_EQ(native_move(node, 0, 2), 2u);
        loop.run_pending();
        EXPECT_EQ(moved, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 2}}));
        EXPECT_TRUE(d.steps.empty()) << "followed: nothing to send";
        EXPECT_EQ(d.mirror, (std::vector<std::uint64_t>{key_id("b"), key_id("c"), key_id("a"), key_id("d")}));
    });
}

TEST_F(ListTest, SectionKeysMoveWithTheRowsOnlyInRange) {
    run([&](auto& loop) {
        begin();
        items.set(list_items_of({"a", "b", "c"}));
        std::shared_ptr<core::ListModel> model;
        // Reads the model when called and not when defined; model is assigned only after the
        // build, so this must not be called earlier.
        auto keys = [&] {
            std::vector<std::uint64_t> out;
            for (std::uint64_t i = 0; i < 3; ++i) out.push_back(model->sections->key(i));
            return out;
        };
        std::vector<std::vector<std::uint64_t>> at_move;
        auto list = make_list();
        // Rows 0 and 1 belong to section 1, row 2 to section 2. The rule goes by position, so
        // after the reload the keys are 1, 1, 2 again.
        list->section_of = [](std::uint64_t row) { return row < 2 ? 1u : 2u; };
        // The application does not follow the move: it writes its items unchanged.
        list->reorder = ReorderOptions{.on_move = [&](std::uint64_t, std::uint64_t) {
            // Taken inside the callback to catch the keys after the move was applied but before
            // the items are read again.
            at_move.push_back(keys());
            items.set(items.get_untracked());
        }};
        const NodeId node = build(std::move(list));
        native(node).steps.clear();
        model = core::list_model_for(node);
        EXPECT_EQ(keys(), (std::vector<std::uint64_t>{1, 1, 2}));
        // Moves never leave a section natively; the performer itself moves the keys.
        model->reorder->apply(0, 2);
        model->reorder->apply(0, 7);  // out of range: nothing moves, nothing is reported
        loop.run_pending();
        // Moving row 0 to 2 turns 1, 1, 2 into 1, 2, 1. There is one entry only, so the move to 7
        // never reached the callback.
        EXPECT_EQ(at_move, (std::vector<std::vector<std::uint64_t>>{{1, 2, 1}}));
        EXPECT_EQ(native(node).steps, std::vector<std::string>{"reload"});
        EXPECT_EQ(keys(), (std::vector<std::uint64_t>{1, 1, 2})) << "taken again from the items";
    });
}

// New rows scroll the list only while it follows its end, which depends on the last recorded
// distance being within follow_end, here 10.
TEST_F(ListTest, FollowingTheEnd) {
    run([&](auto& loop) {
        begin();
        auto to_end = reactive::create_trigger();
        auto list = make_list();
        list->follow_end = 10.0;
        list->scroll_to_end = to_end;
        const NodeId node = build(std::move(list));
        ListDriver& d = native(node);
        // Appends one row and runs the loop, so any reveal it causes is recorded when this
        // returns.
        auto add = [&](const char* key) {
            auto now = items.get_untracked();
            now.push_back({key, 0});
            items.set(now);
            loop.run_pending();
        };
        // Reports how far the viewport is from the end; the range 0 to 1 is the same in every
        // report.
        auto distance = [&](double x) {
            d.adapter().on_visible_range(0, 1, x);
            loop.run_pending();
        };
        using R = ListDriver::Reveal;

        add("d");  // before any viewport report: follows, animated as the diff changed rows
        EXPECT_EQ(d.reveals, (std::vector<R>{R{3, true, 0, true}}));
        // The same items written again still reveal row 3 while the list follows, which is the
        // second entry.
        items.set(items.get_untracked());
        loop.run_pending();
        EXPECT_EQ(d.reveals.back(), (R{3, true, 0, false})) << "nothing changed: not animated";

        distance(0.0);  // the reveal arrived: within the threshold
        add("e");
        // Two reveals from above and one for e.
        EXPECT_EQ(d.reveals.size(), 3u);
        distance(0.0);
        // 50 is beyond the threshold of 10, so following stops and f adds no reveal.
        distance(50.0);  // the viewer scrolled away
        add("f");
        EXPECT_EQ(d.reveals.size(), 3u);

        to_end.notify();  // scrolls and follows again
        loop.run_pending();
        EXPECT_EQ(d.reveals.size(), 4u);
        EXPECT_TRUE(d.reveals.back().animated);
        // 40 is beyond 10 as well, but it arrives while the requested scroll is under way, so g is
        // still followed.
        distance(40.0);  // passed through while scrolling: not recorded
        add("g");
        EXPECT_EQ(d.reveals.size(), 5u);

        d.reset();  // a reset stops following until the viewer is near the end again
        loop.run_pending();
        add("h");
        EXPECT_EQ(d.reveals.size(), 5u);
        // 2 is within 10, so following resumes and i is revealed, where h just before was not.
        distance(2.0);
        add("i");
        EXPECT_EQ(d.reveals.size(), 6u);
    });
}

// The callback is armed once for each approach: crossing the threshold fires it, and further
// reports inside the threshold do not.
TEST_F(ListTest, EndReachedOncePerApproach) {
    run([&](auto& loop) {
        begin();
        int reached = 0;
        auto list = make_list();
        list->end_reached = EndReached{5.0, [&] { ++reached; }};
        const NodeId node = build(std::move(list));
        ListDriver& d = native(node);
        auto distance = [&](double x) {
            d.adapter().on_visible_range(0, 1, x);
            loop.run_pending();
        };
        // With a threshold of 5, the report of 3 fires and 2 belongs to the same approach.
        distance(3.0);
        distance(2.0);
        EXPECT_EQ(reached, 1);
        distance(9.0);  // away: re-armed
        distance(1.0);
        EXPECT_EQ(reached, 2);
        // The last distance was 1, inside the threshold, so the 0.5 below fires only because the
        // count went from 3 to 4.
        items.set(list_items_of({"a", "b", "c", "d"}));  // a new row count re-arms
        loop.run_pending();
        distance(0.5);
        EXPECT_EQ(reached, 3);
        // This changes the row count too, but an empty list has no end to reach, so neither report
        // below fires.
        items.set({});
        loop.run_pending();
        distance(4.0);
        distance(0.0);
        EXPECT_EQ(reached, 3) << "never for an empty list";
    });
}

// Checks both directions of the binding. A selection made natively comes back as a change of the
// bound value and must not scroll; the same kind of change made elsewhere must select and scroll.
TEST_F(ListTest, TheSelectionBinding) {
    run([&](auto& loop) {
        begin();
        // Matches row 1 from the start, so the build itself has something to select.
        auto bound = reactive::create_signal(std::optional<std::uint64_t>(key_id("b")));
        std::vector<std::optional<std::uint64_t>> sets;
        auto list = make_list();
        list->selection = SelectionBinding{.get = [bound] { return bound.get(); },
                                           .set =
                                               [&, bound](std::optional<std::uint64_t> v) {
                                                   sets.push_back(v);
                                                   // Writing the value back is what sends the native
                                                   // selection round to the list again.
                                                   bound.set(v);
                                               },
                                           .value_of = [](const std::string& k) { return key_id(k); }};
        const NodeId node = build(std::move(list));
        ListDriver& d = native(node);
        loop.run_pending();
        EXPECT_EQ(d.selections, std::vector<std::vector<std::uint64_t>>{{1}});
        EXPECT_TRUE(d.reveals.empty()) << "the value at build selects without scrolling";

        d.select(2);  // native: re-selected, not revealed
        loop.run_pending();
        // One select is reported twice, so the setter runs twice with the same value.
        EXPECT_EQ(sets, (std::vector<std::optional<std::uint64_t>>{key_id("c"), key_id("c")}));
        EXPECT_EQ(d.selections.back(), std::vector<std::uint64_t>{2});
        EXPECT_TRUE(d.reveals.empty());

        bound.set(key_id("a"));  // from elsewhere: selected and revealed
        loop.run_pending();
        EXPECT_EQ(d.selections.back(), std::vector<std::uint64_t>{0});
        ASSERT_EQ(d.reveals.size(), 1u);
        EXPECT_EQ(d.reveals[0].position, 0u);
        EXPECT_TRUE(d.reveals[0].animated);

        // The bound value keeps the unknown id; only the native selection is emptied.
        bound.set(key_id("nothing"));  // no match: cleared
        loop.run_pending();
        EXPECT_EQ(d.selections.back(), std::vector<std::uint64_t>{});
    });
}

TEST_F(ListTest, SelectedRowsScrollRequestsAndTheDynamicMode) {
    run([&](auto& loop) {
        begin();
        auto rows = reactive::create_signal(std::vector<std::uint64_t>{1});
        // Present before the build, so it tests that only later writes scroll.
        auto request = reactive::create_signal(std::optional<ScrollRequest>(ScrollRequest{2, true, true}));
        auto mode = reactive::create_signal(false);
        int cleared = 0;
        auto list = make_list();
        list->selected_rows = [rows] { return rows.get(); };
        // The second function is called once for each request served. Here it only counts and
        // leaves the request in the signal, so the same value can be written over itself below.
        list->scroll_request = ScrollRequestSource{[request] { return request.get(); }, [&] { ++cleared; }};
        list->mode = computed([mode] { return mode.get(); });
        const NodeId node = build(std::move(list));
        ListDriver& d = native(node);
        d.steps.clear();
        loop.run_pending();
        EXPECT_EQ(d.selections, std::vector<std::vector<std::uint64_t>>{{1}});
        EXPECT_TRUE(d.reveals.empty()) << "a request present at build is inert";

        rows.set({1});
        loop.run_pending();
        EXPECT_EQ(d.selections.size(), 1u) << "equal rows are posted once";
        rows.set({0, 2});
        loop.run_pending();
        EXPECT_EQ(d.selections.back(), (std::vector<std::uint64_t>{0, 2}));

        // Differs from the request at build in its row and its second field, and both show up in
        // the recorded reveal.
        request.set(ScrollRequest{1, false, true});
        loop.run_pending();
        ASSERT_EQ(d.reveals.size(), 1u);
        EXPECT_EQ(d.reveals[0], (ListDriver::Reveal{1, false, 0, true}));
        EXPECT_EQ(cleared, 1);
        request.set(ScrollRequest{1, false, true});  // the same request again: no comparison
        loop.run_pending();
        EXPECT_EQ(d.reveals.size(), 2u);
        EXPECT_EQ(cleared, 2);

        // Unlike equal selected rows, an equal mode is sent again: two writes of true give two
        // steps.
        mode.set(true);
        loop.run_pending();
        mode.set(true);
        loop.run_pending();
        EXPECT_EQ(d.steps, (std::vector<std::string>{"mode 1", "mode 1"}));
    });
}

TEST_F(ListTest, RowActionsResolveTheirTitlesAndRunTheirHandlers) {
    run([&](auto& loop) {
        begin();
        auto title = reactive::create_signal(std::string("Pin"));
        std::vector<std::string> ran;
        auto list = make_list();
        // The row is captured by value in the handler, so an action reports the row it was offered
        // for.
        list->leading_actions = [&, title](std::uint64_t row) {
            return std::vector<RowAction>{
                RowAction{.title = computed([title] { return title.get(); }),
                          .style = 2,
                          .handler = [&ran, row] { ran.push_back("pin " + std::to_string(row)); }},
                RowAction{.title = std::string("Flag"), .handler = [&ran] { ran.push_back("flag"); }}};
        };
        const NodeId node = build(std::move(list));
        ListDriver& d = native(node);
        // The second argument picks the side, 0 for leading and 1 for trailing. The offered action
        // holds the title as plain text, already read from its computed source.
        const auto offered = d.adapter().swipe_actions(1, 0);
        ASSERT_EQ(offered.size(), 2u);
        EXPECT_EQ(offered[0], (core::SwipeAction{"Pin", std::nullopt, 2, std::nullopt}));
        EXPECT_TRUE(d.adapter().swipe_actions(1, 1).empty()) << "no trailing provider";

        // Row, side and action index: the first action of row 1, then the second action of row 2,
        // which gives "pin 1" and "flag".
        EXPECT_TRUE(d.swipe(1, 0, 0));
        EXPECT_TRUE(d.swipe(2, 0, 1));
        loop.run_pending();
        EXPECT_EQ(ran, (std::vector<std::string>{"pin 1", "flag"}));

        // The titles are read with tracking: an effect that resolves them follows them.
        std::vector<std::string> seen;
        // Resolving the title inside the effect makes the effect depend on the signal, so a new
        // title runs it again.
        reactive::create_effect([&, title] {
            seen.push_back(resolve_swipe_actions({RowAction{.title = computed([title] { return title.get(); })}})
                               .front()
                               .title);
        });
        // The loop is not run between creating the effect and this write, so "Pin" is seen only
        // because the effect runs at once when created.
        title.set("Unpin");
        loop.run_pending();
        EXPECT_EQ(seen, (std::vector<std::string>{"Pin", "Unpin"}));
    });
}

}  // namespace
}  // namespace yat::pieces
