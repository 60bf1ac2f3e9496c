/*
 * Pins down how element IDs are split, checked against a catalogue and reported. Steps are decoded
 * from JSON to see which IDs they refer to, or built directly to see which evidence class they
 * carry. Refusals are compared by their full text, so rewording one breaks a test here.
 */
#include <gtest/gtest.h>

#include "step_decoding.hpp"
#include "yat/script_protocol/ids/element_ids.hpp"

namespace {

namespace steps = yat::script_protocol::steps;
using namespace yat::script_protocol;
using yat::core::ElementIdEntry;

// The last flag marks a keyed family: row takes a key, the other two must stand without one.
// DeclarationsDocument spells out all three entries in this order, so a change here has to be
// carried over there.
const std::vector<ElementIdEntry> catalogue = {
    {"row", "yat-core", "1.0", {}, true},
    {"title", "tavrin", "2.0", {"a.cpp:3"}, false},
    {"yat::search", "yat-core", "1.0", {}, false},
};

TEST(ElementIdsTest, CheckAgainstTheCatalogue) {
    // The cases fix the order of the checks: the name is looked up first, then the shape, then the
    // key. In row:%FF%41 the needless escape of A is reported although %FF is not UTF-8, so
    // escapes are judged before the decoded bytes. An empty key, as in row:, is accepted, and a
    // slash passes only as %2F.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"title", "title"},
        {"yat::search", "yat::search"},
        {"title:x", "element ID title:x has wrong static/keyed shape"},
        {"row", "element ID row has wrong static/keyed shape"},
        {"nosuch:abc", "undeclared element ID nosuch"},
        {"", "undeclared element ID "},
        {":abc", "undeclared element ID "},
        {"a:::b", "undeclared element ID a::"},
        {"row:", "row"},
        {"row:a%2Fb", "row"},
        {"row:%C3%A9", "row"},
        {"row:aZ09-._~", "row"},
        {"row:\xC3\xA9", "noncanonical element key; use percent-encoded UTF-8"},
        {"row:a%2fb", "element key escapes require uppercase hexadecimal"},
        {"row:%G1", "element key escapes require uppercase hexadecimal"},
        {"row:%2G", "element key escapes require uppercase hexadecimal"},
        {"row:%41", "unnecessary element key escape"},
        {"row:%7E", "unnecessary element key escape"},
        {"row:ab%", "noncanonical element key; use percent-encoded UTF-8"},
        {"row:ab%4", "noncanonical element key; use percent-encoded UTF-8"},
        {"row:a:b", "noncanonical element key; use percent-encoded UTF-8"},
        {"row:a b", "noncanonical element key; use percent-encoded UTF-8"},
        {"row:a/b", "noncanonical element key; use percent-encoded UTF-8"},
        {"row:a+b", "noncanonical element key; use percent-encoded UTF-8"},
        {"row:%C3", "element key is not UTF-8"},
        {"row:%FF", "element key is not UTF-8"},
        {"row:%FF%41", "unnecessary element key escape"},
    };
    for (const auto& [id, expected] : cases) {
        const auto checked = check_element_id(catalogue, id);
        // A good check points at the catalogue entry, so the expected text is then the family name
        // without the key.
        EXPECT_EQ(checked ? std::string((*checked)->id) : checked.error(), expected) << id;
    }
}

TEST(ElementIdsTest, SplitKeepsColonPairsInTheName) {
    // Colons pair up from the left: in a:::b the first two belong to the name and the third
    // separates the key.
    const auto parts = yat::core::split_element_id("a:::b");
    EXPECT_EQ(parts.name, "a::");
    EXPECT_EQ(parts.key, "b");
    EXPECT_TRUE(parts.keyed);
    const auto pair = yat::core::split_element_id("a::");
    EXPECT_EQ(pair.name, "a::");
    EXPECT_FALSE(pair.keyed);
    EXPECT_EQ(yat::core::element_id_name("a:::b"), "a::");
    // The key is empty here, so only the keyed flag tells row: from row.
    EXPECT_TRUE(yat::core::split_element_id("row:").keyed);
}

std::vector<std::string> ids_of(const std::string& step_json) {
    const auto step = step_decoding::from_line(step_json);
    // A refusal becomes a one-element list, so a step that fails to decode shows its text in the
    // comparison and is not dereferenced.
    if (!step) return {"refused: " + step.error()};
    return step_element_ids(*step);
}

TEST(ElementIdsTest, StepElementIds) {
    using Ids = std::vector<std::string>;
    // The order counts: the step's own id comes before the one it refers to.
    EXPECT_EQ(ids_of(R"({"op":"assert_frame","id":"box","relative_to":"panel"})"), (Ids{"box", "panel"}));
    EXPECT_EQ(ids_of(R"({"op":"context_menu","id":"list"})"), (Ids{"list"}));
    EXPECT_EQ(ids_of(R"({"op":"context_menu","id":"list","item_id":"cut"})"), (Ids{"list", "cut"}));
    EXPECT_EQ(ids_of(R"({"op":"toolbar","item":"save"})"), (Ids{"save"}));
    EXPECT_EQ(ids_of(R"({"op":"menu"})"), Ids{});
    EXPECT_EQ(ids_of(R"({"op":"menu","id":"m"})"), (Ids{"m"}));
    EXPECT_EQ(ids_of(R"({"op":"pause","secs":1})"), Ids{});
    EXPECT_EQ(ids_of(R"({"op":"key","key":"a"})"), Ids{});
}

TEST(ElementIdsTest, EvidenceClassesComeFromTheOpTable) {
    // An empty optional stands for a step with no evidence class. For web_eval the class depends
    // on its fields: with neither the third nor the fourth set it is Observed, and either one
    // makes it an Assertion.
    const std::pair<Step, std::optional<EvidenceClass>> cases[] = {
        {steps::Tap{"a"}, EvidenceClass::Interaction},
        {steps::Focus{"a"}, EvidenceClass::Interaction},
        {steps::Menu{}, EvidenceClass::Interaction},
        {steps::AssertFocused{"a"}, EvidenceClass::Assertion},
        {steps::WaitFor{"a"}, EvidenceClass::Observed},
        {steps::AssertHidden{"a"}, EvidenceClass::Negative},
        {steps::AssertMissing{"a"}, EvidenceClass::Negative},
        {steps::WebEval{"w", "s"}, EvidenceClass::Observed},
        {steps::WebEval{"w", "s", "c"}, EvidenceClass::Assertion},
        {steps::WebEval{"w", "s", std::nullopt, "t"}, EvidenceClass::Assertion},
        {steps::Press{"a"}, std::nullopt},
        {steps::Screenshot{"s"}, std::nullopt},
        {steps::IdCatalog{}, std::nullopt},
    };
    for (const auto& [step, expected] : cases) EXPECT_EQ(evidence_class(step), expected) << wire_name(step);
}

TEST(ElementIdsTest, DeclarationsDocument) {
    yat::json::Writer writer;
    yat::json::write_value(writer, declarations_value(catalogue));
    // Object keys come out in alphabetical order, while the declarations keep the catalogue's
    // order.
    EXPECT_EQ(writer.take(),
              R"({"declarations":[{"family":"row","keyed":true,"locations":[],"package":"yat-core","version":"1.0"},)"
              R"({"family":"title","keyed":false,"locations":["a.cpp:3"],"package":"tavrin","version":"2.0"},)"
              R"({"family":"yat::search","keyed":false,"locations":[],"package":"yat-core","version":"1.0"}],)"
              R"("schema_version":1})");
    Response reply = Response::success();
    reply.data = declarations_value({});
    EXPECT_EQ(encode_response(reply),
              R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"data":{"declarations":[],"schema_version":1}})");
}

}  // namespace
