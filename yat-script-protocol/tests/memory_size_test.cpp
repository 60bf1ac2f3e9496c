/*
 * Checks that memory sizes written as text turn into exact byte counts, first through the parser
 * alone and then through the memory_usage step of a whole request. The parser answers with an
 * empty optional for text it refuses; the request answers with an error message, and has a
 * separate one for JSON values of the wrong kind.
 */
#include "yat/script_protocol/memory/memory_size.hpp"

#include <gtest/gtest.h>

#include "yat/script_protocol/request/request.hpp"

namespace {

using yat::script_protocol::parse_memory_size;

TEST(MemorySize, ParsesTextsWithUnits) {
    const std::string fraction_38 = "1." + std::string(38, '0');
    // One zero more than the longest fraction accepted here: 38 zeros after the point still give
    // 1, 39 are refused even though the value is the same.
    const std::string fraction_39 = "1." + std::string(39, '0');
    // A result has to be a whole number of bytes within 64 bits: 1.5GiB is 1.5 * 1073741824 =
    // 1610612736, but 1.0005k would be 1000.5 and is refused. 16777215TiB is 2^64 - 2^40 and fits;
    // one TiB more is 2^64 and does not. The literal with \x80 before 3tb is split because a hex
    // escape would swallow the digit after it.
    struct Case {
        std::string text;
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        {"500MB", 500000000}, {"1G", 1000000000}, {"512MiB", 536870912}, {"1.5 GiB", 1610612736},
        {"1.5GiB", 1610612736}, {"  2kb  ", 2000}, {"0.5k", 500}, {"7", 7}, {"007B", 7}, {"1k", 1000},
        {"1KiB", 1024}, {"1B", 1}, {"0", 0}, {"500 mb", 500000000}, {"500Mb", 500000000}, {" 500 MB ", 500000000},
        {"1.5KB", 1500}, {"0.5KiB", 512}, {"2.25MiB", 2359296}, {"1.0", 1}, {"1.000B", 1}, {"1.10k", 1100},
        {"\xE3\x80\x80" "3tb\xC2\xA0", 3000000000000},  // White_Space beyond ASCII
        {"18446744073709551615", 18446744073709551615u}, {"16777215TiB", 18446742974197923840u},
        {fraction_38, 1},
        // Refused.
        {"1.0005k", std::nullopt}, {"0.1b", std::nullopt}, {"1.5", std::nullopt}, {"0.5B", std::nullopt},
        {"0.1KiB", std::nullopt}, {"1.0001KB", std::nullopt}, {"18446744073709551616", std::nullopt},
        {"16777216TiB", std::nullopt}, {"1 2", std::nullopt}, {"1e9", std::nullopt}, {"1_000", std::nullopt},
        {"5 bytes", std::nullopt}, {"1 KIBI", std::nullopt}, {"", std::nullopt}, {"MB", std::nullopt},
        {".5MB", std::nullopt}, {"5.", std::nullopt}, {"5.MB", std::nullopt}, {"1.2.3", std::nullopt},
        {"+5", std::nullopt}, {"-5", std::nullopt}, {"+1k", std::nullopt}, {"5 M B", std::nullopt},
        {"5 kbytes", std::nullopt}, {"1 PB", std::nullopt}, {"0x10", std::nullopt}, {"1ki", std::nullopt},
        {"1 K\xC3\x8F" "B", std::nullopt}, {fraction_39, std::nullopt},
        {"99999999999999999999999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_memory_size(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(MemorySize, DecodesTheFieldOfMemoryUsage) {
    namespace steps = yat::script_protocol::steps;
    using yat::script_protocol::Step;
    // Given for a value that is neither a string, null nor an integer within u64; 1.0 and 1e6 fall
    // here, although whole, because they are written as floating point.
    const std::string untagged = "data did not match any variant of untagged enum Input";
    const std::string bad_text =
        "memory size must be a non-negative whole byte count within u64, e.g. 500MB, 1G, or 512MiB";
    struct Case {
        std::string value;
        std::expected<Step, std::string> expected;
    } cases[] = {
        {"1048576", Step(steps::MemoryUsage{1048576})},
        {R"("500000000")", Step(steps::MemoryUsage{500000000})},
        {R"("500MB")", Step(steps::MemoryUsage{500000000})},
        {"null", Step(steps::MemoryUsage{})},
        {"-1", std::unexpected(untagged)},
        {"1.0", std::unexpected(untagged)},
        {"1e6", std::unexpected(untagged)},
        {"18446744073709551616", std::unexpected(untagged)},
        {"true", std::unexpected(untagged)},
        {"[1]", std::unexpected(untagged)},
        {"{}", std::unexpected(untagged)},
        {R"("abc")", std::unexpected(bad_text)},
        {R"("+5")", std::unexpected(bad_text)},
    };
    for (const auto& c : cases) {
        for (const std::string& step : {R"({"op":"memory_usage","fail_if_above":)" + c.value + "}",
                                        R"(["memory_usage",)" + c.value + "]"}) {
            auto request = yat::script_protocol::decode_request(R"({"token":"t","step":)" + step + "}");
            // Only the message is kept, not the position, so the object and array forms of the
            // step can share one expected text.
            std::expected<Step, std::string> got = request ? std::expected<Step, std::string>(request->step)
                                                           : std::unexpected(request.error().message);
            EXPECT_EQ(got, c.expected) << step;
        }
    }
}

}  // namespace
