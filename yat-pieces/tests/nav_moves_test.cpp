// Reorder and regroup of sidebar rows: the edge cases as one table, the fixed
// messages, the snapshots, the list requests, and an exhaustive sweep of small
// lists checked against what a drop visibly does.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "yat/core/list/list_operations.hpp"
#include "yat/core/list/list_registry.hpp"
#include "yat/pieces/nav/nav_moves.hpp"
#include "pieces_fixture.hpp"

namespace yat::pieces {
namespace {

// "a b [s]c []d": items a..d; "[s]" opens a section with id s before c, "[]" one
// without an id before d.
RegroupSnapshot rows_of(const std::string& layout) {
    // The three vectors grow together, one entry per item, so an empty layout gives three empty
    // vectors. Tokens split on whitespace, so neither a key nor an id can contain a space.
    RegroupSnapshot out;
    std::istringstream words(layout);
    std::string word;
    while (words >> word) {
        bool starts = false;
        std::optional<std::string> id;
        if (word.front() == '[') {
            const auto close = word.find(']');
            starts = true;
            // For "[s]c" the bracket closes at index 2, so the id is "s" and the key left over is
            // "c". For "[]d" it closes at 1: the item still opens a section, but the id stays
            // nullopt.
            if (close > 1) id = word.substr(1, close - 1);
            word = word.substr(close + 1);
        }
        out.keys.push_back(word);
        out.starts.push_back(starts);
        out.section_ids.push_back(id);
    }
    return out;
}

// Answers from the map, 1 (movable) for keys it does not name; counts its calls.
struct CountingGuard {
    // In these tests 0 marks a fixed row and 2 a row sorted within its section.
    std::map<std::string, std::uint8_t> answers;
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    RowGuard guard() const {
        // The function owns a copy of the answers and shares the counter, so it stays valid after
        // a temporary CountingGuard is gone, as in CountingGuard{}.guard(). Changing `answers`
        // afterwards does not reach a guard already handed out.
        return std::make_shared<const std::function<std::uint8_t(const std::string&)>>(
            [answers = answers, calls = calls](const std::string& key) {
                ++*calls;
                auto found = answers.find(key);
                return found == answers.end() ? row_movable : found->second;
            });
    }
};

// Collects the key pairs a reorder reports. The callback holds a pointer to this object, so the
// object must stay in place and outlive every call; in return, `reorders` can be cleared between
// steps while the same callback stays in use.
struct Recorded {
    std::vector<std::pair<std::string, std::string>> reorders;
    NavReorderCallback callback() {
        return std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
            [this](const std::string& a, const std::string& b) { reorders.emplace_back(a, b); });
    }
};

// Flattens an outcome to one string so that a table row can state its expectation as text. "-"
// stands for an absent id or key, so layouts must not use "-" as a real name. After the plan and
// unchanged cases only a denial remains, and std::get would throw on anything else.
std::string describe(const RegroupOutcome& outcome) {
    if (const auto* plan = std::get_if<RegroupPlan>(&outcome))
        return "move " + plan->moved_key + " to " + plan->section_id.value_or("-") + " before " +
               plan->before_key.value_or("-");
    if (std::holds_alternative<NavMoveUnchanged>(outcome)) return "unchanged";
    return std::string(std::get<NavMoveDenied>(outcome).message);
}

// An accepted reorder reads "to <row>", a denied one reads as its bare message. The key pair is
// not part of this text, which is why the table compares the recorded callbacks separately.
std::string describe(const ReorderOutcome& outcome) {
    if (const auto* target = std::get_if<NavMoveTarget>(&outcome)) return "to " + std::to_string(target->row);
    return std::string(std::get<NavMoveDenied>(outcome).message);
}

TEST(NavMoves, TheMessagesAreTheFixedTexts) {
    using namespace nav_denial;
    // Lengths are in bytes and catch an added or dropped character; an edit that keeps the length
    // gets past them, and only the two messages spelled out below are compared in full. Rewording
    // a message means updating its number here.
    const std::pair<std::string_view, std::size_t> messages[] = {
        {reorder_fixed_or_out_of_range, 62}, {reorder_in_the_way, 61},       {regroup_header_or_out_of_range, 59},
        {regroup_target_out_of_range, 42},   {regroup_above_first_header, 49}, {regroup_fixed_or_out_of_range, 48},
        {regroup_no_section_start, 45},      {regroup_before_elsewhere, 62}, {regroup_fixed_row_holds, 46},
        {regroup_keeps_sorted_order, 56},
    };
    for (const auto& [message, length] : messages) EXPECT_EQ(message.size(), length) << message;
    EXPECT_EQ(regroup_keeps_sorted_order, "regroup denied: the row keeps its section's sorted order");
    EXPECT_EQ(reorder_in_the_way, "reorder denied: a fixed row or a section header is in the way");
}

// One table drives both checks, with `regroup` choosing which one runs. Every case builds its own
// rows, guard and recorder, so cases do not affect each other and can be reordered or added
// freely.
TEST(NavMoves, EdgeCases) {
    using namespace nav_denial;
    struct Case {
        const char* name;
        const char* layout;
        std::map<std::string, std::uint8_t> guards;
        bool regroup;
        // `from` and `to` are display rows, with headers counted. `to` is the row the item
        // occupies once it has been taken out and put back. In "[s]a b c [t]d", moving row 1 to 3
        // leaves header, b, c, a, header, d, so a ends up last in s.
        std::uint64_t from;
        std::uint64_t to;
        std::string expected;
        // Pairs of the moved key and the key at the target row, as passed to the callback. The
        // default is empty, so a case that leaves it out also asserts that nothing was reported,
        // as with a reorder onto itself.
        std::vector<std::pair<std::string, std::string>> reorders{};
    };
    const std::string in_the_way(reorder_in_the_way);
    const std::string fixed_or_oor(reorder_fixed_or_out_of_range);
    // Display rows of "[s]a b [t]c d": 0 header, 1 a, 2 b, 3 header, 4 c, 5 d.
    const Case cases[] = {
        {"reorder onto the header above", "[s]a b [t]c d", {}, false, 1, 0, in_the_way},
        {"reorder onto itself", "[s]a b [t]c d", {}, false, 2, 2, "to 2"},
        {"reorder within a section", "[s]a b [t]c d", {}, false, 1, 2, "to 2", {{"a", "b"}}},
        {"reorder of a sorted row counts as movable", "a b", {{"b", 2}}, false, 1, 0, "to 0", {{"b", "a"}}},
        {"reorder from a header", "[s]a b [t]c d", {}, false, 0, 1, fixed_or_oor},
        {"reorder across a header", "[s]a b [t]c d", {}, false, 2, 4, in_the_way},
        {"reorder across a fixed row", "a b c", {{"b", 0}}, false, 0, 2, in_the_way},
        {"reorder of a fixed row", "a b c", {{"a", 0}}, false, 0, 1, fixed_or_oor},
        {"reorder from past the end", "a b", {}, false, 2, 0, fixed_or_oor},
        {"reorder to past the end", "a b", {}, false, 0, 2, fixed_or_oor},
        {"regroup of an empty list", "", {}, true, 0, 0, std::string(regroup_header_or_out_of_range)},
        {"regroup from a header", "[s]a b", {}, true, 0, 1, std::string(regroup_header_or_out_of_range)},
        {"regroup to past the end", "[s]a b", {}, true, 1, 3, std::string(regroup_target_out_of_range)},
        {"regroup above the first header", "[s]a b [t]c", {}, true, 2, 0, std::string(regroup_above_first_header)},
        {"regroup into the headless leading group", "x [s]a b", {}, true, 3, 0, "move b to - before x"},
        {"first item after the last of its section", "[s]a b c [t]d", {}, true, 1, 3, "move a to s before -"},
        {"above the next header: end of the section above", "[s]a b [t]c d", {}, true, 5, 3, "move d to s before -"},
        {"into a section without an id", "[s]a []c d", {}, true, 1, 3, "move a to - before d"},
        {"sorted row into another section", "[s]a b [t]c d", {{"b", 2}}, true, 2, 4, "move b to t before d"},
        {"sorted row within its section", "[s]a b c [t]d", {{"c", 2}}, true, 3, 1,
         std::string(regroup_keeps_sorted_order)},
        {"sorted row where it was", "[s]a b [t]c", {{"b", 2}}, true, 2, 2, std::string(regroup_keeps_sorted_order)},
        {"movable row where it was", "[s]a b [t]c", {}, true, 2, 2, "unchanged"},
        {"a fixed row holds the target section", "[s]a [t]d e f", {{"f", 0}}, true, 1, 3,
         std::string(regroup_fixed_row_holds)},
        {"a fixed row holds its own section too", "[t]d e f", {{"f", 0}}, true, 1, 2,
         std::string(regroup_fixed_row_holds)},
        {"a fixed row never regroups", "[s]a [t]c", {{"a", 0}}, true, 1, 3,
         std::string(regroup_fixed_or_out_of_range)},
        {"last of a section to its own end", "[s]a b [t]c", {}, true, 2, 2, "unchanged"},
        {"last of a section to the end of another", "[s]a b [t]c", {}, true, 2, 4, "move b to t before -"},
    };
    // The case name is attached to both expectations because the loop would otherwise not show
    // which entry failed. EXPECT rather than ASSERT lets the remaining cases run after a failure.
    for (const Case& c : cases) {
        const RegroupSnapshot rows = rows_of(c.layout);
        CountingGuard guard{c.guards};
        Recorded recorded;
        std::string got;
        if (c.regroup) {
            got = describe(nav_regroup_check(rows, guard.guard(), c.from, c.to));
        } else {
            got = describe(nav_reorder_check(rows.keys, rows.starts, guard.guard(), recorded.callback(), c.from, c.to));
        }
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(recorded.reorders, c.reorders) << c.name;
    }
}

// Exercises the validation step directly, where positions count items and not display rows.
// `start` must be the first item of the target section: 0 for the leading group without a header,
// 1 for s, 3 for t. `before` must be another item of that section, and nullopt means its end.
TEST(NavMoves, ValidationInItemIndices) {
    using namespace nav_denial;
    const RegroupSnapshot rows = rows_of("x [s]a b [t]c d");  // items 0 x, 1 a, 2 b, 3 c, 4 d
    struct Case {
        std::uint64_t moved, start;
        std::optional<std::uint64_t> before;
        std::string expected;
    };
    // Item 2 is b, in the middle of s, so it cannot name a section. In {0, 1, 3} the item to land
    // before, c, belongs to t and not s; in {1, 1, 1} it is the moved row itself. Both get the
    // same denial. {1, 1, 2} puts a before b, where it already is.
    const Case cases[] = {
        {5, 0, std::nullopt, std::string(regroup_fixed_or_out_of_range)},
        {0, 2, std::nullopt, std::string(regroup_no_section_start)},
        {0, 5, std::nullopt, std::string(regroup_no_section_start)},
        {0, 1, 3, std::string(regroup_before_elsewhere)},
        {1, 1, 1, std::string(regroup_before_elsewhere)},
        {1, 1, 2, "unchanged"},
        {0, 0, std::nullopt, "unchanged"},
        {4, 0, 0, "move d to - before x"},
        {0, 3, 4, "move x to t before d"},
    };
    CountingGuard guard;
    for (const Case& c : cases)
        EXPECT_EQ(describe(nav_regroup_validate(rows, guard.guard(), c.moved, c.start, c.before)), c.expected)
            << c.moved << " " << c.start;
    // Flags missing past the end of `starts` open no section: a, b, c, d are one section.
    RegroupSnapshot short_starts = rows;
    // Only the flags of x and a remain, so s now runs from a to the end of the list. Item d is
    // therefore already last in s, and x sent to the end of s lands after d.
    short_starts.starts.resize(2);
    short_starts.section_ids.resize(2);
    EXPECT_EQ(describe(nav_regroup_validate(short_starts, guard.guard(), 4, 1, std::nullopt)), "unchanged");
    EXPECT_EQ(describe(nav_regroup_validate(short_starts, guard.guard(), 0, 1, std::nullopt)), "move x to s before -");
}

TEST(NavMoves, SnapshotsFromColumnsAndFromEntries) {
    NavColumns columns;
    columns.keys = {"a", "b", "c"};
    columns.header_titles = {std::nullopt, "S", std::nullopt};
    columns.section_ids = {std::nullopt, "s", std::nullopt};
    const RegroupSnapshot from_columns = nav_snapshot(columns);
    EXPECT_EQ(from_columns.keys, columns.keys);
    EXPECT_EQ(from_columns.starts, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(from_columns.section_ids, columns.section_ids);

    // The header helper has to set the kind, while the item helper leaves it at its default.
    // Passing nullopt makes a header that opens a section without an id.
    auto header = [](std::optional<std::string> id) {
        SidebarEntry e;
        e.kind = SidebarEntryKind::header;
        e.section_id = std::move(id);
        return e;
    };
    auto item = [](std::string id) {
        SidebarEntry e;
        e.item_id = std::move(id);
        return e;
    };
    // A second header before any item replaces the first; a trailing one is dropped.
    const std::vector<SidebarEntry> entries{item("x"), header("s"), header("t"), item("a"), item("b"),
                                            header(std::nullopt), item("c"), header("u")};
    // Headers do not become rows; each one is carried by the next item. Here a takes t, c takes
    // the header without an id, and u has no item after it to attach to.
    const RegroupSnapshot from_entries = nav_split_snapshot(entries);
    EXPECT_EQ(from_entries.keys, (std::vector<std::string>{"x", "a", "b", "c"}));
    EXPECT_EQ(from_entries.starts, (std::vector<bool>{false, true, false, true}));
    // The last two ids are both nullopt for different reasons: b opens no section, while c opens
    // one that has no id. Only `starts` tells them apart, so the two vectors have to be read
    // together.
    EXPECT_EQ(from_entries.section_ids,
              (std::vector<std::optional<std::string>>{std::nullopt, "t", std::nullopt, std::nullopt}));
}

class NavMovesTest : public testing::PiecesTest {};

// Drives both request handlers through the core list call, to show that an accepted move comes
// back as its target row and a denied one as an error carrying the fixed message.
TEST_F(NavMovesTest, ListRequestsAnswerThroughTheCoresReorder) {
    run([&](auto&) {
        start();
        std::vector<NavEntry> items;
        items.emplace_back(NavItem("a", std::string("A")).with_section("s", std::string("S")));
        items.emplace_back(NavItem("b", std::string("B")));
        items.emplace_back(NavItemsClosure([] {
            std::vector<NavItem> out;
            out.push_back(NavItem("c", std::string("C")).with_section("t", std::string("T")));
            return out;
        }));
        // The closure's item is counted like the others. The display rows are 0 header s, 1 a, 2
        // b, 3 header t, 4 c.
        const auto rows = make_nav_rows(std::move(items));
        CountingGuard guard{{{"b", 0}}};
        Recorded recorded;
        std::vector<RegroupPlan> plans;
        auto on_regroup = std::make_shared<const std::function<void(const RegroupPlan&)>>(
            [&](const RegroupPlan& plan) { plans.push_back(plan); });

        const NodeId list = tree->main_root();
        core::register_reorder_handler(list, nav_reorder_request(rows, guard.guard(), recorded.callback()));
        // Row 2 is the fixed b, so a cannot take its place. The next call leaves c on its own row,
        // which succeeds but reports no pair, so `reorders` is still empty afterwards.
        EXPECT_EQ(core::reorder_list_row(list, 1, 2).error(), std::string(nav_denial::reorder_in_the_way));
        EXPECT_EQ(core::reorder_list_row(list, 4, 4), 4u);
        EXPECT_TRUE(recorded.reorders.empty());

        // From here on the regroup handler answers for the same node: moving row 4 to 2 crosses a
        // header, which the reorder check denies. The fresh guard matters too, because with b
        // fixed nothing could enter s.
        core::register_reorder_handler(list, nav_regroup_request(rows, CountingGuard{}.guard(), on_regroup));
        EXPECT_EQ(core::reorder_list_row(list, 4, 2), 2u);  // c lands in s before b
        EXPECT_EQ(core::reorder_list_row(list, 1, 1), 1u);  // unchanged: no plan
        EXPECT_EQ(core::reorder_list_row(list, 4, 0).error(), std::string(nav_denial::regroup_above_first_header));
        ASSERT_EQ(plans.size(), 1u);
        EXPECT_EQ(plans[0], (RegroupPlan{"c", "s", "b"}));
    });
}

// The native path takes item indices and the split view's sidebar takes entry indices that count
// headers. Both are fed the same four items, so the one drop of d into s before b must give the
// same plan either way.
TEST_F(NavMovesTest, NativeEventsAndTheSplitViewsSidebarUseTheSameChecks) {
    run([&](auto&) {
        start();
        std::vector<NavEntry> items;
        items.emplace_back(NavItem("a", std::string("A")).with_section("s", std::string("S")));
        items.emplace_back(NavItem("b", std::string("B")));
        items.emplace_back(NavItem("c", std::string("C")));
        items.emplace_back(NavItem("d", std::string("D")).with_section("t", std::string("T")));
        const auto rows = make_nav_rows(std::move(items));
        const RowGuard guard = CountingGuard{{{"b", 0}}}.guard();
        Recorded recorded;
        std::vector<RegroupPlan> plans;
        auto on_regroup = std::make_shared<const std::function<void(const RegroupPlan&)>>(
            [&](const RegroupPlan& plan) { plans.push_back(plan); });

        // Only the two end rows are asked on the native path.
        nav_native_reorder(*rows, guard, recorded.callback(), 0, 2);
        // Item 1 is the fixed b, and index 4 is past the last of the four items. Neither call
        // reports anything, so the pair from the first call, a onto c across b, is the only one
        // recorded.
        nav_native_reorder(*rows, guard, recorded.callback(), 0, 1);
        nav_native_reorder(*rows, guard, recorded.callback(), 0, 4);
        EXPECT_EQ(recorded.reorders, (std::vector<std::pair<std::string, std::string>>{{"a", "c"}}));

        const RowGuard movable = CountingGuard{}.guard();
        // The arguments after the callback are the moved item, the first item of the target
        // section, and the item to land before. Only this first call yields a plan; the two after
        // it must leave `plans` alone.
        nav_native_regroup(*rows, movable, on_regroup, 3, 0, 1);  // d into s before b
        nav_native_regroup(*rows, movable, on_regroup, 2, 0, std::nullopt);  // c already last: no change
        nav_native_regroup(*rows, guard, on_regroup, 3, 0, 1);  // b holds s: denied
        ASSERT_EQ(plans.size(), 1u);
        EXPECT_EQ(plans[0], (RegroupPlan{"d", "s", "b"}));

        // Entries: 0 header:s, 1 a, 2 b, 3 c, 4 header:t, 5 d.
        const auto entries = nav_sidebar_entries(nav_flatten_rows(*rows));
        const struct {
            std::uint64_t from, to;
            bool denied;
        } reorders[] = {{1, 1, false}, {2, 3, true}, {1, 0, true}, {3, 5, true}, {5, 6, true}, {5, 5, false}};
        // With b fixed, 2->3 starts on the fixed row, 1->0 lands on a header, 3->5 crosses one and
        // 5->6 runs past the end. Staying put on a movable row is not denied.
        for (const auto& c : reorders)
            EXPECT_EQ(nav_entries_reorder_denied(entries, guard, c.from, c.to), c.denied) << c.from << "->" << c.to;
        recorded.reorders.clear();
        // This call takes no guard and reports a onto c even though the fixed b lies between; the
        // denial predicate above is what consults the guard. Entry 4 is a header with no item key,
        // so the second call reports nothing.
        nav_entries_reorder(entries, recorded.callback(), 1, 3);
        nav_entries_reorder(entries, recorded.callback(), 1, 4);
        EXPECT_EQ(recorded.reorders, (std::vector<std::pair<std::string, std::string>>{{"a", "c"}}));

        plans.clear();
        // The result is true when the drop is denied. With a null callback the same function only
        // answers the question, and with a callback it also delivers the plan, so the three calls
        // here leave exactly one plan.
        EXPECT_TRUE(nav_entries_regroup(entries, guard, on_regroup, 5, 2));  // b holds s
        EXPECT_FALSE(nav_entries_regroup(entries, movable, nullptr, 5, 2)) << "the predicate calls no one";
        EXPECT_FALSE(nav_entries_regroup(entries, movable, on_regroup, 5, 2));
        ASSERT_EQ(plans.size(), 1u);
        EXPECT_EQ(plans[0], (RegroupPlan{"d", "s", "b"}));
    });
}

// ---- The sweep ------------------------------------------------------------------------------

// What a drop visibly does: the items in order, each with the number of headers
// above it (its section), after taking display row `from` out and putting it back
// at `to`.
std::vector<std::pair<std::uint64_t, int>> visible_after(const RegroupSnapshot& rows, std::uint64_t from,
                                                         std::uint64_t to) {
    // Both indices must be valid display rows. For "[s]a b" the list is -1, 0, 1. Moving row 2 to
    // 1 gives -1, 1, 0, so b and a both have one header above them; moving it to 0 gives 1, -1, 0,
    // so b has none.
    std::vector<std::int64_t> display;  // -1 header, else the item
    for (std::size_t i = 0; i < rows.keys.size(); ++i) {
        if (rows.starts[i]) display.push_back(-1);
        display.push_back(static_cast<std::int64_t>(i));
    }
    const std::int64_t moved = display[from];
    // The erase comes before the insert, so `to` is the row's final position in both directions.
    // Inserting first would shift downward moves by one.
    display.erase(display.begin() + static_cast<std::ptrdiff_t>(from));
    display.insert(display.begin() + static_cast<std::ptrdiff_t>(to), moved);
    std::vector<std::pair<std::uint64_t, int>> out;
    int headers = 0;
    for (std::int64_t row : display) {
        if (row < 0)
            ++headers;
        else
            out.emplace_back(static_cast<std::uint64_t>(row), headers);
    }
    return out;
}

// Tries every header layout and every guard answer for lists of up to five items, with every pair
// of rows. For five items that is 32 layouts times 243 guard patterns. Accepted moves are compared
// with a model that simply moves the row, so the expectations do not depend on how the checks
// work.
TEST(NavMoves, ExhaustiveSweepOfSmallLists) {
    const std::set<std::string_view> reorder_messages{nav_denial::reorder_fixed_or_out_of_range,
                                                      nav_denial::reorder_in_the_way};
    for (std::size_t n = 0; n <= 5; ++n) {
        std::size_t guard_patterns = 1;
        for (std::size_t i = 0; i < n; ++i) guard_patterns *= 3;
        // Bit i of the mask puts a header before item i. With n at 0 the loop still runs once,
        // which covers the empty list.
        for (std::uint32_t headers = 0; headers < (1u << n); ++headers) {
            RegroupSnapshot rows;
            for (std::size_t i = 0; i < n; ++i) {
                rows.keys.push_back("k" + std::to_string(i));
                rows.starts.push_back((headers >> i) & 1u);
                rows.section_ids.push_back(rows.starts.back() ? std::optional<std::string>("s" + std::to_string(i))
                                                              : std::nullopt);
            }
            std::vector<std::int64_t> display;  // -1 header, else the item
            for (std::size_t i = 0; i < n; ++i) {
                if (rows.starts[i]) display.push_back(-1);
                display.push_back(static_cast<std::int64_t>(i));
            }
            const std::uint64_t d = display.size();
            for (std::size_t pattern = 0; pattern < guard_patterns; ++pattern) {
                std::vector<std::uint8_t> answer(n);
                // Reads the pattern as base-3 digits, lowest first, one guard answer per item.
                // With two items, pattern 5 gives 2 for k0 and 1 for k1.
                for (std::size_t i = 0, p = pattern; i < n; ++i, p /= 3) answer[i] = static_cast<std::uint8_t>(p % 3);
                // Keys are "k" plus the item index, so the guard parses the index back. `at`
                // throws if a check ever asks about a key that is not in the list.
                auto guard = std::make_shared<const std::function<std::uint8_t(const std::string&)>>(
                    [&answer](const std::string& key) { return answer.at(std::stoul(key.substr(1))); });
                // The two extra values go past the last row, so out-of-range sources and targets
                // are tried as well, including for an empty list.
                for (std::uint64_t from = 0; from < d + 2; ++from)
                    for (std::uint64_t to = 0; to < d + 2; ++to) {
                        const std::string where = "n " + std::to_string(n) + " headers " + std::to_string(headers) +
                                                  " guards " + std::to_string(pattern) + " " + std::to_string(from) +
                                                  "->" + std::to_string(to);
                        // Reorder: never across a header or a fixed row; a callback only for two rows.
                        int callbacks = 0;
                        auto on_reorder = std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
                            [&](const std::string& a, const std::string&) {
                                ++callbacks;
                                // The first key must be the moved row's. A failure here returns
                                // from the callback only, and the move's other checks still run.
                                ASSERT_EQ(a, rows.keys[display[from]]) << where;
                            });
                        const ReorderOutcome reorder = nav_reorder_check(rows.keys, rows.starts, guard, on_reorder, from, to);
                        if (const auto* target = std::get_if<NavMoveTarget>(&reorder)) {
                            ASSERT_EQ(target->row, to) << where;
                            // Both ends are included, so the moved row itself must not be fixed,
                            // even when it stays where it is.
                            for (std::uint64_t r = std::min(from, to); r <= std::max(from, to); ++r) {
                                ASSERT_GE(display[r], 0) << where;
                                ASSERT_NE(answer[display[r]], row_fixed) << where;
                            }
                            ASSERT_EQ(callbacks, from != to ? 1 : 0) << where;
                        } else {
                            ASSERT_EQ(callbacks, 0) << where;
                            ASSERT_TRUE(reorder_messages.contains(std::get<NavMoveDenied>(reorder).message)) << where;
                        }

                        // Regroup: against what the drop visibly does.
                        const RegroupOutcome regroup = nav_regroup_check(rows, guard, from, to);
                        // Which regroups must be denied, and with what message, is pinned by the
                        // tables above. From here on the sweep checks what an accepted regroup
                        // promises.
                        if (std::holds_alternative<NavMoveDenied>(regroup)) continue;
                        ASSERT_LT(from, d) << where;
                        ASSERT_LT(to, d) << where;
                        const std::uint64_t moved = static_cast<std::uint64_t>(display[from]);
                        ASSERT_NE(answer[moved], row_fixed) << where;
                        // Putting the row back where it was gives the list in item order, so
                        // `before` can be indexed by item number. `after` cannot, hence the search
                        // for the moved item.
                        const auto before = visible_after(rows, from, from);
                        const auto after = visible_after(rows, from, to);
                        std::size_t at = 0;
                        while (after[at].first != moved) ++at;
                        const bool same_section = after[at].second == before[moved].second;
                        if (std::holds_alternative<NavMoveUnchanged>(regroup)) {
                            // Any other target row passes the item over another item, which
                            // changes the order, or over a header, which changes its header count.
                            // Equality therefore means the row really stayed put.
                            ASSERT_EQ(after, before) << where << ": unchanged only when nothing moves";
                            continue;
                        }
                        const RegroupPlan& plan = std::get<RegroupPlan>(regroup);
                        ASSERT_EQ(plan.moved_key, rows.keys[moved]) << where;
                        ASSERT_NE(after, before) << where;
                        if (answer[moved] == row_sorted_in_section) {
                            // A sorted row has no free place within its own section, so the only
                            // plan it can get leads to another one.
                            ASSERT_FALSE(same_section) << where;
                        }
                        // The plan names the row visibly after it in the same section, else none.
                        std::optional<std::string> next;
                        if (at + 1 < after.size() && after[at + 1].second == after[at].second)
                            next = rows.keys[after[at + 1].first];
                        ASSERT_EQ(plan.before_key, next) << where;
                        // And the section it visibly lands in, by its header's id.
                        std::optional<std::string> landing;
                        int seen = 0;
                        // Finds the header whose running count equals the number above the landed
                        // item. With headers before k0 and k2, an item with two above it lands in
                        // "s2". Ids come from the original rows because a header stays put when
                        // its first item leaves. With no header above, the loop is skipped and the
                        // id stays nullopt.
                        for (std::size_t i = 0; i < n && after[at].second > 0; ++i)
                            if (rows.starts[i] && ++seen == after[at].second) landing = rows.section_ids[i];
                        ASSERT_EQ(plan.section_id, landing) << where;
                    }
            }
        }
    }
}

}  // namespace
}  // namespace yat::pieces
