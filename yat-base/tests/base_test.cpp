/*
 * Checks the base library's small parts against fixed expectations: panics and borrow rules,
 * per-thread records, versioned slot keys, text and number conversion, and buffers for secrets.
 * Many tests walk a table of cases and print the input on failure, so a new case is often just one
 * more row. Counters that outlive a test, such as destructions and wipes, are read beforehand and
 * compared as a difference, so what earlier tests left in them does not matter. Tests of
 * thread_local state run their body through on_fresh_thread, where that state starts unset.
 */
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "yat/base/convert.hpp"
#include "yat/base/env.hpp"
#include "yat/base/guarded.hpp"
#include "yat/base/longest_increasing_run.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/process_value.hpp"
#include "yat/base/secret_text.hpp"
#include "yat/base/slot_map.hpp"
#include "yat/base/thread_id.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/base/try.hpp"
#include "yat/base/utf8.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace {

// contain runs the callable and turns what it throws into text: nullopt after a normal return, the
// message of a panic or a standard exception, and a fixed text for a thrown value without a
// message, such as 42. std::bad_alloc passes through, so a caller must not count on contain to
// stop it.
TEST(Contain, ReportsTheFailureText) {
    EXPECT_EQ(yat::contain([] {}), std::nullopt);
    EXPECT_EQ(yat::contain([] { yat::panic("stale key"); }), "stale key");
    EXPECT_EQ(yat::contain([] { throw std::runtime_error("disk"); }), "disk");
    EXPECT_EQ(yat::contain([] { throw 42; }), "unknown panic");
    EXPECT_THROW((void)yat::contain([] { throw std::bad_alloc(); }), std::bad_alloc);
}

TEST(Panic, CarriesItsCallSite) {
    try {
        yat::panic("boom");
    } catch (const yat::Panic& p) {
        EXPECT_EQ(p.message(), "boom");
        EXPECT_NE(std::string(p.where().file_name()).find("base_test.cpp"), std::string::npos);
    }
}

TEST(Guarded, ReadersShareWritersExclude) {
    yat::Guarded<int> cell(5);
    {
        auto a = cell.read();
        auto b = cell.read();
        EXPECT_EQ(*a + *b, 10);
        EXPECT_EQ(cell.borrow_count(), 2);
        // A conflicting borrow panics at once instead of waiting. Both borrows are on one thread
        // here, so a wait could not end.
        EXPECT_THROW((void)cell.write(), yat::Panic);
    }
    {
        auto w = cell.write();
        *w = 7;
        EXPECT_THROW((void)cell.read(), yat::Panic);
        EXPECT_THROW((void)cell.write(), yat::Panic);
    }
    // The ended scopes have given their borrows back. The three refused attempts must leave
    // nothing in the count either, or the cell would stay borrowed.
    EXPECT_FALSE(cell.is_borrowed());
    EXPECT_EQ(*cell.read(), 7);
}

// The destructor count is a plain static shared between threads, so a test can see a record die on
// another thread. It is not atomic: threads that destroy a Counted must run one after another.
struct Counted {
    static inline int destroyed = 0;
    int value = 1;
    ~Counted() { ++destroyed; }
};

TEST(ThreadRecord, FailsAfterDestructionInsteadOfRecreating) {
    yat::testing::on_fresh_thread([] {
        using Record = yat::ThreadRecord<Counted>;
        EXPECT_EQ(Record::try_get(), nullptr);
        Record::get().value = 9;
        EXPECT_EQ(Record::get().value, 9);
        int before = Counted::destroyed;
        Record::destroy();
        EXPECT_EQ(Counted::destroyed, before + 1);
        // Destruction is final for the thread: get() panics, while try_get() and get_or_null()
        // answer null. A rebuilt record would carry the default 1 in place of the 9, with nothing
        // to tell the caller.
        EXPECT_EQ(Record::state(), yat::RecordState::destroyed);
        EXPECT_EQ(Record::try_get(), nullptr);
        try {
            (void)Record::get();
            ADD_FAILURE() << "a destroyed record was handed out";
        } catch (const yat::Panic& failure) {
            EXPECT_STREQ(failure.what(), "cannot access a Thread Local Storage value during or after destruction");
        }
        EXPECT_EQ(Record::get_or_null(), nullptr);
    });
}

// A constructor that reaches its own record: the nested access builds a record of
// its own, and the outer construction replaces it when it finishes.
struct Reentrant {
    static inline thread_local int built = 0;
    static inline thread_local int released = 0;
    int order;
    // The first construction has order 1 and calls get() before its own record is stored, which
    // starts a second. That one has order 2 and skips the branch, so the nesting ends there.
    Reentrant() : order(++built) {
        if (order == 1) {
            EXPECT_EQ(yat::ThreadRecord<Reentrant>::get().order, 2);
        }
    }
    ~Reentrant() { ++released; }
};

TEST(ThreadRecord, ReentrantCreationKeepsTheNewerValue) {
    yat::testing::on_fresh_thread([] {
        EXPECT_EQ(yat::ThreadRecord<Reentrant>::get().order, 1);
        // The one release is the nested record, order 2, which gave way to the finished outer one.
        // The next get() finds order 1 again, so no third record was built.
        EXPECT_EQ(Reentrant::released, 1);
        EXPECT_EQ(yat::ThreadRecord<Reentrant>::get().order, 1);
    });
}

TEST(ThreadRecord, IsPerThreadAndReleasedAtThreadExit) {
    struct Tag {};
    using Record = yat::ThreadRecord<Counted, Tag>;
    int before = Counted::destroyed;
    yat::testing::on_fresh_thread([] { Record::get().value = 3; });
    // The count can have risen only if the thread released its record before the helper returned.
    // The second thread then reads the default 1, not the 3 that the first one stored.
    EXPECT_EQ(Counted::destroyed, before + 1);
    yat::testing::on_fresh_thread([] { EXPECT_EQ(Record::get().value, 1); });
}

TEST(SetOnce, KeepsTheFirstValue) {
    yat::SetOnce<int> value;  // the test's own, so that a repeated run starts unset
    EXPECT_FALSE(value);
    EXPECT_TRUE(value.set(std::make_unique<int>(1)));
    EXPECT_FALSE(value.set(std::make_unique<int>(2)));
    EXPECT_EQ(*value.get(), 1);
    delete value.get();  // a process's value is leaked on purpose; the test's is not
}

using Key = yat::NodeKey;

// A key holds a slot's index and the version the slot had at insertion. Slot 1 is first handed out
// with version 1 and comes back with version 3, so the old key no longer matches although its
// index does. For such a key get answers null, remove answers nullopt and at panics.
TEST(SlotMap, VersionsAndReuse) {
    yat::SlotMap<std::string, Key> map;
    auto a = map.insert("a");
    EXPECT_EQ(a.index, 1u);
    EXPECT_EQ(a.version, 1u);
    EXPECT_EQ(map.remove(a), "a");
    EXPECT_FALSE(map.contains(a));
    EXPECT_EQ(map.remove(a), std::nullopt);
    auto b = map.insert("b");
    EXPECT_EQ(b.index, 1u);
    EXPECT_EQ(b.version, 3u);
    EXPECT_EQ(map.get(a), nullptr);
    EXPECT_EQ(*map.get(b), "b");
    EXPECT_THROW((void)map.at(a), yat::Panic);
}

TEST(SlotMap, NoneAndNullKeysAreNeverLive) {
    yat::SlotMap<int, Key> map;
    for (int i = 0; i < 4; ++i) (void)map.insert(i);
    // The fields of a key are version, then index. Beside the two special keys, the probes are
    // versions 0 and 2 on the occupied slot 1, index 0, which insert does not hand out, and index
    // 99, far past the four slots in use.
    for (Key key : {Key::none(), Key::null(), Key{0, 1}, Key{2, 1}, Key{1, 0}, Key{1, 99}})
        EXPECT_FALSE(map.contains(key)) << key.version << "/" << key.index;
}

TEST(SlotMap, FreedSlotsComeBackLastInFirstOut) {
    yat::SlotMap<int, Key> map;
    auto a = map.insert(1), b = map.insert(2), c = map.insert(3);
    (void)map.remove(a);
    (void)map.remove(c);
    // Slots 1 and 3 were freed in that order, so 3 is reused first and then 1. With no freed slot
    // left, the next insert opens slot 4.
    EXPECT_EQ(map.insert(4).index, c.index);
    EXPECT_EQ(map.insert(5).index, a.index);
    EXPECT_EQ(map.insert(6).index, 4u);
    EXPECT_EQ(map.size(), 4u);
    EXPECT_TRUE(map.contains(b));
}

TEST(SlotMap, FullAtTheSlotLimit) {
    yat::SlotMap<int, Key> map(3);  // the reserved slot and two more
    (void)map.insert(1);
    auto b = map.insert(2);
    try {
        (void)map.insert(3);
        FAIL() << "no panic";
    } catch (const yat::Panic& p) {
        EXPECT_EQ(p.message(), "SlotMap is full");
    }
    (void)map.remove(b);
    EXPECT_EQ(map.insert(4).index, b.index);  // reuse needs no new slot
}

TEST(SlotMap, SlotAtTheLastVersionIsRetired) {
    // The second argument is the version a slot starts with. One reuse leads from 0xFFFFFFFD to
    // 0xFFFFFFFF; a further step of two would wrap to 1 and make long-dead keys match again. The
    // slot is therefore given up, and the third insert gets another index.
    yat::SlotMap<int, Key> map(yat::SlotMap<int, Key>::default_slot_limit, 0xFFFF'FFFDu);
    auto a = map.insert(1);
    EXPECT_EQ(a.version, 0xFFFF'FFFDu);
    (void)map.remove(a);
    auto b = map.insert(2);
    EXPECT_EQ(b.index, a.index);
    EXPECT_EQ(b.version, 0xFFFF'FFFFu);
    (void)map.remove(b);
    auto c = map.insert(3);
    EXPECT_NE(c.index, a.index);
    for (Key stale : {a, b, Key{1, a.index}}) EXPECT_FALSE(map.contains(stale));
    EXPECT_EQ(map.size(), 1u);
}

TEST(Keys, SixtyFourBitForm) {
    yat::NodeId id{3, 5};
    // The first field fills the upper 32 bits and the second the lower: 3 * 4294967296 + 5 =
    // 12884901893.
    EXPECT_EQ(id.bits(), 3ull * (1ull << 32) + 5);
    EXPECT_EQ(yat::NodeId::from_bits(id.bits()), id);
    EXPECT_TRUE(yat::NodeId::null().is_null());
    EXPECT_TRUE(yat::NodeId::none().is_none());
}

TEST(Env, InvalidUtf8IsNothing) {
    struct Case {
        const char* value;
        bool present;
    } cases[] = {{"plain", true}, {"", true}, {"caf\xc3\xa9", true}, {"\xff\xfe", false}, {"\xc0\xaf", false}};
    // A variable set to empty text is present, unlike an unset one, while a value that is not
    // valid UTF-8 reads as if it were unset.
    for (auto& c : cases) {
        ::setenv("YAT_BASE_TEST_VAR", c.value, 1);
        auto got = yat::env_utf8("YAT_BASE_TEST_VAR");
        EXPECT_EQ(got.has_value(), c.present) << c.value;
        if (c.present) {
            EXPECT_EQ(*got, c.value);
        }
    }
    ::unsetenv("YAT_BASE_TEST_VAR");
    EXPECT_EQ(yat::env_utf8("YAT_BASE_TEST_VAR"), std::nullopt);
    ::setenv("YAT_BASE_TEST_VAR", "01", 1);
    EXPECT_FALSE(yat::env_is("YAT_BASE_TEST_VAR", "1"));
    ::unsetenv("YAT_BASE_TEST_VAR");
}

TEST(Utf8, Validation) {
    // The refused bytes are a truncated sequence, a surrogate, a value past U+10FFFF, an overlong
    // form, a stray continuation byte and a byte that can start no sequence. One bad byte must
    // spoil the whole text, however much ASCII surrounds it.
    struct Case {
        std::string_view bytes;
        bool valid;
    } cases[] = {
        {"", true},          {"abc", true},           {"\xe2\x82\xac", true},  {"\xf0\x9f\x98\x80", true},
        {"\xe2\x82", false}, {"\xed\xa0\x80", false}, {"\xf4\x90\x80\x80", false}, {"\xe0\x80\x80", false},
        {"\x80", false},     {"a\xf8", false},
    };
    // Alone, and amid runs of ASCII long enough to be checked many bytes at a time.
    for (auto& c : cases)
        for (std::string_view before : {"", "0123456789abc", "0123456789abcdefghijklmnopqrstuvwxyzABCDE"})
            for (std::string_view after : {"", "defghijkl", "defghijklmnopqrstuvwxyz0123456789ABCD"}) {
                const std::string bytes = std::string(before) + std::string(c.bytes) + std::string(after);
                EXPECT_EQ(yat::is_valid_utf8(bytes), c.valid) << testing::PrintToString(bytes);
            }
    EXPECT_EQ(yat::utf8_char_count("h\xc3\xa9llo"), 5u);
    EXPECT_FALSE(yat::is_char_boundary("\xc3\xa9", 1));
    EXPECT_TRUE(yat::is_char_boundary("\xc3\xa9", 2));
}

TEST(Utf8, ScalarDecodingIsStrict) {
    // length is the number of bytes read, so a caller can step on by it but must check for 0
    // first. The last row splits its literal because a hex escape swallows the hex digits after
    // it, and the letter a is one.
    struct Case {
        std::string_view text;
        std::size_t pos;
        char32_t scalar;
        std::size_t length;  // 0: refused
    } cases[] = {
        {"a", 0, U'a', 1},
        {"x\xc3\xa9", 1, U'\u00e9', 2},
        {"\xe2\x82\xac", 0, U'\u20ac', 3},
        {"\xf0\x9f\x98\x80", 0, U'\U0001F600', 4},
        {"\xf4\x8f\xbf\xbf", 0, U'\U0010FFFF', 4},
        {"", 0, 0, 0},                  // past the end
        {"\xe2\x82", 0, 0, 0},          // truncated
        {"\xc0\xaf", 0, 0, 0},          // overlong
        {"\xed\xa0\x80", 0, 0, 0},      // surrogate
        {"\xf4\x90\x80\x80", 0, 0, 0},  // past U+10FFFF
        {"\x80", 0, 0, 0},              // lone continuation
        {"\xe2" "a" "\xac", 0, 0, 0},     // a continuation missing
    };
    for (const auto& c : cases) {
        const auto got = yat::decode_utf8_scalar(c.text, c.pos);
        EXPECT_EQ(got.length, c.length) << testing::PrintToString(c.text);
        if (c.length != 0) {
            EXPECT_EQ(got.scalar, c.scalar) << testing::PrintToString(c.text);
        }
    }
}

TEST(Utf8, EncodingRoundTripsAtEachLengthBoundary) {
    for (char32_t scalar : {U'\0', U'\x7f', U'\x80', U'\u07ff', U'\u0800', U'\uffff', U'\U00010000', U'\U0010FFFF'}) {
        // The leading character shows that append_utf8 adds to the text and does not replace it.
        // It is also why decoding starts at 1 and the expected length is one less than the size.
        std::string out = "<";
        yat::append_utf8(out, scalar);
        const auto back = yat::decode_utf8_scalar(out, 1);
        EXPECT_EQ(back.scalar, scalar) << static_cast<std::uint32_t>(scalar);
        EXPECT_EQ(back.length, out.size() - 1) << static_cast<std::uint32_t>(scalar);
    }
}

TEST(Utf8, PrefixCountsCharactersAndNeverSplitsOne) {
    struct Case {
        std::string_view text;
        std::size_t max_chars;
        std::string_view kept;
    } cases[] = {
        {"hello", 3, "hel"},
        {"hello", 5, "hello"},
        {"hello", 9, "hello"},
        {"h\xc3\xa9llo", 2, "h\xc3\xa9"},
        {"\xf0\x9f\x98\x80x", 1, "\xf0\x9f\x98\x80"},
        {"abc", 0, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(yat::utf8_prefix(c.text, c.max_chars), c.kept) << testing::PrintToString(c.text) << " " << c.max_chars;
}

TEST(LongestIncreasingRun, PositionsOfALongestStrictlyIncreasingRun) {
    // run holds positions, not values. In 2, 5, 3, 7, 4, 8 the 3 replaces 5 and the 4 replaces 7
    // as the smaller end of a run, which gives 2, 3, 4, 8 at positions 0, 2, 4, 5. The run 2, 3,
    // 7, 8 is as long, so the choice between equals is checked too.
    struct Case {
        std::vector<std::uint64_t> values;
        std::vector<std::size_t> run;
    } cases[] = {
        {{}, {}},
        {{7}, {0}},
        {{0, 1, 2, 3}, {0, 1, 2, 3}},
        {{3, 2, 1, 0}, {3}},             // each pile takes the smaller top
        {{3, 0, 1, 2}, {1, 2, 3}},       // the first item moved to the end
        {{1, 2, 3, 0}, {0, 1, 2}},       // the last item moved to the front
        {{2, 5, 3, 7, 4, 8}, {0, 2, 4, 5}},
        {{4, 4, 4}, {2}},                // strictly: equal values never extend a run
    };
    for (const auto& c : cases)
        EXPECT_EQ(yat::longest_increasing_run(c.values), c.run) << testing::PrintToString(c.values);
}

TEST(SaturatingCast, Table) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto u64max = std::numeric_limits<std::uint64_t>::max();
    constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
    constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
    // Fractions are cut toward zero, values out of range stop at the nearest limit and NaN becomes
    // 0. 2^64 is the awkward input: the largest uint64 rounds up to it as a double, so a plain
    // "greater than the limit" test would let it through to an undefined cast.
    struct Case {
        double in;
        std::uint64_t u64;
        std::int64_t i64;
        std::uint32_t u32;
        std::int32_t i32;
    } cases[] = {
        {nan, 0, 0, 0, 0},
        {-1.5, 0, -1, 0, -1},
        {-inf, 0, i64min, 0, INT32_MIN},
        {inf, u64max, i64max, UINT32_MAX, INT32_MAX},
        {18446744073709551616.0, u64max, i64max, UINT32_MAX, INT32_MAX},  // 2^64
        {4294967296.0, 4294967296u, 4294967296, UINT32_MAX, INT32_MAX},
        {2.9, 2, 2, 2, 2},
        {-0.0, 0, 0, 0, 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(yat::saturating_cast<std::uint64_t>(c.in), c.u64) << c.in;
        EXPECT_EQ(yat::saturating_cast<std::int64_t>(c.in), c.i64) << c.in;
        EXPECT_EQ(yat::saturating_cast<std::uint32_t>(c.in), c.u32) << c.in;
        EXPECT_EQ(yat::saturating_cast<std::int32_t>(c.in), c.i32) << c.in;
    }
    EXPECT_EQ(yat::saturating_cast<std::uint8_t>(300.0f), 255);
}

std::expected<int, std::string> half(int n) {
    if (n % 2) return std::unexpected("odd");
    return n / 2;
}
std::expected<int, std::string> quarter(int n) {
    // YAT_TRY yields the value, or returns the error from the enclosing function. quarter(8) goes
    // 8, 4, 2; quarter(6) gets 3 here, and the next step leaves with "odd".
    int h = YAT_TRY(half(n));
    return YAT_TRY(half(h));
}

TEST(Try, PassesErrorsUp) {
    EXPECT_EQ(quarter(8), 2);
    EXPECT_EQ(quarter(6).error(), "odd");
}

TEST(ThreadNumber, NeverReused) {
    // The threads run one after the other, when a system may reuse the first one's identifier for
    // the second. The numbers must differ even so.
    std::uint64_t first = 0, second = 0;
    yat::testing::on_fresh_thread([&] { first = yat::current_thread_number(); });
    yat::testing::on_fresh_thread([&] { second = yat::current_thread_number(); });
    EXPECT_NE(first, second);
    EXPECT_EQ(yat::current_thread_number(), yat::current_thread_number());
}

}  // namespace

#include "yat/base/debug_text.hpp"

namespace {

TEST(DebugText, QuotesAndEscapes) {
    // Readable text beyond ASCII stays as it is, while characters that are invisible or attach to
    // their neighbour are written as code points. An invalid byte becomes U+FFFD, the bytes EF BF
    // BD.
    struct Case {
        std::string_view text;
        std::string_view quoted;
    };
    const Case cases[] = {
        {"save", "\"save\""},
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nnext\ttab\r", "\"line\\nnext\\ttab\\r\""},
        {std::string_view("nul\0x", 5), "\"nul\\0x\""},
        {"\x1b[0m", "\"\\u{1b}[0m\""},
        {"caf\xC3\xA9 \xE2\x80\x94", "\"caf\xC3\xA9 \xE2\x80\x94\""},
        {"bad\xFF", "\"bad\xEF\xBF\xBD\""},
        {"e\xCC\x81", "\"e\\u{301}\""},                 // a combining mark
        {"a\xC2\xA0" "b", "\"a\\u{a0}b\""},                // no-break space
        {"zw\xE2\x80\x8Bsp", "\"zw\\u{200b}sp\""},       // a format character
        {"\xE2\x80\xA8", "\"\\u{2028}\""},               // line separator
        {"\xEE\x80\x80", "\"\\u{e000}\""},               // private use
        {"\x7F'\xF0\x9F\x98\x80", "\"\\u{7f}'\xF0\x9F\x98\x80\""},  // an emoji stays itself
    };
    for (const auto& c : cases) EXPECT_EQ(yat::debug_quoted(c.text), c.quoted) << c.quoted;
}

}  // namespace

TEST(SecretText, CopiesOnlyByNameAndWipesEveryBuffer) {
    const std::uint64_t before = yat::secret_text_wipe_count();
    {
        yat::SecretText secret(std::string_view("p\xc3\xa4ss"));
        yat::SecretText moved(std::move(secret));
        EXPECT_TRUE(secret.empty());
        auto text = moved.as_text();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->view(), "p\xc3\xa4ss");
        EXPECT_FALSE(yat::SecretText(std::string_view("\xff")).as_text());
        std::string plain = "typed";
        yat::SecretText taken(std::move(plain));
        // The standard leaves a moved-from string unspecified, but here it must be empty:
        // characters left behind would be a copy outside the secret's care.
        EXPECT_TRUE(plain.empty());
        EXPECT_EQ(taken.view(), "typed");
    }
    // moved, its text copy, the invalid one and the taken one; a moved-from
    // secret owns nothing to wipe.
    EXPECT_EQ(yat::secret_text_wipe_count() - before, 4u);
}

TEST(SecretText, JoinsItsPartsInItsOwnBuffer) {
    EXPECT_EQ(yat::SecretText::joined({"ana", ":", "pw"}).view(), "ana:pw");
    EXPECT_EQ(yat::SecretText::joined({}).view(), "");
    EXPECT_EQ(yat::SecretText::joined({"", "x", ""}).size(), 1u);
}

TEST(SecretText, DropsAPrefixInItsOwnBuffer) {
    yat::SecretText secret(std::string_view("head:password"));
    const char* buffer = secret.view().data();
    secret.remove_prefix(5);
    EXPECT_EQ(secret.view(), "password");
    EXPECT_EQ(secret.view().data(), buffer) << "no second copy";
    // Of 13 bytes 5 go and 8 stay, moved to the front. The check spans those 13 and the byte after
    // them, so the last 6 must be zero. The explicit length is needed because a string_view made
    // from the bare literal would stop at its first zero.
    EXPECT_EQ(std::string_view(buffer, 14), std::string_view("password\0\0\0\0\0\0", 14)) << "the freed end is wiped";
    // Asking for more than is left, 100 against 8, empties the secret. The secret below, which has
    // no text to begin with, must accept the call too.
    secret.remove_prefix(100);
    EXPECT_TRUE(secret.empty());
    yat::SecretText none;
    none.remove_prefix(1);
    EXPECT_TRUE(none.empty());
}
