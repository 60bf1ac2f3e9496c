#include <sys/mman.h>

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
    EXPECT_GT(*after, *before + (32u << 20));
    EXPECT_EQ(block[12345], 1);
}

TEST(ProcessMemory, ReservedButUntouchedMemoryIsNotInTheWorkingSet) {
    constexpr std::size_t reserved = std::size_t{1} << 30;  // 1 GiB, never written
    auto before = yat::platform::process_working_set();
    void* block = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    auto after = yat::platform::process_working_set();
    ::munmap(block, reserved);
    ASSERT_TRUE(before && after);
    // The address space grew by the whole block; the resident pages did not.
    EXPECT_LT(*after, *before + reserved / 16);
}
