// The rebuild: each window's bar from its sources, sent as one minimal
// difference to the native bar of the real tree over the fake toolkit.
#include <gtest/gtest.h>

#include "toolbar_fixture.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/menu/menu_registry.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core::testing {
namespace {

// Drives toolbar sources through registration, replacement and removal on a real tree over a fake
// backend, then checks what reached the native bar and what the toolbar state recorded. Two
// records carry most of the checks: the bar built for a window and the list last sent to it. A
// rebuild sends the difference between them, so a wrong sent list shows up as a missing or
// repeated call one step later. Outside a batch the rebuild has run by the time a registration
// returns. Tests that act in the middle of a pass hook the recording tree's set_toolbar_items.
class ToolbarRebuild : public ToolbarFixture {};

YAT_CORE_TEST(ToolbarRebuild, OneCoalescedPassOrdersSourcesByPlacementThenRegistration) {
    self.start();
    // Without the batch the two registrations would rebuild one after the other and give two
    // calls.
    reactive::batch([&] {
        self.add({item("A0", 0), item("A1", 1)});
        self.add({item("B0", 0), item("B1", 1)});
        EXPECT_TRUE(self.fake->toolbar_calls.empty()) << "inside a batch the rebuild waits for the turn end";
    });
    ASSERT_EQ(self.fake->toolbar_calls.size(), 1u) << "two registrations, one rebuild";
    // Placement 1 comes before placement 0, and within one placement the source registered first
    // leads: A1, B1, then A0, B0. Each position counts the items already inserted by the same
    // list, hence 0 to 3.
    EXPECT_EQ(self.fake->toolbar_calls[0].changes,
              (std::vector<ToolbarChange>{{Insert{item("A1", 1), 0}},
                                          {Insert{item("B1", 1), 1}},
                                          {Insert{item("A0", 0), 2}},
                                          {Insert{item("B0", 0), 3}}}));
    EXPECT_EQ(self.shown(), (std::vector<std::string>{"A1", "B1", "A0", "B0"}));
    // Once the host has taken a change, the sent list and the built bar are equal, which leaves
    // the next rebuild nothing to send.
    EXPECT_EQ(self.last_sent(self.window), self.bar(self.window));
    EXPECT_EQ(ids_of(all_toolbar_items()), self.shown());
}

YAT_CORE_TEST(ToolbarRebuild, ARepeatedIdIsShownOnceWithOneWarning) {
    self.start();
    yat::testing::LogCapture log;
    // Registered second, but placement 1 sorts ahead of the first source's placement 0, so this
    // copy of the id is met first and the other one is dropped.
    ToolbarItem later = item("dup", 1);
    later.label = "wins";
    self.add({item("dup"), item("x")});
    self.add({later});
    EXPECT_EQ(self.shown(), (std::vector<std::string>{"dup", "x"}));
    EXPECT_EQ(self.bar(self.window)->at(0).label, "wins") << "the first after the placement sort";
    // Both add calls rebuild, but the first sees a single "dup", so the warning comes from the
    // second rebuild alone.
    EXPECT_EQ(log.count("toolbar item id \"dup\" appears twice in one window's bar; only the first is shown"), 1u);
}

YAT_CORE_TEST(ToolbarRebuild, StateChangesAreUpdatesShapeChangesReplaceTheItem) {
    self.start();
    const auto key = self.add({item("a"), toggle("t", false)});
    // Drops the inserts of the registration, so that the size check below counts the replacement
    // alone.
    self.take_calls();

    replace_toolbar_source_items(key, {item("a"), toggle("t", true)});
    ASSERT_EQ(self.fake->toolbar_calls.size(), 1u);
    EXPECT_TRUE(self.fake->toolbar_calls[0].changes.empty());
    EXPECT_EQ(self.fake->toolbar_calls[0].update, (Update{"t", Update::SetChecked{true}}))
        << "one SetChecked and no structural change";
    self.take_calls();

    // Same id and same checked state, but another image. That cannot be sent as a field update, so
    // the item is removed and inserted again at its place, index 1 after "a".
    ToolbarItem imaged = toggle("t", true);
    imaged.image = spec::MenuImage::named("star");
    replace_toolbar_source_items(key, {item("a"), imaged});
    ASSERT_EQ(self.fake->toolbar_calls.size(), 1u);
    EXPECT_EQ(self.fake->toolbar_calls[0].changes,
              (std::vector<ToolbarChange>{{Remove{"t"}}, {Insert{imaged, 1}}}));
    EXPECT_EQ(self.fake->toolbars[self.view].at(1), imaged);

    self.take_calls();
    // The shown list is a, t and the wanted one b, a, t, c. Inserting b at 0 moves the others up,
    // so c goes in at 3, counted with b already there.
    replace_toolbar_source_items(key, {item("b"), item("a"), imaged, item("c")});
    EXPECT_EQ(self.take_calls(), (std::vector<std::string>{"insert b@0", "insert c@3"}));
    // From b, a, t, c to c, b, a, t one item has moved. Taking c out and putting it back at 0
    // leaves the other three native items alone.
    replace_toolbar_source_items(key, {item("c"), item("b"), item("a"), imaged});
    EXPECT_EQ(self.take_calls(), (std::vector<std::string>{"remove c", "insert c@0"})) << "the others stay";

    remove_toolbar_source(key);
    // The removals follow the order of the shown list, which is c, b, a, t after the last
    // replacement.
    EXPECT_EQ(self.take_calls(), (std::vector<std::string>{"remove c", "remove b", "remove a", "remove t"}));
    EXPECT_EQ(self.bar(self.window), std::vector<ToolbarItem>{}) << "an empty bar record stays";
    EXPECT_EQ(self.last_sent(self.window), std::vector<ToolbarItem>{});
    EXPECT_TRUE(self.shown().empty());
}

YAT_CORE_TEST(ToolbarRebuild, MenuEntriesAreKeyedByTheirPathAndResolveToTheirActions) {
    self.start();
    std::vector<std::string> ran;
    // The name is copied into the handler because the parameter is gone when the action runs; ran
    // is taken by reference and has to outlive the calls below.
    const auto action = [&](std::string name) { return register_menu_action([&ran, name] { ran.push_back(name); }); };
    const MenuActionId more = action("more"), a = action("a"), b = action("b");
    // A path is the item's id followed by the entry's index at each level, separators counted. A
    // is more/0, the separator takes index 1, and B, first in the submenu at index 2, is more/2/0.
    ToolbarItem button{.id = "more",
                       .kind = {ToolbarKind::MenuButton{{
                           spec::MenuEntry{spec::MenuItem{.title = "A", .action = a}},
                           spec::MenuEntry{spec::MenuSeparator{}},
                           spec::MenuEntry{spec::MenuSubmenu{"Sub", {spec::MenuEntry{spec::MenuItem{.title = "B", .action = b}}}, {}}},
                       }}},
                       .action = more};
    self.add({button});

    const auto keys = *toolbar_group().toolbar_action_ids.read();
    EXPECT_EQ(keys.size(), 3u) << "the item, more/0 and more/2/0; the separator and the submenu have no action";
    const auto key_more = self.native_key(self.window, "more"), key_a = self.native_key(self.window, "more/0"),
               key_b = self.native_key(self.window, "more/2/0");
    // Keys and action ids go through the same lookup, which hands an unknown id back unchanged. A
    // key equal to an action id would make that answer ambiguous, and 0 is what the fixture gives
    // items without an action.
    for (auto key : {key_more, key_a, key_b}) EXPECT_TRUE(key != more && key != a && key != b && key != 0);

    const auto& shown = std::get<ToolbarKind::MenuButton>(self.fake->toolbars[self.view].at(0).kind.value);
    EXPECT_EQ(self.fake->toolbars[self.view].at(0).action, key_more);
    EXPECT_EQ(std::get<spec::MenuItem>(shown.entries[0].value).action, key_a) << "the native side holds keys";
    EXPECT_EQ(resolve_toolbar_key(key_b), b);
    EXPECT_EQ(resolve_toolbar_key(b), b) << "an id that is no key stands for itself";

    // The native side reports keys, so performing a key has to run the action behind it, for the
    // item itself as well as for an entry inside a submenu.
    perform_menu_action(key_more);
    perform_menu_action(key_b);
    EXPECT_EQ(ran, (std::vector<std::string>{"more", "b"}));
}

YAT_CORE_TEST(ToolbarRebuild, AnItemThatComesBackGetsItsOldKey) {
    self.start();
    // The ids 501 to 503 are not registered as actions here. The test looks at the mapping from
    // key to action and performs nothing.
    const auto key = self.add({item("add", 0, 501)});
    const auto native = self.native_key(self.window, "add");
    EXPECT_EQ(resolve_toolbar_key(native), 501u);
    self.take_calls();

    // The native item holds the key and not the action, so going from 501 to 502 changes what the
    // key resolves to and leaves the compared items equal.
    replace_toolbar_source_items(key, {item("add", 0, 502)});
    EXPECT_TRUE(self.take_calls().empty()) << "another action under the same key is no change of the native item";
    EXPECT_EQ(resolve_toolbar_key(native), 502u);

    remove_toolbar_source(key);
    EXPECT_EQ(resolve_toolbar_key(native), native) << "a key no item holds stands for nothing";
    // This is a new source with its own registration, yet the native key is the old one, because
    // the key belongs to the window and the path "add" and outlives the source that first used it.
    self.add({item("add", 0, 503)});
    EXPECT_EQ(self.native_key(self.window, "add"), native);
    EXPECT_EQ(resolve_toolbar_key(native), 503u);
}

YAT_CORE_TEST(ToolbarRebuild, ARequestDuringARebuildRunsOneMorePass) {
    self.start(/*recorded=*/true);
    // Names the current window beforehand, as the add inside the hook registers while the tree is
    // in use.
    window_group().building_window = self.window;
    int depth = 0, deepest = 0, passes = 0;
    self.recording->before(TreeOp::set_toolbar_items, [&] {
        ++passes;
        // The first send requests another pass by adding "late". The second send must not add
        // again, or each pass would ask for one more.
        if (passes > 1) return;
        ++depth;
        deepest = std::max(deepest, depth);
        self.add({item("late")});
        --depth;
    });
    self.add({item("first")});
    EXPECT_EQ(passes, 2) << "one more pass";
    EXPECT_EQ(deepest, 1) << "never nested";
    EXPECT_EQ(self.shown(), (std::vector<std::string>{"first", "late"}));
    EXPECT_FALSE(toolbar_group().toolbar_rebuild_a);
    EXPECT_FALSE(toolbar_group().toolbar_rebuild_b);
}

YAT_CORE_TEST(ToolbarRebuild, AFailedPassLeavesLaterRequestsWorking) {
    self.start(/*recorded=*/true);
    const NodeId other = self.node("window");
    // The order matters for the failure below: the main window's send has to fire the hook before
    // the other window's predicate throws.
    ASSERT_LT(self.window.index, other.index) << "the main window is rebuilt first";
    bool fail = false;
    toolbar_scope_push(self.node("scope", false), other, nullptr, 0);
    // The scope is owned by the other window, so its bar is the one that evaluates this predicate.
    // The flag is captured by reference, which lets the registration succeed now and a later pass
    // fail.
    register_toolbar_source(toolbar_scope_host(), {item("o")}, std::make_shared<const std::function<bool()>>([&] {
                                if (fail) panic("predicate failed");
                                return true;
                            }));
    toolbar_scope_pop();
    window_group().building_window = self.window;  // the hook runs with the tree borrowed
    bool requested = false;
    self.recording->before(TreeOp::set_toolbar_items, [&] {
        // The flag is set before the add runs, so a send caused by this very request cannot add
        // "late" a second time.
        if (!std::exchange(requested, true)) self.add({item("late")});
    });
    fail = true;
    EXPECT_THROW(self.add({item("first")}), Panic) << "a request during the pass, then the other window fails";
    fail = false;
    self.add({item("again")});
    // The sources registered in the failed pass are kept. "late" standing before "again" shows
    // that it was registered during that pass and not by a hook in the later one.
    EXPECT_EQ(self.shown(), (std::vector<std::string>{"first", "late", "again"})) << "later requests still rebuild";
}

YAT_CORE_TEST(ToolbarRebuild, AWindowClosedDuringThePassKeepsNoRecords) {
    self.start(/*recorded=*/true);
    const NodeId other = self.node("window");
    ASSERT_LT(self.window.index, other.index) << "the main window is rebuilt first";
    // The source goes to the window being built, although add names the main window as its host.
    window_group().building_window = other;
    self.add({item("o")});
    window_group().building_window = self.window;  // the hook runs with the tree borrowed
    // The other window closes in a flush: after the main window's change, then while
    // its own change is sent.
    int sends = 0, close_at = 1;
    self.recording->before(TreeOp::set_toolbar_items, [&] {
        if (++sends == close_at) forget_window_toolbar(other);
    });
    // Send 1 is the main window's insert. The hook closes the other window just before it, so the
    // pass reaches that window with its records gone and skips it.
    const auto key = self.add({item("first")});
    EXPECT_EQ(self.bar(other), std::nullopt);
    EXPECT_EQ(sends, 1) << "nothing is built or sent for the closed window";

    sends = 0;
    close_at = 2;
    // Batched so that one pass has changes for both windows: send 1 replaces "first" by "second"
    // in the main window, send 2 inserts "p" in the other one and closes it right before its own
    // change goes out.
    reactive::batch([&] {
        replace_toolbar_source_items(key, {item("second")});
        window_group().building_window = other;
        self.add({item("p")});
        window_group().building_window = self.window;
    });
    EXPECT_EQ(sends, 2);
    EXPECT_EQ(self.bar(other), std::nullopt);
    EXPECT_EQ(self.last_sent(other), std::nullopt) << "what a closed window showed is not recorded";
}

YAT_CORE_TEST(ToolbarRebuild, ARejectedChangeKeepsWhatTheHostShows) {
    self.start();
    // Refuses the change in place of the fake's own handling, so the native bar stays as it was
    // and no call is logged.
    self.fake->answers.set_toolbar_items = [](NativeHandle, const std::vector<ToolbarChange>&) { return false; };
    self.add({item("a")});
    EXPECT_EQ(self.take_calls(), std::vector<std::string>{}) << "the scripted answer took the call";
    EXPECT_EQ(self.fake->count(BackendOp::set_toolbar_items), 1u);
    // The built bar is recorded although the host refused it, but the sent list is not. The next
    // rebuild therefore compares with nothing sent and comes to the same insert.
    EXPECT_EQ(self.last_sent(self.window), std::nullopt);
    EXPECT_EQ(ids_of(*self.bar(self.window)), (std::vector<std::string>{"a"}));

    self.fake->answers.set_toolbar_items = nullptr;
    rebuild_toolbars();
    EXPECT_EQ(self.take_calls(), (std::vector<std::string>{"insert a@0"})) << "the same change, computed again";
    EXPECT_EQ(self.last_sent(self.window), self.bar(self.window));
}

YAT_CORE_TEST(ToolbarRebuild, AWindowWhoseNodeIsGone) {
    self.start();
    const NodeId other = self.node("window");
    const NativeHandle other_view = self.view_of(other);
    toolbar_scope_push(self.node("scope", false), other, nullptr, 0);
    const auto key = register_toolbar_source_without_predicate(toolbar_scope_host(), {toggle("t", false)});
    toolbar_scope_pop();
    EXPECT_EQ(self.shown(other_view), (std::vector<std::string>{"t"}));
    // Removing the node does not clear the toolbar records: the source, the bar and the sent list
    // stay, and the rebuilds below still work on them.
    self.tree->remove_node(other);
    self.fake->toolbar_calls.clear();

    replace_toolbar_source_items(key, {toggle("t", true)});
    EXPECT_EQ(self.last_sent(other), (std::vector<ToolbarItem>{toggle("t", true)}))
        << "field updates only: sent, their answers not looked at, the new list recorded";

    // A new image means a remove and an insert, and for those the answer counts. The bar takes the
    // new item while the sent list keeps the old one.
    ToolbarItem imaged = toggle("t", true);
    imaged.image = spec::MenuImage::symbol(3);
    replace_toolbar_source_items(key, {imaged});
    EXPECT_EQ(self.last_sent(other), (std::vector<ToolbarItem>{toggle("t", true)}))
        << "a structural change the host rejects leaves the list as it was";
    EXPECT_EQ(self.bar(other), (std::vector<ToolbarItem>{imaged}));
    EXPECT_TRUE(self.fake->toolbar_calls.empty()) << "nothing reached a released view";
}

YAT_CORE_TEST(ToolbarRebuild, APredicateGatesItsSource) {
    self.start();
    bool visible = false;
    register_toolbar_source(ToolbarHost::window(self.window), {item("maybe")},
                            std::make_shared<const std::function<bool()>>([&] { return visible; }));
    self.add({item("always")});
    EXPECT_EQ(self.shown(), (std::vector<std::string>{"always"}));
    // Changing a plain bool notifies nobody; the predicate is asked again when a rebuild runs, so
    // the test calls one.
    visible = true;
    rebuild_toolbars();
    // A hidden source keeps its place in the registration order, so "maybe" comes in ahead of
    // "always".
    EXPECT_EQ(self.shown(), (std::vector<std::string>{"maybe", "always"}));
}

}  // namespace
}  // namespace yat::core::testing
