// Toolbar sources under scopes and windows, their actions and handlers, in-place
// updates, native item events, search focus and a closed window's clean-up.
#include <gtest/gtest.h>

#include "../shell_support.hpp"
#include "toolbar_fixture.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/menu/menu_registry.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core::testing {
namespace {

// Follows toolbar sources from registration to the close of their window: which bar they land in,
// how labels, updates and native events change them in place, and when their actions are released.
// An in-place change concerns the source, the built bar, the list last sent and the native bar.
// The tests compare these and then rebuild, because a place left behind would make the rebuild
// send the change again. Native events come in under a key that is resolved to an action; the
// models are updated first and the handler runs after.
class Toolbars : public ToolbarFixture {};

ToolbarPredicate always(bool value) { return std::make_shared<const std::function<bool()>>([value] { return value; }); }

YAT_CORE_TEST(Toolbars, TheScopeStack) {
    self.start();
    EXPECT_EQ(toolbar_scope_host(), ToolbarHost::window(self.window)) << "outside any scope: the current window";
    EXPECT_EQ(toolbar_scope_owner(), self.window);
    EXPECT_EQ(toolbar_scope_placement(), 0);
    EXPECT_EQ(toolbar_scope_visible_when(), nullptr);

    // These ids belong to no node of the tree. The stack hands back what was pushed, so none is
    // needed.
    const NodeId outer{1, 40}, outer_owner{1, 41}, inner{1, 42}, inner_owner{1, 43};
    const ToolbarPredicate shown = always(true);
    toolbar_scope_push(outer, outer_owner, shown, 3);
    toolbar_scope_push(inner, inner_owner, nullptr, 5);
    EXPECT_EQ(toolbar_scope_host(), ToolbarHost::scope(inner));
    EXPECT_EQ(toolbar_scope_owner(), inner_owner);
    EXPECT_EQ(toolbar_scope_placement(), 5);
    EXPECT_EQ(toolbar_scope_visible_when(), nullptr) << "the innermost scope's, not an outer one's";
    toolbar_scope_pop();
    EXPECT_EQ(toolbar_scope_host(), ToolbarHost::scope(outer));
    EXPECT_EQ(toolbar_scope_visible_when(), shown);
    toolbar_scope_pop();
    toolbar_scope_pop();  // nothing on an empty stack
    EXPECT_EQ(toolbar_scope_owner(), self.window);
    // One reference is the local itself; a copy left behind by a pop would raise the count.
    EXPECT_EQ(shown.use_count(), 1) << "popping released the predicate";
}

YAT_CORE_TEST(Toolbars, AScopeGuardPopsAlsoOnAFailure) {
    self.start();
    const NodeId pane{1, 44};
    {
        ToolbarScopeGuard outer(pane, self.window, nullptr, 2);
        // The panic leaves the block through the inner guard's destructor. The placement must then
        // read 2, the outer guard's value: 3 would mean that the inner scope stayed, 0 that both
        // were popped.
        EXPECT_THROW(
            {
                ToolbarScopeGuard inner(NodeId{1, 45}, self.window, nullptr, 3);
                EXPECT_EQ(toolbar_scope_placement(), 3);
                panic("pane build failed");
            },
            Panic);
        EXPECT_EQ(toolbar_scope_placement(), 2);
        EXPECT_EQ(toolbar_scope_host(), ToolbarHost::scope(pane));
    }
    EXPECT_EQ(toolbar_scope_placement(), 0);
    EXPECT_EQ(toolbar_scope_host(), ToolbarHost::window(self.window));
}

YAT_CORE_TEST(Toolbars, SourcesFollowTheirWindowCell) {
    self.start();
    const NodeId other = self.node("window");
    // The cell names a window and can be changed later. Sources registered under a scope that
    // provides it take their window from the cell, not from the window current at registration.
    auto cell = std::make_shared<ToolbarWindowCell>();
    *cell->window.write() = self.window;
    const ScopeKey page = reactive::create_detached_scope();
    reactive::provide_context(page, cell);
    // Making the page the owner during the add is what lets the registration find the cell in the
    // context. "fixed" is added outside and stays with the main window.
    reactive::with_owner(page, [&] { self.add({item("page")}); });
    self.add({item("fixed")});
    EXPECT_EQ(self.shown(), (std::vector<std::string>{"page", "fixed"}));

    *cell->window.write() = other;
    rebuild_toolbars();
    // The source was not registered again. Its window is looked up in the cell when bars are
    // rebuilt, so "page" leaves one bar and appears in the other.
    EXPECT_EQ(self.shown(), (std::vector<std::string>{"fixed"}));
    EXPECT_EQ(self.shown(self.view_of(other)), (std::vector<std::string>{"page"}));
    reactive::dispose_scope(page);
}

YAT_CORE_TEST(Toolbars, ActionsGoWhenNoSourceCarriesThemAnyMore) {
    self.start();
    const MenuActionId shared = register_menu_action([] {});
    const MenuActionId entry = register_menu_action([] {});
    // The function inside is empty, which is enough here because no event is sent and the test
    // looks only at whether the id stays registered.
    const MenuActionId handler = register_toolbar_handler(std::make_shared<const std::function<void(const ToolbarEvent&)>>());
    ToolbarItem menu{.id = "menu",
                     .kind = {ToolbarKind::MenuButton{{spec::MenuEntry{spec::MenuItem{.title = "E", .action = entry}}}}}};
    const auto first = self.add({item("x", 0, shared), toggle("t", false, handler), menu});
    const auto second = self.add({item("y", 0, shared)});

    // The source stays registered with no items. Of the ids it carried, the handler had no other
    // carrier and goes, while shared is still on "y" in the second source.
    replace_toolbar_source_items(first, {});
    EXPECT_NE(menu_action_handler(shared), nullptr) << "the other source still carries it";
    EXPECT_FALSE(toolbar_group().toolbar_handlers.read()->contains(handler));
    EXPECT_NE(menu_action_handler(entry), nullptr) << "menu entries' actions are not released here";

    // "y" was the last item with this action, so removing its source releases the action too.
    remove_toolbar_source(second);
    EXPECT_EQ(menu_action_handler(shared), nullptr);

    self.take_calls();
    replace_toolbar_source_items(99, {item("lost")});
    set_toolbar_source_labels(99, {{"L", std::nullopt}});
    remove_toolbar_source(99);
    EXPECT_TRUE(self.take_calls().empty()) << "an unknown key changes nothing";
}

YAT_CORE_TEST(Toolbars, LabelsAreSetPairwise) {
    self.start();
    const auto key = self.add({item("a"), item("b"), item("c")});
    self.take_calls();
    // Labels go to items by position: the first pair to a, the second to b. The third item has no
    // pair and keeps its empty label.
    set_toolbar_source_labels(key, {{"A", "tip"}, {"B", std::nullopt}});
    const auto items = self.source_items(key);
    EXPECT_EQ(items[0].label, "A");
    EXPECT_EQ(items[0].tooltip, "tip");
    EXPECT_EQ(items[1].label, "B");
    EXPECT_EQ(items[2].label, "") << "no label for it";
    // A label is a field of the item, so the native items are updated in place and not removed and
    // inserted.
    EXPECT_EQ(self.take_calls(), (std::vector<std::string>{"update a 6", "update b 6"})) << "two SetLabel updates";

    // Four labels meet three items; the fourth has no item to go to and must not make the list
    // longer.
    set_toolbar_source_labels(key, {{"1", {}}, {"2", {}}, {"3", {}}, {"4", {}}});
    EXPECT_EQ(self.source_items(key).size(), 3u) << "extra labels are ignored";
}

YAT_CORE_TEST(Toolbars, AnUpdateReachesEverySourceOfItsHostAndTheNativeBar) {
    self.start(/*recorded=*/true);
    const NodeId scope{1, 70};
    // The host is the scope, but the owner is the main window, so these items show in the main
    // window's bar.
    toolbar_scope_push(scope, self.window, nullptr, 0);
    // This source's predicate is false, so its "x" is not in the bar. Its model still has to take
    // updates, or it would come back with an old state once shown.
    const auto hidden = register_toolbar_source(toolbar_scope_host(), {item("x")}, always(false));
    const auto shown = register_toolbar_source_without_predicate(toolbar_scope_host(), {item("x"), item("y")});
    toolbar_scope_pop();
    self.take_calls();

    update_toolbar_item(ToolbarHost::scope(scope), {"x", Update::SetEnabled{false}});
    EXPECT_FALSE(self.source_items(hidden)[0].enabled) << "every source of the host, not only the first";
    EXPECT_FALSE(self.source_items(shown)[0].enabled);
    // Index 0 is the "x" of the visible source, as the hidden one contributes nothing.
    EXPECT_FALSE(self.bar(self.window)->at(0).enabled);
    EXPECT_FALSE(self.last_sent(self.window)->at(0).enabled);
    EXPECT_FALSE(self.fake->toolbars[self.view].at(0).enabled);
    EXPECT_EQ(self.take_calls(), (std::vector<std::string>{"update x 4"}));
    // The update was written into the sent list as well, so the comparison with the newly built
    // bar finds no difference.
    rebuild_toolbars();
    EXPECT_TRUE(self.take_calls().empty()) << "the next rebuild does not send it again";

    update_toolbar_item(ToolbarHost::scope(NodeId{1, 71}), {"x", Update::SetEnabled{true}});
    // The main window does show "x", but a source's host is what counts, and that is the scope.
    // The window host has no source here.
    update_toolbar_item(ToolbarHost::window(self.window), {"x", Update::SetEnabled{true}});
    EXPECT_TRUE(self.take_calls().empty()) << "no source under that host: nothing is sent";

    // False means that the window took nothing. The sent list must then stay as it is, because it
    // stands for what the native bar shows.
    self.recording->answers.update_toolbar = [](NodeId, ToolbarUpdate) { return false; };
    update_toolbar_item(ToolbarHost::scope(scope), {"y", Update::SetLabel{"Y", std::nullopt}});
    EXPECT_EQ(self.last_sent(self.window)->at(1).label, "") << "a window that took nothing keeps its list";
    self.recording->answers.update_toolbar = nullptr;
    // The source now says "Y" while the sent list still has the empty label, and this difference
    // yields the SetLabel that was lost before.
    rebuild_toolbars();
    EXPECT_EQ(self.take_calls(), (std::vector<std::string>{"update y 6"})) << "so the next rebuild sends it";
}

YAT_CORE_TEST(Toolbars, NativeEventsUpdateTheModelsBeforeTheHandlerRuns) {
    self.start();
    std::vector<std::string> heard;
    const MenuActionId handler = register_toolbar_handler(std::make_shared<const std::function<void(const ToolbarEvent&)>>(
        [&](const ToolbarEvent& event) {
            // Read from inside the handler on purpose: the text logged after "seen" shows whether
            // the model was already updated when the handler was called. The search field is at 0
            // because it is registered first.
            const auto items = all_toolbar_items();
            const auto& field = std::get<ToolbarKind::SearchField>(items.at(0).kind.value);
            heard.push_back(fmt::format("{} {} seen {}", event.kind, event.text, field.text));
        }));
    const MenuActionId flipped = register_toolbar_handler(
        std::make_shared<const std::function<void(const ToolbarEvent&)>>([&](const ToolbarEvent& event) {
            heard.push_back(fmt::format("toggle {}", event.toggled));
        }));
    const auto key = self.add({search_field(handler), toggle("t", false, flipped)});
    const auto native = self.native_key(self.window, "yat::search");
    self.take_calls();

    // Through the event queue, as the native bar reports it.
    self.fake->emit(self.window, ev::ToolbarItem{{ToolbarEvent::search_text_changed, "milk"}, native});
    const auto text = [](const ToolbarItem& i) { return std::get<ToolbarKind::SearchField>(i.kind.value).text; };
    EXPECT_EQ(text(self.source_items(key)[0]), "milk");
    EXPECT_EQ(text(self.bar(self.window)->at(0)), "milk");
    // Had the sent list kept the old text, the next rebuild would write "milk" back into the field
    // the user is typing in.
    EXPECT_EQ(text(self.last_sent(self.window)->at(0)), "milk") << "the native field shows it already";
    rebuild_toolbars();
    EXPECT_TRUE(self.take_calls().empty()) << "so no SetText is sent back";

    // The handler gets "eggs" as the event's text while the model keeps "milk", which gives the
    // line "1 eggs seen milk".
    on_toolbar_item_event(native, {ToolbarEvent::query_submitted, "eggs"});
    EXPECT_EQ(text(self.source_items(key)[0]), "milk") << "a submitted query changes no model";

    // The third value is the new toggle state. It goes into the source's model as well as to the
    // handler.
    on_toolbar_item_event(self.native_key(self.window, "t"), {ToolbarEvent::toggle_changed, "", true});
    EXPECT_TRUE(std::get<ToolbarKind::ToggleButton>(self.source_items(key)[1].kind.value).checked);

    // This passes the handler's own id instead of a native key. It resolves to itself, so the
    // handler runs although no item is looked up under it.
    on_toolbar_item_event(handler, {ToolbarEvent::query_submitted, "direct"});
    EXPECT_EQ(heard, (std::vector<std::string>{"0 milk seen milk", "1 eggs seen milk", "toggle true",
                                               "1 direct seen milk"}))
        << "a key on no bar still reaches the handler under it";
}

YAT_CORE_TEST(Toolbars, AutomationTypesIntoTheNativeFieldFirst) {
    self.start();
    int heard = 0;
    const MenuActionId handler = register_toolbar_handler(
        std::make_shared<const std::function<void(const ToolbarEvent&)>>([&](const ToolbarEvent&) { ++heard; }));
    const auto key = self.add({search_field(handler)});
    self.take_calls();
    // Unlike an event from the native bar, this text is not in the native field yet. It is sent
    // there as an update of index 1, and then the event takes the usual way to the model and the
    // handler.
    automation_toolbar_event(self.native_key(self.window, "yat::search"), {ToolbarEvent::search_text_changed, "tea"});
    EXPECT_EQ(self.take_calls(), (std::vector<std::string>{"update yat::search 1"}));
    EXPECT_EQ(std::get<ToolbarKind::SearchField>(self.fake->toolbars[self.view].at(0).kind.value).text, "tea");
    EXPECT_EQ(std::get<ToolbarKind::SearchField>(self.source_items(key)[0].kind.value).text, "tea");
    // Typing into the native field must not count as a second event, so the handler is called
    // once.
    EXPECT_EQ(heard, 1);
}

YAT_CORE_TEST(Toolbars, SearchFocusNeedsTheFrontmostWindowsSearchField) {
    self.start();
    const auto key = self.add({item("add")});
    self.take_calls();
    EXPECT_FALSE(focus_toolbar_search());
    EXPECT_TRUE(self.take_calls().empty()) << "nothing is sent without the field";

    replace_toolbar_source_items(key, {item("add"), search_field(0)});
    // Drops the insert of the search field, so that the single call counted below is the focus
    // request.
    self.take_calls();
    EXPECT_TRUE(focus_toolbar_search());
    ASSERT_EQ(self.fake->toolbar_calls.size(), 1u);
    EXPECT_EQ(self.fake->toolbar_calls[0].update, (Update{"yat::search", Update::FocusItem{}}));
}

YAT_CORE_TEST(Toolbars, SidebarToggleBindsOnlyToAWindowHost) {
    self.start();
    const NodeId pane = self.node("split");
    // Created and removed at once, to get an id that was valid but has no node any more.
    const NodeId gone = self.node("split");
    self.tree->remove_node(gone);
    EXPECT_TRUE(bind_sidebar_toggle(self.window));
    EXPECT_FALSE(bind_sidebar_toggle(pane)) << "a view that hosts no window";
    EXPECT_FALSE(bind_sidebar_toggle(gone));
    // The window and the split view account for the two calls. The split view is refused by the
    // backend, the removed node before it gets there.
    EXPECT_EQ(self.fake->count(BackendOp::bind_sidebar_toggle), 2u) << "a node that is gone never reaches the platform";
}

YAT_CORE_TEST(Toolbars, AClosedWindowLeavesNothingBehind) {
    self.start();
    const NodeId other = self.node("window");
    const MenuActionId action = register_menu_action([] {});
    self.add({item("main", 0, 11)});
    // While this is set, add gives its source to the other window, which is why the native key is
    // found under that window below.
    window_group().building_window = other;
    const auto gone = self.add({item("button", 0, action)});
    window_group().building_window.reset();
    const auto native = self.native_key(other, "button");
    EXPECT_EQ(resolve_toolbar_key(native), action);

    // Clears all that is kept for the window: its sources, their actions, the bar, the sent list
    // and the native keys.
    forget_window_toolbar(other);
    auto& state = toolbar_group();
    EXPECT_FALSE(state.toolbar_contributions.read()->contains(gone));
    EXPECT_EQ(state.toolbar_contributions.read()->size(), 1u) << "the main window's source stays";
    // No source of the main window carried this action, so it is released along with the button.
    EXPECT_EQ(menu_action_handler(action), nullptr);
    EXPECT_EQ(self.bar(other), std::nullopt);
    EXPECT_EQ(self.last_sent(other), std::nullopt);
    // Removing a source keeps this entry so that a returning item gets its old key. Closing the
    // window drops it, and the key then resolves to itself.
    EXPECT_FALSE(state.toolbar_action_ids.read()->contains({other, "button"}));
    EXPECT_EQ(resolve_toolbar_key(native), native);
    EXPECT_EQ(ids_of(all_toolbar_items()), (std::vector<std::string>{"main"}));
}

YAT_CORE_TEST(Toolbars, AWindowsContentFillsItsBarUntilTheWindowCloses) {
    DataDir dir;
    self.start();
    // Native windows echo a close request as the platform does.
    self.fake->answers.close_window = [&](NativeHandle view) {
        // The request is emitted only while the view still exists, and under the node that the
        // view belongs to.
        if (const FakeBackend::View* v = self.fake->view(view)) self.fake->emit(v->node, ev::CloseRequested{});
    };
    register_main_window(self.window, reactive::with_owner(reactive::root_scope(), [] {
                             return reactive::create_child_scope();
                         }));
    // Registers its source while the content is being built. At that moment the scope host is the
    // new window, so no window has to be passed in.
    struct Composer final : Piece {
        NodeId build(const NodeId& parent) override {
            register_toolbar_source_without_predicate(toolbar_scope_host(), {item("compose", 0, 21)});
            // The piece has to return a node of its own; the label plays no part in the toolbar.
            return append_child_with_handlers(parent, "yat.label", PropsRef(), nullptr, LayoutParams{}, false);
        }
    };
    spec::AppSpec description;
    description.default_size = {640, 480};
    // The content is built before this returns, so the bar can be checked right away without
    // running the loop.
    const NodeId second = open_window(
        description, std::make_shared<const std::function<BoxedPiece()>>([] { return std::make_unique<Composer>(); }));
    EXPECT_EQ(ids_of(*self.bar(second)), (std::vector<std::string>{"compose"})) << "built inside the new window";
    EXPECT_EQ(self.shown(self.view_of(second)), (std::vector<std::string>{"compose"}));
    // No source belonged to the main window in this test, so it has no record at all, not even an
    // empty bar.
    EXPECT_EQ(self.bar(self.window), std::nullopt);

    close_window(second);
    // The close goes out to the native window and comes back as an event. The records are checked
    // after the loop has handled it.
    loop.run_pending();
    EXPECT_EQ(self.bar(second), std::nullopt);
    EXPECT_EQ(self.last_sent(second), std::nullopt);
    // The composer's source was the only one registered, so nothing at all may be left once its
    // window is gone.
    EXPECT_TRUE(toolbar_group().toolbar_contributions.read()->empty());
    EXPECT_TRUE(toolbar_group().toolbar_action_ids.read()->empty());
}

}  // namespace
}  // namespace yat::core::testing
