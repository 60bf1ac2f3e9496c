// What the tree records and forwards for automation names, accessibility,
// popovers, focus, menus, toolbars, input areas, system services and images.
#include <gtest/gtest.h>

#include "core_state.hpp"
#include "yat/core/appearance/layout_direction.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core {
namespace {

using testing::TreeFixture;

class TreeInputTest : public TreeFixture {
protected:
    // Reduces the backend's call log to its operations, in call order. Comparing the whole list
    // checks the order and also that nothing else was called since the last clear_calls().
    std::vector<BackendOp> ops() const {
        std::vector<BackendOp> out;
        for (const auto& call : fake->calls()) out.push_back(call.op);
        return out;
    }
};

MenuEntry menu_item(std::optional<std::string> id) {
    spec::MenuItem item;
    // Must come before the move below, which empties id. An item without an id gets the title
    // "plain".
    item.title = id.value_or("plain");
    item.element_id = std::move(id);
    return MenuEntry{item};
}

// Puts the children one level down, so a test can see whether ids inside a submenu are found as
// well.
MenuEntry menu_submenu(std::vector<MenuEntry> children) {
    return MenuEntry{spec::MenuSubmenu{"More", std::move(children), std::nullopt}};
}

// ---- Element ids, accessibility, popovers and toasts ------------------------------------

TEST_F(TreeInputTest, ElementIdNamesAreStaticNamesKeptAfterDestruction) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        // The name is the part before a single colon, while a double colon belongs to the name:
        // "a::b:3" gives "a::b" and ":x" gives the empty name. "row:7" and "row:8" share "row", so
        // six ids leave five names.
        const std::vector<std::string> ids{"a::b:3", "abc", ":x", "row:7", "Zed", "row:8"};
        std::vector<NodeId> nodes;
        for (const auto& id : ids) {
            nodes.push_back(child(root, "yat.label"));
            tree->set_element_id(nodes.back(), id);
        }
        EXPECT_EQ(tree->node_element_id(nodes[0]), "a::b:3") << "the node keeps the whole id";
        for (NodeId n : nodes) tree->remove_node(n);
        // Byte order puts upper case before lower case, so "Zed" precedes "a::b", and ':' sorts
        // before 'b', so "a::b" precedes "abc".
        EXPECT_EQ(tree->element_id_names(), (std::vector<std::string>{"", "Zed", "a::b", "abc", "row"}))
            << "each name once, in byte order, after the nodes went";

        NodeId gone = child(root, "yat.label");
        tree->remove_node(gone);
        // The node is already gone. Without the check for stale ids, "stale" would become a sixth
        // name.
        tree->set_element_id(gone, "stale");
        EXPECT_EQ(tree->element_id_names().size(), 5u) << "a stale node registers nothing";
    });
}

TEST_F(TreeInputTest, ElementIdReappliesAnExplicitAutomationId) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        NodeId plain = child(root, "yat.label");
        // Drops the calls made while the node was created, so that the list below holds only what
        // set_element_id() causes.
        fake->clear_calls();
        tree->set_element_id(plain, "title");
        EXPECT_EQ(ops(), std::vector<BackendOp>{BackendOp::apply_accessibility});
        EXPECT_EQ(tree->spec_snapshot(plain)->element_id, "title") << "the identifier carries the element id";

        NodeId named = child(root, "yat.button");
        tree->set_automation_id(named, "save-button");
        fake->clear_calls();
        tree->set_element_id(named, "save");
        // The order matters: the accessibility call carries the element id as identifier, and the
        // explicit automation id follows, so it is the last one the view hears.
        EXPECT_EQ(ops(), (std::vector<BackendOp>{BackendOp::apply_accessibility, BackendOp::set_automation_id}));
        EXPECT_NE(fake->args_of(BackendOp::set_automation_id).at(0).find("\"save-button\""), std::string::npos);
    });
}

TEST_F(TreeInputTest, AutomationIdLandsOnTheNativeOnlyChild) {
    run([&](auto&) {
        make_tree();
        NodeId wrapper = child(tree->main_root(), "layout", false);
        NodeId inner = child(wrapper, "yat.button");
        // The wrapper has no view, so the id goes to its only child and is stored there. A
        // snapshot of the wrapper therefore shows none.
        tree->set_automation_id(wrapper, "go");
        EXPECT_EQ(tree->automation_snapshot(inner)->automation_id, "go");
        EXPECT_EQ(tree->automation_snapshot(wrapper)->automation_id, std::nullopt) << "stored on the native node";

        fake->clear_calls();
        // Empty text is passed on like any other id, but the snapshot reports it as no id at all.
        tree->set_automation_id(wrapper, "");
        EXPECT_EQ(fake->count(BackendOp::set_automation_id), 1u) << "an empty text still reaches the backend";
        EXPECT_EQ(tree->automation_snapshot(inner)->automation_id, std::nullopt);
        fake->clear_calls();
        // Shows the difference between an id set to empty text and one never set. The plain label
        // in the test above got no set_automation_id call from set_element_id(); this button does.
        tree->set_element_id(inner, "go");
        EXPECT_EQ(fake->count(BackendOp::set_automation_id), 1u) << "the empty id counts as applied";
    });
}

TEST_F(TreeInputTest, CanvasTextFollowsItsDescription) {
    run([&](auto&) {
        make_tree();
        NodeId canvas = child(tree->main_root(), "yat.canvas");
        tree->set_accessibility(canvas, AccessibilityPatch{.label = "chart"});
        EXPECT_EQ(tree->automation_snapshot(canvas)->text, "chart");
        // The patch holds only a value. The label from the first patch stays, and the canvas shows
        // the value as its text while it has one.
        tree->set_accessibility(canvas, AccessibilityPatch{.value = "42%"});
        EXPECT_EQ(tree->automation_snapshot(canvas)->text, "42%") << "the value wins over the label";
        EXPECT_EQ(tree->spec_snapshot(canvas)->label, "chart") << "patches merge";

        NodeId label = child(tree->main_root(), "yat.label");
        tree->set_accessibility(label, AccessibilityPatch{.label = "name"});
        EXPECT_EQ(tree->automation_snapshot(label)->text, "") << "only a canvas takes its description as text";
        // One call per set_accessibility(): two for the canvas and one for the label, whose text
        // stays empty although the backend heard its description.
        EXPECT_EQ(fake->count(BackendOp::apply_accessibility), 3u);
    });
}

TEST_F(TreeInputTest, PopoversOnePerAnchorSizedByTheWindow) {
    run([&](auto&) {
        make_tree(300, 200);
        NodeId anchor = child(tree->main_root(), "yat.button");
        // Made detached: popover content is never appended to the tree by the test; show_popover()
        // takes it over from here.
        NodeId first = node("yat.container");
        EXPECT_TRUE(tree->show_popover(anchor, first));
        const Rect shown = *tree->frame(first);
        EXPECT_LE(shown.width, 276.0);
        // The limits are the window size less 24 each way: 300 - 24 = 276 and 200 - 24 = 176.
        EXPECT_LE(shown.height, 176.0);
        EXPECT_EQ(shown.x, 0.0);

        NodeId second = node("yat.container");
        EXPECT_FALSE(tree->show_popover(anchor, second)) << "the anchor is busy";
        // Closing with content that is not the open popover destroys that content only. The
        // backend is not told, so its close count stays at 0 and the anchor remains busy.
        tree->close_popover(anchor, second);
        EXPECT_FALSE(tree->contains(second)) << "content that is not the popover still goes";
        EXPECT_TRUE(tree->contains(first)) << "and the popover stays open";
        EXPECT_EQ(fake->count(BackendOp::close_popover), 0u);

        tree->close_popover(anchor, first);
        EXPECT_FALSE(tree->contains(first));
        EXPECT_EQ(fake->count(BackendOp::close_popover), 1u);
        NodeId third = node("yat.container");
        EXPECT_TRUE(tree->show_popover(anchor, third)) << "free again after closing";

        NodeId plain = node("layout", false);
        // Frees the anchor first, so that the refusal on the next line comes from the missing
        // native view and not from a busy anchor.
        tree->close_popover(anchor, third);
        EXPECT_FALSE(tree->show_popover(anchor, plain)) << "content without a native view";
        // Lets the backend itself refuse. The anchor must not be marked as busy in that case,
        // which the successful call after the override is removed confirms.
        fake->answers.show_popover = [](NativeHandle, NativeHandle, double, double, std::uint64_t) { return false; };
        NodeId refused = node("yat.container");
        EXPECT_FALSE(tree->show_popover(anchor, refused));
        fake->answers.show_popover = nullptr;
        EXPECT_TRUE(tree->show_popover(anchor, node("yat.container"))) << "a refusal recorded nothing";
    });
}

TEST_F(TreeInputTest, PopoverInANarrowWindowIsOneWide) {
    run([&](auto&) {
        make_tree(10, 200);
        NodeId anchor = child(tree->main_root(), "yat.button");
        NodeId content = node("yat.container");
        ASSERT_TRUE(tree->show_popover(anchor, content));
        // A width of 10 less the margin of 24 would be -14, so the width is held at 1 instead of
        // going negative.
        EXPECT_EQ(tree->frame(content)->width, 1.0);
    });
}

TEST_F(TreeInputTest, ToastsAndAnnouncementsPassThrough) {
    run([&](auto&) {
        make_tree();
        NodeId wrapper = child(tree->main_root(), "layout", false);
        child(wrapper, "yat.label");
        NodeId empty = child(tree->main_root(), "layout", false);
        fake->clear_calls();
        tree->show_toast(wrapper, "Saved");
        tree->announce("Done", 1);
        // There is no native view under this node to show the toast at, so the call ends in the
        // tree and ops() lists only the first toast and the announcement.
        tree->show_toast(empty, "nowhere");
        EXPECT_EQ(ops(), (std::vector<BackendOp>{BackendOp::show_toast, BackendOp::announce}));
    });
}

// ---- Focus, menus, context menus and toolbars -----------------------------------------------

TEST_F(TreeInputTest, FocusWalksOnlyChildren) {
    run([&](auto&) {
        yat::testing::LogCapture log(LogLevel::warn);
        make_tree();
        NodeId root = tree->main_root();
        NodeId single = child(root, "layout", false);
        NodeId field = child(single, "yat.text_field");
        NodeId pair = child(root, "layout", false);
        child(pair, "yat.label");
        child(pair, "yat.label");
        fake->clear_calls();

        // The search for a view goes down only through nodes with a single child. It reaches the
        // field under single, but stops at pair, which has two children although both are native.
        tree->focus(single, 0);
        ASSERT_EQ(fake->args_of(BackendOp::focus).size(), 1u);
        EXPECT_EQ(fake->args_of(BackendOp::focus)[0], fmt::format("{}, {}, 0", view_of(field), single.bits()))
            << "the child's view, the node given";
        tree->focus(pair, 1);
        tree->set_focusable(pair, true);
        EXPECT_EQ(fake->count(BackendOp::focus), 1u);
        // Both calls on pair failed to find a view, yet only one line was logged. The log is
        // cleared afterwards so that the next check sees one warning alone.
        EXPECT_EQ(log.lines().size(), 1u) << "focus is silent, set_focusable warns";

        log.clear();
        NodeId empty = child(root, "layout", false);
        tree->set_focusable(empty, true);
        EXPECT_EQ(log.lines(), std::vector<std::string>{
                                   "WARN  yat_core::tree: set_focusable found no native view under the target node "
                                   "\u2014 the piece will not join the focus order"});
        log.clear();
        // The same call as before on the same id, now stale: it returns before the search, so
        // there is no warning either.
        tree->remove_node(empty);
        tree->set_focusable(empty, true);
        EXPECT_TRUE(log.lines().empty()) << "a stale node is ignored";
        tree->set_focusable(single, false);
        // Counts from clear_calls() on. Of the four set_focusable() calls only the one on single
        // found a view; those on pair, on the empty node and on the stale one stayed in the tree.
        EXPECT_EQ(fake->count(BackendOp::set_focusable), 1u);
    });
}

TEST_F(TreeInputTest, FocusStateMarksWrappersAndTheRuntime) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        NodeId outer = child(root, "layout", false);
        NodeId inner = child(outer, "layout", false);
        NodeId field = child(inner, "yat.text_field");
        NodeId other = child(root, "yat.button");

        // The mark is copied up through the parents as long as they have one child: inner and
        // outer get it, and the root, with outer and other below it, does not.
        tree->set_focus_state(field, true);
        for (NodeId n : {field, inner, outer}) EXPECT_TRUE(tree->automation_snapshot(n)->focused);
        EXPECT_FALSE(tree->automation_snapshot(root)->focused) << "the root has several children";
        EXPECT_EQ(focused_node(), field);

        // Losing focus clears the record only if it names the same node. A late loss report from
        // one control thus cannot erase the focus another one holds.
        tree->set_focus_state(other, false);
        EXPECT_EQ(focused_node(), field) << "another node losing focus leaves it";
        tree->set_focus_state(field, false);
        EXPECT_EQ(focused_node(), std::nullopt);
        EXPECT_FALSE(tree->automation_snapshot(outer)->focused);

        // Set on a wrapper, the mark also travels the other way, down through inner to the field.
        tree->set_focus_state(outer, true);
        EXPECT_TRUE(tree->automation_snapshot(field)->focused) << "down to the next native node";
    });
}

// A layout built again (a window crossing a size class) replaces the focused
// field by a new one of the same element id: the new one takes the focus in the
// pass that builds it, whether the id sits on the field or on its wrapper, and
// the selection the old field's control held when it went.
TEST_F(TreeInputTest, TheFocusedElementsSuccessorTakesTheFocusAndTheSelection) {
    using Selection = std::optional<FieldSelection>;
    // One row is one way for the focused field to be replaced. The first four rows expect a
    // handover; each of the last three breaks one condition for it: the old field had no focus,
    // the new one has another id, or another element gained the focus first.
    struct Case {
        const char* name;
        bool id_on_wrapper;
        bool focused;            // the old field held the focus
        bool same_id;            // the new field has the old one's id
        bool other_took_focus;   // another element gained the focus before the pass
        Selection held;          // what the old field's control answers
        // Whether the new field is expected to get the focus. The fourth row is handed over
        // without a selection, because its control answers none.
        bool handed;
    } cases[] = {
        {"id on the wrapper", true, true, true, false, FieldSelection{1, 1}, true},
        {"id on the field", false, true, true, false, FieldSelection{1, 1}, true},
        {"a selection", true, true, true, false, FieldSelection{2, 5}, true},
        {"the control keeps its caret to itself", true, true, true, false, std::nullopt, true},
        {"not focused", true, false, true, false, FieldSelection{1, 1}, false},
        {"another id", true, true, false, false, FieldSelection{1, 1}, false},
        {"another element took the focus", true, true, true, true, FieldSelection{1, 1}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        run([&](auto&) {
            // Each row builds its own tree, so no focus or pending handover is carried from one
            // row to the next.
            make_tree();
            NodeId root = tree->main_root();
            NodeId other = child(root, "yat.button");
            // Builds region, wrapper and field as a chain and puts the id on one of the last two.
            // Removing the region takes all three away, and a second call makes the successor
            // under the same root.
            auto build = [&](std::string id) {
                NodeId region = child(root, "layout", false);
                NodeId wrapper = child(region, "layout", false);
                NodeId field = child(wrapper, "yat.text_field");
                const NodeId named = k.id_on_wrapper ? wrapper : field;
                tree->set_element_id(named, std::move(id));
                return std::tuple{region, field, named};
            };
            auto [region, field, named] = build("capture");
            tree->layout_if_needed();
            if (k.focused) tree->set_focus_state(field, true);
            // Has to be read now, since the node and its view are gone after remove_node(). Later
            // it tells the old control from the new one.
            const NativeHandle old_view = view_of(field);
            std::vector<NativeHandle> asked;
            fake->answers.field_selection = [&](NativeHandle view) {
                asked.push_back(view);
                // Only the old view gives a selection, and only until it is released. A tree that
                // asked too late would get no answer, and the rows with a selection would fail.
                return view == old_view && !fake->view_at(view).released ? k.held : std::nullopt;
            };
            std::vector<std::pair<NativeHandle, FieldSelection>> selected;
            // Sees the updates sent to views and keeps only text field patches that set a
            // selection; other patches pass without a trace.
            fake->update_observer = [&](NativeHandle view, std::string_view, const BoxedProps& patch) {
                if (const auto* change = patch.get<TextFieldPatch>())
                    if (const auto* s = std::get_if<text_field_patch::Selection>(change))
                        selected.emplace_back(view, FieldSelection{s->start, s->end});
            };
            const std::size_t before = fake->count(BackendOp::focus);
            // The order is the point: the old field goes, its successor is built, another element
            // may take the focus, and only the layout pass after that decides about the handover.
            tree->remove_node(region);
            auto [next_region, next_field, next_named] = build(k.same_id ? "capture" : "search");
            if (k.other_took_focus) tree->set_focus_state(other, true);
            tree->layout_if_needed();
            const auto calls = fake->args_of(BackendOp::focus);
            if (!k.handed) {
                EXPECT_EQ(calls.size(), before);
                EXPECT_TRUE(selected.empty());
                // Leaves only this run's lambda; the loop goes on with the next row.
                return;
            }
            // The exact list also shows that the old control was asked once and the new one not at
            // all.
            EXPECT_EQ(asked, std::vector<NativeHandle>{old_view}) << "asked while the old control lived";
            ASSERT_EQ(calls.size(), before + 1);
            // The call names the new field's view, but the node that carries the id, which is the
            // wrapper in some rows and the field itself in others.
            EXPECT_EQ(calls.back(), fmt::format("{}, {}, 1", view_of(next_field), next_named.bits()));
            if (k.held) {
                ASSERT_EQ(selected.size(), 1u);
                EXPECT_EQ(selected.front().first, view_of(next_field));
                EXPECT_EQ(selected.front().second, *k.held);
            } else {
                EXPECT_TRUE(selected.empty());
            }
            // A second pass with nothing changed must not repeat the handover, or the field would
            // take the focus back at each layout.
            tree->layout_if_needed();
            EXPECT_EQ(fake->count(BackendOp::focus), before + 1) << "handed over once";
            EXPECT_EQ(selected.size(), k.held ? 1u : 0u);
        });
    }
}

TEST_F(TreeInputTest, MenusRegisterTheirIdNames) {
    run([&](auto&) {
        make_tree();
        // The names come from items at both depths. The separator and the item without an id add
        // nothing, and "edit::undo:1" keeps its double colon and loses only ":1".
        tree->set_menu_bar({menu_item("file:new"), MenuEntry{spec::MenuSeparator{}},
                            menu_submenu({menu_item("edit::undo:1"), menu_item(std::nullopt)})});
        EXPECT_EQ(fake->count(BackendOp::set_menu_bar), 1u);
        EXPECT_EQ(tree->element_id_names(), (std::vector<std::string>{"edit::undo", "file"}));
    });
}

TEST_F(TreeInputTest, ContextMenusGoToTheFirstNativeView) {
    run([&](auto&) {
        yat::testing::LogCapture log(LogLevel::warn);
        make_tree();
        NodeId root = tree->main_root();
        NodeId box = child(root, "layout", false);
        NodeId label = child(box, "yat.label");
        NodeId button = child(box, "yat.button");
        // Unlike focus, a context menu does not need an only child: box has two, and the label,
        // the first native view in tree order, gets it.
        tree->context_menu(box, {menu_submenu({menu_item("copy:1")})});
        ASSERT_EQ(fake->args_of(BackendOp::set_context_menu).size(), 1u);
        // The text counts top-level entries only, so the submenu is 1 item and "copy" inside it is
        // not counted.
        EXPECT_EQ(fake->args_of(BackendOp::set_context_menu)[0],
                  fmt::format("{}, {}, [1 items]", view_of(label), label.bits()));
        // The provider is found from the node the menu was given for as well as from the node that
        // received it; the button beside it has none.
        EXPECT_TRUE(tree->context_menu_provider_for(box));
        EXPECT_TRUE(tree->context_menu_provider_for(label));
        EXPECT_EQ(fake->view_at(view_of(button)).context_menu_provider, std::nullopt);
        EXPECT_EQ(tree->element_id_names(), std::vector<std::string>{"copy"});

        NodeId empty = child(root, "layout", false);
        tree->context_menu(empty, {menu_item("lost")});
        EXPECT_EQ(log.lines(), std::vector<std::string>{"WARN  yat_core::tree: context_menu on a subtree with no "
                                                        "native view \u2014 menu dropped"});
        // With no view to take it the menu is dropped as a whole: no provider is kept, and the id
        // "lost" is not registered.
        EXPECT_FALSE(tree->context_menu_provider_for(empty));
        EXPECT_EQ(tree->element_id_names(), std::vector<std::string>{"copy"}) << "a dropped menu registers nothing";
    });
}

TEST_F(TreeInputTest, ToolbarsNeedANativeViewOfTheirOwn) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        NodeId wrapper = child(root, "layout", false);
        NodeId bar = child(wrapper, "yat.toolbar");
        // Two inserts around a removal. "yat::search" has only a double colon and stays whole,
        // "add:2" gives "add", and the removed id "gone" must not show up among the names.
        const std::vector<ToolbarChange> changes{{ToolbarChange::InsertItem{{.id = "yat::search"}, 0}},
                                                 {ToolbarChange::RemoveItem{"gone"}},
                                                 {ToolbarChange::InsertItem{{.id = "add:2"}, 1}}};
        // The wrapper's only child is a toolbar, but toolbar calls do not go down to it. The
        // refused call also leaves the names unregistered.
        EXPECT_FALSE(tree->set_toolbar_items(wrapper, changes));
        EXPECT_TRUE(tree->element_id_names().empty());

        fake->answers.set_toolbar_items = [](NativeHandle, const std::vector<ToolbarChange>&) { return true; };
        EXPECT_TRUE(tree->set_toolbar_items(bar, changes));
        EXPECT_EQ(tree->element_id_names(), (std::vector<std::string>{"add", "yat::search"}))
            << "inserted items register their ids; removals register nothing";

        EXPECT_FALSE(tree->update_toolbar(wrapper, {"add", spec::ToolbarUpdate::SetEnabled{false}}));
        EXPECT_TRUE(tree->update_toolbar(bar, {"add", spec::ToolbarUpdate::SetEnabled{false}}));
        // Only the update on bar arrived; the one on the wrapper was refused before the backend.
        EXPECT_EQ(fake->count(BackendOp::update_toolbar), 1u);
    });
}

// ---- Input kind, hit slop, pan axis, ancestors ---------------------------------------------

TEST_F(TreeInputTest, HitSlopReachesTheOnlyNativeChild) {
    run([&](auto&) {
        yat::testing::LogCapture log(LogLevel::warn);
        make_tree();
        NodeId root = tree->main_root();
        NodeId single = child(root, "layout", false);
        NodeId button = child(single, "yat.button");
        NodeId pair = child(root, "layout", false);
        child(pair, "yat.label");
        child(pair, "yat.label");
        // The backend line below reads left, top, right, bottom. Here top is 1, leading 2, bottom
        // 3 and trailing 4, which gives 2, 1, 4, 3 when reading from left to right.
        const EdgeInsets insets{1, 2, 3, 4};

        tree->hit_slop(single, insets);
        EXPECT_EQ(fake->args_of(BackendOp::set_hit_slop),
                  std::vector<std::string>{fmt::format("{}, 2, 1, 4, 3", view_of(button))});
        // A node with two children has no single view to widen. The call is made twice to show
        // that the warning is not limited to the first time.
        tree->hit_slop(pair, insets);
        tree->hit_slop(pair, insets);
        const std::string warning =
            "WARN  yat_core::tree: hit_slop found no native view under the target node \u2014 the piece keeps its "
            "own bounds as its input area";
        EXPECT_EQ(log.lines(), (std::vector<std::string>{warning, warning})) << "once per call";
        EXPECT_EQ(tree->hit_slop_of(single), insets);
        // The insets stay on the node they were given for, even though no view took them. In the
        // same way single keeps them, and the button, whose view did get them, reports none.
        EXPECT_EQ(tree->hit_slop_of(pair), insets);
        EXPECT_EQ(tree->hit_slop_of(button), EdgeInsets{});

        // Swaps the horizontal sides only: trailing 4 becomes the left side and leading 2 the
        // right one, so the same insets arrive as 4, 1, 2, 3.
        set_layout_rtl(true);
        fake->clear_calls();
        tree->hit_slop(button, insets);
        EXPECT_EQ(fake->args_of(BackendOp::set_hit_slop),
                  std::vector<std::string>{fmt::format("{}, 4, 1, 2, 3", view_of(button))})
            << "right to left: leading is the right side";
    });
}

TEST_F(TreeInputTest, PanAxisAndInputKind) {
    run([&](auto&) {
        make_tree();
        NodeId wrapper = child(tree->main_root(), "layout", false);
        NodeId scroll = child(wrapper, "yat.scroll");
        tree->set_pan_axis(wrapper, PanAxis::Both);
        // The view is that of the scroll child, while the id is that of the wrapper the axis was
        // set on, the same split as in focus().
        EXPECT_EQ(fake->args_of(BackendOp::set_pan_axis),
                  std::vector<std::string>{fmt::format("{}, {}, 2", view_of(scroll), wrapper.bits())});
        // Changed after the tree was built and seen at once, so the tree asks the backend on each
        // call and keeps no copy.
        fake->input = InputKind::Pen;
        EXPECT_EQ(tree->primary_input_kind(), InputKind::Pen);
    });
}

TEST_F(TreeInputTest, AncestorGesturesMatchByFamily) {
    run([&](auto&) {
        make_tree();
        NodeId grand = child(tree->main_root(), "yat.container");
        NodeId parent = child(grand, "yat.container");
        NodeId leaf = child(parent, "yat.label");
        EXPECT_EQ(tree->ancestor_gesture(leaf, GestureKind::Tap), std::nullopt) << "no gestures at all";
        // Three different kinds on one path. For a Tap the search starts above the leaf, passes
        // the parent, whose touches do not serve a tap, and stops at grand, where DoubleTap is of
        // the same family.
        tree->enable_gesture(grand, GestureKind::DoubleTap);
        tree->enable_gesture(parent, GestureKind::Touches);
        tree->enable_gesture(leaf, GestureKind::Tap);
        EXPECT_EQ(tree->ancestor_gesture(leaf, GestureKind::Tap), grand) << "the node itself and touches skipped";
        EXPECT_EQ(tree->ancestor_gesture(leaf, GestureKind::Drag), parent) << "touches serve a drag";
        // The touches on the parent serve a drag but not a pinch, and no other ancestor has a
        // matching kind.
        EXPECT_EQ(tree->ancestor_gesture(leaf, GestureKind::Pinch), std::nullopt);
        // The gestures of the ancestors are still registered, but a removed node has no path to
        // them any more.
        tree->remove_node(leaf);
        EXPECT_EQ(tree->ancestor_gesture(leaf, GestureKind::Tap), std::nullopt);
    });
}

// Measures to 100 x 100 and places each child at one offset, 10 x 10.
class OffsetLayout final : public Layout {
public:
    explicit OffsetLayout(Point offset) : offset_(offset) {}
    // Ignores both the children and the proposal, so the frames in the test follow from the
    // offsets alone.
    Size measure(LayoutChildren&, std::span<const NodeId>, Proposal) const override { return {100, 100}; }
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect bounds) const override {
        // Adds to the origin of bounds, not to zero. This is what makes the offsets of nested
        // layout nodes add up.
        for (NodeId c : children) cx.place_child(c, Rect{bounds.x + offset_.x, bounds.y + offset_.y, 10, 10});
    }

private:
    Point offset_;
};

TEST_F(TreeInputTest, FrameInAncestorAddsNativeOrigins) {
    run([&](auto&) {
        make_tree();
        // The offset is where the new node puts its children, not where it sits itself. Leaf nodes
        // get an empty offset because they place nothing.
        auto make = [&](NodeId parent, std::string_view kind, Point offset, bool native) {
            NodeId n = tree->create_node(kind, PropsRef(), std::make_shared<OffsetLayout>(offset), LayoutParams{},
                                         native, false, ScopeKey{});
            tree->append_child(parent, n);
            return n;
        };
        NodeId outer = make(tree->main_root(), "yat.container", {10, 20}, true);
        NodeId inner = make(outer, "yat.layout", {3, 4}, false);
        NodeId leaf = make(inner, "yat.label", {}, true);
        NodeId elsewhere = make(tree->main_root(), "yat.label", {}, true);
        tree->layout_if_needed();
        // Outer puts inner at (10, 20) and inner puts the leaf at (3, 4) from there. Inner has no
        // view, so the leaf's frame is counted from outer: (10 + 3, 20 + 4) = (13, 24).
        ASSERT_EQ(tree->frame(leaf), (Rect{13, 24, 10, 10})) << "in the native ancestor's coordinates";
        EXPECT_EQ(tree->frame_in_ancestor(leaf, outer), (Point{13, 24}));
        // Leaf and inner share one coordinate system, so the answer is the difference (13 - 10, 24
        // - 20). Adding inner's origin as well would count it twice.
        EXPECT_EQ(tree->frame_in_ancestor(leaf, inner), (Point{3, 4})) << "a layout node's origin is not added twice";
        const Rect o = *tree->frame(outer);
        // Here the path crosses the native outer, whose children start again from its own corner,
        // so its origin has to be added.
        EXPECT_EQ(tree->frame_in_ancestor(leaf, tree->main_root()), (Point{o.x + 13, o.y + 24}));
        EXPECT_EQ(tree->frame_in_ancestor(leaf, elsewhere), std::nullopt) << "not on the chain";
        EXPECT_EQ(tree->frame_in_ancestor(leaf, leaf), std::nullopt) << "the node is not its own ancestor";
    });
}

// ---- System services ---------------------------------------------------------------------

TEST_F(TreeInputTest, CapabilitiesAndPhases) {
    run([&](auto&) {
        make_tree();
        const auto material = static_cast<Cap>(83);
        // One build below the limit, then the limit itself. The value changes on a living tree, so
        // the support level is worked out for each question.
        fake->os_build = 22620;
        EXPECT_EQ(tree->supports(material), SupportLevel::Unsupported);
        fake->os_build = 22621;
        EXPECT_EQ(tree->supports(material), SupportLevel::Supported);
        // A code past the end of the table counts as unsupported instead of reading beyond it.
        EXPECT_EQ(tree->supports(static_cast<Cap>(200)), SupportLevel::Unsupported);
        EXPECT_EQ(tree->supports(static_cast<Cap>(0)), SupportLevel::Supported);
        int partial = 0;
        int unsupported = 0;
        // Walks the 104 codes from 0 to 103 and adds 1 for each match. The build is still 22621,
        // so code 83 is not among the 26 unsupported ones; the remaining 104 - 10 - 26 = 68 are
        // neither partial nor unsupported.
        for (int code = 0; code < 104; ++code) {
            const SupportLevel level = tree->supports(static_cast<Cap>(code));
            partial += level == SupportLevel::Partial;
            unsupported += level == SupportLevel::Unsupported;
        }
        EXPECT_EQ(partial, 10);
        EXPECT_EQ(unsupported, 26);
        EXPECT_EQ(tree->snapshot_support(), SupportLevel::Supported);
        EXPECT_EQ(fmt::format("Cap::{}", cap_name(material)), "Cap::WindowMaterial");
        EXPECT_EQ(cap_name(static_cast<Cap>(0)), "SearchField");
        EXPECT_EQ(cap_name(static_cast<Cap>(103)), "HitSlop");
        // The first code after the table has no name; the answer is empty text, not an error.
        EXPECT_EQ(cap_name(static_cast<Cap>(104)), "");

        for (int phase : {4, 5, 6}) EXPECT_FALSE(tree->lifecycle_phase_supported(static_cast<LifecyclePhase>(phase)));
        for (int phase : {3, 7, 9}) EXPECT_TRUE(tree->lifecycle_phase_supported(static_cast<LifecyclePhase>(phase)));
    });
}

TEST_F(TreeInputTest, VisibilityCapturesUrlsAndSharing) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        NodeId box = child(root, "layout", false);
        NodeId a = child(box, "yat.label");
        NodeId inner = child(box, "yat.container");
        child(inner, "yat.label");
        fake->clear_calls();
        // The box has no view of its own, so the call goes to the nearest views below it. The
        // label inside inner is left out, as inner is already a native view above it.
        tree->set_visible(box, false);
        EXPECT_EQ(fake->args_of(BackendOp::set_visible),
                  (std::vector<std::string>{fmt::format("{}, false", view_of(a)),
                                            fmt::format("{}, false", view_of(inner))}))
            << "the topmost native views, in order";
        tree->set_visible(box, true);
        // Two calls for hiding and two for showing again.
        EXPECT_EQ(fake->count(BackendOp::set_visible), 4u);

        // Box has no view of its own, and the failure comes back as an error text in the result,
        // not as an exception.
        EXPECT_EQ(tree->capture_node(box), (CaptureResult(std::unexpected(std::string("window is gone")))));
        fake->answers.capture_view = [](NativeHandle) { return CaptureResult(std::vector<std::uint8_t>{1, 2}); };
        EXPECT_EQ(tree->capture_node(a), CaptureResult(std::vector<std::uint8_t>{1, 2}));

        tree->open_url("https://example.org/");
        tree->share(a, ShareRequest{"Groceries", "milk"});
        // Without a node there is no view to start from, and the request still reaches the
        // backend, so both requests are counted.
        tree->share(std::nullopt, ShareRequest{"Plain", ""});
        EXPECT_EQ(fake->opened_urls, std::vector<std::string>{"https://example.org/"});
        EXPECT_EQ(fake->shared.size(), 2u) << "sharing does not need the node";
        EXPECT_EQ(tree->displays(), fake->display_list);
    });
}

// ---- Images, fonts and text ---------------------------------------------------------------

// A PNG header for a 3 x 2 image: signature, IHDR length and type, width, height.
std::vector<std::uint8_t> png_header() {
    // Stops after the 13 bytes that the length field announces, without a checksum or pixel data.
    // That is enough here, since the expected result is only the size.
    return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
            0,    0,   0,   3,   0,    0,    0,    2,    8, 6, 0, 0,  0};
}

TEST_F(TreeInputTest, ImagesLoadThroughEvents) {
    run([&](auto&) {
        make_tree();
        std::vector<CoreEvent> seen;
        // Writes into seen by reference and is shared with the dispatch group, which outlives this
        // function body. The last statement of the test takes it out again, or a later event would
        // write into a vector that no longer exists.
        auto observer = std::make_shared<const EventObserver>(
            [&](std::uint64_t target, const NativeEvent& event) { seen.push_back({target, event}); });
        *dispatch_group().event_observer.write() = observer;

        // The first number is the request, which the event repeats, and the second is the image to
        // store under. The results are in seen right after the calls, so the fake answers without
        // waiting.
        tree->load_image(1, 10, png_header());
        tree->load_image(2, 11, {'n', 'o', 't'});
        ASSERT_EQ(seen.size(), 2u);
        const auto* loaded = std::get_if<ev::ImageLoaded>(&seen[0].kind);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->result.value, (std::variant<ImageResult::Image, std::uint8_t>(ImageResult::Image{3, 2, 1.0, 0})));
        const auto* failed = std::get_if<ev::ImageLoaded>(&seen[1].kind);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->request, 2u);
        EXPECT_TRUE(std::holds_alternative<std::uint8_t>(failed->result.value)) << "undecodable bytes fail";
        EXPECT_FALSE(fake->images.contains(11)) << "and leave no image";

        std::optional<PixelSize> asked;
        // Replaces the fake's answer by one that only notes the size. It sends no event, so seen
        // does not grow while it is in place.
        fake->answers.image_bytes = [&](std::uint64_t, std::uint64_t, std::optional<PixelSize> size, bool) {
            asked = size;
        };
        // The fraction is cut off, so 10.6 asks for 10 pixels. NaN has no integer value, and
        // converting it directly would be undefined in C++, hence the fixed 0.
        tree->load_image_pixels(3, 10, PixelRequest{Size{10.6, std::nan("")}, false});
        EXPECT_EQ(asked, (PixelSize{10, 0})) << "truncated; NaN gives 0";
        // Both values are far outside 32 bits and are held at the nearest limit instead of
        // wrapping round.
        tree->load_image_pixels(3, 10, PixelRequest{Size{1e12, -1e12}, false});
        EXPECT_EQ(asked, (PixelSize{INT32_MAX, INT32_MIN}));

        std::pair<std::int32_t, std::int32_t> raster{};
        fake->answers.rasterize_drawing = [&](std::uint64_t, std::vector<DrawCommand>, std::int32_t w, std::int32_t h,
                                              double) { raster = {w, h}; };
        // Drawings are rounded the other way from pixel requests: 10.2 becomes 11 so that the edge
        // is not cut off, and 7.0, already whole, stays 7.
        tree->rasterize_drawing(4, {}, 10.2, 7.0, 2.0);
        EXPECT_EQ(raster, (std::pair<std::int32_t, std::int32_t>{11, 7})) << "raised to whole pixels";

        // Brings back the fake's own answers, which do send events. Clearing seen as well makes
        // the two requests below land at index 0 and 1.
        fake->answers = {};
        seen.clear();
        tree->load_image_pixels(5, 10, PixelRequest{std::nullopt, true});
        tree->load_image_pixels(6, 10, PixelRequest{std::nullopt, false});
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(std::get<ev::ImageData>(seen[0].kind).bytes, std::nullopt) << "the flag answers at once";
        // The size left open means the stored 3 x 2 image, at four bytes per pixel: 3 * 2 * 4 = 24
        // bytes. Image 10 must therefore not be released before this point.
        EXPECT_EQ(std::get<ev::ImageData>(seen[1].kind).bytes->size(), 3u * 2u * 4u) << "the natural size";
        tree->release_image(10);
        EXPECT_TRUE(fake->images.empty());

        EXPECT_EQ(tree->image_support_bytes(), std::vector<std::uint8_t>{0});
        EXPECT_EQ(tree->font_families(), fake->fonts);
        EXPECT_EQ(tree->measure_text("abcd", 100, {})->layout_size, (Size{32, 16}));
        // Switches the fake to busy, and the tree passes that answer on.
        fake->idle = false;
        EXPECT_FALSE(tree->ui_idle(0, 0));
        *dispatch_group().event_observer.write() = nullptr;
    });
}

}  // namespace
}  // namespace yat::core
