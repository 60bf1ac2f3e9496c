/*
 * Checks that the process working set is non-zero and rises once a large block of memory has been
 * written.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "yat/platform/process_memory.hpp"

TEST(ProcessMemory, WorkingSetGrowsWhenPagesAreTouched) {
    auto before = yat::platform::process_working_set();
    ASSERT_TRUE(before.has_value());
    EXPECT_GT(*before, 0u);
    std::vector<char> block(64 << 20, 1);  // 64 MB, written so it is resident
    auto after = yat::platform::process_working_set();
    ASSERT_TRUE(after.has_value());
    // Half the block's size is enough, which leaves room for other pages dropping out.
    EXPECT_GT(*after, *before + (32u << 20));
    EXPECT_EQ(block[12345], 1);
}
