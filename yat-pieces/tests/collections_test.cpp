// Collections and orders over rows, ids and groups: the order and the skips of each
// operation, row ids, guard flags, `take_in_order`'s refusal, depth order over a
// map-backed tree model with parent cycles, and the settings groups' order.
#include <cctype>
#include <cstdint>
#include <tuple>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "yat/base/siphash.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/pieces/structure/collections.hpp"
#include "yat/testing/env_guard.hpp"
#include "pieces_fixture.hpp"

namespace yat::pieces {
namespace {

using Texts = std::vector<std::string>;
using Positions = std::vector<std::size_t>;

// A repeated `key` and an absent `value` are both valid rows: the tests use them for equal ids and
// for rows that get skipped.
struct Row {
    std::string key;
    std::optional<int> value;
};

// A row id depends on the key alone, not on the row's position or its other fields, so the two "a"
// rows share an id although their values are 1 and 3. Code that needs distinct ids must supply
// distinct keys.
TEST(Collections, RowIdsAreTheFixedKeyHashes) {
    const std::vector<Row> rows = {{"a", 1}, {"b", 2}, {"a", 3}};
    const auto ids = collect_row_key_hashes(rows, &Row::key);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], ids[2]) << "equal keys, equal ids";
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(ids[1], hash_str_default("b"));
    const std::vector<std::uint64_t> numbers = {7, 9};
    // Number keys and text keys go through different hashes, so 7 and "7" are different ids.
    // Changing a key's type therefore changes the id of the row.
    EXPECT_EQ(collect_row_key_hashes(numbers, [](std::uint64_t n) { return n; }),
              (std::vector<std::uint64_t>{hash_u64_default(7), hash_u64_default(9)}));
    EXPECT_NE(hash_u64_default(7), hash_str_default("7"));

    // The end is exclusive: 2 to 5 asks for indices 2, 3 and 4, giving 20, 30 and 40.
    EXPECT_EQ(collect_ids_by_index(2, 5, [](std::uint64_t i) { return i * 10; }),
              (std::vector<std::uint64_t>{20, 30, 40}));
    EXPECT_TRUE(collect_ids_by_index(5, 2, [](std::uint64_t i) { return i; }).empty()) << "end below start";
    EXPECT_TRUE(collect_ids_by_index(3, 3, [](std::uint64_t i) { return i; }).empty());

    // The list sets the order and the set only filters: 4 and 2 stay in list order, 1 and 9 drop
    // out, and the set's 5 adds nothing because the list lacks it.
    const std::vector<std::uint64_t> a = {4, 1, 9, 2};
    EXPECT_EQ(collect_ids(a, std::set<std::uint64_t>{2, 4, 5}), (std::vector<std::uint64_t>{4, 2}));
}

TEST(Collections, ValuesAtReportedRows) {
    Guarded<std::vector<Row>> store(std::vector<Row>{{"a", 10}, {"b", std::nullopt}, {"c", 30}});
    auto value_of = [](const Row& row) { return row.value; };
    struct Case {
        const char* name;
        std::vector<std::int64_t> indices;
        std::vector<int> expected;
    };
    // Results follow the order of the reported indices, and a skipped index leaves no gap. With
    // {3, 0} the only result is 10, so a result's position can't be matched back to the index
    // list.
    const std::vector<Case> cases = {
        {"in order", {0, 2}, {10, 30}},
        {"descending order is kept", {2, 0}, {30, 10}},
        {"an index equal to the count is skipped", {3, 0}, {10}},
        {"a row without a value is skipped", {1, 2}, {30}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(collect_row_values_at(c.indices, store, value_of), c.expected) << c.name;

    // The store is borrowed per row: a writer holding it stops the read.
    auto writing = store.write();
    // `writing` has to be a named variable that lives past this line. As a temporary it would end
    // with its own statement, and the read would find the store free.
    EXPECT_THROW(collect_row_values_at(std::vector<int>{0}, store, value_of), Panic);
}

TEST(Collections, LabelsAndPositions) {
    const std::map<std::uint64_t, std::string> model = {{1, "Inbox"}, {2, "Work"}, {3, "Home"}};
    // An id that the model lacks gives no label, which is how the removed row 8 is told apart from
    // a row with an empty label.
    auto label_of = [&](std::uint64_t id) -> std::optional<std::string> {
        auto it = model.find(id);
        return it == model.end() ? std::nullopt : std::optional(it->second);
    };
    const std::vector<std::uint64_t> ids = {3, 8, 1, 2};
    // Labels come in the order of `ids`, not in the map's key order, and 8 disappears without a
    // placeholder.
    EXPECT_EQ(collect_labels(ids, label_of), (Texts{"Home", "Inbox", "Work"}));
    // The predicate names what to leave out: id 1 goes although it has a label, and 8 still goes
    // because it has none.
    EXPECT_EQ(collect_labels_unless(ids, [](std::uint64_t id) { return id == 1; }, label_of), (Texts{"Home", "Work"}));

    const std::vector<std::pair<std::uint64_t, std::string>> entries = {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}};
    // The result holds positions in `entries`, not ids. Id 1 is not in the set and id 3 is
    // rejected by the predicate, which excludes on true; ids 2 and 4 remain, at positions 1 and 3.
    EXPECT_EQ(collect_ids_where(entries, std::set<std::uint64_t>{2, 3, 4}, [](std::uint64_t id) { return id == 3; }),
              (Positions{1, 3}));

    const Texts items = {"item:a", "item:b", "item:c"};
    auto id_of = [](const std::string& item) -> const std::string& { return item; };
    // Positions follow the wanted ids, not the items: "item:c" is at 2, "item:x" is skipped, and
    // "item:a" is at 0.
    EXPECT_EQ(collect_positions_of_ids(Texts{"item:c", "item:x", "item:a"}, items, id_of), (Positions{2, 0}));

    const std::vector<int> before = {1, 2, 3, 4}, after = {1, 5, 3, 6};
    // Both lists are compared index by index: 2 against 5 at index 1, and 4 against 6 at index 3.
    EXPECT_EQ(collect_changed_rows(0, 4, before, after, std::not_equal_to<>{}), (Positions{1, 3}));
    // Positions count from the start of the lists, not from the range's start, so the change is
    // reported as 3 and not as 1.
    EXPECT_EQ(collect_changed_rows(2, 4, before, after, std::not_equal_to<>{}), (Positions{3}));
    EXPECT_EQ(collect_indices_except(0, 4, 2), (Positions{0, 1, 3}));
    // An excluded index outside the range removes nothing.
    EXPECT_EQ(collect_indices_except(1, 3, 7), (Positions{1, 2}));
}

TEST(Collections, GuardFlags) {
    const Texts keys = {"fixed", "movable", "sorted"};
    // A numeric guard answers 0 for neither flag, 1 for movable and 2 for movable and sorted.
    auto tristate = [](const std::string& key) -> std::uint8_t { return key == "fixed" ? 0 : key == "movable" ? 1 : 2; };
    const RowGuardFlags three = guard_row_flags(keys, tristate);
    EXPECT_EQ(three.movable, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(three.sorted, (std::vector<bool>{false, false, true})) << "2 sets both flags";

    // The guard's return type selects the form. With `bool` the sorted list is empty rather than
    // filled with false, so it must not be indexed by row.
    const RowGuardFlags yes_no = guard_row_flags(keys, [](const std::string& key) { return key != "fixed"; });
    EXPECT_EQ(yes_no.movable, (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(yes_no.sorted.empty()) << "a yes/no guard gives no sorted flags";
}

TEST(Collections, TakeInOrderAndMappings) {
    std::vector<std::optional<std::string>> slots = {"a", "b", "c"};
    // Each index names the slot to take next: slot 2 gives "c", slot 0 gives "a", slot 1 gives
    // "b". The values leave their slots, so the same list can't be taken twice.
    EXPECT_EQ(take_in_order(std::vector<std::size_t>{2, 0, 1}, slots), (Texts{"c", "a", "b"}));
    for (const auto& slot : slots) EXPECT_FALSE(slot);

    struct Refusal {
        const char* name;
        std::vector<std::size_t> indices;
    };
    for (const Refusal& r : {Refusal{"repeated", {1, 1}}, Refusal{"past the end", {3}}}) {
        // Each row gets new slots, so whatever a refused call has already taken can't affect the
        // next row. The index 3 equals the slot count and is the first one out of range.
        std::vector<std::optional<std::string>> fresh = {"a", "b", "c"};
        EXPECT_THROW(take_in_order(r.indices, fresh), Panic) << r.name;
    }

    const std::vector<std::optional<std::string>> texts = {"x", std::nullopt, ""};
    // An absent text becomes an empty string, which keeps the result as long as the input.
    // Afterwards it can't be told from a text that was empty.
    EXPECT_EQ(collect_opt_strings(texts), (Texts{"x", "", ""}));
    EXPECT_EQ(collect_mapped_rows(std::vector<int>{1, 2, 3}, [](int n) { return std::to_string(n * n); }),
              (Texts{"1", "4", "9"}));
}

// A map-backed tree model: child -> parent.
struct TreeModel {
    std::map<std::string, std::string> parents;
    // Counts every lookup, including those that find no parent, so that the depth test can bound
    // the length of the walks.
    std::size_t asked = 0;
    // A top-level key and an unknown key both answer with nothing. Cycles and self-parents are
    // returned as stored, so ending the walk is left to the caller.
    std::optional<std::string> parent_of(const std::string& key) {
        ++asked;
        auto it = parents.find(key);
        if (it == parents.end()) return std::nullopt;
        return it->second;
    }
};

TEST(Collections, LookUpsByKey) {
    using Entry = std::tuple<std::string, int, int>;
    const auto key_of = [](const Entry& e) -> const std::string& { return std::get<0>(e); };
    const std::vector<Entry> entries = {{"a", 1, 0}, {"b", 2, 0}, {"a", 3, 0}, {"ab", 4, 0}};

    // Keys are compared whole: "ab" starts with "a" but lands among the others. Both halves keep
    // the order of the entries.
    const auto [with_a, others] = partition_by_key(entries, std::string_view("a"), key_of);
    EXPECT_EQ(with_a, (std::vector<Entry>{{"a", 1, 0}, {"a", 3, 0}}));
    EXPECT_EQ(others, (std::vector<Entry>{{"b", 2, 0}, {"ab", 4, 0}}));
    const auto [none, all] = partition_by_key(entries, std::nullopt, key_of);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(all, entries) << "no key: every entry among the others, in order";

    EXPECT_EQ(find_row_by_id(entries, "a", key_of), (Entry{"a", 1, 0})) << "the first of two equal ids";
    EXPECT_EQ(find_row_by_id(entries, "", key_of), std::nullopt);
    // Counts the calls of the key function. "b" is the second of four entries, so a search that
    // stops at its match makes two calls.
    int examined = 0;
    (void)find_row_by_id(entries, "b", [&](const Entry& e) -> const std::string& { return ++examined, std::get<0>(e); });
    EXPECT_EQ(examined, 2) << "the rest is left unexamined";

    const std::map<int, std::string> labels = {{1, "Inbox"}, {2, "Later"}};
    const auto label_of = [&](int id) -> std::optional<std::string> {
        const auto found = labels.find(id);
        return found == labels.end() ? std::nullopt : std::optional(found->second);
    };
    const auto lower = [](std::string text) {
        // `std::tolower` is undefined for negative values other than EOF, and a plain `char` may
        // be signed, hence the cast.
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    EXPECT_TRUE(any_label_matches(std::vector<int>{7, 2}, label_of, lower, "later"));
    EXPECT_FALSE(any_label_matches(std::vector<int>{7, 8}, label_of, lower, "later")) << "ids without labels";
    // Only the label goes through the mapping. "Inbox" becomes "inbox", which differs from the
    // searched text "Inbox", so callers must pass a text that is already mapped.
    EXPECT_FALSE(any_label_matches(std::vector<int>{1}, label_of, lower, "Inbox")) << "compared after the mapping";
}

TEST(Orders, DepthOrder) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> parents;
        Texts rows;
        std::size_t row_count;
        Texts expected;
    };
    // Rows sort by the number of parent links followed, and equal depths keep their input order. A
    // walk stops before a key it has already visited: P goes to Q and R, two links, and S goes to
    // P, Q and R, three. With a row count of 2, A stops after two links and ties with B, while C
    // has one, giving C, A, B.
    const std::vector<Case> cases = {
        {"a chain reverses", {{"child", "parent"}, {"parent", "grandparent"}}, {"child", "parent", "grandparent"}, 3,
         {"grandparent", "parent", "child"}},
        {"top-level rows keep their order", {{"child", "top1"}}, {"child", "top1", "top2"}, 3,
         {"top1", "top2", "child"}},
        {"an unknown id sorts with the top level", {{"child", "top"}}, {"child", "unknown", "top"}, 2,
         {"unknown", "top", "child"}},
        {"an unknown parent still counts", {{"orphan", "gone"}}, {"orphan", "top"}, 2, {"top", "orphan"}},
        // X and Y are each other's parent: one link each; Z its own: none.
        {"two-node cycle and a self-parent", {{"X", "Y"}, {"Y", "X"}, {"Z", "Z"}}, {"X", "Y", "Z"}, 3,
         {"Z", "X", "Y"}},
        {"three-node cycle with a row below",
         {{"P", "Q"}, {"Q", "R"}, {"R", "P"}, {"S", "P"}},
         {"S", "R", "Q", "P", "T"},
         5,
         {"T", "R", "Q", "P", "S"}},
        {"a walk ends at the model's size", {{"A", "B"}, {"B", "C"}, {"C", "D"}}, {"A", "B", "C"}, 2,
         {"C", "A", "B"}},
    };
    for (const Case& c : cases) {
        TreeModel model{c.parents};
        Texts rows = c.rows;
        sort_by_depth(rows, [&](const std::string& key) { return model.parent_of(key); }, c.row_count);
        EXPECT_EQ(rows, c.expected) << c.name;
        // Each row may ask at most once more than the row count. Three rows with a count of 2
        // allow nine lookups.
        EXPECT_LE(model.asked, c.rows.size() * (c.row_count + 1)) << c.name << ": a walk went past its bound";
    }
}

TEST(Orders, SettingsGroupsByOrderStably) {
    struct Group {
        std::string name;
        std::int32_t order = 0;
    };
    // The two groups of order 800 show that ties keep their input order, and -5 shows that
    // negative orders go before zero.
    std::vector<Group> groups = {{"first 800", 800}, {"minus five", -5}, {"zero", 0}, {"second 800", 800}};
    sort_settings_groups(groups);
    Texts names;
    for (const Group& g : groups) names.push_back(g.name);
    EXPECT_EQ(names, (Texts{"minus five", "zero", "first 800", "second 800"}));
}

// "iris" reads the same in both locales and "mint" differs, so only "mint" can show that the
// locale was followed.
constexpr localization::CatalogLocale option_texts[] = {{"en", "iris = Iris\nmint = Mint\n"},
                                                        {"fr", "iris = Iris\nmint = Menthe\n"}};
constexpr localization::Catalog option_catalog{"yat_pieces_collections_test", "en", option_texts};

class LocalizedOptions : public testing::PiecesTest {};

TEST_F(LocalizedOptions, LabelsFollowTheLocale) {
    yat::testing::EnvGuard locale_env{"YAT_LOCALE", std::nullopt};
    run([&](auto&) {
        start();
        localization::set_locale("en");
        const std::vector<std::pair<std::string, std::string>> pairs = {{"iris", "iris"}, {"mint", "mint"}};
        const auto options = collect_localized_options(pairs, &option_catalog);
        ASSERT_EQ(options.size(), 2u);
        EXPECT_EQ(options[1].first, "mint");
        EXPECT_EQ(read_untracked(options[1].second), "Mint");
        localization::set_locale("fr");
        // The options are not collected again after the switch. The label is a live value that
        // looks up its text when read, so one list serves both locales.
        EXPECT_EQ(read_untracked(options[1].second), "Menthe");
    });
}

}  // namespace
}  // namespace yat::pieces
