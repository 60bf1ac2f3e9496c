// The memory_usage step over a replaced working-set measurement.

#include <gtest/gtest.h>

#include "yat/base/json.hpp"
#include "yat/script/server/memory_usage.hpp"
#include "yat/script/server/memory_watch.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::script {
namespace {

namespace sp = yat::script_protocol;

// Shared by the fixture and both tests: the scripted source returns whatever stands here at the
// moment of the call, and an empty value plays a measurement that failed.
std::optional<std::uint64_t> measured = 123'456'789;
std::optional<std::uint64_t> scripted_working_set() noexcept { return measured; }

class MemoryUsageTest : public ::testing::Test {
protected:
    void SetUp() override { set_working_set_source(&scripted_working_set); }
    // The limit test ends with an empty measurement, so without this reset a test that runs after
    // it in the same process would start with nothing measured.
    void TearDown() override {
        set_working_set_source(nullptr);
        measured = 123'456'789;
    }
};

TEST_F(MemoryUsageTest, ReportsTheWorkingSetAndLogsIt) {
    yat::testing::LogCapture log(LogLevel::info);
    const sp::Response reply = handle_memory_usage(std::nullopt);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(sp::encode_response(reply),
              R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"data":{"bytes":123456789,"limit_bytes":null,)"
              R"("message":"Memory usage: 123.46 MB (123456789 bytes) [working_set]","metric":"working_set"}})");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "INFO  yat_script::memory: Memory usage: 123.46 MB (123456789 bytes) [working_set]"}));
}

// A limit fails the step only when the usage is strictly above it: 123456789 passes against itself
// and fails against 123456788. A limit of 0 is a real limit, unlike an absent one, and a missing
// measurement fails with or without a limit.
TEST_F(MemoryUsageTest, FailsAboveTheLimitAndWhenUnmeasurable) {
    struct Row {
        std::optional<std::uint64_t> working_set;
        std::optional<std::uint64_t> limit;
        std::optional<std::string> error;
    };
    const std::string usage = "Memory usage: 123.46 MB (123456789 bytes) [working_set]";
    // Megabytes are rounded to two decimals, so a limit one byte lower still prints as 123.46 MB;
    // the byte counts tell the two apart.
    const Row rows[] = {
        {123'456'789, 123'456'789, std::nullopt},
        {123'456'789, 123'456'788, usage + "; limit 123.46 MB (123456788 bytes); exceeds limit"},
        {123'456'789, 0, usage + "; limit 0.00 MB (0 bytes); exceeds limit"},
        {std::nullopt, std::nullopt, "Memory usage: unavailable [working_set]; cannot measure current app memory"},
        {std::nullopt, 5, "Memory usage: unavailable [working_set]; limit 0.00 MB (5 bytes); cannot measure current app memory"},
    };
    for (const Row& row : rows) {
        measured = row.working_set;
        const sp::Response reply = handle_memory_usage(row.limit);
        EXPECT_EQ(reply.ok, !row.error.has_value());
        EXPECT_EQ(reply.error, row.error);
        EXPECT_FALSE(reply.retryable);
        // The data object comes with failures too, and it has to be there before the next line
        // reads through it.
        ASSERT_TRUE(reply.data.has_value());
        const auto& data = std::get<json::Object>(reply.data->data);
        EXPECT_EQ(data.at("bytes"), row.working_set ? json::Value(*row.working_set) : json::Value(nullptr));
        EXPECT_EQ(data.at("limit_bytes"), row.limit ? json::Value(*row.limit) : json::Value(nullptr));
    }
}

}  // namespace
}  // namespace yat::script
