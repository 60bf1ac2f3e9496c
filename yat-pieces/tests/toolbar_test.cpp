// Toolbar items: conversion by kind, item events and the updates they send, texts
// kept current, computed lists rebuilt, the sidebar toggle and the split view's
// toolbars, the actions and handlers a rebuilt or withdrawn toolbar releases, and a
// menu item's replaced action.
#include <memory>

#include <gtest/gtest.h>

#include "pieces_fixture.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/menu/menu_registry.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/testing/module_probes.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/pieces/menus/menu_item.hpp"
#include "yat/pieces/toolbar/toolbar_items.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {
namespace {

using testing::PiecesTest;
using Update = spec::ToolbarUpdate;

// Runs the toolbar tests against the real backend while keeping a copy of each update sent to it,
// so a test can compare what was sent with what the registry holds afterwards. Items are found by
// id in the global list and events go out through the action key stored on the item found, so a
// test never holds on to an item across a rebuild.
class ToolbarTest : public PiecesTest {
public:
    // Call this before installing anything: updates sent earlier are not recorded. The locale is
    // pinned to "en" because built-in texts such as "Toggle Sidebar" are compared word for word.
    void start_recording() {
        start();
        localization::set_locale("en");
        recording->answers.update_toolbar = [this](NodeId window, Update update) {
            // The copy is stored first, because the next line moves the update away. Forwarding to
            // the real backend keeps its answer, so recording does not change the outcome.
            updates.push_back(update);
            return real->update_toolbar(window, std::move(update));
        };
    }
    void install(ToolbarItems items) { Toolbar::install(core::toolbar_scope_host(), std::move(items)); }
    // Returns a copy of the first item with this id, or nullopt when no installed toolbar has it,
    // which the tests read as "withdrawn". The copy does not follow later changes, so call it
    // again after each one.
    std::optional<spec::ToolbarItem> shown(const std::string& id) {
        for (spec::ToolbarItem& item : core::all_toolbar_items())
            if (item.id == id) return item;
        return std::nullopt;
    }
    void event(const std::string& id, core::ToolbarEvent event) {
        // An id that is not on a toolbar makes value() throw, so the test fails instead of sending
        // nothing. The action is looked up for every event, which matters once a computed list has
        // been converted again.
        core::on_toolbar_item_event(shown(id).value().action, std::move(event));
    }
    // The event carries the state the control reports, not a wish to flip it; the ActionToggle
    // checks below depend on that difference.
    static core::ToolbarEvent toggled(bool on) {
        core::ToolbarEvent e;
        e.kind = core::ToolbarEvent::toggle_changed;
        e.toggled = on;
        return e;
    }
    // Use it as a difference from an earlier reading, since handlers of other installations are
    // counted too.
    std::size_t handler_count() { return core::testing::toolbar_handler_count(); }
    std::vector<Update> updates;
};

// Builds an item with options labelled "o0", "o1" and so on. The cell is passed on without a look
// at the number of options, so a test can hand in an index that is out of range, or no options at
// all.
ToolbarItemSpec segmented(std::string id, std::size_t options, reactive::BindingCell<std::uint64_t> cell) {
    ToolbarItemKind::Segmented kind;
    for (std::size_t i = 0; i < options; ++i) kind.options.push_back({TextSource(fmt::format("o{}", i)), {}});
    kind.selected = cell;
    return ToolbarItemSpec::make(std::move(id), ToolbarItemKind{std::move(kind)});
}

TEST_F(ToolbarTest, ASegmentedIndexIsClampedToItsOptions) {
    run([&](auto&) {
        start_recording();
        // Both items share one cell holding 7. With three options the last index, 2, is shown.
        auto seven = reactive::make_binding_cell(reactive::create_signal(std::uint64_t{7}));
        std::vector<ToolbarItemSpec> items;
        items.push_back(segmented("three", 3, seven));
        items.push_back(segmented("none", 0, seven));
        install(ToolbarItems(std::move(items)));
        const auto three = std::get<spec::ToolbarItemKind::Segmented>(shown("three")->kind.value);
        EXPECT_EQ(three.selected, 2u);
        EXPECT_EQ(three.segments.at(2).label, "o2");
        // An empty list has no last index, so 0 is expected here and not the huge number that an
        // unsigned 0 - 1 would give.
        EXPECT_EQ(std::get<spec::ToolbarItemKind::Segmented>(shown("none")->kind.value).selected, 0u);

        core::ToolbarEvent chosen;
        chosen.kind = core::ToolbarEvent::segment_selected;
        // 1 differs from the stored 7 and from the shown 2, so reading 1 back from the cell can
        // only be the work of this event.
        chosen.index = 1;
        event("three", chosen);
        EXPECT_EQ(reactive::binding_value_untracked(seven), 1u);
    });
}

// Covers two kinds of toggle: one writes a bound cell and then has its action run, the other has
// no cell, reads its state through a function and changes only when its action changes it.
TEST_F(ToolbarTest, TogglesFollowTheirEvents) {
    run([&](auto& loop) {
        start_recording();
        auto on = reactive::create_signal(true);
        int writes = 0;
        // The first run of the effect counts as well, so 2 after the event stands for exactly one
        // write.
        reactive::create_effect([&] {
            (void)on.get();
            ++writes;
        });
        int toggle_runs = 0;
        bool state = false;
        int action_runs = 0;
        std::vector<ToolbarItemSpec> items;
        items.push_back(ToolbarItemSpec::make("toggle", ToolbarItemKind{ToolbarItemKind::Toggle{
                                                            reactive::make_binding_cell(on)}})
                            .with_action([&] { ++toggle_runs; }));
        // The state function and the action both capture the same local variable by reference; the
        // action is the only code that changes it.
        items.push_back(ToolbarItemSpec::make("action", ToolbarItemKind{ToolbarItemKind::ActionToggle{
                                                            std::make_shared<const std::function<bool()>>(
                                                                [&] { return state; })}})
                            .with_action([&] {
                                ++action_runs;
                                state = !state;
                            }));
        install(ToolbarItems(std::move(items)));
        EXPECT_EQ(std::get<spec::ToolbarItemKind::ToggleButton>(shown("toggle")->kind.value).checked, true);

        // The cell already holds true. The write still wakes the effect and the action still runs,
        // so an equal value is not filtered out for this kind.
        event("toggle", toggled(true));  // the value it holds
        loop.run_pending();
        EXPECT_EQ(toggle_runs, 1);
        EXPECT_EQ(writes, 2) << "the binding was written anyway";

        // Emptied so that back() below can only be an update caused by the next events, not one
        // from the installation.
        updates.clear();
        // The action flips the state, so running it here would turn false into true, the opposite
        // of what the control shows. The control is still sent its checked state.
        event("action", toggled(false));  // equal to the state: no action
        EXPECT_EQ(action_runs, 0);
        ASSERT_FALSE(updates.empty());
        EXPECT_EQ(updates.back(), (Update{"action", Update::SetChecked{false}}));
        // Now the event says true while the state is false, so the action runs once. The update
        // carries true, so the state must be read after the action and not before it.
        event("action", toggled(true));
        EXPECT_EQ(action_runs, 1);
        EXPECT_EQ(updates.back(), (Update{"action", Update::SetChecked{true}}));
    });
}

TEST_F(ToolbarTest, TextsAndEnabledFlagsStayCurrentInPlace) {
    run([&](auto& loop) {
        start_recording();
        auto title = reactive::create_signal(std::string("Sync"));
        auto enabled = reactive::create_signal(true);
        std::vector<ToolbarItemSpec> items;
        items.push_back(ToolbarItemSpec::button("fixed", "Fixed"));
        ToolbarItemSpec bound = ToolbarItemSpec::make("bound", ToolbarItemKind{ToolbarItemKind::Button{}});
        // The label is a function of the signal, not a copy of its text, so a later set reaches
        // the installed item without a new install. The enabled flag below works the same way.
        bound.label = computed([&] { return title.get(); });
        bound.enabled = computed([&] { return enabled.get(); });
        items.push_back(std::move(bound));
        install(ToolbarItems(std::move(items)));
        EXPECT_EQ(shown("fixed")->label, "Fixed");
        EXPECT_FALSE(shown("fixed")->tooltip) << "no tooltip: the label serves";
        EXPECT_EQ(shown("bound")->label, "Sync");

        // Both signals change before the loop runs once, so a single pass has to bring the text
        // and the flag up to date.
        title.set("Syncing");
        enabled.set(false);
        loop.run_pending();
        EXPECT_EQ(shown("bound")->label, "Syncing");
        // The neighbour keeps its text: updating one bound item must not disturb another in the
        // same list.
        EXPECT_EQ(shown("fixed")->label, "Fixed");
        EXPECT_FALSE(shown("bound")->enabled);
    });
}

// The descriptor's toolbar modifier reaches the same installation through the
// piece services, with a list or a single item.
TEST_F(ToolbarTest, TheToolbarModifierInstallsItsItems) {
    run([&](auto&) {
        start_recording();
        const ScopeKey owner = reactive::create_child_scope();
        // Both builds run under this scope, which ties their toolbars to it; disposing the scope
        // is all it takes to withdraw them.
        reactive::with_owner(owner, [&] {
            core::build_decorated(core::decorate(testing::NativeLeaf{}).toolbar(ToolbarItems(std::vector{
                                      ToolbarItemSpec::button("a", "A")})),
                                  tree->main_root());
            // A second installation adds to the first and does not replace it, as both "a" and "b"
            // are found below.
            core::build_decorated(core::decorate(testing::NativeLeaf{}).toolbar(ToolbarItemSpec::button("b", "B")),
                                  tree->main_root());
        });
        EXPECT_EQ(shown("a")->label, "A");
        EXPECT_EQ(shown("b")->label, "B");
        reactive::dispose_scope(owner);
        EXPECT_FALSE(shown("a"));
        EXPECT_FALSE(shown("b"));
    });
}

TEST_F(ToolbarTest, TheSidebarToggle) {
    run([&](auto&) {
        start_recording();
        // The item is only made here, not installed, so its action is called directly instead of
        // through an event.
        const ToolbarItemSpec toggle = sidebar_toggle_item(tree->main_root());
        EXPECT_EQ(toggle.id, "yat::sidebar_toggle");
        EXPECT_EQ(read_untracked(*toggle.label), "Toggle Sidebar");
        EXPECT_EQ(toggle.image, spec::MenuImage::symbol(20));
        EXPECT_TRUE(std::holds_alternative<ToolbarItemKind::Button>(toggle.kind.value));
        ASSERT_TRUE(toggle.action);
        // Compared as a difference, so calls made during the set-up do not count.
        const std::size_t before = fake->count(core::BackendOp::bind_sidebar_toggle);
        (*toggle.action)();
        EXPECT_EQ(fake->count(core::BackendOp::bind_sidebar_toggle), before + 1);
    });
}

// A computed list is converted again on every change and on a locale change; its
// actions and handlers are those of the last conversion only, and a withdrawn
// toolbar leaves the registries as they were.
TEST_F(ToolbarTest, RebuildsAndAWithdrawalLeaveTheActionRegistryAsItWas) {
    run([&](auto& loop) {
        start_recording();
        // Taking an id marks a starting point: ids handed out later are higher, so the handlers of
        // this test can be counted from here without those registered before.
        const spec::MenuActionId mark = core::next_action_id();
        const std::size_t handlers = handler_count();
        auto generation = reactive::create_signal(0);
        // Created outside the computed list, so every conversion binds its toggle to the same
        // cell.
        auto checked = reactive::make_binding_cell(reactive::create_signal(false));
        std::vector<std::weak_ptr<int>> probes;
        std::vector<int> pressed;
        const ScopeKey owner = reactive::create_child_scope();
        reactive::with_owner(owner, [&] {
            install(ToolbarItems(computed([&]() -> std::vector<ToolbarItemSpec> {
                // This read is what makes the list depend on the signal; without it, setting a new
                // generation would not convert the list again.
                const int g = generation.get();
                // Each conversion has its own probe, held strongly by three closures: the menu
                // entry's, the button's and the toggle's. The outer vector keeps only a weak
                // pointer, so a probe expires when the last of the three is gone.
                auto probe = std::make_shared<int>(g);
                probes.push_back(probe);
                ToolbarItemKind::Menu menu;
                menu.items.push_back(MenuItemSpec::item(std::string("Entry"), [probe] {}));
                std::vector<ToolbarItemSpec> items;
                // The generation is captured by value, so the number pushed tells which
                // conversion's action really ran.
                items.push_back(ToolbarItemSpec::button("press", "Press").with_action([&pressed, probe, g] {
                    pressed.push_back(g);
                }));
                items.push_back(ToolbarItemSpec::make("menu", ToolbarItemKind{std::move(menu)}));
                items.push_back(ToolbarItemSpec::make("toggle", ToolbarItemKind{ToolbarItemKind::Toggle{checked}})
                                    .with_action([probe] {}));
                return items;
            })));
        });
        // Counts the ids from the mark up to a fresh one that have a handler; each comparison adds
        // 0 or 1. Every call uses up an id itself, which does not alter the count because no
        // handler is attached to it.
        auto registered = [&] {
            const spec::MenuActionId end = core::next_action_id();
            std::size_t count = 0;
            for (spec::MenuActionId id = mark; id < end; ++id) count += core::menu_action_handler(id) != nullptr;
            return count;
        };
        EXPECT_EQ(registered(), 2u) << "the button's and the menu entry's";
        // The toggle is missing from the count above because it is served by an event handler,
        // counted here, and not by a menu action.
        EXPECT_EQ(handler_count(), handlers + 1);
        // Rounds 1 and 2 change the signal, round 3 only the locale. The counts must stay level in
        // each round; growth would mean that a conversion leaves its predecessor's entries behind.
        for (int g = 1; g <= 3; ++g) {
            SCOPED_TRACE(g);
            if (g == 3)
                localization::set_locale("fr");
            else
                generation.set(g);
            loop.run_pending();
            EXPECT_EQ(registered(), 2u);
            EXPECT_EQ(handler_count(), handlers + 1);
            std::size_t alive = 0;
            for (auto& probe : probes) alive += !probe.expired();
            EXPECT_EQ(alive, 1u) << "only the last conversion's closures are kept";
        }
        core::perform_menu_action(core::resolve_toolbar_key(shown("press")->action));
        // The locale change converted the list a third time while the generation was still 2, so
        // the current button pushes 2, not 3.
        EXPECT_EQ(pressed, std::vector<int>{2});

        reactive::dispose_scope(owner);
        EXPECT_EQ(registered(), 0u);
        EXPECT_EQ(handler_count(), handlers);
        for (auto& probe : probes) EXPECT_TRUE(probe.expired());
        EXPECT_FALSE(shown("press")) << "withdrawn";
        // A conversion that still followed the signal after disposal would put the items back; the
        // check below rules that out.
        generation.set(9);
        loop.run_pending();
        EXPECT_FALSE(shown("press"));
    });
}

// The toggle is the only thing a host without it loses; everything the split view
// installs is hosted by its node, carries its placement, and the scope goes after.
TEST_F(ToolbarTest, TheSplitViewsToolbarsWithAndWithoutTheToggle) {
    run([&](auto&) {
        start_recording();
        // This node is not built in the test; the id serves only as the host that the installed
        // sources have to name.
        const NodeId split{1, 900};
        core::SupportLevel answer = core::SupportLevel::Supported;
        // The lambda reads the local answer by reference, so each row of the table can change it.
        // Other capabilities are always reported as supported.
        recording->answers.supports = [&](core::Cap cap) {
            return cap == core::Cap::Toolbar ? answer : core::SupportLevel::Supported;
        };
        struct Row {
            const char* name;
            bool asked;
            core::SupportLevel answer;
            std::vector<std::string> ids;
        };
        // Partial support is enough for the toggle; only Unsupported drops it. The items "a" and
        // "b" come through in every row, and the toggle, when present, stands before them.
        const std::vector<Row> rows = {
            {"asked, native", true, core::SupportLevel::Supported, {"yat::sidebar_toggle", "a", "b"}},
            {"asked, emulated", true, core::SupportLevel::Partial, {"yat::sidebar_toggle", "a", "b"}},
            {"asked, unsupported", true, core::SupportLevel::Unsupported, {"a", "b"}},
            {"not asked", false, core::SupportLevel::Supported, {"a", "b"}},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            answer = row.answer;
            const ScopeKey owner = reactive::create_child_scope();
            reactive::with_owner(owner, [&] {
                SplitViewToolbar context;
                // One fixed list and one computed list, so both forms of source pass through the
                // split view's installation and keep their order.
                context.toolbars.emplace_back(std::vector{ToolbarItemSpec::button("a", "A")});
                context.toolbars.push_back(computed([] { return std::vector{ToolbarItemSpec::button("b", "B")}; }));
                context.sidebar_toggle = row.asked;
                context.navigation = tree->main_root();
                // The 1 is the placement that each item must carry afterwards, and the split node
                // is the host.
                install_split_view_toolbar(split, 1, core::current_window(), std::move(context));
            });
            // The placement applies only during the installation. If it stayed set, toolbars
            // installed later would be marked as the split view's.
            EXPECT_EQ(core::toolbar_scope_placement(), 0) << "the scope is popped";

            std::vector<std::string> ids;
            // Reads the sources instead of the flat item list, because the host is known per
            // source and the order across sources is part of what is checked.
            for (const auto& source : core::testing::toolbar_sources()) {
                EXPECT_EQ(source.host, core::ToolbarHost::scope(split));
                for (const spec::ToolbarItem& item : source.items) {
                    ids.push_back(item.id);
                    EXPECT_EQ(item.scope_placement, 1) << item.id;
                }
            }
            EXPECT_EQ(ids, row.ids);
            EXPECT_EQ(shown("yat::sidebar_toggle").has_value(), row.ids.size() == 3);
            EXPECT_TRUE(shown("a") && shown("b"));
            // Disposed inside the loop, or the next row would also collect this row's items and
            // its id list would not match.
            reactive::dispose_scope(owner);
        }
    });
}

// Setting an action on an item that has one must replace it and free what it captured at once,
// whether the first came from the constructor function or from an earlier call.
TEST(MenuItemActions, ASecondActionReleasesTheFirst) {
    struct Row {
        const char* name;
        std::function<MenuItemSpec()> make;
    };
    const std::vector<Row> rows = {
        {"an item with an action", [] { return MenuItemSpec::item("Archive", [] {}); }},
        {"a role item without one", [] { return MenuItemSpec::role_item(MenuRole::Copy); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto captured = std::make_shared<int>(0);
        const std::weak_ptr<int> first = captured;
        std::vector<int> ran;
        // The shared pointer is moved into the first action, which then holds the only strong
        // reference. The weak pointer can therefore expire only if replacing the action destroys
        // the first closure.
        MenuItemSpec spec = row.make()
                                .with_action([captured = std::move(captured), &ran] { ran.push_back(1); })
                                .with_action([&ran] { ran.push_back(2); });
        EXPECT_TRUE(first.expired()) << "released while the item lives";
        ASSERT_TRUE(spec.action);
        (*spec.action)();
        // Had both actions been chained the result would be 1, 2; had the second been ignored it
        // would be 1.
        EXPECT_EQ(ran, std::vector<int>{2});
    }
}

}  // namespace
}  // namespace yat::pieces
