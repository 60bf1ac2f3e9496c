/*
 * Pins the rules that let copies of a document edited on several devices come together again. A
 * field is a register: `seen` holds the highest counter known per actor, and `tips` holds the
 * values not yet superseded. The tests go from which values a field accepts, through picking the
 * value to show and writing locally, to merging two registers and then whole documents. Most build
 * registers by hand, so that the counters and actors on either side are exact.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "tavrin/model/document.hpp"

namespace tavrin {
namespace {

using testing::actor_a;
using testing::actor_b;
using testing::actor_c;
using testing::id_of;
using testing::make_document;

// Limits come in pairs that sit on either side of the edge: a title of 4096 bytes passes and 4097
// fails, a tag name of 80 passes and 81 fails, and `created` takes 18446744073709551615 (2^64 - 1)
// but not one more. Dates follow the Gregorian calendar, so 2000-02-29 exists and 1900-02-29 does
// not.
TEST(FieldRules, ValidationTable) {
    struct Case {
        Kind kind;
        std::string field;
        std::string value;
        bool valid;
    } cases[] = {
        {Kind::Group, "title", std::string(4096, 'x'), true},
        {Kind::Task, "title", std::string(4097, 'x'), false},
        {Kind::Task, "title", "\xff", false},
        {Kind::Task, "title", "caf\xc3\xa9", true},
        {Kind::Note, "body", std::string(262144, 'x'), true},
        {Kind::Group, "body", "x", false},
        {Kind::Step, "done", "1", true},
        {Kind::Note, "done", "1", false},
        {Kind::Task, "star", "2", false},
        {Kind::List, "trash", "1", true},
        {Kind::List, "color", "iris", true},
        {Kind::List, "color", "", false},
        {Kind::List, "color", "Iris", false},
        {Kind::Task, "parent", "", true},
        {Kind::Task, "parent", id_of('1'), false},  // its own id
        {Kind::Task, "parent", id_of('2'), true},
        {Kind::Step, "parent", id_of('2'), true},
        {Kind::Group, "parent", "", false},
        {Kind::Task, "parent", std::string(32, 'A'), false},
        {Kind::Task, "due", "", true},
        {Kind::Task, "due", "2000-02-29", true},
        {Kind::Task, "due", "1900-02-29", false},
        {Kind::Task, "due", "2023-02-30", false},
        {Kind::Task, "due", "2023-2-01", false},
        {Kind::Task, "due", "2023-02-01T10:00", false},
        {Kind::List, "due", "2023-02-01", false},
        {Kind::Note, "day", "0000-01-01", true},
        {Kind::Step, "created", "0", true},
        {Kind::Step, "created", "1700000000000", true},
        {Kind::Step, "created", "", false},
        {Kind::Step, "created", "01", false},
        {Kind::Step, "created", "+1", false},
        {Kind::Step, "created", "-1", false},
        {Kind::Step, "created", "1.5", false},
        {Kind::Step, "created", "18446744073709551615", true},
        {Kind::Step, "created", "18446744073709551616", false},
        {Kind::Task, "created", "1", false},
        {Kind::Task, "tag:work", "1", true},
        {Kind::Note, "tag:work", "0", true},
        {Kind::List, "tag:work", "1", false},
        {Kind::Task, "tag:work", "", false},
        {Kind::Task, "tag:Work", "1", false},
        {Kind::Task, "tag:#work", "1", false},
        {Kind::Task, "tag: work", "1", false},
        {Kind::Task, "tag:a,b", "1", false},
        {Kind::Task, "tag:a\x01", "1", false},
        {Kind::Task, "tag:a\xc2\x85", "1", false},  // U+0085 is white space and a C1 control
        {Kind::Task, "tag:\xce\xb1\xce\xb2", "1", true},
        {Kind::Task, "tag:\xce\x91", "1", false},  // capital alpha lower-cases
        {Kind::Task, "tag:", "1", false},
        {Kind::Task, "tag:" + std::string(80, 'x'), "1", true},
        {Kind::Task, "tag:" + std::string(81, 'x'), "1", false},
        {Kind::Task, "Title", "x", false},
        {Kind::Task, "title ", "x", false},
        {Kind::Task, "xy", "x", false},
    };
    for (const auto& c : cases) {
        // The id matters to the parent rows: a task whose parent is id_of('1') would be its own
        // parent. The document stands alone here, so id_of('2') passes on its form, without a look
        // at whether such a parent exists.
        Document d;
        d.id = id_of('1');
        d.kind = c.kind;
        EXPECT_EQ(field_value_valid(d, c.field, c.value), c.valid)
            << kind_name(c.kind) << " " << c.field << "=" << c.value.substr(0, 20);
    }
}

// White space goes from both ends, Unicode spaces such as U+3000 and U+00A0 included, then one
// leading run of '#', then the space behind it, and the rest is lower-cased. For "# #x" the first
// '#' and the space go and "#x" stays; the second '#' is not stripped. A name made of nothing else
// becomes empty.
TEST(FieldRules, NormalizeTag) {
    struct Case {
        const char* typed;
        const char* tag;
    } cases[] = {
        {"  ##Work  ", "work"}, {"   ", ""}, {"###", ""}, {"# #x", "#x"}, {"\xe3\x80\x80Tag\xc2\xa0", "tag"},
        {"\xce\x9f\xce\xa3", "\xce\xbf\xcf\x82"},  // final sigma
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_tag(c.typed), c.tag) << c.typed;
}

// Takes the seen counters first and the tips second. An actor may stand in `seen` without a tip:
// its write is known, but a later one replaced it.
Register reg(std::initializer_list<std::pair<const std::string, std::uint64_t>> seen,
             std::initializer_list<std::pair<const std::string, std::string>> tips) {
    return Register{seen, tips};
}

// The winner is the tip whose actor has the highest seen counter, and on a tie the greater actor
// id. For `done` and `trash` a "1" comes before any counter: actor_a's "1" at 2 beats actor_b's
// "0" at 9. With the same numbers `star` goes to actor_b.
TEST(FieldRules, WinnerTable) {
    struct Case {
        const char* name;
        std::string field;
        Register r;
        std::string winner;
    } cases[] = {
        {"higher counter", "title", reg({{actor_a, 7}, {actor_b, 5}}, {{actor_a, "x"}, {actor_b, "y"}}), "x"},
        {"equal counters, greater actor", "title", reg({{actor_a, 5}, {actor_b, 5}}, {{actor_a, "x"}, {actor_b, "y"}}), "y"},
        {"no seen entry loses", "title", reg({{actor_a, 1}}, {{actor_a, "x"}, {actor_b, "y"}}), "x"},
        {"done prefers 1", "done", reg({{actor_a, 2}, {actor_b, 9}}, {{actor_a, "1"}, {actor_b, "0"}}), "1"},
        {"trash prefers 1", "trash", reg({{actor_a, 9}, {actor_b, 2}}, {{actor_a, "0"}, {actor_b, "1"}}), "1"},
        {"star does not", "star", reg({{actor_a, 2}, {actor_b, 9}}, {{actor_a, "1"}, {actor_b, "0"}}), "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.r.winner(c.field).value, c.winner) << c.name;
}

// set_field returns an error when it refuses, so EXPECT_FALSE means the write was accepted. A
// write takes the highest seen counter plus one and replaces the existing tips with its own.
TEST(FieldRules, LocalWrites) {
    Document d = make_document('1', Kind::Task);
    // make_document has already written the title once, which is counter 1.
    EXPECT_EQ(d.fields["title"].seen.at(actor_a), 1u);
    // Another device at 3 and this one at 1: the next write is 4, the other keeps its seen entry.
    d.fields["title"] = reg({{actor_a, 1}, {actor_b, 3}}, {{actor_b, "theirs"}});
    EXPECT_FALSE(d.set_field(actor_a, "title", "mine"));
    EXPECT_EQ(d.fields["title"], reg({{actor_a, 4}, {actor_b, 3}}, {{actor_a, "mine"}}));
    // The value the only tip already holds changes nothing, whoever wrote it.
    d.fields["title"] = reg({{actor_b, 3}}, {{actor_b, "same"}});
    Document before = d;
    EXPECT_FALSE(d.set_field(actor_a, "title", "same"));
    // Equality covers `seen` too: actor_a gets no entry there, so a repeated value makes no new
    // write for other devices to merge.
    EXPECT_EQ(d, before);
    // Two tips, one already holding the value: collapsed to this device's tip.
    d.fields["title"] = reg({{actor_b, 3}, {actor_c, 2}}, {{actor_b, "same"}, {actor_c, "other"}});
    EXPECT_FALSE(d.set_field(actor_a, "title", "same"));
    // The highest counter was 3, so this write is 4. The replaced actors keep their seen entries;
    // without them a merge would take their old tips for news and bring them back.
    EXPECT_EQ(d.fields["title"], reg({{actor_a, 4}, {actor_b, 3}, {actor_c, 2}}, {{actor_a, "same"}}));
    // Refusals leave the document unchanged, even for a field it lacked.
    before = d;
    // The actor must be 32 lower-case hex digits. The document has no `star` yet, so a refused
    // write must not leave an empty register behind.
    EXPECT_TRUE(d.set_field(std::string(32, 'A'), "star", "1"));
    EXPECT_TRUE(d.set_field(actor_a, "star", "yes"));
    EXPECT_TRUE(d.set_field(actor_a, "title", "\xff"));
    EXPECT_EQ(d, before);
    std::string refused = "\xff";
    // take_field accepts the string by move, so it has to validate before taking it; a caller can
    // still use its text after a refusal.
    EXPECT_TRUE(d.take_field(actor_a, "title", std::move(refused)));
    EXPECT_EQ(refused, "\xff") << "a refused value is not taken";
    EXPECT_EQ(d, before);
    // The counter ceiling: no write once the highest counter reaches 2^63 - 2.
    d.fields["title"].seen[actor_b] = max_counter - 1;
    // actor_b stands one below max_counter, so this write lands exactly on it and is the last one
    // possible.
    EXPECT_FALSE(d.set_field(actor_a, "title", "last"));
    EXPECT_EQ(d.fields["title"].seen.at(actor_a), max_counter);
    before = d;
    EXPECT_TRUE(d.set_field(actor_a, "title", "past"));
    EXPECT_EQ(d, before);
    // A document at the ceiling can still be encoded; it refuses further writes but is not lost.
    EXPECT_TRUE(encode_document(d));
}

TEST(FieldRules, ValuesAndVersions) {
    Document d = make_document('1', Kind::Task);
    // A field that was never written reads as empty and has no versions, so callers need not check
    // for it first.
    EXPECT_EQ(d.value("body"), "");
    EXPECT_TRUE(d.versions("body").empty());
    EXPECT_FALSE(d.has_versions("body"));
    d.fields["title"] = reg({{actor_a, 2}, {actor_b, 2}, {actor_c, 1}}, {{actor_a, "b"}, {actor_b, "a"}, {actor_c, "b"}});
    // Versions are the distinct tip values in byte order, whatever their counters: "b", "a", "b"
    // from three actors become "a", "b".
    EXPECT_EQ(d.versions("title"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(d.has_versions("title"));
    d.fields["title"] = reg({{actor_a, 2}, {actor_b, 2}}, {{actor_a, "b"}, {actor_b, "b"}});
    EXPECT_FALSE(d.has_versions("title")) << "two devices agreeing are one version";
}

// Seen counters merge to the higher one per actor. A tip found on one side survives if the other
// side has not seen its counter; otherwise that side knew the write and replaced it.
TEST(Merge, RegisterCases) {
    // X wrote at 4 after seeing its own 3 and Y's 2: only X's tip survives.
    auto merged = Register::merge(reg({{actor_a, 4}, {actor_b, 2}}, {{actor_a, "new"}}),
                                  reg({{actor_a, 3}, {actor_b, 2}}, {{actor_a, "old"}, {actor_b, "y"}}));
    // The old tip at 3 falls to the 4 on the left. The "y" at 2 falls as well, because the left
    // has seen actor_b at 2 and no longer holds a tip for it.
    EXPECT_EQ(merged, reg({{actor_a, 4}, {actor_b, 2}}, {{actor_a, "new"}}));
    // Concurrent writes keep both.
    merged = Register::merge(reg({{actor_a, 2}}, {{actor_a, "x"}}), reg({{actor_a, 1}, {actor_b, 2}}, {{actor_b, "y"}}));
    // The right has seen actor_a up to 1, so the write at 2 is new to it; the left has not seen
    // actor_b at all. Neither write knew of the other.
    EXPECT_EQ(merged, reg({{actor_a, 2}, {actor_b, 2}}, {{actor_a, "x"}, {actor_b, "y"}}));
    // A tip whose actor is missing from its own seen cannot merge.
    EXPECT_FALSE(Register::merge(reg({{actor_a, 1}}, {{actor_b, "x"}}), reg({{actor_a, 1}}, {{actor_a, "x"}})));
    // Every tip superseded: refused.
    EXPECT_FALSE(Register::merge(reg({{actor_a, 1}, {actor_b, 1}}, {{actor_a, "x"}}),
                                 reg({{actor_a, 1}, {actor_b, 1}}, {{actor_b, "y"}})));
}

// Two copies can write under one actor at the same counter, such as after a restored backup. One
// value then keeps the actor and the other moves to an actor derived from the old actor, the
// counter and the value.
TEST(Merge, SharedActorKeepsBothValues) {
    auto left = reg({{actor_a, 5}}, {{actor_a, "left"}});
    auto right = reg({{actor_a, 5}}, {{actor_a, "right"}});
    auto twin = derived_actor(actor_a, 5, "left");
    // The derived actor has the form of an ordinary id, so it can stand in a register like a real
    // device.
    EXPECT_TRUE(is_item_id(twin));
    auto expected = reg({{actor_a, 5}, {twin, 5}}, {{actor_a, "right"}, {twin, "left"}});
    EXPECT_EQ(Register::merge(left, right), expected);
    // Swapping the sides gives the same register, so two devices that merge in opposite directions
    // still agree.
    EXPECT_EQ(Register::merge(right, left), expected);
    // Merging again with an input meets the same collision and derives the same twin, so no third
    // tip appears.
    EXPECT_EQ(Register::merge(expected, left), expected);
    EXPECT_EQ(Register::merge(right, expected), expected);
    // SHA-256 over actor, 0x00, "5", 0x00, "left": the first 16 bytes in hex.
    EXPECT_EQ(twin, "8595041774787b43bea68e888fef6601");
}

// This device (actor A) renamed at 2 in a restored older copy, while the server holds
// A's later write at 5: the rename is kept beside it, under its derived actor.
TEST(Merge, ALaterRemoteTipOfTheOwnActorKeepsTheLocalOne) {
    // The derived tip keeps the rename's own counter 2, not the server's 5, so the server's value
    // still wins.
    const auto renamed = reg({{actor_a, 2}}, {{actor_a, "renamed"}});
    const std::string twin = derived_actor(actor_a, 2, "renamed");
    const auto both = reg({{actor_a, 5}, {twin, 2}}, {{actor_a, "server"}, {twin, "renamed"}});
    struct Case {
        const char* name;
        Register local;
        Register remote;
        std::string local_actor;
        Register merged;
    } cases[] = {
        {"own actor, later tip with another value", renamed, reg({{actor_a, 5}}, {{actor_a, "server"}}), actor_a, both},
        {"merged again, either way round", both, renamed, actor_a, both},
        {"merged again with the server's copy", both, reg({{actor_a, 5}}, {{actor_a, "server"}}), actor_a, both},
        // Everything else is a plain later write: the earlier tip goes.
        {"another device's actor", renamed, reg({{actor_a, 5}}, {{actor_a, "server"}}), actor_b,
         reg({{actor_a, 5}}, {{actor_a, "server"}})},
        {"no actor given", renamed, reg({{actor_a, 5}}, {{actor_a, "server"}}), "",
         reg({{actor_a, 5}}, {{actor_a, "server"}})},
        {"the same value", renamed, reg({{actor_a, 5}}, {{actor_a, "renamed"}}), actor_a,
         reg({{actor_a, 5}}, {{actor_a, "renamed"}})},
        {"superseded by another device", renamed, reg({{actor_a, 5}, {actor_b, 6}}, {{actor_b, "theirs"}}), actor_a,
         reg({{actor_a, 5}, {actor_b, 6}}, {{actor_b, "theirs"}})},
        {"the server is the older side", reg({{actor_a, 5}}, {{actor_a, "server"}}), renamed, actor_a,
         reg({{actor_a, 5}}, {{actor_a, "server"}})},
    };
    // The third argument is the actor of the merging device. The rename is kept when that actor
    // wrote both tips, the remote one is later, its value differs and it still stands. Once
    // actor_b has superseded it at 6, the rename goes too.
    for (const auto& c : cases) EXPECT_EQ(Register::merge(c.local, c.remote, c.local_actor), c.merged) << c.name;

    // Through the document merge, as the store and the sync pass call it: both
    // values show, the server's later write wins.
    Document local = make_document('1', Kind::Task);
    local.fields["title"] = renamed;
    Document remote = local;
    remote.fields["title"] = reg({{actor_a, 5}}, {{actor_a, "server"}});
    const auto merged = merge_documents(local, remote, actor_a);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->versions("title"), (std::vector<std::string>{"renamed", "server"}));
    EXPECT_EQ(merged->value("title"), "server");
    // Without the local actor the same pair merges as a plain later write, and the rename at 2 is
    // dropped.
    EXPECT_EQ(merge_documents(local, remote)->versions("title"), std::vector<std::string>{"server"});
}

TEST(Merge, Documents) {
    Document local = make_document('1', Kind::Task, {{"star", "1"}});
    // Merging a document with itself changes nothing, so a repeated sync pass is harmless to the
    // data.
    EXPECT_EQ(merge_documents(local, local), local);
    Document remote = local;
    ASSERT_FALSE(remote.set_field(actor_b, "body", "from b"));
    auto merged = merge_documents(local, remote);
    ASSERT_TRUE(merged);
    // A field present on one side is carried over whole, with its counters and tips.
    EXPECT_EQ(merged->fields.at("body"), remote.fields.at("body"));
    Document other_kind = remote;
    other_kind.kind = Kind::Note;
    // Documents merge only when both id and kind match; a mismatch is refused rather than settled
    // in favour of one side.
    EXPECT_FALSE(merge_documents(local, other_kind));
    Document other_id = local;
    other_id.id = std::string(32, '1').replace(0, 1, "A");
    EXPECT_FALSE(merge_documents(local, other_id));
    Document conflict = local;
    // Replacing the tip without raising its counter makes the collision: actor_a at 1 now holds ""
    // in one copy and "different" in the other. The merge succeeds and shows both.
    conflict.fields["title"].tips[actor_a] = "different";
    auto kept = merge_documents(local, conflict);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->versions("title"), (std::vector<std::string>{"", "different"}));
}

}  // namespace
}  // namespace tavrin
