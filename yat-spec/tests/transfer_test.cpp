#include <stdexcept>

#include <gtest/gtest.h>

#include "yat/spec/ffi_guard.hpp"
#include "yat/spec/transfer.hpp"
#include "yat/testing/log_capture.hpp"

namespace {

using namespace yat::spec;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* contained = "ERROR yat_process::ffi_guard: panic contained at an FFI boundary: ";

struct Calls {
    int enter = 0, leave = 0, drop = 0;
    DropOperation dropped_with = 0;
    std::size_t dropped_items = 0;
};

DropTarget target_for(std::vector<std::string> accepted, Calls& calls) {
    DropTarget t;
    t.accepted_types = std::move(accepted);
    t.on_enter = [&calls](const DragInfo&) { ++calls.enter; };
    t.on_leave = [&calls] { ++calls.leave; };
    t.on_drop = [&calls](const std::vector<TransferItem>& items, double, double, std::uint8_t, DropOperation op) {
        ++calls.drop;
        calls.dropped_with = op;
        calls.dropped_items = items.size();
    };
    return t;
}

DragInfo drag(std::vector<std::string> types, std::vector<DropOperation> operations) {
    return DragInfo{std::move(types), std::move(operations), 1, 2, 0};
}

TEST(DropTarget, MatchingByTypeAndAllowedOperation) {
    Calls calls;
    const DropTarget nothing = target_for({}, calls);
    EXPECT_EQ(nothing.hover(drag({"text/plain"}, {1, 2})), 0);

    const DropTarget text = target_for({"text/plain"}, calls);
    EXPECT_EQ(text.hover(drag({"text/plain"}, {2})), 0);  // 1 is proposed but not allowed
    EXPECT_EQ(text.hover(drag({"TEXT/plain"}, {1})), 0);  // types match byte for byte
    text.leave();
    EXPECT_EQ(calls.enter + calls.leave, 0);              // nothing was ever hovering

    EXPECT_EQ(text.hover(drag({"image/png", "text/plain"}, {1})), 1);
    EXPECT_EQ(text.hover(drag({"image/png", "text/plain"}, {1})), 1);
    EXPECT_EQ(calls.enter, 1);
    EXPECT_TRUE(*text.hovering);
    EXPECT_EQ(text.hover(drag({"image/png"}, {1})), 0);  // moving onto a refusal leaves
    EXPECT_EQ(calls.leave, 1);
    EXPECT_FALSE(*text.hovering);
}

TEST(DropTarget, PredicateAndDrop) {
    Calls calls;
    DropTarget t = target_for({}, calls);
    t.accepts = [](const DragInfo& info) -> DropOperation { return info.types.size() == 2 ? 3 : 0; };
    std::vector<TransferItem> payload = {{{TransferEntry::of("text/plain", "a")}}, {{TransferEntry::of("text/plain", "b")}}};

    EXPECT_EQ(t.hover(drag({"a/b", "c/d"}, {3})), 3);
    EXPECT_EQ(t.accept_drop(drag({"a/b", "c/d"}, {1, 3}), payload), 3);
    EXPECT_EQ(calls.drop, 1);
    EXPECT_EQ(calls.dropped_with, 3);
    EXPECT_EQ(calls.dropped_items, 2u);
    EXPECT_EQ(calls.leave, 1);  // the drop ends the hover

    EXPECT_EQ(t.hover(drag({"a/b", "c/d"}, {3})), 3);
    EXPECT_EQ(t.accept_drop(drag({"a/b"}, {3}), payload), 0);
    EXPECT_EQ(calls.drop, 1);
    EXPECT_EQ(calls.leave, 2);
}

TEST(DropTarget, FailingCallbacksAreContainedAndRefuse) {
    yat::testing::LogCapture log;
    Calls calls;
    DropTarget t = target_for({"text/plain"}, calls);
    t.on_enter = [](const DragInfo&) { yat::panic("enter broke"); };
    t.on_drop = [](const std::vector<TransferItem>&, double, double, std::uint8_t, DropOperation) { throw 7; };
    EXPECT_EQ(t.hover(drag({"text/plain"}, {1})), 0);
    EXPECT_EQ(t.accept_drop(drag({"text/plain"}, {1}), {}), 0);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{std::string(contained) + "enter broke",
                                                    std::string(contained) + "<non-string panic>"}));
}

int hook_calls = 0;

TEST(FfiGuard, DefaultLogAndRecoveryHook) {
    yat::testing::LogCapture log;
    EXPECT_EQ(ffi_guard(-1, [] { return 5; }), 5);
    EXPECT_EQ(log.lines().size(), 0u);

    const PanicRecoveryHook mine = [] { ++hook_calls; };
    set_panic_recovery_hook(mine);
    set_panic_recovery_hook(nullptr);  // the first hook stays
    if (panic_recovery_hook() != mine) GTEST_SKIP() << "another test of this process installed the hook first";
    const int calls_before = hook_calls;
    EXPECT_EQ(ffi_guard(-1, []() -> int { throw std::runtime_error("row 4 is gone"); }), -1);
    EXPECT_EQ(log.count("panic contained at an FFI boundary: row 4 is gone"), 1u);
    EXPECT_EQ(hook_calls, calls_before + 1);

    yat::set_max_log_level(yat::LogLevel::off);
    EXPECT_FALSE(ffi_guard_void([] { yat::panic("quiet"); }));
    EXPECT_EQ(log.count("quiet"), 0u);
    EXPECT_EQ(hook_calls, calls_before + 2);
    EXPECT_THROW(ffi_guard_void([] { throw std::bad_alloc(); }), std::bad_alloc);
}

TEST(TransferPackage, RoundTripAndLayout) {
    const std::vector<TransferItem> items = {
        {{TransferEntry::of("text/plain", "hello"), TransferEntry::of("text/uri-list", "https://x.test")}},
        {{TransferEntry::of("text/plain", ""), TransferEntry::of("image/png", std::string("\x89PNG\0\1", 6))}},
    };
    const auto package = encode_transfer_package(items);
    ASSERT_TRUE(package);
    const Bytes head(package->begin(), package->begin() + 16);
    EXPECT_EQ(head, (Bytes{'Y', 'A', 'T', 'D', 'N', 'D', 0, 1, 2, 0, 0, 0, 2, 0, 0, 0}));
    const Bytes first_entry(package->begin() + 16, package->begin() + 24);
    EXPECT_EQ(first_entry, (Bytes{10, 0, 0, 0, 5, 0, 0, 0}));
    EXPECT_EQ(decode_transfer_package(*package), items);
    EXPECT_EQ(drop_payload_types(items), (std::vector<std::string>{"text/plain", "text/uri-list", "image/png"}));
}

TEST(TransferPackage, RefusalsBothWays) {
    auto item = [](std::vector<std::string> types) {
        TransferItem it;
        for (std::string& t : types) it.entries.push_back(TransferEntry::of(std::move(t), "x"));
        return it;
    };
    std::vector<TransferItem> too_many(257, item({"text/plain"}));
    std::vector<std::string> entries33;
    for (int i = 0; i < 33; ++i) entries33.push_back("text/t" + std::to_string(i));
    struct Case {
        const char* name;
        std::vector<TransferItem> items;
    } cases[] = {
        {"no items", {}},
        {"257 items", too_many},
        {"an item without entries", {item({})}},
        {"33 entries", {item(entries33)}},
        {"type without a slash", {item({"textplain"})}},
        {"type with two slashes", {item({"text/plain/x"})}},
        {"empty subtype", {item({"text/"})}},
        {"space in type", {item({"text/pla in"})}},
        {"type of 256 bytes", {item({"text/" + std::string(251, 'a')})}},
        {"the package type itself", {item({"application/vnd.yat.transfer"})}},
        {"one type twice in an item", {item({"text/plain", "text/plain"})}},
    };
    // Each refused item list, written out by hand in the package layout, is
    // refused by the decoder too.
    auto write = [](const std::vector<TransferItem>& items) {
        Bytes out = {'Y', 'A', 'T', 'D', 'N', 'D', 0, 1};
        auto u32 = [&out](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        u32(items.size());
        for (const TransferItem& it : items) {
            u32(it.entries.size());
            for (const TransferEntry& e : it.entries) {
                u32(e.mime.size()), u32(e.data->size());
                out.insert(out.end(), e.mime.begin(), e.mime.end());
                out.insert(out.end(), e.data->begin(), e.data->end());
            }
        }
        return out;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode_transfer_package(c.items), std::nullopt) << c.name;
        EXPECT_EQ(decode_transfer_package(write(c.items)), std::nullopt) << c.name;
    }
    EXPECT_TRUE(encode_transfer_package({{item({"text/plain"}), item({"text/plain"})}}));
    EXPECT_TRUE(encode_transfer_package({{item({"a-b.c+d/x!#$&^_9"})}}));

    const Bytes good = *encode_transfer_package({{item({"text/plain"})}});
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes bad_magic = good;
    bad_magic[7] = 2;
    Bytes long_data = good;
    long_data[16] = 2;  // data length 2 but only one byte follows the type
    Bytes huge_data = good;
    huge_data[19] = 0xFF;  // data length near 2^32: no wrap-around into "fits"
    Bytes bad_utf8 = good;
    bad_utf8[20] = 0xC3;
    for (const Bytes& bytes : {trailing, bad_magic, long_data, huge_data, bad_utf8, Bytes(good.begin(), good.end() - 1),
                               Bytes(good.begin(), good.begin() + 11)})
        EXPECT_EQ(decode_transfer_package(bytes), std::nullopt);
}

TEST(TransferPackage, SizeLimit) {
    const std::string big(40 * 1024 * 1024, 'x');
    const std::vector<TransferItem> fits = {{{TransferEntry::of("application/octet-stream", big)}}};
    EXPECT_TRUE(encode_transfer_package(fits));
    const std::vector<TransferItem> too_big = {{{TransferEntry::of("application/octet-stream", big)}},
                                               {{TransferEntry::of("application/octet-stream", big)}}};
    EXPECT_EQ(encode_transfer_package(too_big), std::nullopt);
}

TEST(TransferValues, NativeValuesAndSchemes) {
    EXPECT_EQ(transfer_value_from_native(1, 42, "ignored"), TransferValue(NativeHandle{42}));
    EXPECT_EQ(transfer_value_from_native(2, 0, "a\x1F" "b"), TransferValue(std::string("a\x1F" "b")));
    EXPECT_EQ(transfer_value_from_native(3, 0, "a\x1F" "b\x1F"), TransferValue(std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(transfer_value_from_native(9, 0, "x"), TransferValue(std::monostate{}));
    EXPECT_EQ(strip_scheme("https://x.test/a://b"), "x.test/a://b");
    EXPECT_EQ(strip_scheme("plain/path"), "plain/path");
}

}  // namespace

namespace {

// Undoes the escapes of one uri-list line, as a receiving program would.
std::string path_of_line(std::string_view line) {
    EXPECT_TRUE(line.starts_with("file://") && line.ends_with("\r\n")) << line;
    line = line.substr(7, line.size() - 9);
    std::string path;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '%') {
            path += static_cast<char>(std::stoi(std::string(line.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            path += line[i];
        }
    }
    return path;
}

TEST(FileUriLine, EscapesWhatWouldBreakTheListAndDecodesBack) {
    const struct {
        std::string path, line, decoded;
    } cases[] = {
        {"/tmp/a b.txt", "file:///tmp/a%20b.txt\r\n", "/tmp/a b.txt"},
        {"C:\\a.txt", "file:///C:/a.txt\r\n", "/C:/a.txt"},
        {"C:\\b c.txt", "file:///C:/b%20c.txt\r\n", "/C:/b c.txt"},
        {"/x\r\nfile:///etc/passwd", "file:///x%0D%0Afile:///etc/passwd\r\n", "/x\r\nfile:///etc/passwd"},
        {"/100%#1", "file:///100%25%231\r\n", "/100%#1"},
        {"/caf\xC3\xA9", "file:///caf%C3%A9\r\n", "/caf\xC3\xA9"},
        {"/a-b_c.d~e", "file:///a-b_c.d~e\r\n", "/a-b_c.d~e"},
        {"\\\\server\\share", "file:////server/share\r\n", "//server/share"},
        {"rel", "file:///rel\r\n", "/rel"},
    };
    for (const auto& c : cases) {
        const std::string line = file_uri_line(c.path);
        EXPECT_EQ(line, c.line) << c.path;
        EXPECT_EQ(line.find_first_of("\r\n"), line.size() - 2) << "one line break, at the end: " << c.path;
        EXPECT_EQ(path_of_line(line), c.decoded) << c.path;
    }
}

}  // namespace
