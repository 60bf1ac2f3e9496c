// Menus: converting item descriptions with the standard commands, the application
// menu's effect and the actions it keeps, the context-menu function's scopes, and
// the in-window popup's rows, colours, and its placement in a cover over the window.
#include <algorithm>
#include <memory>
#include <span>

#include <gtest/gtest.h>

#include "widgets_fixture.hpp"
#include "yat/core/appearance/appearance.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/menu/menu_registry.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/pieces/menus/app_menu.hpp"
#include "yat/pieces/menus/context_menu.hpp"
#include "yat/pieces/nav/cover.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {
namespace {

using spec::MenuItem;
using spec::MenuSeparator;
using spec::MenuSubmenu;

// Base fixture for tests that count registered menu actions. A test takes a mark with
// mark_registry before it builds anything, then asks registered_since(mark) which of the later ids
// are still live. Both helpers depend on ids being issued in rising order.
class MenusTest : public testing::WidgetsTest {
public:
    // Ids issued from now on; the built-in edit and full-screen actions are
    // registered once per thread, so they are made to exist first.
    spec::MenuActionId mark_registry() {
        // Without these calls, a test that is the first to use a role would have its built-in
        // action issued after the mark, and registered_since would count it as one of the menu's
        // own. Codes 0 to 3 and both toggle values are touched for that reason; the results are
        // not needed.
        for (std::uint8_t code = 0; code < 4; ++code) (void)core::builtin_action(code);
        (void)core::builtin_toggle_action(false);
        (void)core::builtin_toggle_action(true);
        (void)core::full_screen_action();
        return core::next_action_id();
    }
    // The ids issued since `mark` that still have a handler.
    std::vector<spec::MenuActionId> registered_since(spec::MenuActionId mark) {
        // The end is exclusive: ids from the mark up to, but not including, the next one to be
        // issued are probed. An id whose action was unregistered has no handler and drops out, so
        // the result shows what is alive now, not what was ever issued.
        const spec::MenuActionId end = core::next_action_id();
        std::vector<spec::MenuActionId> out;
        for (spec::MenuActionId id = mark; id < end; ++id)
            if (core::menu_action_handler(id)) out.push_back(id);
        return out;
    }
};

// Returns a copy, so the result outlives a temporary entry or a local snapshot. An entry that
// holds a separator or a submenu makes std::get throw, which fails the test.
MenuItem item_of(const MenuEntry& entry) { return std::get<MenuItem>(entry.value); }

TEST_F(MenusTest, ItemsConvertWithTheStandardCommands) {
    run([&](auto&) {
        start();
        // The expected titles such as "Cut" and "Quit" come from the role in the current language,
        // so the locale is fixed before anything is converted.
        localization::set_locale("en");
        const spec::MenuActionId cut = core::builtin_action(0);
        const spec::MenuActionId redo = core::builtin_toggle_action(true);
        const KeyEquivalent command_x{"x", true};
        struct Case {
            const char* name;
            MenuItemSpec spec;
            std::function<void(const MenuItem&)> check;
        };
        // A spec with a handler of its own; the cases below add a role afterwards to see which of
        // the role's defaults survive beside that handler.
        auto own = [] { return MenuItemSpec::item(std::string(), [] {}); };
        std::vector<Case> cases;
        cases.push_back({"cut role", MenuItemSpec::role_item(MenuRole::Cut), [&](const MenuItem& item) {
                             EXPECT_EQ(item.action, cut);
                             EXPECT_EQ(item.key_equivalent, command_x);
                             EXPECT_EQ(item.title, "Cut");
                             EXPECT_EQ(item.role, MenuRole::Cut);
                             // An item that cannot be checked has an empty check state. This
                             // differs from the unchecked case further down, which must hold the
                             // value false.
                             EXPECT_FALSE(item.check_state);
                         }});
        MenuItemSpec own_cut = own();
        own_cut.role = MenuRole::Cut;
        // An own handler replaces the built-in action, so the item gets a new nonzero id and loses
        // the standard shortcut, yet the title is still the role's.
        cases.push_back({"cut with its own action", std::move(own_cut), [&](const MenuItem& item) {
                             EXPECT_NE(item.action, 0u);
                             EXPECT_NE(item.action, cut);
                             EXPECT_FALSE(item.key_equivalent);
                             EXPECT_EQ(item.title, "Cut");
                         }});
        // The two settings are independent: a shortcut given by hand replaces the standard one,
        // while the action stays the shared built-in redo.
        cases.push_back({"redo with an explicit shortcut",
                         MenuItemSpec::role_item(MenuRole::Redo).with_key_equivalent(KeyEquivalent{"y", true}),
                         [&](const MenuItem& item) {
                             EXPECT_EQ(item.action, redo);
                             EXPECT_EQ(item.key_equivalent, (KeyEquivalent{"y", true}));
                         }});
        // This role has no built-in action to fall back on. With no handler the item converts to
        // action 0 and is disabled, but it keeps its shortcut; the next case shows that a handler
        // alone enables it.
        cases.push_back({"new window without an action", MenuItemSpec::role_item(MenuRole::NewWindow),
                         [&](const MenuItem& item) {
                             EXPECT_FALSE(item.enabled);
                             EXPECT_EQ(item.action, 0u);
                             EXPECT_EQ(item.key_equivalent, (KeyEquivalent{"n", true}));
                         }});
        MenuItemSpec own_new_window = own();
        own_new_window.role = MenuRole::NewWindow;
        cases.push_back({"new window with its own action", std::move(own_new_window),
                         [&](const MenuItem& item) { EXPECT_TRUE(item.enabled); }});
        // Action 0 does not always mean disabled: quit has no action id either and stays enabled.
        // Compare the new-window role above.
        cases.push_back({"quit", MenuItemSpec::role_item(MenuRole::Quit), [&](const MenuItem& item) {
                             EXPECT_TRUE(item.enabled);
                             EXPECT_EQ(item.action, 0u);
                             EXPECT_FALSE(item.key_equivalent);
                             EXPECT_EQ(item.title, "Quit");
                         }});
        MenuItemSpec checked = MenuItemSpec::item(std::string("Bold"), [] {});
        checked.checked = FlagSource(true);
        checked.id = "bold";
        checked.image = spec::MenuImage::symbol(3);
        cases.push_back({"checked with id and image", std::move(checked), [&](const MenuItem& item) {
                             EXPECT_EQ(item.check_state, true);
                             EXPECT_EQ(item.element_id, "bold");
                             EXPECT_EQ(item.image, spec::MenuImage::symbol(3));
                             EXPECT_EQ(item.title, "Bold");
                         }});
        MenuItemSpec unchecked = MenuItemSpec::item(std::string("Italic"), [] {});
        unchecked.checked = FlagSource(false);
        // The enabled flag may be a computed value as well as a constant; the converted item holds
        // the plain result, here false.
        unchecked.enabled = computed([] { return false; });
        cases.push_back({"unchecked and disabled", std::move(unchecked), [&](const MenuItem& item) {
                             EXPECT_EQ(item.check_state, false);
                             EXPECT_FALSE(item.enabled);
                         }});
        // Each spec is moved out of its case, so the loop takes cases by mutable reference and a
        // case can be converted only once. A failed ASSERT returns from the enclosing lambda,
        // which skips the remaining cases too.
        for (Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto entries = menu_items_into_entries({std::move(c.spec)});
            ASSERT_EQ(entries.size(), 1u);
            c.check(item_of(entries[0]));
        }

        // A title set on a separator is dropped: the entry still converts to a plain
        // MenuSeparator.
        MenuItemSpec separator = MenuItemSpec::separator_item();
        separator.title = std::string("ignored");
        MenuItemSpec closed = MenuItemSpec::submenu(std::string("More"), {MenuItemSpec::role_item(MenuRole::Copy)});
        closed.submenu_enabled = false;
        auto entries = menu_items_into_entries({std::move(separator), std::move(closed)});
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_TRUE(std::holds_alternative<MenuSeparator>(entries[0].value));
        const auto& submenu = std::get<MenuSubmenu>(entries[1].value);
        EXPECT_EQ(submenu.title, "More");
        EXPECT_FALSE(submenu.enabled);
        EXPECT_FALSE(submenu.standard) << "a disabled submenu is no standard menu";
        ASSERT_EQ(submenu.children.size(), 1u);
        // Disabling the submenu does not reach into its children; the copy item keeps its own
        // enabled state.
        EXPECT_TRUE(item_of(submenu.children[0]).enabled);
    });
}

TEST_F(MenusTest, TheAppMenuIsInstalledAgainOnlyWhenItsConversionChanges) {
    run([&](auto& loop) {
        start();
        localization::set_locale("en");
        int installs = 0;
        // Stands in for the real installer and ignores the entries, so only the number of installs
        // is observed.
        auto count_installs = [&](std::vector<MenuEntry>) { ++installs; };
        std::vector<MenuItemSpec> roles;
        MenuItemSpec copy = MenuItemSpec::role_item(MenuRole::Copy);
        // A fixed title keeps the role's localized one out of the conversion. Otherwise the switch
        // to "fr" could change the item's text and cause a second install.
        copy.title = std::string("Copy");
        roles.push_back(MenuItemSpec::submenu(std::string("Edit"), {std::move(copy), MenuItemSpec::separator_item()}));
        AppMenuSlot slot;
        install_app_menu(slot, MenuSource(std::move(roles)), count_installs);
        EXPECT_EQ(installs, 1);
        localization::set_locale("fr");
        // The locale change is followed up from the loop, so the count means nothing until pending
        // work has run.
        loop.run_pending();
        EXPECT_EQ(installs, 1) << "role actions and fixed titles convert equal";

        // Installing into a slot already in use replaces its menu and counts as an install at
        // once, without running the loop.
        install_app_menu(slot, MenuSource(std::vector{MenuItemSpec::item(std::string("Go"), [] {})}), count_installs);
        EXPECT_EQ(installs, 2);
        localization::set_locale("en");
        loop.run_pending();
        // The title "Go" is fixed, so only the action can differ: converting again gives the
        // handler a new id, the result no longer equals the installed one, and the count goes from
        // 2 to 3.
        EXPECT_EQ(installs, 3) << "an item's own action is registered afresh";
        withdraw_app_menu(slot);
    });
}

// Each rebuild registers the bar's actions afresh: the registry keeps only the
// actions of the bar shown, and a withdrawn bar leaves nothing behind.
TEST_F(MenusTest, RebuildsAndAWithdrawalLeaveTheActionRegistryAsItWas) {
    run([&](auto& loop) {
        start();
        const spec::MenuActionId mark = mark_registry();
        auto title = reactive::create_signal(std::string("Archive"));
        std::vector<std::string> ran;
        // The item's handler holds the only lasting shared reference to the probe. The weak
        // pointer therefore expires only when every copy of the latest handler has been destroyed,
        // which an empty registry alone would not prove.
        auto weak_probe = std::weak_ptr<int>();
        AppMenuSlot slot;
        // Reading title with get inside the computed makes each change of the signal rebuild the
        // items. The handler captures the title as it was at that build, so the text it pushes to
        // ran tells which build's handler was run.
        install_app_menu(slot, MenuSource(computed([&] {
                             auto probe = std::make_shared<int>(0);
                             weak_probe = probe;
                             std::vector<MenuItemSpec> items;
                             items.push_back(MenuItemSpec::submenu(
                                 std::string("File"), {MenuItemSpec::item(title.get(), [&ran, probe, t = title.get_untracked()] {
                                                           ran.push_back(t);
                                                       }),
                                                       MenuItemSpec::role_item(MenuRole::Paste)}));
                             return items;
                         })));
        // Reads the id from the core's snapshot of the bar rather than from the slot, so it is the
        // id a user's choice would really trigger. The first child of the first submenu is the
        // item with its own handler.
        auto shown_action = [] {
            const auto bar = core::menu_bar_snapshot();
            return item_of(std::get<MenuSubmenu>(bar.at(0).value).children.at(0)).action;
        };
        // One id, not two: the paste item uses a built-in action that was issued before the mark.
        EXPECT_EQ(registered_since(mark).size(), 1u);
        // Unchanged, changed, unchanged, changed, unchanged: an unchanged bar keeps the
        // ids it shows, which then hold the new actions.
        const std::vector<std::string> titles = {"Archive", "Keep", "Keep", "Archive", "Archive"};
        for (const std::string& next : titles) {
            SCOPED_TRACE(next);
            title.set(next);
            loop.run_pending();
            // Comparing with a list of exactly one id checks two things together: the ids of
            // earlier builds are gone, and the id on show still has a handler.
            EXPECT_EQ(registered_since(mark), std::vector<spec::MenuActionId>{shown_action()});
            core::perform_menu_action(shown_action());
            EXPECT_EQ(ran.back(), next) << "the bar shown runs the latest action";
        }
        withdraw_app_menu(slot);
        EXPECT_TRUE(registered_since(mark).empty());
        EXPECT_TRUE(weak_probe.expired()) << "the last action's closure was released";
    });
}

TEST_F(MenusTest, EachContextMenuRequestEndsThePreviousOnesScope) {
    run([&](auto&) {
        start();
        const spec::MenuActionId mark = mark_registry();
        int disposed = 0;
        // The piece is built under a scope of its own so that the test can end the piece's life by
        // disposing that scope while the tree and fixture go on.
        const ScopeKey owner = reactive::create_child_scope();
        NodeId node;
        reactive::with_owner(owner, [&] {
            node = core::build_decorated(
                core::decorate(testing::NativeLeaf{}).context_menu([&](double x, double) {
                    // The cleanup belongs to the scope that is current while the menu is being
                    // built, which is the scope of this one request. Counting cleanups thus counts
                    // ended requests.
                    reactive::on_cleanup([&] { ++disposed; });
                    return menu_items_into_entries({MenuItemSpec::item(fmt::format("at {}", x), [] {})});
                }),
                tree->main_root());
        });
        const NodeId wrapper = *tree->parent(node);
        EXPECT_EQ(tree->kind(wrapper), "yat.layout");
        // The provider is kept past the end of the owner scope on purpose: the last check calls it
        // when the piece has gone.
        const core::ContextMenuProvider menu = tree->context_menu_provider_for(node);
        ASSERT_TRUE(menu);
        EXPECT_EQ(item_of((*menu)(3, 4).at(0)).title, "at 3");
        EXPECT_EQ(disposed, 0);
        EXPECT_EQ(registered_since(mark).size(), 1u);
        (void)(*menu)(5, 6);
        // The second request ends the first one's scope and with it the first item's action. So
        // disposed goes from 0 to 1 while the number of live ids stays at 1 instead of growing to
        // 2.
        EXPECT_EQ(disposed, 1) << "the first menu's scope went before the second was built";
        EXPECT_EQ(registered_since(mark).size(), 1u);
        reactive::dispose_scope(owner);
        EXPECT_EQ(disposed, 2) << "the owner ends the last menu's scope";
        EXPECT_TRUE(registered_since(mark).empty());
        EXPECT_TRUE((*menu)(1, 1).empty()) << "nothing is built for a piece that is gone";
    });
}

// Adds ways to find the popup's rows in the node tree. Tests address rows by index, so they rely
// on the tree order these helpers keep.
class MenuPopupTest : public MenusTest {
public:
    // The nodes of `kind` under `node`, in tree order.
    std::vector<NodeId> nodes_under(NodeId node, std::string_view kind) {
        // Depth first, with a child placed before its own descendants. The starting node itself is
        // never in the result.
        std::vector<NodeId> out;
        for (NodeId child : core::TreeInspector::children(*structure, node)) {
            if (tree->kind(child) == kind) out.push_back(child);
            auto below = nodes_under(child, kind);
            out.insert(out.end(), below.begin(), below.end());
        }
        return out;
    }
    std::vector<NodeId> labels_under(NodeId node) { return nodes_under(node, "yat.label"); }
    // The outermost node of a row: the child of the panel's stack above `label`.
    NodeId row_of(NodeId label) {
        // Climbs through wrappers with a single child until the parent has siblings to offer, and
        // returns the node just below it. This needs a panel with at least two rows; with one row
        // the climb would not stop at the panel's stack.
        NodeId node = label;
        while (true) {
            const NodeId up = *tree->parent(node);
            if (core::TreeInspector::children(*structure, up).size() > 1) return node;
            node = up;
        }
    }
};

TEST_F(MenuPopupTest, RowsNumberItemsAcrossSubmenusAndDisabledOnesTakeNoTap) {
    run([&](auto& loop) {
        start_widgets();
        std::vector<std::string> ran;
        const auto a = core::register_menu_action([&] { ran.push_back("a"); });
        const auto b = core::register_menu_action([&] { ran.push_back("b"); });
        // Builds entries directly instead of converting specs, so a test can combine states
        // freely, such as an enabled item with action 0.
        auto entry = [](std::string title, spec::MenuActionId action, bool enabled = true,
                        std::optional<bool> checked = std::nullopt, std::optional<std::string> id = std::nullopt) {
            MenuItem item;
            item.title = std::move(title);
            item.action = action;
            item.enabled = enabled;
            item.check_state = checked;
            item.element_id = std::move(id);
            return MenuEntry{std::move(item)};
        };
        // The entries cover each kind of row: a submenu with a checked item and a disabled
        // unchecked one, a separator, an item that is enabled but has no action, and an item with
        // an id of its own.
        std::vector<MenuEntry> entries = {
            MenuEntry{MenuSubmenu{"Sub", {entry("One", a, true, true), entry("Two", b, false, false)}, std::nullopt}},
            MenuEntry{MenuSeparator{}},
            entry("Three", 0),
            entry("Four", a, true, std::nullopt, "own"),
        };
        auto presented = reactive::create_signal(std::optional<std::string>("menu"));
        const NodeId layer = build(std::make_unique<MenuPopup>(std::move(entries), core::Point{10, 20}, presented));
        const auto labels = labels_under(layer);
        struct Row {
            const char* text;
            std::optional<std::string> id;
            bool dimmed;
        };
        // Only items are numbered: the submenu title and the separator take no number, so "Three"
        // is 2 after "One" and "Two". "Four" would be 3 but shows its own id. A checked item
        // starts with a tick and an en space, an unchecked one with two en spaces, and an item
        // without a check state has no prefix. "Three" is dimmed because its action is 0.
        const Row rows[] = {
            {"Sub", std::nullopt, false},
            {"\u2713\u2002One", "yat_menu_item:0", false},
            {"\u2002\u2002Two", "yat_menu_item:1", true},
            {"Three", "yat_menu_item:2", true},
            {"Four", "own", false},
        };
        ASSERT_EQ(labels.size(), std::size(rows));
        for (std::size_t i = 0; i < labels.size(); ++i) {
            SCOPED_TRACE(rows[i].text);
            EXPECT_EQ(label_props.at(labels[i].bits()).text, rows[i].text);
            EXPECT_EQ(tree->node_element_id(labels[i]), rows[i].id);
            const NodeId row = row_of(labels[i]);
            // Opacity 0.45 marks an item that cannot be chosen. The submenu title uses 0.55,
            // checked separately below, which is why its row counts as not dimmed here.
            const bool dimmed = std::ranges::any_of(opacities, [&](const auto& o) { return o.first == row && o.second == 0.45; });
            EXPECT_EQ(dimmed, rows[i].dimmed);
        }
        EXPECT_TRUE(std::ranges::any_of(opacities, [&](const auto& o) {
            return o.first == row_of(labels[0]) && o.second == 0.55;
        })) << "the submenu title is dimmed";
        const auto lines = nodes_under(layer, "yat.divider");
        ASSERT_EQ(lines.size(), 1u) << "the separator is a divider";
        EXPECT_FALSE(created<core::DividerProps>(lines[0])->vertical);
        // The divider's parent is already the outermost node of its row, so exactly one wrapper
        // lies between the line and the panel's stack.
        EXPECT_EQ(row_of(lines[0]), *tree->parent(lines[0])) << "inside its padding";

        // Taps go to the row node, not to the label inside it. The disabled row must neither run
        // its action nor close the popup, so presented still holds a value afterwards.
        fake->emit(row_of(labels[2]), core::ev::Tap{});  // disabled
        loop.run_pending();
        EXPECT_TRUE(ran.empty());
        EXPECT_TRUE(presented.get_untracked());
        fake->emit(row_of(labels[1]), core::ev::Tap{});
        loop.run_pending();
        EXPECT_EQ(ran, std::vector<std::string>{"a"});
        EXPECT_FALSE(presented.get_untracked()) << "choosing an item hides the popup";
    });
}

TEST_F(MenuPopupTest, ThePanelTakesTheAppearancesColour) {
    for (const bool dark : {false, true}) {
        run([&](auto&) {
            start();
            // The appearance is switched and the theme refreshed before the popup is built, so the
            // panel takes its colour from the new value.
            fake->dark = dark;
            core::refresh_theme();
            auto presented = reactive::create_signal(std::optional<std::string>("menu"));
            // A menu without entries still draws its panel, which is all this test needs.
            build(std::make_unique<MenuPopup>(std::vector<MenuEntry>{}, core::Point{}, presented));
            const auto want = dark ? spec::Rgba{0.22, 0.22, 0.24, 1} : spec::Rgba{0.97, 0.97, 0.97, 1};
            // The panel is recognised by its corner radius and background together, as other
            // containers may have been recorded too.
            const bool found = std::ranges::any_of(container_props, [&](const auto& entry) {
                return entry.second.corner_radius == 8.0 &&
                       entry.second.background == spec::Paint(spec::Color(want));
            });
            EXPECT_TRUE(found) << (dark ? "dark" : "light");
        });
    }
}

TEST(MenuPanelOrigin, StaysInsideTheLayerUnlessTheLayerHasNoRoom) {
    struct Case {
        core::Size layer;
        core::Point anchor;
        core::Point want;
    };
    // With this panel in an 800 by 600 layer the furthest origin is 800 - 220 = 580 across and 600
    // - 100 = 500 down, so the anchor (700, 550) becomes (580, 500). In the 200 by 50 layer both
    // differences are negative and the origin stops at 0. In the last case a width of 0 is enough
    // to count as no room, although the height is 600.
    const core::Size panel{220, 100};
    const Case cases[] = {
        {{800, 600}, {10, 20}, {10, 20}},
        {{800, 600}, {700, 550}, {580, 500}},   // near the right and bottom edges
        {{200, 50}, {30, 30}, {0, 0}},          // larger than the layer: at its origin
        {{1, 1}, {30, 40}, {30, 40}},           // no room: at the anchor
        {{0, 600}, {30, 40}, {30, 40}},
    };
    for (const Case& c : cases) EXPECT_EQ(menu_panel_origin(c.layer, panel, c.anchor), c.want) << c.layer.width;
}

// The popup is a cover over the window: the panel is kept inside the size the
// window reports, a backdrop tap dismisses the cover once, and the menu's nodes
// go when the layer confirms.
TEST_F(MenuPopupTest, ARequestPresentsTheMenuInACoverKeptInsideTheWindow) {
    run([&](auto& loop) {
        start_widgets();
        std::vector<std::pair<double, double>> asked;
        // Captured by reference, so the test can switch the same handler between returning no
        // entries and returning one.
        bool empty = false;
        const NodeId node = core::build_decorated(core::decorate(testing::NativeLeaf{}).context_menu([&](double x, double y) {
            asked.emplace_back(x, y);
            if (empty) return std::vector<MenuEntry>{};
            return menu_items_into_entries({MenuItemSpec::item(std::string("Open"), [] {})});
        }),
                                                  tree->main_root());
        const NodeId wrapper = *tree->parent(node);
        const auto wrapped = core::TreeInspector::children(*structure, wrapper);
        // The wrapper holds the piece first and then a region of its own, in which the cover is
        // mounted; later lookups search that region only.
        ASSERT_EQ(wrapped.size(), 2u);
        EXPECT_EQ(wrapped[0], node);
        const NodeId region = wrapped[1];
        // The event carries two positions. The first pair, always (3, 4) here, is what the handler
        // receives; the second is the place in the window where the panel is anchored.
        auto request = [&](double wx, double wy) {
            fake->emit(node, core::ev::Custom{context_menu_event_data(3, 4, wx, wy), std::string(context_menu_event_name), 0});
            loop.run_pending();
        };
        empty = true;
        request(103, 204);
        EXPECT_TRUE(nodes_under(region, "yat.cover").empty()) << "no entries: nothing is presented";
        empty = false;
        request(103, 204);
        EXPECT_EQ(asked.back(), (std::pair<double, double>{3, 4}));
        const auto covers = nodes_under(region, "yat.cover");
        ASSERT_EQ(covers.size(), 1u);
        const NodeId cover = covers[0];
        // The cover's patches of one kind.
        auto patches = [&]<class Kind>(Kind) {
            std::vector<Kind> out;
            for (const auto& patch : sent<core::CoverPatch>(cover))
                if (const auto* p = std::get_if<Kind>(&patch)) out.push_back(*p);
            return out;
        };
        const auto shows = patches(core::cover_patch::Show{});
        ASSERT_EQ(shows.size(), 1u);
        EXPECT_EQ(shows[0].backdrop, spec::Color::rgba(0, 0, 0, 0)) << "a clear backdrop";
        const auto labels = labels_under(cover);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(label_props.at(labels[0].bits()).text, "Open");

        // The layer is the cover's first child and holds the backdrop before the panel; the
        // lookups by index at the end depend on this order.
        const NodeId layer = *tree->first_child(cover);
        const auto layered = core::TreeInspector::children(*structure, layer);
        ASSERT_EQ(layered.size(), 2u);
        const NodeId backdrop = layered[0], panel = layered[1];
        EXPECT_FALSE(tree->frame(panel)) << "nothing is placed before the window's size is known";
        fake->emit(cover, core::ev::Resized{{800, 600}});
        ASSERT_TRUE(tree->frame(layer));
        EXPECT_EQ(tree->frame(layer)->width, 800);
        EXPECT_EQ(tree->frame(layer)->height, 600);
        ASSERT_TRUE(tree->frame(panel));
        // The anchor (103, 204) leaves enough room in 800 by 600, so the panel sits exactly there,
        // at the window position and not at the handler's (3, 4).
        EXPECT_EQ(tree->frame(panel)->x, 103);
        EXPECT_EQ(tree->frame(panel)->y, 204);

        // Dismissed by a tap beside the panel: one hide, however many taps, and the
        // nodes stay until the layer confirms.
        fake->emit(backdrop, core::ev::Tap{});
        loop.run_pending();
        fake->emit(backdrop, core::ev::Tap{});
        loop.run_pending();
        // The second tap arrives while the first dismissal still awaits its confirmation and must
        // not send another Hide. The label remains until CoverDismissed is emitted.
        EXPECT_EQ(patches(core::cover_patch::Hide{}).size(), 1u);
        EXPECT_EQ(labels_under(cover).size(), 1u);
        fake->emit(cover, core::ev::CoverDismissed{});
        EXPECT_TRUE(labels_under(cover).empty());

        // Near the right and bottom edges the panel moves inside the window; a layer
        // of 1 by 1 has no room to keep it in and leaves it at the anchor.
        struct Case {
            core::Size window;
            core::Point anchor;
            bool clamped;
        };
        const Case cases[] = {
            {{800, 600}, {790, 590}, true},
            {{1, 1}, {790, 590}, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.window.width);
            // The same cover node is used again. The new size is reported before the request, so
            // the panel is placed against it as soon as it is built.
            fake->emit(cover, core::ev::Resized{c.window});
            request(c.anchor.x, c.anchor.y);
            // The panel must be looked up afresh, since the one from the previous presentation was
            // removed when its dismissal was confirmed.
            const NodeId shown = core::TreeInspector::children(*structure, *tree->first_child(cover)).at(1);
            ASSERT_TRUE(tree->frame(shown));
            const core::Rect at = *tree->frame(shown);
            if (c.clamped) {
                // The expected position uses the panel's measured size, so it does not depend on
                // how wide the label turns out. The later comparison with the anchor shows that
                // the panel really moved from 790.
                EXPECT_EQ(at.x, c.window.width - at.width);
                EXPECT_EQ(at.y, c.window.height - at.height);
                EXPECT_LT(at.x, c.anchor.x);
            } else {
                EXPECT_EQ(at.x, c.anchor.x);
                EXPECT_EQ(at.y, c.anchor.y);
            }
            // Each case is dismissed and confirmed in full, so the next request starts with
            // nothing presented.
            fake->emit(core::TreeInspector::children(*structure, *tree->first_child(cover)).at(0), core::ev::Tap{});
            loop.run_pending();
            fake->emit(cover, core::ev::CoverDismissed{});
        }
        // One presentation at (103, 204) and one for each of the two cases; the request with no
        // entries added none.
        EXPECT_EQ(patches(core::cover_patch::Show{}).size(), 3u) << "each request shows once";
        EXPECT_EQ(patches(core::cover_patch::Hide{}).size(), 3u) << "each dismissal hides once";
    });
}

}  // namespace
}  // namespace yat::pieces
