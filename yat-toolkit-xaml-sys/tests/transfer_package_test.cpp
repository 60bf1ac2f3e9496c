// Transfer packages: the shim's bytes, its lenient reader's limits, the
// framework's strict codec read both ways, and file URIs.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "transfer/transfer_package.hpp"
#include "yat/spec/transfer.hpp"

namespace transfer_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;
using yat_transfer::TransferItem;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A package of one entry whose representations are written as given, with no checks.
Bytes package(std::uint32_t count, const std::vector<std::pair<std::string, Bytes>>& representations) {
    // An empty package is 16 bytes, the last 4 being the representation count. Cutting to 12 keeps
    // the signature and the entry count of 1, and the given count is then written lowest byte
    // first. It need not match the list, which lets tests build broken packages.
    Bytes out = yat_transfer::transfer_package_serialize({});
    out.resize(12);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(count >> shift));
    for (const auto& [name, data] : representations) {
        // Each representation starts with two 32-bit lengths, name before data. "text/plain" with
        // "abc" gives 10,0,0,0 and 3,0,0,0, followed by the 10 name bytes and the 3 data bytes.
        for (std::size_t value : {name.size(), data.size()})
            for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

// Turns the reader's outcome into a string, "read" standing for success. Only runtime_error is
// caught, so an exception of another kind escapes and fails the test.
std::string read_error(const Bytes& bytes) {
    try {
        yat_transfer::transfer_package_read(bytes);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "read";
}

TEST(TransferPackage, WritesTheExactBytes) {
    const TransferItem text{"text/plain", bytes_of("abc")};
    const Bytes expected = {'Y', 'A', 'T', 'D', 'N', 'D', 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 3, 0, 0, 0,
                            't', 'e', 'x', 't', '/', 'p', 'l', 'a', 'i', 'n', 'a', 'b', 'c'};
    EXPECT_EQ(yat_transfer::transfer_package_serialize({&text, 1}), expected);
    // Without items there is still one entry, holding zero representations. These 16 bytes are the
    // shortest valid package, which is why 15 bytes count as truncated further down.
    EXPECT_EQ(yat_transfer::transfer_package_serialize({}),
              (Bytes{'Y', 'A', 'T', 'D', 'N', 'D', 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(TransferPackage, TheFrameworksCodecAndTheShimReadEachOther) {
    const std::vector<TransferItem> shim_items = {{"text/plain", bytes_of("héllo")},
                                                  {"text/uri-list", bytes_of("file:///C:/a.txt\r\n")},
                                                  {"image/png", Bytes{0x89, 'P', 'N', 'G', 0}}};
    // The shim puts its three items into one entry as three representations, so the framework sees
    // one transfer item and not three. The picture's zero byte checks that data goes by its length
    // and not by a terminator.
    auto decoded = yat::spec::decode_transfer_package(yat_transfer::transfer_package_serialize(shim_items));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 1u);
    ASSERT_EQ((*decoded)[0].entries.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*decoded)[0].entries[i].mime, shim_items[i].name);
        EXPECT_EQ(*(*decoded)[0].entries[i].data, shim_items[i].data);
    }

    yat::spec::TransferItem framework_item;
    framework_item.entries = {yat::spec::TransferEntry::of("text/plain", "abc"),
                              yat::spec::TransferEntry::of("application/x-card", "\x01\x02")};
    auto encoded = yat::spec::encode_transfer_package({&framework_item, 1});
    ASSERT_TRUE(encoded);
    auto read = yat_transfer::transfer_package_read(*encoded);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].name, "application/x-card");
    EXPECT_EQ(read[1].data, (Bytes{1, 2}));
    // Writing back what was read must reproduce the framework's bytes, so both writers have to
    // agree on order and layout and not merely on content.
    EXPECT_EQ(yat_transfer::transfer_package_serialize(read), *encoded) << "the same bytes back";
}

TEST(TransferPackage, TheLenientReaderKeepsToItsLimits) {
    std::vector<std::pair<std::string, Bytes>> forty;
    for (int i = 0; i < 40; ++i) forty.emplace_back("text/x-" + std::to_string(i), Bytes{static_cast<std::uint8_t>(i)});
    Bytes trailing = package(1, {{"text/plain", bytes_of("a")}});
    trailing.push_back(7);
    Bytes over_long_data = package(1, {});
    // The lengths are written by hand: a name of 4 bytes, then 1 + 4 * 16777216 = 67108865 bytes
    // of data. Only the name follows, so the case needs no buffer of that size.
    for (std::uint8_t byte : {4, 0, 0, 0, 1, 0, 0, 4}) over_long_data.push_back(byte);  // 64 MiB + 1
    over_long_data.insert(over_long_data.end(), {'a', '/', 'b', 'c'});
    struct Case {
        const char* name;
        Bytes bytes;
        std::string outcome;
        std::size_t items;
    };
    // The suffix "/b/c" adds 4 bytes, so 251 letters make a name of exactly 255 and 252 make 256,
    // one too many. Excess representations are dropped silently after the 32nd, and equal names
    // are both kept.
    const Case cases[] = {
        {"255-byte name", package(1, {{std::string(251, 'a') + "/b/c", {}}}), "read", 1},
        {"256-byte name", package(1, {{std::string(252, 'a') + "/b/c", {}}}), "invalid transfer", 0},
        {"data of 64 MiB + 1", over_long_data, "invalid transfer", 0},
        {"15 bytes", Bytes(15, 0), "truncated transfer", 0},
        {"40 representations", package(40, forty), "read", 32},
        {"two of one name", package(2, {{"text/plain", {}}, {"text/plain", {}}}), "read", 2},
        {"trailing bytes", trailing, "read", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_error(c.bytes), c.outcome) << c.name;
        // Reads again only after a success, since the call would throw for the other cases.
        if (c.outcome == "read") {
            EXPECT_EQ(yat_transfer::transfer_package_read(c.bytes).size(), c.items) << c.name;
        }
    }
    Bytes cut = package(1, {{"text/plain", bytes_of("abc")}});
    // The data length still says 3 while 2 bytes remain, which is reported as invalid.
    cut.pop_back();
    EXPECT_EQ(read_error(cut), "invalid transfer") << "data running past the end";
    Bytes short_header = package(1, {});
    // Only 6 of the 8 length bytes are present. Ending inside the lengths is reported as
    // truncated, unlike a length that points past the end.
    short_header.insert(short_header.end(), {10, 0, 0, 0, 3, 0});
    EXPECT_EQ(read_error(short_header), "truncated transfer");
    EXPECT_FALSE(yat::spec::decode_transfer_package(package(40, forty))) << "a strict reader rejects the whole";
}

TEST(TransferPackage, ExactlySixtyFourMebibytesOfDataPass) {
    // The limit itself is allowed and one byte more is not. The item, its serialized package and
    // the copy read back each take 64 MiB, so this test needs about three times that.
    Bytes data(yat_transfer::max_data_bytes, 'x');
    const TransferItem big{"application/octet-stream", std::move(data)};
    auto read = yat_transfer::transfer_package_read(yat_transfer::transfer_package_serialize({&big, 1}));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].data.size(), yat_transfer::max_data_bytes);
}

TEST(TransferPackage, FilePathsTravelAsFileUris) {
    const std::string line = yat::spec::file_uri_line("C:\\Users\\a b\\x.txt");
    EXPECT_EQ(line, "file:///C:/Users/a%20b/x.txt\r\n");
    // Comment, blank and https lines are skipped, and a bare line feed ends a line as well as
    // CRLF. %E2%82%AC becomes three UTF-8 bytes, while %zz is not hexadecimal and stays as
    // written. Paths come back with forward slashes and without the slash before the drive letter.
    EXPECT_EQ(yat_transfer::file_paths_from_uri_list("# comment\r\n\r\n" + line + "https://example.org/\r\n" +
                                                     "file:///C:/%E2%82%AC%zz.txt\n"),
              (std::vector<std::string>{"C:/Users/a b/x.txt", "C:/\xE2\x82\xAC%zz.txt"}));
}

}  // namespace
}  // namespace transfer_tests
