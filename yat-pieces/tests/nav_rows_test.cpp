// The sidebar model: items and sections, rows flattened into columns, look-ups
// by key, the change test and the sidebar entries with their signal.
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pieces_fixture.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/pieces/leaves/empty_piece.hpp"
#include "yat/pieces/nav/nav_columns.hpp"
#include "yat/pieces/nav/sidebar_entries.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/testing/env_guard.hpp"

namespace yat::pieces {
namespace {

using testing::PiecesTest;

// A piece that records which builder made it.
class NavMarkedLeaf final : public core::Piece {
public:
    NavMarkedLeaf(std::string mark, std::vector<std::string>* built) : mark_(std::move(mark)), built_(built) {}
    // The mark is noted when the piece is built, not when it is made, so a builder whose piece is
    // never built leaves no trace in the list.
    NodeId build(const NodeId& parent) override {
        built_->push_back(mark_);
        return core::append_native_child(parent, "yat.label", core::PropsRef(), core::LayoutParams{});
    }

private:
    std::string mark_;
    std::vector<std::string>* built_;
};

class NavRowsTest : public PiecesTest {
public:
    std::vector<std::string> built;
    // Returns a content builder that makes a new leaf at each call. It copies the mark but
    // captures the fixture by pointer, so it must not be called after the fixture is gone.
    auto marked(std::string mark) {
        return [this, mark] { return core::BoxedPiece(std::make_unique<NavMarkedLeaf>(mark, &built)); };
    }
};

std::vector<std::string> keys_of(const std::vector<SidebarEntry>& entries) {
    std::vector<std::string> out;
    for (const SidebarEntry& entry : entries) out.push_back(entry.key);
    return out;
}

TEST_F(NavRowsTest, AnItemStartsBareAndEachStepReplacesWhatItSets) {
    run([&](auto&) {
        start();
        const NavItem bare("inbox", std::string("Inbox"));
        EXPECT_EQ(bare.id, "inbox");
        EXPECT_EQ(read(bare.title), "Inbox");
        EXPECT_FALSE(bare.symbol || bare.detail || bare.badge || bare.section || bare.tint || bare.accent ||
                     bare.content);
        EXPECT_TRUE(bare.menu.empty());
        EXPECT_FALSE(bare.page_flag);

        // Each step is given twice with different values, so a step that kept the first value
        // would show. For the section, both the id and the title have to come from the second
        // call.
        NavItem item = NavItem("inbox", std::string("Inbox"))
                           .with_symbol("tray")
                           .with_symbol("star")
                           .with_badge([] { return std::string("1"); })
                           .with_badge([] { return std::string("2"); })
                           .with_section("a", std::string("A"))
                           .with_section("b", std::string("B"));
        EXPECT_EQ(item.symbol, "star");
        EXPECT_EQ(read(*item.badge), "2");
        EXPECT_EQ(item.section->id, "b");
        EXPECT_EQ(read(item.section->title), "B");

        // A builder set twice: only the second is kept, the first (and what it holds) released.
        auto first_state = std::make_shared<int>(1);
        // The weak pointer watches the int without keeping it alive. The strong pointer is moved
        // into the closure, so from then on only the item's builder owns it, and expiry tells that
        // the builder itself was destroyed.
        const std::weak_ptr<int> first_alive = first_state;
        item = std::move(item).with_content([held = std::move(first_state)] { return empty_piece(); });
        EXPECT_FALSE(first_alive.expired());
        item = std::move(item).with_content(marked("second"));
        EXPECT_TRUE(first_alive.expired());
        build((*item.content)());
        EXPECT_EQ(built, (std::vector<std::string>{"second"}));
    });
}

TEST_F(NavRowsTest, ASectionsTitleLandsOnItsFirstItemOnly) {
    run([&](auto&) {
        start();
        struct Case {
            const char* name;
            std::vector<NavEntry> entries;
            std::vector<std::string> keys;
        };
        std::vector<Case> cases;
        // The empty optional adds no entry, so two items remain. The section is given a title but
        // no id, so its header is keyed by its first item: "header:" plus "a".
        cases.push_back({"absent third item",
                         nav_entries(NavItem("a", std::string("A")), NavItem("b", std::string("B")),
                                     std::optional<NavItem>()),
                         {"header:a", "item:a", "item:b"}});
        // The first item already starts a section, so the given title is dropped: the header keeps
        // the id "own" and the title "Own", and no second header appears before "b".
        cases.push_back({"own start kept",
                         nav_entries(NavItem("a", std::string("A")).with_section("own", std::string("Own")),
                                     NavItem("b", std::string("B"))),
                         {"header:own", "item:a", "item:b"}});
        // With no item to carry the title there is nowhere to put a header, so the result is empty
        // rather than a lone header.
        cases.push_back({"no entries", nav_entries(std::optional<NavItem>()), {}});
        for (Case& c : cases) {
            std::vector<NavEntry> items;
            append_nav_section(items, std::string("Section"), std::move(c.entries));
            const auto rows = make_nav_rows(std::move(items));
            const auto entries = nav_sidebar_entries(nav_flatten_rows(*rows));
            EXPECT_EQ(keys_of(entries), c.keys) << c.name;
            if (!entries.empty()) {
                EXPECT_EQ(entries[0].title, std::string(c.name) == "own start kept" ? "Own" : "Section") << c.name;
            }
        }
    });
}

// The title has to wait in the rows until a reading yields an item, since the closure's output is
// not known when the section is appended. The three readings use the same rows and differ only in
// the two signals.
TEST_F(NavRowsTest, ACustomOnlySectionShowsItsHeaderOnlyInReadingsThatYieldItems) {
    run([&](auto&) {
        start();
        auto count = reactive::create_signal(0);
        auto own_start = reactive::create_signal(false);
        std::vector<NavEntry> items;
        // The closure copies the signal handles, so later writes to count and own_start are seen
        // the next time it runs. A count of 2 yields "tag:0" and "tag:1".
        append_nav_section(items, std::string("Tags"), nav_entries([count, own_start] {
                               std::vector<NavItem> out;
                               for (int i = 0; i < count.get(); ++i)
                                   out.emplace_back("tag:" + std::to_string(i), std::string("t"));
                               // Calling front() on an empty vector is undefined, so the emptiness
                               // test has to come first.
                               if (!out.empty() && own_start.get())
                                   out.front() = std::move(out.front()).with_section("mine", std::string("Mine"));
                               return out;
                           }));
        const auto rows = make_nav_rows(std::move(items));
        EXPECT_TRUE(nav_sidebar_entries(nav_flatten_rows(*rows)).empty());
        count.set(2);
        auto entries = nav_sidebar_entries(nav_flatten_rows(*rows));
        EXPECT_EQ(keys_of(entries), (std::vector<std::string>{"header:tag:0", "item:tag:0", "item:tag:1"}));
        EXPECT_EQ(entries[0].title, "Tags");
        // The header's key borrows the item's id, but section_id stays absent because the section
        // itself was given none.
        EXPECT_EQ(entries[0].section_id, std::nullopt);
        own_start.set(true);
        entries = nav_sidebar_entries(nav_flatten_rows(*rows));
        // With own_start on, the first item brings a section with the id "mine". It takes the
        // place of "Tags" instead of adding a second header, so there are still three entries.
        EXPECT_EQ(keys_of(entries), (std::vector<std::string>{"header:mine", "item:tag:0", "item:tag:1"}));
        EXPECT_EQ(entries[0].title, "Mine");
    });
}

TEST_F(NavRowsTest, ACustomRowsItemsFillEveryColumnAndTheDynamicMap) {
    run([&](auto&) {
        start();
        const spec::Color red = spec::Color::rgba(1, 0, 0, 1);
        std::vector<NavEntry> items;
        items.emplace_back(NavItem("fixed", std::string("Fixed")).with_content(marked("static fixed")));
        // The three items leave different members unset: "l1" has a builder and a tint, "l2" only
        // an empty badge, "l3" a builder, detail, accent and menu. A column that skipped unset
        // values would end up too short or shifted.
        items.emplace_back(NavItemsClosure([this, red] {
            std::vector<NavItem> out;
            out.push_back(NavItem("l1", std::string("One")).with_content(marked("dynamic l1")).with_tint(red));
            out.push_back(NavItem("l2", std::string("Two")).with_badge([] { return std::string(); }));
            out.push_back(NavItem("l3", std::string("Three")).with_content(marked("dynamic l3")));
            out.back().detail = "d";
            out.back().accent = red;
            out.back().menu.push_back(spec::MenuEntry{spec::MenuSeparator{}});
            return out;
        }));
        const auto rows = make_nav_rows(std::move(items));
        const NavColumns columns = nav_flatten_rows(*rows);
        EXPECT_EQ(columns.keys, (std::vector<std::string>{"fixed", "l1", "l2", "l3"}));
        EXPECT_EQ(columns.titles, (std::vector<std::string>{"Fixed", "One", "Two", "Three"}));
        // The columns are parallel: index i is the same row in each of them. One fixed item and
        // three from the closure make 4, and an absent value still takes its slot.
        for (std::size_t size : {columns.symbols.size(), columns.badges.size(), columns.details.size(),
                                 columns.accents.size(), columns.header_titles.size(), columns.section_ids.size(),
                                 columns.tints.size(), columns.menus.size()})
            EXPECT_EQ(size, 4u);
        EXPECT_EQ(columns.badges[2], std::nullopt) << "an empty badge text is no badge";
        EXPECT_EQ(columns.tints[1], red);
        EXPECT_EQ(columns.details[3], "d");
        EXPECT_EQ(columns.accents[3], red);
        EXPECT_EQ(columns.menus[3].size(), 1u);
        {
            // Only "l1" and "l3" came from the closure with a builder, so the map holds 2 of its 3
            // items. The block ends the life of the read handle before the next checks.
            auto dynamic = rows->dynamic_content.read();
            EXPECT_EQ(dynamic->size(), 2u);
            EXPECT_TRUE(dynamic->contains("l1") && dynamic->contains("l3"));
        }
        EXPECT_EQ(rows->static_content.size(), 1u);
        EXPECT_FALSE(std::get<NavItem>(rows->rows[0]).content) << "a row keeps no builder of its own";
    });
}

TEST_F(NavRowsTest, ContentIsLookedUpStaticThenDynamicThenFallbackElseEmpty) {
    run([&](auto&) {
        start();
        std::vector<NavEntry> items;
        // Two plain items and one custom item share the key "both". Among the plain ones the later
        // builder wins, and a static builder goes before a dynamic one, so "static both" is the
        // only one of the three to be built.
        items.emplace_back(NavItem("both", std::string("B")).with_content(marked("first static")));
        items.emplace_back(NavItem("both", std::string("B")).with_content(marked("static both")));
        items.emplace_back(NavItemsClosure([this] {
            std::vector<NavItem> out;
            out.push_back(NavItem("both", std::string("B")).with_content(marked("dynamic both")));
            out.push_back(NavItem("only", std::string("O")).with_content(marked("dynamic only")));
            return out;
        }));
        auto rows = make_nav_rows(std::move(items));
        // The returned columns are not needed. The call runs the custom closure, which puts its
        // builders where the look-up of "only" can find them.
        nav_flatten_rows(*rows);
        const NodeId root = tree->main_root();
        core::build_boxed_piece(nav_find_row_by_key(*rows, "both"), root);
        core::build_boxed_piece(nav_find_row_by_key(*rows, "only"), root);
        EXPECT_EQ(built, (std::vector<std::string>{"static both", "dynamic only"}));

        const NodeId empty = core::build_boxed_piece(nav_find_row_by_key(*rows, "nowhere"), root);
        EXPECT_EQ(tree->kind(empty), "yat.layout") << "no builder and no fallback: the empty piece";
        EXPECT_EQ(built.size(), 2u);

        // The fallback is set after the rows were made and receives the key that was not found, so
        // one function can serve different keys. Here it gives the mark "fallback nowhere".
        rows->fallback = std::make_shared<const std::function<core::BoxedPiece(const std::string&)>>(
            [this](const std::string& key) { return marked("fallback " + key)(); });
        core::build_boxed_piece(nav_find_row_by_key(*rows, "nowhere"), root);
        EXPECT_EQ(built.back(), "fallback nowhere");
    });
}

TEST_F(NavRowsTest, TitleFlagAndKeyLookUps) {
    run([&](auto&) {
        start();
        auto reads = std::make_shared<int>(0);
        auto flag_source = reactive::create_signal(true);
        std::vector<NavEntry> items;
        NavItem flagged("fixed", std::string("Fixed"));
        flagged.page_flag = true;
        items.emplace_back(std::move(flagged));
        items.emplace_back(NavItemsClosure([flag_source] {
            std::vector<NavItem> out;
            out.emplace_back("custom", std::string("Custom"));
            out.back().page_flag = flag_source.get();
            return out;
        }));
        const auto rows = make_nav_rows(std::move(items));
        EXPECT_EQ(read(*nav_row_title_by_key(*rows, "fixed")), "Fixed");
        EXPECT_EQ(nav_row_title_by_key(*rows, "custom"), std::nullopt) << "custom rows are not asked for titles";

        // The effect has run its body once by the time create_effect returns, as the check right
        // after it shows. The count then tells whether the write to flag_source caused another
        // run.
        int effect_runs = 0;
        bool custom_flag = false;
        reactive::create_effect([&] {
            ++effect_runs;
            custom_flag = nav_row_flag_by_key(*rows, "custom");
        });
        EXPECT_TRUE(custom_flag);
        flag_source.set(false);
        reactive::flush_effects_now();
        EXPECT_EQ(effect_runs, 1) << "custom rows are asked untracked";
        // The closure is asked anew at each call, so this gets the new false although custom_flag
        // still holds the old true.
        EXPECT_FALSE(nav_row_flag_by_key(*rows, "custom"));
        EXPECT_TRUE(nav_row_flag_by_key(*rows, "fixed"));
        EXPECT_FALSE(nav_row_flag_by_key(*rows, "nowhere"));

        // The empty string is a key like the others here. Finding it gives an empty string, which
        // is not the same as nullopt, so a caller has to test for presence and not for emptiness.
        const std::vector<std::string> keys{"a", "", "b"};
        EXPECT_EQ(nav_find_key(keys, "b"), "b");
        EXPECT_EQ(nav_find_key(keys, ""), "");
        EXPECT_EQ(nav_find_key(keys, "c"), std::nullopt);
    });
}

TEST_F(NavRowsTest, ARowChangesWhenAVisibleValueDiffersAndANaNColourAlwaysDiffers) {
    run([&](auto&) {
        start();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Builds a table of one row with all ten columns filled, then lets the caller alter it.
        // Each case below differs from base in at most one column, so its result can be put down
        // to that column.
        auto one_row = [](auto&& edit) {
            NavColumns c;
            c.keys = {"k"};
            c.titles = {"T"};
            c.symbols = {"s"};
            c.badges = {"1"};
            c.details = {std::nullopt};
            c.accents = {std::nullopt};
            c.header_titles = {std::nullopt};
            c.section_ids = {std::nullopt};
            c.tints = {spec::Color::rgba(0, 0, 1, 1)};
            c.menus = {{}};
            edit(c);
            return c;
        };
        const NavColumns base = one_row([](NavColumns&) {});
        struct Case {
            const char* name;
            NavColumns now;
            bool changed;
        };
        // Key and menu do not count as a visible change, so those two cases expect false. A value
        // that goes away, such as the symbol or the tint, counts just like one that is replaced.
        const Case cases[] = {
            {"same", one_row([](NavColumns&) {}), false},
            {"key only", one_row([](NavColumns& c) { c.keys[0] = "other"; }), false},
            {"menu only", one_row([](NavColumns& c) { c.menus[0].push_back(spec::MenuEntry{spec::MenuSeparator{}}); }),
             false},
            {"title", one_row([](NavColumns& c) { c.titles[0] = "U"; }), true},
            {"symbol", one_row([](NavColumns& c) { c.symbols[0].reset(); }), true},
            {"badge", one_row([](NavColumns& c) { c.badges[0] = "2"; }), true},
            {"detail", one_row([](NavColumns& c) { c.details[0] = "d"; }), true},
            {"tint", one_row([](NavColumns& c) { c.tints[0].reset(); }), true},
            {"accent", one_row([](NavColumns& c) { c.accents[0] = spec::Color::rgba(0, 0, 0, 1); }), true},
        };
        for (const Case& c : cases) EXPECT_EQ(nav_row_changed(c.now, base, 0), c.changed) << c.name;

        // The same table is passed on both sides, so only a comparison of the colours by value can
        // report a difference here. Such a row counts as changed even when nothing was touched.
        const NavColumns with_nan = one_row([&](NavColumns& c) { c.tints[0] = spec::Color::rgba(nan, 0, 1, 1); });
        EXPECT_TRUE(nav_row_changed(with_nan, with_nan, 0)) << "a NaN never equals itself";
        // The index has to exist in both tables. Row 0 is there in base but not in the empty one,
        // and row 1 is past the end of both; either way the call panics instead of answering.
        EXPECT_THROW(nav_row_changed(base, NavColumns{}, 0), Panic);
        EXPECT_THROW(nav_row_changed(base, base, 1), Panic);
    });
}

TEST_F(NavRowsTest, EntriesKeyHeadersBySectionIdElseByTheFirstItemsId) {
    run([&](auto&) {
        start();
        std::vector<NavEntry> items;
        // No section has started yet, so this item has no header above it and its header_key stays
        // absent.
        items.emplace_back(NavItem("loose", std::string("Loose")));
        items.emplace_back(NavItem("inbox", std::string("Inbox")).with_section("work", std::string("Work")));
        items.emplace_back(NavItem("today", std::string("Today")).with_badge([] { return std::string(); }));
        items.emplace_back(NavItem("tag:x", std::string("X")));
        // The section is written straight into the item to give it a title without an id. Its
        // header is then keyed by the item, as "header:tag:x".
        std::get<NavItem>(items.back()).section = NavSectionStart{std::nullopt, std::string("Tags")};
        items.emplace_back(NavItem("tag:y", std::string("Y")).with_badge([] { return std::string("3"); }));
        const auto rows = make_nav_rows(std::move(items));
        const auto entries = nav_sidebar_entries(nav_flatten_rows(*rows));

        struct Expect {
            const char* key;
            bool header;
            std::optional<std::string> header_key;
            std::optional<std::string> section_id;
            std::optional<std::string> item_id;
            std::optional<std::string> badge;
        };
        // Five items and two section starts make seven entries. A header comes just before the
        // item that starts its section, and later items carry that header's key until the next
        // one: "today" sets no section and still points to "header:work".
        const Expect expected[] = {
            {"item:loose", false, std::nullopt, std::nullopt, "loose", std::nullopt},
            {"header:work", true, std::nullopt, "work", std::nullopt, std::nullopt},
            {"item:inbox", false, "header:work", std::nullopt, "inbox", std::nullopt},
            {"item:today", false, "header:work", std::nullopt, "today", std::nullopt},
            {"header:tag:x", true, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
            {"item:tag:x", false, "header:tag:x", std::nullopt, "tag:x", std::nullopt},
            {"item:tag:y", false, "header:tag:x", std::nullopt, "tag:y", "3"},
        };
        ASSERT_EQ(entries.size(), std::size(expected));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const SidebarEntry& e = entries[i];
            EXPECT_EQ(e.key, expected[i].key) << i;
            EXPECT_EQ(e.is_header(), expected[i].header) << i;
            EXPECT_EQ(e.header_key, expected[i].header_key) << i;
            EXPECT_EQ(e.section_id, expected[i].section_id) << i;
            EXPECT_EQ(e.item_id, expected[i].item_id) << i;
            EXPECT_EQ(e.badge, expected[i].badge) << i;
        }
        EXPECT_EQ(entries[1].title, "Work");
        EXPECT_EQ(entries[2].title, "Inbox");
    });
}

constexpr localization::CatalogLocale nav_title_texts[] = {{"en", "tags = Tags\n"}, {"fr", "tags = Étiquettes\n"}};
constexpr localization::Catalog nav_title_catalog{"yat_pieces_nav_rows_test", "en", nav_title_texts};

TEST_F(NavRowsTest, TheEntriesSignalFollowsTitlesAndLocalesAndWritesOnlyChanges) {
    yat::testing::EnvGuard locale_env{"YAT_LOCALE", std::nullopt};
    run([&](auto& loop) {
        start();
        localization::set_locale("en");
        auto title = reactive::create_signal(std::string("Inbox"));
        auto noise = reactive::create_signal(0);
        std::vector<NavEntry> items;
        // The item title is computed from a signal and the section title comes from a catalogue,
        // so each can be changed by its own route.
        items.emplace_back(NavItem("inbox", computed([title] { return title.get(); })));
        append_nav_section(items, localization::LocalizedText::in_catalog(nav_title_catalog, "tags"),
                           nav_entries([noise] {
                               noise.get();  // read, but changes nothing visible
                               std::vector<NavItem> out;
                               out.emplace_back("tag:x", std::string("x"));
                               return out;
                           }));
        const auto rows = make_nav_rows(std::move(items));
        const auto signal = nav_entries_signal(rows);
        EXPECT_EQ(signal.get_untracked()[1].title, "Tags");

        int writes = 0;
        reactive::create_effect([&] {
            signal.get();
            ++writes;
        });
        // The effect has already run once at its creation, so the count restarts here and from now
        // on shows only writes to the signal.
        writes = 0;
        noise.set(1);
        loop.run_pending();
        EXPECT_EQ(writes, 0) << "an unchanged run writes nothing";

        title.set("Post");
        loop.run_pending();
        EXPECT_EQ(writes, 1);
        EXPECT_EQ(signal.get_untracked()[0].title, "Post");

        localization::set_locale("fr");
        loop.run_pending();
        // The count adds up over the test: one write for the title and one for the locale. The
        // locale change alone is enough to have the catalogue title read again.
        EXPECT_EQ(writes, 2);
        EXPECT_EQ(signal.get_untracked()[1].title, "Étiquettes");
    });
}

}  // namespace
}  // namespace yat::pieces
