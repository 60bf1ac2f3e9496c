/*
 * Checks how element ID declarations are gathered into a process-wide list, merged into a catalog
 * and turned into ID text. Registration changes state that outlives a test, so a single test
 * covers it, while the catalog and key tests use only local tables. The catalog builder gives
 * either sorted entries or an error message, and both are compared in full.
 */
#include <gtest/gtest.h>

#include "yat/core/element_id/element_id.hpp"

namespace {

using yat::core::ElementIdDecl;

constexpr ElementIdDecl app_ids[] = {{"new_task", "tavrin", "1.0.2", "", 0, false}, {"row_done", "tavrin", "1.0.2", "", 0, true}};
constexpr ElementIdDecl piece_ids[] = {{"nav_menu", "yat-pieces", "0.7.15", "", 0, false}};

// One process-wide registry, gathered once: this is the only test that registers,
// so only a repeated run (--gtest_repeat) finds its tables there already.
TEST(ElementIdDeclarations, GatheredOnceInTableOrder) {
    static bool registered_before = false;
    ASSERT_EQ(yat::core::register_element_id_tables({app_ids, piece_ids}), !registered_before);
    registered_before = true;
    auto all = yat::core::element_id_declarations();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, "new_task");
    EXPECT_TRUE(all[1].keyed);
    EXPECT_EQ(all[2].library, "yat-pieces");
    // A second registration is refused even for a table that is already in the list. The unchanged
    // data pointer below shows that the refusal does not rebuild the list.
    EXPECT_FALSE(yat::core::register_element_id_tables({piece_ids}));
    EXPECT_EQ(yat::core::element_id_declarations().data(), all.data());
}

}  // namespace

namespace {

using yat::core::build_element_id_catalog;
using yat::core::ElementIdEntry;

TEST(ElementIdCatalog, RepeatedDeclarationsMergeTheirLocations) {
    // The rows are out of order and b.rs:9 appears twice. The three sort rows collapse into one
    // entry with sorted, unique locations, while a row with an empty file adds no location.
    constexpr ElementIdDecl decls[] = {
        {"sort", "tavrin", "1.0.2", "b.rs", 9, false},
        {"new_task", "tavrin", "1.0.2", "", 0, false},
        {"sort", "tavrin", "1.0.2", "a.rs", 3, false},
        {"sort", "tavrin", "1.0.2", "b.rs", 9, false},
        {"Zed", "tavrin", "1.0.2", "", 0, true},
    };
    auto catalog = build_element_id_catalog(decls);
    ASSERT_TRUE(catalog) << catalog.error();
    EXPECT_EQ(*catalog, (std::vector<ElementIdEntry>{
                            {"Zed", "tavrin", "1.0.2", {}, true},  // byte order: upper case first
                            {"new_task", "tavrin", "1.0.2", {}, false},
                            {"sort", "tavrin", "1.0.2", {"a.rs:3", "b.rs:9"}, false},
                        }));
}

TEST(ElementIdCatalog, DisagreeingDeclarationsConflict) {
    struct Case {
        const char* name;
        std::vector<ElementIdDecl> decls;
        std::string message;
    };
    // The second pair agrees on library and kind, so a version mismatch alone is a conflict. The
    // message gives a place only for a declaration that names a file.
    const Case cases[] = {
        {"static then keyed",
         {{"pref", "yat-piece-settings", "0.7.15", "", 0, false}, {"pref", "yat-pieces", "0.7.15", "", 0, true}},
         "conflicting element ID declaration: pref (static in yat-piece-settings 0.7.15; keyed in yat-pieces 0.7.15)"},
        {"two versions",
         {{"nav", "tavrin", "1.0.2", "x.rs", 4, false}, {"nav", "tavrin", "1.0.3", "y.rs", 7, false}},
         "conflicting element ID declaration: nav (static in tavrin 1.0.2 at x.rs:4; static in tavrin 1.0.3 at "
         "y.rs:7)"},
    };
    for (const auto& c : cases) {
        auto catalog = build_element_id_catalog(c.decls);
        ASSERT_FALSE(catalog) << c.name;
        EXPECT_EQ(catalog.error(), c.message) << c.name;
    }
}

TEST(ElementIdCatalog, KeyedIdsEscapeTheirKeys) {
    constexpr ElementIdDecl pref{"pref", "yat-piece-settings", "0.7.15", "", 0, true};
    // Escaping works byte by byte: a dot passes, a space becomes %20, and the lone byte C3, which
    // is not valid UTF-8, still becomes %C3. An empty key keeps the colon, so the result differs
    // from the bare name.
    const std::pair<std::string, std::string> cases[] = {
        {"yat.locale", "pref:yat.locale"}, {"a b/c", "pref:a%20b%2Fc"}, {"", "pref:"}, {"\xC3", "pref:%C3"}};
    for (const auto& [key, text] : cases) {
        auto id = yat::core::keyed_element_id(pref, std::string_view(key));
        EXPECT_EQ(id.text, text);
        EXPECT_EQ(yat::core::element_id_name(id.text), "pref");
    }
    EXPECT_EQ(yat::core::keyed_element_id(pref, std::uint64_t{12}).text, "pref:12");
}

}  // namespace
