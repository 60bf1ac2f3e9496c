// Properties of documents over generated multi-device histories.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include "fixtures.hpp"
#include "tavrin/model/document.hpp"

namespace tavrin {
namespace {

// One step of a generated history. A merge uses source, a write uses field and value. The numbers
// are indexes that replay wraps to the size of what they pick from, so a shrunk history can still
// be replayed.
struct Op {
    int replica;
    bool merge;
    int field;
    int value;
    int source;
};

// How rapidcheck prints a failing history.
void showValue(const Op& op, std::ostream& os) {
    // Prints the numbers as generated, before replay wraps them: among three replicas, r3 is
    // replica 0.
    if (op.merge)
        os << "r" << op.replica << " <- r" << op.source;
    else
        os << "r" << op.replica << " writes f" << op.field << "=v" << op.value;
}

const std::vector<std::string> field_names{"title", "body", "done", "star", "tag:x"};
// Row i holds the values for field_names[i], so both tables must keep the same order and length.
// Rows differ in length: value 3 writes "1" to done, as 3 % 2 is 1.
const std::vector<std::vector<std::string>> field_values{
    {"", "a", "b\"\n", "\xc3\xa9"}, {"x", "y", "z", ""}, {"0", "1"}, {"0", "1"}, {"0", "1"}};

// Replays a history on `actors.size()` replicas of one task; two replicas with the
// same actor stand for a copied database.
std::vector<Document> replay(const std::vector<Op>& ops, const std::vector<std::string>& actors) {
    Document base = testing::make_document('1', Kind::Task);
    std::vector<Document> replicas(actors.size(), base);
    for (const auto& op : ops) {
        auto r = static_cast<std::size_t>(op.replica) % replicas.size();
        if (op.merge) {
            auto s = static_cast<std::size_t>(op.source) % replicas.size();
            // The merge is one way: only replica r changes. r and s may be equal, which merges a
            // replica with itself.
            auto merged = merge_documents(replicas[r], replicas[s]);
            RC_ASSERT(merged.has_value());
            replicas[r] = std::move(*merged);
        } else {
            auto f = static_cast<std::size_t>(op.field) % field_names.size();
            const auto& values = field_values[f];
            RC_ASSERT(!replicas[r].set_field(actors[r], field_names[f],
                                             values[static_cast<std::size_t>(op.value) % values.size()]));
        }
    }
    return replicas;
}

// inRange leaves out its upper end, so replica and source are 0 to 3. With three replicas, both 0
// and 3 land on replica 0.
rc::Gen<std::vector<Op>> histories() {
    return rc::gen::container<std::vector<Op>>(rc::gen::construct<Op>(
        rc::gen::inRange(0, 4), rc::gen::arbitrary<bool>(), rc::gen::inRange(0, 5), rc::gen::inRange(0, 4),
        rc::gen::inRange(0, 4)));
}

// Idempotent, commutative, and (with distinct actors) associative; every copy
// round-trips through its text.
void check_merge_laws(const std::vector<Document>& r, bool associative) {
    for (const auto& x : r) {
        RC_ASSERT(merge_documents(x, x) == x);
        auto text = encode_document(x);
        RC_ASSERT(text.has_value());
        RC_ASSERT(decode_document(x.id, *text) == x);
    }
    for (const auto& x : r)
        for (const auto& y : r) {
            auto xy = merge_documents(x, y), yx = merge_documents(y, x);
            RC_ASSERT(xy.has_value() && yx.has_value());
            RC_ASSERT(*xy == *yx);
            if (!associative) continue;
            // Grouping is checked over each ordered triple, repeats included: 27 for three
            // replicas.
            for (const auto& z : r) {
                auto left = merge_documents(*xy, z);
                auto yz = merge_documents(y, z);
                RC_ASSERT(left.has_value() && yz.has_value());
                RC_ASSERT(merge_documents(x, *yz) == left);
            }
        }
}

RC_GTEST_PROP(DocumentProperties, MergeIsASemilatticeAcrossDevices, ()) {
    auto ops = *histories();
    auto replicas = replay(ops, {testing::actor_a, testing::actor_b, testing::actor_c});
    check_merge_laws(replicas, true);
    // A descendant absorbs its ancestor.
    Document child = replicas[0];
    // No generated write gives body this text, so child differs from replicas[0] and the merge has
    // to keep the newer write alone.
    RC_ASSERT(!child.set_field(testing::actor_a, "body", "later"));
    RC_ASSERT(merge_documents(child, replicas[0]) == child);
}

RC_GTEST_PROP(DocumentProperties, CopiedActorsNeverFailAndConverge, ()) {
    auto ops = *histories();
    // Replicas 0 and 3 share actor a, as a database copied to a second machine. A
    // shared actor blurs which writes saw which, so grouping may matter; merges
    // still never fail, order does not matter, and exchanges settle.
    auto replicas = replay(ops, {testing::actor_a, testing::actor_b, testing::actor_c, testing::actor_a});
    check_merge_laws(replicas, false);
    // Merges land in place, so later replicas in a round take in what earlier ones have gathered.
    // By the end of the fourth round all must be equal.
    for (int round = 0; round < 4; ++round)
        for (auto& into : replicas)
            for (const auto& from : replicas) into = *merge_documents(into, from);
    for (const auto& r : replicas) RC_ASSERT(r == replicas[0]);
}

RC_GTEST_PROP(DocumentProperties, ConcurrentWritesKeepBothWithOneWinner, ()) {
    // The two sets share no value, so the writes always differ and versions must list both.
    const auto value_x = *rc::gen::element<std::string>("p", "q");
    const auto value_y = *rc::gen::element<std::string>("r", "s");
    Document base = testing::make_document('1', Kind::Task);
    Document x = base, y = base;
    RC_ASSERT(!x.set_field(testing::actor_b, "title", value_x));
    RC_ASSERT(!y.set_field(testing::actor_c, "title", value_y));
    auto xy = *merge_documents(x, y);
    RC_ASSERT(xy.versions("title") == (std::vector<std::string>{value_x, value_y}));
    // Either value may win; what matters is that both merge orders pick the same one.
    RC_ASSERT(xy.value("title") == merge_documents(y, x)->value("title"));
}

RC_GTEST_PROP(DocumentProperties, MutatedTextIsRefusedOrRoundTrips, ()) {
    auto replicas = replay(*histories(), {testing::actor_a, testing::actor_b});
    std::string text = *encode_document(replicas[0]);
    // The range ends before text.size(), so the index stays inside the text. The byte drawn may
    // equal the one it replaces.
    const auto at = *rc::gen::inRange<std::size_t>(0, text.size());
    const auto byte = *rc::gen::arbitrary<char>();
    text[at] = byte;
    auto decoded = decode_document(replicas[0].id, text);
    // Refusal is a valid outcome. An accepted text need not encode to the same bytes again, only
    // to a text that decodes to the same document.
    if (decoded) {
        auto again = encode_document(*decoded);
        RC_ASSERT(again.has_value());
        RC_ASSERT(decode_document(replicas[0].id, *again) == decoded);
    }
}

}  // namespace
}  // namespace tavrin
