// Focusing the frontmost window's toolbar search field.
#include <gtest/gtest.h>

#include "yat/core/core_runtime.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/toolbar.hpp"

namespace yat::core {
namespace {

// Writes bars straight into the toolbar state, with no source or rebuild, and checks that a focus
// request reaches the tree when the recorded bar holds the id yat::search and not before.
class ToolbarSearchFocus : public testing::CoreTest {};

YAT_CORE_TEST(ToolbarSearchFocus, OnlyABarWithTheSearchFieldIsAsked) {
    const NodeId window = self.host->main_root_id;
    auto& bars = core_runtime().toolbar.toolbar_items;
    *bars.write() = {ToolbarBar{ToolbarHost::window(window), {spec::ToolbarItem{.id = "add"}}}};
    EXPECT_FALSE(focus_toolbar_search());
    EXPECT_EQ(self.host->count(TreeOp::update_toolbar), 0u) << "nothing is sent without the field";

    // The id alone is enough; no kind is set on this item.
    bars.write()->front().items.push_back(spec::ToolbarItem{.id = "yat::search"});
    EXPECT_TRUE(focus_toolbar_search());
    ASSERT_EQ(self.host->count(TreeOp::update_toolbar), 1u);
}

}  // namespace
}  // namespace yat::core
