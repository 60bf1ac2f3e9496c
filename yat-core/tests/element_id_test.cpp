#include <gtest/gtest.h>

#include "yat/core/element_id.hpp"

namespace {

using yat::core::ElementIdDecl;

constexpr ElementIdDecl app_ids[] = {{"new_task", "tavrin", "1.0.2", "", 0, false}, {"row_done", "tavrin", "1.0.2", "", 0, true}};
constexpr ElementIdDecl piece_ids[] = {{"nav_menu", "yat-pieces", "0.7.15", "", 0, false}};

// One process-wide registry: this is the only test that registers.
TEST(ElementIdDeclarations, GatheredOnceInTableOrder) {
    ASSERT_TRUE(yat::core::register_element_id_tables({app_ids, piece_ids}));
    auto all = yat::core::element_id_declarations();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, "new_task");
    EXPECT_TRUE(all[1].keyed);
    EXPECT_EQ(all[2].library, "yat-pieces");
    EXPECT_FALSE(yat::core::register_element_id_tables({piece_ids}));
    EXPECT_EQ(yat::core::element_id_declarations().data(), all.data());
}

}  // namespace
