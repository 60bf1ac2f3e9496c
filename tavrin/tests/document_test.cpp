/*
 * Pins down what counts as a well-formed document and how it turns into JSON text and back. A
 * document is a set of fields, each a register with a counter per device in seen and the surviving
 * values in tips. The tests change a document from make_document or write JSON by hand, then check
 * that the validity rules, the encoder and the decoder agree. The decoder is given the id it
 * expects, and the limits are tried on both sides of their edges. Copies from a remote have a
 * tighter counter limit than local ones.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fixtures.hpp"
#include "tavrin/model/document.hpp"

namespace tavrin {
namespace {

using testing::actor_a;
using testing::actor_b;
using testing::id_of;
using testing::fmt_id;
using testing::make_document;

// Each refused text breaks one rule: one digit short, one too many, upper case throughout, a
// letter beyond f, a single upper-case digit at the end, or nothing at all.
TEST(ItemId, AcceptsExactly32LowerHexDigits) {
    EXPECT_TRUE(is_item_id("0123456789abcdef0123456789abcdef"));
    for (std::string text : {std::string(31, 'a'), std::string(33, 'a'), std::string(32, 'A'), std::string(32, 'g'),
                             std::string(31, 'a') + "F", std::string()})
        EXPECT_FALSE(is_item_id(text)) << text;
}

// Each row makes one change to a valid document. The lambdas capture nothing, which is what lets
// them convert to the plain function pointer in Case.
TEST(Document, WellFormednessTable) {
    struct Case {
        const char* name;
        void (*mutate)(Document&);
        bool malformed;
    } cases[] = {
        {"as built", [](Document&) {}, false},
        {"no fields", [](Document& d) { d.fields.clear(); }, true},
        {"version 2", [](Document& d) { d.version = 2; }, true},
        {"upper-case id", [](Document& d) { d.id = std::string(32, 'A'); }, true},
        {"counter 0", [](Document& d) { d.fields["title"].seen[actor_a] = 0; }, true},
        {"counter 2^63-1", [](Document& d) { d.fields["title"].seen[actor_a] = 9223372036854775807u; }, true},
        {"counter 2^63-2", [](Document& d) { d.fields["title"].seen[actor_a] = 9223372036854775806u; }, false},
        {"tip without seen", [](Document& d) { d.fields["title"].tips[actor_b] = "x"; }, true},
        {"seen without tip", [](Document& d) { d.fields["title"].seen[actor_b] = 4; }, false},
        {"no tips", [](Document& d) { d.fields["title"].tips.clear(); }, true},
        {"actor of 31", [](Document& d) {
             // The counter is valid and a seen entry needs no tip, so the actor's length, one
             // digit short, is the only thing wrong.
             d.fields["title"].seen[std::string(31, 'b')] = 1;
         }, true},
        {"unknown field", [](Document& d) { d.fields["Title"] = d.fields["title"]; }, true},
        {"1024 seen", [](Document& d) {
             // make_document has already put actor_a into seen, so 1023 more entries reach exactly
             // the 1024 allowed. The next row adds 1024 and ends at 1025.
             for (int i = 1; i < 1024; ++i) d.fields["title"].seen[fmt_id(i)] = 1;
         }, false},
        {"1025 seen", [](Document& d) {
             for (int i = 1; i < 1025; ++i) d.fields["title"].seen[fmt_id(i)] = 1;
         }, true},
    };
    for (const auto& c : cases) {
        // A fresh document for each row, so that no change carries over into the next.
        Document d = make_document('1', Kind::Task);
        c.mutate(d);
        EXPECT_EQ(d.is_malformed(id_of('1')), c.malformed) << c.name;
        // The encoder must refuse exactly what is_malformed rejects, so a malformed document never
        // becomes text.
        EXPECT_EQ(encode_document(d).has_value(), !c.malformed) << c.name;
    }
    // The document itself is valid, but it is checked against another id, and that alone makes it
    // malformed.
    EXPECT_TRUE(make_document('1', Kind::Task).is_malformed(id_of('2')));
}

TEST(Document, FieldCountLimit) {
    Document d = make_document('1', Kind::Task);
    // The condition looks at the number of fields, not at i, so the fields make_document has
    // already set count towards the 1024.
    for (int i = 0; d.fields.size() < 1024; ++i) ASSERT_FALSE(d.set_field(actor_a, "tag:t" + std::to_string(i), "1"));
    EXPECT_TRUE(encode_document(d).has_value());
    ASSERT_FALSE(d.set_field(actor_a, "tag:extra", "1"));  // the write does not check document limits
    EXPECT_FALSE(encode_document(d).has_value());
}

TEST(DocumentText, EncodesTheCanonicalBytes) {
    Document d = make_document('1', Kind::Note, {{"body", "q\"\\\n\x01\x7f\xc3\xa9/"}});
    ASSERT_FALSE(d.set_field(actor_b, "star", "1"));
    const std::string a = actor_a, b = actor_b;
    EXPECT_EQ(*encode_document(d),
              R"({"version":1,"id":")" + id_of('1') + R"(","kind":"note","fields":{)" +
                  R"("body":{"seen":{")" + a + R"(":1},"tips":{")" + a + "\":\"q\\\"\\\\\\n\\u0001\x7f\xc3\xa9/\"}}," +
                  R"("star":{"seen":{")" + b + R"(":1},"tips":{")" + b + R"(":"1"}},)" +
                  R"("title":{"seen":{")" + a + R"(":1},"tips":{")" + a + R"(":""}}}})");
}

TEST(DocumentText, RoundTripsAndAgreesWithTheOracle) {
    // The body mixes a CRLF with a three-byte and a four-byte UTF-8 character to exercise escapes
    // and multi-byte text together.
    Document d = make_document('2', Kind::Task, {{"body", "line\r\nzwei \xe2\x82\xac \xf0\x9f\x98\x80"}, {"due", "2000-02-29"}});
    std::string text = *encode_document(d);
    auto back = decode_document(d.id, text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, d);
    EXPECT_EQ(*encode_document(*back), text);
    // The oracle reads the same values, and its own (differently laid out) text decodes to the same document.
    auto oracle = nlohmann::json::parse(text);
    EXPECT_EQ(oracle["fields"]["body"]["tips"][actor_a].get<std::string>(), d.value("body"));
    // This dump indents by two blanks, sorts the keys so that version comes last, and escapes
    // everything outside ASCII, the four-byte character as a surrogate pair. The decoder therefore
    // cannot depend on the layout or key order of its own encoder.
    EXPECT_EQ(decode_document(d.id, oracle.dump(2, ' ', true)), d);
}

TEST(DocumentText, ReaderTable) {
    const std::string id = id_of('3');
    const std::string a = actor_a;
    const std::string reg = R"({"seen":{")" + a + R"(":1},"tips":{")" + a + R"(":"t"}})";
    // Version, kind and fields are pasted in as raw JSON text, so a row can pass in a form the
    // encoder would never write.
    auto doc = [&](std::string version, std::string kind, std::string fields) {
        return "{\"version\":" + version + ",\"id\":\"" + id + "\",\"kind\":" + kind + ",\"fields\":" + fields + "}";
    };
    const std::string title = "{\"title\":" + reg + "}";
    // A repeated top-level key is refused, but in fields the last entry with a name wins: an empty
    // register followed by a good one is accepted, the reverse is not. Rows using substr(1) cut
    // off the opening brace to put an extra key in front. 18446744073709551616 is 2^64, one more
    // than a 64-bit counter can hold.
    struct Case {
        std::string name;
        std::string text;
        bool accepted;
    } cases[] = {
        {"plain", doc("1", "\"task\"", title), true},
        {"blanks around", " \r\n\t" + doc("1", "\"task\"", title) + " \n\r\t", true},
        {"version 1.0", doc("1.0", "\"task\"", title), false},
        {"version -1", doc("-1", "\"task\"", title), false},
        {"version 1e0", doc("1e0", "\"task\"", title), false},
        {"version 0", doc("0", "\"task\"", title), false},
        {"version 256", doc("256", "\"task\"", title), false},
        {"kind Task", doc("1", "\"Task\"", title), false},
        {"kind as object", doc("1", "{\"step\":null}", title), true},
        {"kind object not null", doc("1", "{\"step\":1}", title), false},
        {"kind object two keys", doc("1", "{\"step\":null,\"task\":null}", title), false},
        {"trailing comma", doc("1", "\"task\"", title) + ",", false},
        {"comma in object", "{\"version\":1,}", false},
        {"empty", "", false},
        {"white space", "  \n", false},
        {"byte-order mark", "\xef\xbb\xbf" + doc("1", "\"task\"", title), false},
        {"array form", "[1,\"" + id + "\",\"task\"," + title + "]", true},
        {"array of three", "[1,\"" + id + "\",\"task\"]", false},
        {"register as array", doc("1", "\"task\"", "{\"title\":[{\"" + a + "\":1},{\"" + a + "\":\"t\"}]}"), true},
        {"duplicate version", "{\"version\":1," + doc("1", "\"task\"", title).substr(1), false},
        {"other key", "{\"x\":1," + doc("1", "\"task\"", title).substr(1), false},
        {"missing fields", "{\"version\":1,\"id\":\"" + id + "\",\"kind\":\"task\"}", false},
        {"later field replaces", doc("1", "\"task\"", "{\"title\":{\"seen\":{},\"tips\":{}},\"title\":" + reg + "}"), true},
        {"earlier field replaced", doc("1", "\"task\"", "{\"title\":" + reg + ",\"title\":{\"seen\":{},\"tips\":{}}}"), false},
        {"register extra key", doc("1", "\"task\"", "{\"title\":{\"seen\":{},\"tips\":{},\"x\":{}}}"), false},
        {"counter above u64", doc("1", "\"task\"", "{\"title\":{\"seen\":{\"" + a + "\":18446744073709551616},\"tips\":{}}}"), false},
        {"unknown field", doc("1", "\"task\"", "{\"title\":" + reg + ",\"titles\":" + reg + "}"), false},
        {"raw control", doc("1", "\"task\"", "{\"title\":{\"seen\":{\"" + a + "\":1},\"tips\":{\"" + a + "\":\"\x01\"}}}"), false},
        {"bad UTF-8", doc("1", "\"task\"", "{\"title\":{\"seen\":{\"" + a + "\":1},\"tips\":{\"" + a + "\":\"\xff\"}}}"), false},
        {"surrogate pair", doc("1", "\"task\"", "{\"title\":{\"seen\":{\"" + a + "\":1},\"tips\":{\"" + a + "\":\"\\ud83d\\ude00\"}}}"), true},
        {"lone surrogate", doc("1", "\"task\"", "{\"title\":{\"seen\":{\"" + a + "\":1},\"tips\":{\"" + a + "\":\"\\ud83d\"}}}"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_document(id, c.text).has_value(), c.accepted) << c.name;
    EXPECT_FALSE(decode_document(id_of('4'), doc("1", "\"task\"", title)));
    // The index counts from 0 and means the "surrogate pair" row, so adding or removing a row
    // above it means changing the number. The two escapes must join into one four-byte character.
    auto pair = decode_document(id, cases[29].text);
    EXPECT_EQ(pair->value("title"), "\xf0\x9f\x98\x80");
}

TEST(DocumentText, SizeLimitIsCheckedFirst) {
    const std::string id = id_of('5');
    Document d = make_document('5', Kind::Note);
    std::string base = *encode_document(d);
    // Pad with trailing blanks (accepted) up to exactly the limit, then one byte more.
    std::string text = base + std::string(max_document_bytes - base.size(), ' ');
    EXPECT_TRUE(decode_document(id, text));
    // The extra byte is another harmless blank, so nothing but the size can cause the refusal.
    EXPECT_FALSE(decode_document(id, text + " "));
    // A document whose text would pass the limit does not encode.
    Document big = make_document('5', Kind::Note);
    // One value of 262144 bytes still fits. The eight further tips bring the values alone to 9 *
    // 262144 = 2359296 bytes, which is over the limit.
    ASSERT_FALSE(big.set_field(actor_a, "body", std::string(262144, 'x')));
    EXPECT_TRUE(encode_document(big));
    // Each added actor needs a valid 32-digit id and a seen counter as well as a tip. Without them
    // the document would be refused as malformed and the size limit would go untested.
    for (int i = 0; i < 8; ++i) big.fields["body"].seen[std::string(31, 'a') + static_cast<char>('0' + i)] = 1;
    for (int i = 0; i < 8; ++i) big.fields["body"].tips[std::string(31, 'a') + static_cast<char>('0' + i)] = std::string(262144, 'y');
    EXPECT_FALSE(encode_document(big));
}

// The bound itself is still accepted from a remote. One more is refused there, yet the same text
// encodes and decodes as a local document, so the tighter rule belongs to decode_remote_document
// alone.
TEST(DocumentText, RemoteCopiesStayBelowTheCounterBound) {
    Document d = make_document('6', Kind::Task);
    d.fields["title"].seen[actor_a] = max_remote_counter;
    EXPECT_TRUE(decode_remote_document(d.id, *encode_document(d)));
    d.fields["title"].seen[actor_a] = max_remote_counter + 1;
    std::string text = *encode_document(d);
    EXPECT_TRUE(decode_document(d.id, text));
    EXPECT_FALSE(decode_remote_document(d.id, text));
}

}  // namespace
}  // namespace tavrin
