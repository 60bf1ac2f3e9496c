/*
 * Registers the application's element ids, then checks the resulting catalogue: its size, its
 * order, and six sample entries looked up by id.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tavrin/element_ids.hpp"

namespace {

// The application's declarations agree: one catalogue entry per id.
TEST(ElementIds, TheCatalogueListsEveryDeclaredId) {
    tavrin::register_element_ids();  // a second registration in one process changes nothing
    // The result stays in scope to the end, because the last check compares its data pointer with
    // that of a fresh call.
    auto catalog = yat::core::element_id_catalog();
    ASSERT_TRUE(catalog) << catalog.error();
    // The two counts differ by four because repeated declarations of an id collapse into one
    // entry: 93 declarations give 89 ids. Declaring a new id moves both numbers.
    EXPECT_EQ(catalog->size(), 89u);
    EXPECT_EQ(yat::core::element_id_declarations().size(), 93u);
    EXPECT_TRUE(std::ranges::is_sorted(*catalog, {}, &yat::core::ElementIdEntry::id));
    auto find = [&](std::string_view id) {
        auto found = std::ranges::find(*catalog, id, &yat::core::ElementIdEntry::id);
        return found == catalog->end() ? nullptr : &*found;
    };
    struct Row {
        const char* id;
        const char* library;
        const char* version;
        bool keyed;
    };
    const Row rows[] = {{"row_done", "tavrin", "1.0.2", true},
                        {"organize_color", "tavrin", "1.0.2", true},
                        {"orbel_app", "yat-piece-orbel", "0.1.2", true},
                        {"prefs_group", "yat-piece-settings", "0.7.15", true},
                        {"yat::search", "yat-pieces", "0.7.15", false},
                        {"stepper", "yat-pieces", "0.7.15", false}};
    for (const auto& row : rows) {
        const auto* entry = find(row.id);
        // ASSERT, since find gives null for an unknown id and the next checks dereference the
        // entry.
        ASSERT_NE(entry, nullptr) << row.id;
        EXPECT_EQ(entry->library, row.library) << row.id;
        EXPECT_EQ(entry->version, row.version) << row.id;
        EXPECT_EQ(entry->keyed, row.keyed) << row.id;
        EXPECT_TRUE(entry->locations.empty()) << row.id;
    }
    // Later calls hand out the stored catalogue.
    EXPECT_EQ(yat::core::element_id_catalog()->data(), catalog->data());
}

}  // namespace
