// A window's bar from its items, the difference sent to the native bar, and the
// queries over the toolbar tables.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <sstream>

#include "../core_state.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/toolbar/diff.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core {
namespace {

using spec::ToolbarItem;
using Kind = spec::ToolbarItemKind;
using Update = spec::ToolbarUpdate;
using Remove = ToolbarChange::RemoveItem;
using Insert = ToolbarChange::InsertItem;

// Leaves the remaining fields at their defaults, so two items made from the same id and placement
// compare equal.
ToolbarItem bar_item(std::string id, std::uint8_t placement = 0) {
    return {.id = std::move(id), .placement = placement};
}

ToolbarItem toggle(std::string id, bool checked) {
    return {.id = std::move(id), .kind = {Kind::ToggleButton{checked}}};
}

ToolbarItem search(std::string id, std::string text, std::string placeholder, std::vector<std::string> suggestions) {
    return {.id = std::move(id), .kind = {Kind::SearchField{std::move(text), std::move(placeholder), std::move(suggestions)}}};
}

// Reduces a bar to its ids in order, for the checks where only membership and order matter.
std::vector<std::string> ids(const std::vector<ToolbarItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.id);
    return out;
}

// ---- Arranging a bar ---------------------------------------------------------------------------

TEST(ToolbarArrange, PlacementRanksSortStablyAndTheFirstOfAnIdWins) {
    // The ranks come in mixed order, and 0 and 1 occur twice, so both the ranking and the
    // stability of the sort are visible. p5 is given before p4 and must stay so.
    std::vector<ToolbarItem> items{bar_item("p5", 5), bar_item("p4", 4), bar_item("p3", 3), bar_item("p0", 0),
                                   bar_item("p2", 2), bar_item("p1", 1), bar_item("q0", 0), bar_item("q1", 1)};
    EXPECT_EQ(ids(arrange_toolbar_items(items)),
              (std::vector<std::string>{"p1", "q1", "p2", "p0", "q0", "p3", "p5", "p4"}))
        << "1, 2, the default 0, 3, then 4 and 5 as equals in their given order";

    // Has to exist before the bar is arranged, or the warning would be missed.
    yat::testing::LogCapture log;
    // Given last, but placement 1 ranks before the default 0, so it sorts ahead of `early`.
    // Dropping duplicates before the sort would keep the wrong one. The quotes in the id check
    // that the log escapes them.
    ToolbarItem late = bar_item("say \"hi\"", 1);
    late.label = "second";
    ToolbarItem early = bar_item("say \"hi\"", 0);
    early.label = "first";
    const auto bar = arrange_toolbar_items({early, bar_item("x"), late});
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].label, "second") << "the first after the placement sort is shown";
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("yat_core::toolbar"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("toolbar item id \"say \\\"hi\\\"\" appears twice in one window's bar; only the first "
                            "is shown (docs/toolbars.md: ids are unique within a bar)"),
              std::string::npos)
        << lines[0];
}

// ---- The difference -------------------------------------------------------------------------------

TEST(ToolbarDiff, SendsOnlyStructureOutsideTheLongestRunThenChangedFields) {
    // Differs from the old toggle only in its image. An image counts as shape, so the case below
    // expects a removal and an insertion under the same id instead of an update.
    ToolbarItem imaged = toggle("t", false);
    imaged.image = spec::MenuImage::symbol(4);
    ToolbarItem relabelled = bar_item("b");
    relabelled.label = "B";
    relabelled.tooltip = "tip";
    ToolbarItem disabled = bar_item("b");
    disabled.enabled = false;
    // An action is shape as well: going from none to one replaces the item, even though its id and
    // label stay the same.
    ToolbarItem with_action = bar_item("b");
    with_action.action = 7;
    struct Case {
        const char* name;
        std::vector<ToolbarItem> old_items, new_items;
        std::vector<ToolbarChange> changes;
        std::vector<Update> updates;
    };
    // Both lists are compared in order. Removals name an id, while insertions carry the index the
    // item gets in the new bar. In "last to front", a, b and c form the longest run that keeps its
    // order, so only d is taken out and put back at 0.
    const Case cases[] = {
        {"equal bars", {bar_item("a"), bar_item("b")}, {bar_item("a"), bar_item("b")}, {}, {}},
        {"first bar", {}, {bar_item("a"), bar_item("b")}, {{Insert{bar_item("a"), 0}}, {Insert{bar_item("b"), 1}}}, {}},
        {"emptied", {bar_item("a"), bar_item("b")}, {}, {{Remove{"a"}}, {Remove{"b"}}}, {}},
        {"only checked", {toggle("t", false)}, {toggle("t", true)}, {}, {{"t", Update::SetChecked{true}}}},
        {"image changed", {toggle("t", false)}, {imaged}, {{Remove{"t"}}, {Insert{imaged, 0}}}, {}},
        {"last to front",
         {bar_item("a"), bar_item("b"), bar_item("c"), bar_item("d")},
         {bar_item("d"), bar_item("a"), bar_item("b"), bar_item("c")},
         {{Remove{"d"}}, {Insert{bar_item("d"), 0}}},
         {}},
        {"label and tooltip, then enabled",
         {bar_item("b")},
         {[&] {
             // Three fields change but two updates are expected: label and tooltip travel together
             // in one SetLabel, and SetEnabled follows it.
             ToolbarItem both = relabelled;
             both.enabled = false;
             return both;
         }()},
         {},
         {{"b", Update::SetLabel{"B", "tip"}}, {"b", Update::SetEnabled{false}}}},
        {"a tooltip alone sends the label along", {relabelled}, {[&] {
             // Only the tooltip is cleared. SetLabel carries both values, so the unchanged label
             // "B" has to be sent again or it would be lost.
             ToolbarItem i = relabelled;
             i.tooltip.reset();
             return i;
         }()},
         {},
         {{"b", Update::SetLabel{"B", std::nullopt}}}},
        {"enabled only", {bar_item("b")}, {disabled}, {}, {{"b", Update::SetEnabled{false}}}},
        {"search fields: text, suggestions, placeholder",
         {search("s", "a", "p", {"x"})},
         {search("s", "b", "q", {"x", "y"})},
         {},
         {{"s", Update::SetText{"b"}}, {"s", Update::SetSuggestions{{"x", "y"}}}, {"s", Update::SetPlaceholder{"q"}}}},
        {"gaining an action changes the shape", {bar_item("b")}, {with_action},
         {{Remove{"b"}}, {Insert{with_action, 0}}}, {}},
        {"insert between kept items",
         {bar_item("a"), bar_item("c")},
         {bar_item("a"), bar_item("b"), bar_item("c")},
         {{Insert{bar_item("b"), 1}}},
         {}},
    };
    for (const Case& c : cases) {
        const ToolbarDiff diff = diff_toolbar(c.old_items, c.new_items);
        EXPECT_EQ(diff.changes, c.changes) << c.name;
        EXPECT_EQ(diff.updates, c.updates) << c.name;
    }
}

TEST(ToolbarDiff, SegmentsAreShapeTheSelectionIsState) {
    ToolbarItem first{.id = "s", .kind = {Kind::Segmented{{{"One", {}}, {"Two", {}}}, 0}}};
    ToolbarItem second = first;
    // Only the selected index differs now. The bar keeps its item and receives a single
    // SetSelected.
    std::get<Kind::Segmented>(second.kind.value).selected = 1;
    EXPECT_TRUE(same_toolbar_shape(first, second));
    EXPECT_EQ(diff_toolbar(std::vector{first}, std::vector{second}).updates,
              (std::vector<Update>{{"s", Update::SetSelected{1}}}));
    // Changing the label of a segment, unlike changing the selection, makes the shapes differ.
    std::get<Kind::Segmented>(second.kind.value).segments[1].label = "2";
    EXPECT_FALSE(same_toolbar_shape(first, second));
}

// Removals, then insertions, then updates, applied to the old bar as the native bar
// applies them.
std::vector<ToolbarItem> apply(std::vector<ToolbarItem> bar, const ToolbarDiff& diff) {
    // The changes run strictly in the given order, because each insertion index assumes that all
    // removals and the earlier insertions are already done.
    for (const ToolbarChange& change : diff.changes) {
        if (const auto* remove = std::get_if<Remove>(&change.value)) {
            const auto it = std::ranges::find(bar, remove->id, &ToolbarItem::id);
            // RC_ASSERT reports a failure by throwing to RapidCheck, so this helper belongs inside
            // a property. Removing an id that is not in the bar fails the case.
            RC_ASSERT(it != bar.end());
            bar.erase(it);
        } else {
            const auto& insert = std::get<Insert>(change.value);
            // A position equal to the size is allowed and appends; anything larger would point
            // past the end.
            RC_ASSERT(insert.position <= bar.size());
            bar.insert(bar.begin() + insert.position, insert.item);
        }
    }
    // Updates come last, as they address items by id in the finished bar. An update that is not
    // accepted fails the case.
    for (const Update& update : diff.updates) RC_ASSERT(spec::apply_toolbar_item_update(update, bar));
    return bar;
}

// A bar of distinct ids from a small alphabet, each a button, a toggle or a
// search field with a little shape and state.
std::vector<ToolbarItem> bar_from(const std::vector<std::uint32_t>& raw) {
    std::vector<ToolbarItem> bar;
    // Reads each field from different bits of one number. For example, 1297 gives id "h" (1297 %
    // 10 = 7), label "on" (81 is odd), enabled (40 is even), an image (20 % 4 = 0), and a search
    // field (5 % 3 = 2) with text "t" (1 is odd).
    for (std::uint32_t r : raw) {
        std::string id(1, static_cast<char>('a' + r % 10));
        // A repeated id is skipped, so a bar has at most ten items. Distinct ids are a
        // precondition here, since `apply` finds items by id alone.
        if (std::ranges::find(bar, id, &ToolbarItem::id) != bar.end()) continue;
        ToolbarItem i{.id = id, .label = (r >> 4) % 2 ? "on" : "", .enabled = (r >> 5) % 2 == 0};
        if ((r >> 6) % 4 == 0) i.image = spec::MenuImage::symbol(1);
        // Zero falls to the default branch and leaves the kind the item was created with.
        switch ((r >> 8) % 3) {
            case 1: i.kind.value = Kind::ToggleButton{(r >> 10) % 2 == 1}; break;
            case 2: i.kind.value = Kind::SearchField{(r >> 10) % 2 ? "t" : "", "", {}}; break;
            default: break;
        }
        bar.push_back(std::move(i));
    }
    return bar;
}

TEST(ToolbarDiff, RemovalsThenInsertionsGiveTheNewBarAndKeptItemsStay) {
    rc::detail::TestParams params;
    // A fixed seed makes each run try the same 500 pairs of bars, so a failure can be repeated.
    params.seed = 0x7A5E'2026;
    params.maxSuccess = 500;
    rc::detail::TestMetadata metadata;
    metadata.id = "ToolbarDiff/RemovalsThenInsertions";
    // Checking the property directly returns its result, which can then be turned into an ordinary
    // GoogleTest failure.
    const auto result = rc::detail::checkProperty(
        rc::detail::toProperty([](const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after) {
            // Both bars draw their ids from the same ten letters, so random pairs often share
            // items. That exercises keeping, moving and replacing as well as plain insertion.
            const auto old_bar = bar_from(before), new_bar = bar_from(after);
            const ToolbarDiff diff = diff_toolbar(old_bar, new_bar);
            // Compares whole items, so a wrong order and a missed field update both fail here.
            RC_ASSERT(apply(old_bar, diff) == new_bar);
            std::vector<std::string> inserted, removed;
            for (const ToolbarChange& change : diff.changes) {
                if (const auto* r = std::get_if<Remove>(&change.value)) removed.push_back(r->id);
                else inserted.push_back(std::get<Insert>(change.value).item.id);
            }
            // An id that is in the new bar but was not inserted must have been kept, so it may not
            // be among the removals. A replaced item is in both lists and is skipped.
            for (const ToolbarItem& i : new_bar) {
                if (std::ranges::find(inserted, i.id) != inserted.end()) continue;
                RC_ASSERT(std::ranges::find(removed, i.id) == removed.end());  // a kept item stays in place
            }
        }),
        metadata, params);
    // The printed result says why the property did not succeed, including the failing input where
    // there is one.
    if (!result.is<rc::detail::SuccessResult>()) {
        std::ostringstream message;
        rc::detail::printResultMessage(result, message);
        FAIL() << message.str();
    }
}

// ---- Queries over the tables ----------------------------------------------------------------------

ToolbarSource source(std::uint64_t order, NodeId owner, std::vector<ToolbarItem> items,
                     ToolbarPredicate visible_when = nullptr) {
    // The owner doubles as the window the source belongs to, which holds until a test gives the
    // source a window cell.
    return {std::move(items), owner, order, nullptr, std::move(visible_when), ToolbarHost::window(owner)};
}

TEST(ToolbarQueries, SourcesOfAWindow) {
    const NodeId w1{1, 1}, w2{1, 2};
    EXPECT_TRUE(scope_windows({}).empty());
    EXPECT_TRUE(scope_items_for_window({}, w1).empty());

    auto cell = std::make_shared<ToolbarWindowCell>();
    *cell->window.write() = w2;
    // The predicate captures this by reference, so changing it later alters the next query without
    // touching the sources.
    bool shown = false;
    ToolbarSources sources;
    sources[1] = source(5, w1, {bar_item("a")});
    sources[2] =
        source(9, w1, {bar_item("hidden")}, std::make_shared<const std::function<bool()>>([&] { return shown; }));
    sources[3] = source(5, w1, {bar_item("b"), bar_item("c")});
    sources[4] = source(4, w1, {bar_item("moved")});
    sources[4].window_cell = cell;
    sources[5] = source(6, w1, {});

    // One window per source, in registry order. The hidden source 2 and the empty source 5 are
    // listed too, and source 4 reports the window in its cell.
    EXPECT_EQ(scope_windows(sources), (std::vector<NodeId>{w1, w1, w1, w2, w1})) << "repeats kept";
    auto lists = scope_items_for_window(sources, w1);
    // Sources 1, 3 and 5 remain. Source 5 has no items but still yields a list, which adds nothing
    // when the lists are joined.
    ASSERT_EQ(lists.size(), 3u) << "the cell's window wins over the fixed one; a false predicate drops the source";
    EXPECT_EQ(lists[0].first, 5u);
    EXPECT_EQ(lists[1].first, 5u) << "equal order keys both contribute, in registry order";
    EXPECT_EQ(ids(concat_scope_items(lists)), (std::vector<std::string>{"a", "b", "c"}));
    shown = true;
    // The predicate is asked again on this call, so source 2 joins the other three.
    EXPECT_EQ(scope_items_for_window(sources, w1).size(), 4u);
    EXPECT_EQ(ids(concat_scope_items(scope_items_for_window(sources, w2))), (std::vector<std::string>{"moved"}));
}

TEST(ToolbarQueries, Removals) {
    const std::vector<ToolbarItem> previous{bar_item("a"), bar_item("b"), bar_item("c")};
    using Positions = std::vector<std::optional<std::size_t>>;
    EXPECT_TRUE(toolbar_removals({}, std::vector<std::size_t>{}, Positions{}).empty());
    // With no index marked as kept, each previous item is removed, in bar order.
    EXPECT_EQ(toolbar_removals(previous, std::vector<std::size_t>{}, Positions{}),
              (std::vector<ToolbarChange>{{Remove{"a"}}, {Remove{"b"}}, {Remove{"c"}}}));
    // Indices 0 and 2 are kept, so a and c survive although their positions are swapped in the new
    // bar. Only b is removed.
    EXPECT_EQ(toolbar_removals(previous, std::vector<std::size_t>{0, 2}, Positions{2, std::nullopt, 0}),
              (std::vector<ToolbarChange>{{Remove{"b"}}}));
    // The bar has three items, so 3 is one past the last valid index and panics instead of being
    // ignored.
    EXPECT_THROW(toolbar_removals(previous, std::vector<std::size_t>{3}, Positions{0, 1, 2}), Panic);
}

TEST(ToolbarQueries, PublishedBars) {
    const NodeId w1{1, 1}, w2{1, 2};
    std::vector<ToolbarBar> bars{{ToolbarHost::window(w1), {bar_item("a")}},
                                 {ToolbarHost::scope(w2), {bar_item("s")}},
                                 {ToolbarHost::window(w2), {bar_item("b"), bar_item("c")}}};
    // The node w2 has both a scope bar and a window bar; only the latter counts, so w2 is listed
    // once.
    EXPECT_EQ(published_bar_windows(bars), (std::vector<NodeId>{w1, w2}));
    // Scope bars are included here, so "s" appears between the items of the two windows, in the
    // order of the bars.
    EXPECT_EQ(ids(all_published_items(bars)), (std::vector<std::string>{"a", "s", "b", "c"}));

    // Forgetting a window that has no published bar leaves the list as it was.
    forget_published_bar(bars, NodeId{1, 9});
    EXPECT_EQ(bars.size(), 3u);
    forget_published_bar(bars, w2);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[1].host, ToolbarHost::scope(w2)) << "a scope bar with the same node stays";
}

}  // namespace
}  // namespace yat::core
