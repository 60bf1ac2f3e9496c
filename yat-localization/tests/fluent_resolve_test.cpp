// Resolution: isolation, references and their stand-ins, cycles and the placeable
// limit, terms with arguments, and selection by value, plural category and text.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "yat/localization/fluent/bundle.hpp"

namespace yat::localization::fluent {
namespace {

constexpr std::string_view fsi = "\u2068";
constexpr std::string_view pdi = "\u2069";

std::string isolated(std::string_view s) { return std::string(fsi) + std::string(s) + std::string(pdi); }

// A number with options, as NUMBER would make it: ORD(n) is ordinal, ONEDIGIT(n)
// shows one fraction digit.
Value ordinal(std::span<const Value> positional, const Args&) {
    Number n = std::get<Number>(positional[0]);
    n.options.type = PluralType::ordinal;
    return n;
}
Value one_digit(std::span<const Value> positional, const Args&) {
    Number n = std::get<Number>(positional[0]);
    n.options.minimum_fraction_digits = 1;
    return n;
}
Value refuse(std::span<const Value>, const Args&) { return Error{}; }
Value count(std::span<const Value> positional, const Args&) { return number(static_cast<double>(positional.size())); }

struct Fixture {
    explicit Fixture(std::string_view ftl, std::string_view locale = "en") : bundle(*LanguageIdentifier::parse(locale)) {
        bundle.add_function("ORD", ordinal);
        bundle.add_function("ONEDIGIT", one_digit);
        bundle.add_function("REFUSE", refuse);
        bundle.add_function("COUNT", count);
        // Where the texts it is passed stand, positional then named.
        bundle.add_function("SEEN", [this](std::span<const Value> positional, const Args& named) {
            for (const Value& v : positional) seen.push_back(text_of(v) ? text_of(v)->data() : nullptr);
            for (const auto& [name, v] : named) seen.push_back(text_of(v) ? text_of(v)->data() : nullptr);
            return Value(None{});
        });
        bundle.add_resource(std::make_shared<Resource>(parse_resource(ftl)));
    }
    // The first placeable of message `id`.
    const Expression& placeable(std::string_view id) const { return *bundle.message(id)->value->elements[0].expression; }
    std::string format(std::string_view id, const Args& args = {}) {
        errors.clear();
        const Entry* m = bundle.message(id);
        return m && m->value ? bundle.format_pattern(*m->value, &args, &errors, work) : "<missing>";
    }
    Bundle bundle;
    std::vector<ResolverError> errors;
    FormatWork work;
    std::vector<const void*> seen;  // addresses only: a copy the function saw is gone
};

Args args(std::initializer_list<std::pair<const char*, Value>> list) {
    Args a;
    for (const auto& [name, value] : list) a.set(name, value);
    return a;
}

TEST(FluentResolve, IsolationWrapsPlaceablesOfMixedPatternsOnly) {
    Fixture f("lone = { $x }\nmixed = { $count } items\nref = a {lone}\nlit = a {\"b\"}\nterm = a {-t}\n-t = T");
    const Args a = args({{"x", std::string("X")}, {"count", number(3)}});
    EXPECT_EQ(f.format("lone", a), "X");
    EXPECT_EQ(f.format("mixed", a), isolated("3") + " items");
    EXPECT_EQ(f.format("ref", a), "a X");
    EXPECT_EQ(f.format("lit", a), "a b");
    EXPECT_EQ(f.format("term", a), "a T");
}

TEST(FluentResolve, MissingReferencesWriteStandIns) {
    Fixture f("var = a {$x}\nmsg = a {nope}\nattr = a {other.nope}\nnovalue = a {attrs}\n"
              "term = a {-nope}\nfn = a {NOPE()}\nrefused = a {REFUSE()}\nother = o\nattrs =\n    .a = A");
    using K = ResolverError::Kind;
    struct Case {
        const char* id;
        std::string expected;
        std::vector<ResolverError> errors;
    };
    const Case cases[] = {
        {"var", "a " + isolated("{$x}"), {{K::unknown_variable, "$x"}}},
        {"msg", "a {nope}", {{K::unknown_message, "nope"}}},
        {"attr", "a {other.nope}", {{K::unknown_attribute, "other.nope"}}},
        {"novalue", "a {attrs}", {{K::no_value, "attrs"}}},
        {"term", "a {-nope}", {{K::unknown_term, "-nope"}}},
        {"fn", "a " + isolated("{NOPE()}"), {{K::unknown_function, "NOPE()"}}},
        {"refused", "a " + isolated("REFUSE()"), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.format(c.id), c.expected) << c.id;
        EXPECT_EQ(f.errors, c.errors) << c.id;
    }
}

TEST(FluentResolve, CyclesAndRunawayExpansionTerminate) {
    Fixture f("self = {self}\na = x {b}\nb = {a}\n"
              "m0 = {m1}{m1}\nm1 = {m2}{m2}\nm2 = {m3}{m3}\nm3 = {m4}{m4}\nm4 = {m5}{m5}\nm5 = {m6}{m6}\n"
              "m6 = {m7}{m7}\nm7 = {m8}{m8}\nm8 = {m9}{m9}\nm9 = z");
    EXPECT_EQ(f.format("self"), "{self}");
    EXPECT_EQ(f.errors, (std::vector<ResolverError>{{ResolverError::Kind::cyclic_reference, "self"}}));
    EXPECT_EQ(f.format("a"), "x {a}");
    const std::string runaway = f.format("m0");
    EXPECT_LT(runaway.size(), 100u);
    ASSERT_FALSE(f.errors.empty());
    EXPECT_EQ(f.errors.back().kind, ResolverError::Kind::too_many_placeables);
}

std::string repeat(std::string_view piece, std::size_t times) {
    std::string s;
    for (std::size_t i = 0; i < times; ++i) s += piece;
    return s;
}

// `t` is a text of `bytes` bytes; `known` passes it to COUNT `arguments` times,
// `unknown` to a function the bundle lacks, and `referrer` formats `known`.
std::string long_arguments(std::size_t bytes, std::size_t arguments) {
    const std::string list = "t" + repeat(", t", arguments - 1);
    return "t = " + std::string(bytes, 'x') + "\nknown = { COUNT(" + list + ") }\nunknown = { NOPE(" + list +
           ") }\nreferrer = {known}\n";
}

// Each argument that refers to a message is an expansion, and the text all
// arguments hold counts too: as the text and the number of arguments grow fourfold
// each, the work stays within the limits instead of growing sixteenfold, and the
// call stops with the runaway error, writing nothing.
TEST(FluentResolve, FunctionArgumentsCountAgainstTheLimits) {
    const std::vector<ResolverError> spent{{ResolverError::Kind::too_many_placeables, ""}};
    FormatWork previous;
    for (std::size_t bytes = 4096; bytes <= 262144; bytes *= 4) {
        Fixture f(long_arguments(bytes, bytes / 16));
        for (const char* id : {"known", "referrer"}) {
            EXPECT_EQ(f.format(id), "") << id << ' ' << bytes;
            EXPECT_EQ(f.errors, spent) << id << ' ' << bytes;
            EXPECT_LE(f.work.expansions, max_placeables + 1) << id << ' ' << bytes;
            EXPECT_LE(f.work.argument_bytes, max_argument_bytes + bytes) << id << ' ' << bytes;
        }
        if (previous.expansions) {
            EXPECT_LE(f.work.expansions, 4 * previous.expansions) << bytes;
            EXPECT_LE(f.work.argument_bytes, 4 * previous.argument_bytes) << bytes;
        }
        previous = f.work;
        // A function the bundle lacks leaves its arguments alone.
        EXPECT_EQ(f.format("unknown"), "{NOPE()}") << bytes;
        EXPECT_EQ(f.errors, (std::vector<ResolverError>{{ResolverError::Kind::unknown_function, "NOPE()"}}));
        EXPECT_EQ(f.work.expansions, 1) << bytes;
        EXPECT_EQ(f.work.argument_bytes, 0u) << bytes;
    }
    // Within the limits the call is made with every argument (each written once
    // for the call, within the output budget too).
    Fixture f(long_arguments(600, 99));
    EXPECT_EQ(f.format("known"), "99");
    EXPECT_TRUE(f.errors.empty());
    EXPECT_EQ(f.work.expansions, 100);
    EXPECT_EQ(f.work.argument_bytes, 59'400u);
    EXPECT_EQ(f.format("referrer"), "");
    EXPECT_EQ(f.errors, spent);
    // Named arguments hold text too, also those of a term.
    const std::string literal = '"' + std::string(max_argument_bytes + 1, 'x') + '"';
    Fixture named("-t = T\nterm = {-t(a: " + literal + ")} after\ncall = {COUNT(a: " + literal + ")} after\n");
    EXPECT_EQ(named.format("term"), "");
    EXPECT_EQ(named.errors, spent);
    EXPECT_EQ(named.format("call"), isolated(""));
    EXPECT_EQ(named.errors, spent);
}

// Arguments of a function the bundle lacks are not resolved, so their own faults
// are not reported; those of a known function are.
TEST(FluentResolve, UnknownFunctionsLeaveTheirArgumentsAlone) {
    Fixture f("unknown = a {NOPE($x, nope, -nope)}\nknown = a {COUNT($x, nope, -nope)}");
    EXPECT_EQ(f.format("unknown"), "a " + isolated("{NOPE()}"));
    EXPECT_EQ(f.errors, (std::vector<ResolverError>{{ResolverError::Kind::unknown_function, "NOPE()"}}));
    EXPECT_EQ(f.format("known"), "a " + isolated("3"));
    EXPECT_EQ(f.errors, (std::vector<ResolverError>{{ResolverError::Kind::unknown_variable, "$x"},
                                                    {ResolverError::Kind::unknown_message, "nope"},
                                                    {ResolverError::Kind::unknown_term, "-nope"}}));
}

// Thousands of named arguments: every name is found, a name set again keeps its
// place, and an absent one is not found.
TEST(FluentArgs, ManyNamesAreFoundByName) {
    Args a;
    constexpr int names = 5000;
    for (int i = 0; i < names; ++i) a.set("n" + std::to_string(i), number(i));
    for (int i = 0; i < names; i += 7) a.set("n" + std::to_string(i), std::string("again"));
    ASSERT_EQ(a.size(), std::size_t{names});
    int i = 0;
    for (const auto& [name, value] : a) {
        EXPECT_EQ(name, "n" + std::to_string(i));
        const Value expected = i % 7 == 0 ? Value(std::string("again")) : number(i);
        EXPECT_EQ(value, expected) << name;
        const Value* found = a.get(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(*found, expected) << name;
        ++i;
    }
    EXPECT_EQ(a.get("n5000"), nullptr);
    EXPECT_EQ(a.get(""), nullptr);
    const Args copy = a;
    EXPECT_EQ(*copy.get("n4999"), number(4999));

    // A call as wide as the placeable limit allows (its own placeable is one) passes
    // every name; one more spends the call.
    const auto call = [](int width) {
        std::string text = "m = { NAMED(";
        for (int k = 0; k < width; ++k) text += (k ? ", a" : "a") + std::to_string(k) + ": " + std::to_string(k);
        return text + ") }";
    };
    const auto add_named = [](Fixture& f, int width) {
        f.bundle.add_function("NAMED", [width](std::span<const Value>, const Args& named) {
            const Value* last = named.get("a" + std::to_string(width - 1));
            return last && named.size() == static_cast<std::size_t>(width) ? *last : Value(Error{});
        });
    };
    Fixture widest(call(max_placeables - 1));
    add_named(widest, max_placeables - 1);
    EXPECT_EQ(widest.format("m"), std::to_string(max_placeables - 2));
    EXPECT_TRUE(widest.errors.empty());
    Fixture wider(call(max_placeables));
    add_named(wider, max_placeables);
    EXPECT_EQ(wider.format("m"), "");
    EXPECT_EQ(wider.errors, (std::vector<ResolverError>{{ResolverError::Kind::too_many_placeables, ""}}));
}

// The reproducer shapes: one call or term reference with thousands of named
// arguments, and a thousand messages that each refer to it. Every named argument is
// charged like a placeable, so each formatting stops at the limit and loading the
// bundle and formatting all its messages costs messages x limit, not messages x
// arguments.
TEST(FluentResolve, NamedArgumentsCountAgainstThePlaceableLimit) {
    constexpr int arguments = 8000;
    constexpr int referrers = 1000;
    std::string list;
    for (int k = 0; k < arguments; ++k) list += (k ? ", a" : "a") + std::to_string(k) + ": " + std::to_string(k);
    std::string ftl = "-t = T\ncall = { COUNT(" + list + ") }\nterm = { -t(" + list + ") }\n";
    for (int r = 0; r < referrers; ++r) ftl += "r" + std::to_string(r) + " = { " + (r % 2 ? "call" : "term") + " }\n";
    Fixture f(ftl);
    const std::vector<ResolverError> spent{{ResolverError::Kind::too_many_placeables, ""}};
    for (int r = 0; r < referrers; ++r) {
        const std::string id = "r" + std::to_string(r);
        EXPECT_EQ(f.format(id), "") << id;
        EXPECT_EQ(f.errors, spent) << id;
        ASSERT_LE(f.work.expansions, max_placeables + 1) << id;
    }
    EXPECT_EQ(f.format("call"), "");
    EXPECT_EQ(f.errors, spent);

    // Each named argument is charged as its call is resolved, not only by the check
    // of the call's width against what is left: two calls of 60, each narrower than
    // the limit, spend it together.
    std::string sixty;
    for (int k = 0; k < 60; ++k) sixty += (k ? ", a" : "a") + std::to_string(k) + ": " + std::to_string(k);
    Fixture two("m = { COUNT(" + sixty + ") } { COUNT(" + sixty + ") }\n");
    (void)two.format("m");
    EXPECT_EQ(two.errors, spent);
    EXPECT_LE(two.work.expansions, max_placeables + 1);
}

// A long text referred to 99 times and a select met 49 times (each its reference
// and its own placeable): the bytes written and the variants looked at are
// charged, so as the text or the select grows fourfold the work of one formatting
// stays within the limits instead of growing with the references, and a call past
// them stops with the runaway error.
TEST(FluentResolve, WrittenBytesAndSelectedVariantsCountAgainstTheLimits) {
    const std::vector<ResolverError> spent{{ResolverError::Kind::too_many_placeables, ""}};
    const std::string references = "all = " + repeat("{ long }", 99) + "\n";
    for (std::size_t bytes = 256; bytes <= 4 * max_output_bytes; bytes *= 4) {
        Fixture f("long = " + std::string(bytes, 'x') + "\n" + references);
        const std::string all = f.format("all");
        const bool fits = 99 * bytes <= max_output_bytes;
        EXPECT_EQ(all.size(), fits ? 99 * bytes : f.work.output_bytes) << bytes;
        EXPECT_LE(f.work.output_bytes, max_output_bytes) << bytes;
        EXPECT_EQ(f.errors, fits ? std::vector<ResolverError>{} : spent) << bytes;
    }
    // A literal is written within the budget too: 2 KB referred to 40 times passes it.
    Fixture literal("lit = { \"" + std::string(2048, 'x') + "\" }\nall = " + repeat("{ lit }", 40) + "\n");
    EXPECT_EQ(literal.format("all").size(), literal.work.output_bytes);
    EXPECT_LE(literal.work.output_bytes, max_output_bytes);
    EXPECT_EQ(literal.errors, spent);
    const std::string selects = "all = " + repeat("{ wide }", 49) + "\n";
    for (std::size_t variants = 16; variants <= 16384; variants *= 4) {
        std::string wide = "wide = { \"none of them\" ->\n";
        for (std::size_t k = 0; k < variants; ++k) wide += "    [k" + std::to_string(k) + "] v\n";
        Fixture f(wide + "   *[other] o\n}\n" + selects);
        const std::string all = f.format("all");
        const bool fits = 49 * (variants + 1) <= max_variants_scanned;
        EXPECT_EQ(all, fits ? std::string(49, 'o') : std::string(all.size(), 'o')) << variants;
        EXPECT_LE(f.work.variants_scanned, max_variants_scanned) << variants;
        EXPECT_EQ(f.errors, fits ? std::vector<ResolverError>{} : spent) << variants;
    }
}

// The reproducer shapes: a select on a literal of about a megabyte, and calls and
// a term passed it, each referred to by a hundred messages. The select matches
// its literal where it stands and an argument is held before it is passed, so a
// literal past the argument budget is never passed, however long it is.
TEST(FluentResolve, LiteralsPastTheirBudgetAreNotPassed) {
    const std::string spent_literal = '"' + std::string(max_argument_bytes + 1, 'x') + '"';
    std::string ftl = "-t = T\nselect = { " + spent_literal + " ->\n    [a] A\n   *[b] B\n}\n" +
                      "matched = { \"a\" ->\n    [a] A\n   *[b] B\n}\n" +
                      "call = { COUNT(" + spent_literal + ") }\nnamed = { COUNT(a: " + spent_literal + ") }\n" +
                      "term = { -t(a: " + spent_literal + ") }\n";
    const char* shapes[] = {"select", "call", "named", "term"};
    for (int r = 0; r < 100; ++r) ftl += "r" + std::to_string(r) + " = { " + shapes[r % 4] + " }\n";
    Fixture f(ftl);
    const std::vector<ResolverError> spent{{ResolverError::Kind::too_many_placeables, ""}};
    for (int r = 0; r < 100; ++r) {
        const std::string id = "r" + std::to_string(r);
        const bool select = r % 4 == 0;
        EXPECT_EQ(f.format(id), select ? "B" : "") << id;
        EXPECT_EQ(f.errors, select ? std::vector<ResolverError>{} : spent) << id;
        EXPECT_LE(f.work.argument_bytes, max_argument_bytes) << id;
    }
    EXPECT_EQ(f.format("matched"), "A");
}

// A pure function's call of literals is made at its first formatting, and later
// ones show its kept value, charged as the first was; a call that reads a
// variable, one of a function that is not pure and one in a pattern the bundle
// does not hold are made each time.
TEST(FluentResolve, CallsOfLiteralsToPureFunctionsAreMadeOnce) {
    Fixture f("literals = { PURE(\"x\", 2, a: \"b\") } { PURE(1) }\nvariable = { PURE($v) }\n"
              "impure = { IMPURE(\"x\") }\n");
    int pure_calls = 0;
    int impure_calls = 0;
    f.bundle.add_function(
        "PURE",
        [&](std::span<const Value> positional, const Args&) {
            ++pure_calls;
            return number(static_cast<double>(positional.size()));
        },
        Purity::pure);
    f.bundle.add_function("IMPURE", [&](std::span<const Value>, const Args&) { return number(++impure_calls); });
    const Resource elsewhere = parse_resource("m = { PURE(\"x\") }");
    const Args v = args({{"v", std::string("x")}});
    struct Row {
        const char* id;
        std::string expected;
        int pure_calls;  // after three formattings
        int impure_calls;
    };
    const Row rows[] = {
        {"literals", isolated("2") + " " + isolated("1"), 2, 0},
        {"variable", "1", 5, 0},
        {"impure", "its count", 5, 3},
    };
    for (const Row& row : rows) {
        FormatWork first;
        for (int time = 0; time < 3; ++time) {
            const std::string text = f.format(row.id, v);
            EXPECT_EQ(text, row.impure_calls == 0 ? row.expected : std::to_string(time + 1)) << row.id;
            if (time == 0) first = f.work;
            EXPECT_EQ(f.work.argument_bytes, first.argument_bytes) << row.id;
            EXPECT_EQ(f.work.expansions, first.expansions) << row.id;
        }
        EXPECT_EQ(pure_calls, row.pure_calls) << row.id;
        EXPECT_EQ(impure_calls, row.impure_calls) << row.id;
    }
    EXPECT_EQ(f.bundle.kept_value_count(), 2u);
    for (int time = 0; time < 2; ++time) EXPECT_EQ(f.bundle.format_pattern(*elsewhere.entries[0].value, nullptr), "1");
    EXPECT_EQ(pure_calls, 7);
}

// A text within the argument budget, one just under it among them, reaches the
// function where it stands, in the resource or the caller's arguments: passing it
// at every call copies nothing, however long it is.
TEST(FluentResolve, TextsArePassedWhereTheyStand) {
    const std::string edge = '"' + std::string(max_argument_bytes - 1, 'x') + '"';
    Fixture f("edge = { SEEN(" + edge + ") }\nwrapped = { SEEN({ \"y\" }) }\nnamed = { SEEN(a: \"z\") }\n" +
              "-t = { SEEN($a) }\nterm = { -t(a: \"w\") }\nvariable = { SEEN($v) }\n");
    const Args a = args({{"v", std::string(1000, 'v')}});
    struct Case {
        const char* id;
        std::function<const void*()> source;
    };
    const Case cases[] = {
        {"edge", [&] { return f.placeable("edge").arguments->positional[0].text.data(); }},
        {"wrapped", [&] { return f.placeable("wrapped").arguments->positional[0].inner->text.data(); }},
        {"named", [&] { return f.placeable("named").arguments->named[0].value->text.data(); }},
        {"term", [&] { return f.placeable("term").arguments->named[0].value->text.data(); }},
        {"variable", [&] { return std::get<std::string>(*a.get("v")).data(); }},
    };
    for (const Case& c : cases) {
        f.seen.clear();
        (void)f.format(c.id, a);
        EXPECT_TRUE(f.errors.empty()) << c.id;
        EXPECT_EQ(f.seen, std::vector<const void*>{c.source()}) << c.id;
    }
    // Passed at every call, the edge text still counts against the budget: the
    // second reference spends it.
    Fixture twice("edge = { SEEN(" + edge + ") }\nboth = { edge }{ edge }\n");
    (void)twice.format("both");
    EXPECT_EQ(twice.seen.size(), 1u);
    EXPECT_EQ(twice.errors, (std::vector<ResolverError>{{ResolverError::Kind::too_many_placeables, ""}}));
    EXPECT_EQ(twice.work.argument_bytes, max_argument_bytes - 1);
}

Value long_text(std::span<const Value>, const Args&) { return std::string(max_argument_bytes, 'l'); }

// A text past the output budget (a variable's, a term argument's, a function's
// answer) is weighed before it is written: the result never held it, so its
// storage stays within the budget.
TEST(FluentResolve, TextsAreWeighedBeforeTheyAreWritten) {
    const std::string long_literal = '"' + std::string(2 * max_output_bytes, 'x') + '"';
    Fixture f("alone = { $v }\nmixed = a { $v } b\n-t = { $a }\nterm = { -t(a: " + long_literal +
              ") }\nanswer = { LONG() }\n");
    f.bundle.add_function("LONG", long_text);
    const Args a = args({{"v", std::string(max_argument_bytes, 'v')}});
    const std::vector<ResolverError> spent{{ResolverError::Kind::too_many_placeables, ""}};
    for (const char* id : {"alone", "mixed", "term", "answer"}) {
        const std::string result = f.format(id, a);
        EXPECT_EQ(f.errors, spent) << id;
        EXPECT_LE(f.work.output_bytes, max_output_bytes) << id;
        EXPECT_LE(result.capacity(), max_output_bytes) << id;
    }
}

std::string cut_name(char c, std::size_t bytes) {
    return bytes <= max_shown_name_bytes ? std::string(bytes, c) : std::string(max_shown_name_bytes, c) + "\u2026";
}

// A reference to a long name is shown with the name cut, in its stand-in and its
// error alike; a name of the limit's length is shown whole.
TEST(FluentResolve, LongNamesAreShownCut) {
    using K = ResolverError::Kind;
    const std::size_t bytes = 30'000;
    const std::string n(bytes, 'n'), f(bytes, 'F');
    const std::string at_limit(max_shown_name_bytes, 'n');
    struct Case {
        std::string ftl;
        std::string shown;  // without braces
        K kind;
    };
    const Case cases[] = {
        {"m = { " + n + " }", cut_name('n', bytes), K::unknown_message},
        {"m = { " + at_limit + " }", at_limit, K::unknown_message},
        {"m = { " + at_limit + "n }", at_limit + "\u2026", K::unknown_message},
        {"m = { o." + n + " }\no = o", "o." + cut_name('n', bytes), K::unknown_attribute},
        {"m = { " + n + "." + n + " }\n" + n + " = o", cut_name('n', bytes) + "." + cut_name('n', bytes),
         K::unknown_attribute},
        {"m = { -" + n + " }", "-" + cut_name('n', bytes), K::unknown_term},
        {"m = { " + f + "() }", cut_name('F', bytes) + "()", K::unknown_function},
        {"m = { $" + n + " }", "$" + cut_name('n', bytes), K::unknown_variable},
        {"m = { " + n + " }\n" + n + " = { " + n + " }", cut_name('n', bytes), K::cyclic_reference},
    };
    for (const Case& c : cases) {
        Fixture fixture(c.ftl);
        // Compared without printing: a failure would show names of 30,000 bytes.
        const std::string row = c.shown.substr(0, 20) + "... (" + std::to_string(c.shown.size()) + " bytes)";
        EXPECT_TRUE(fixture.format("m") == "{" + c.shown + "}") << row;
        EXPECT_TRUE(fixture.errors == (std::vector<ResolverError>{{c.kind, c.shown}})) << row;
    }
}

// Forty-nine references to a name (a message's, known or not, a term's, an
// attribute's, a function's, a variable's, a named argument's): looking the names
// up is charged, so as the name grows eightfold the work stays within the budget
// and the call past it stops with the runaway error.
TEST(FluentResolve, LongNamesCountAgainstTheirBudget) {
    for (std::size_t bytes = 256; bytes <= 16384; bytes *= 8) {
        const std::string n(bytes, 'n'), f(bytes, 'F');
        struct Case {
            const char* shape;
            std::string definitions;
            std::string reference;
        };
        const Case cases[] = {
            {"message", n + " = x\n", "{" + n + "}"},
            {"unknown message", "", "{" + n + "}"},
            {"term", "-" + n + " = x\n", "{-" + n + "}"},
            {"attribute", "o = o\n    ." + n + " = x\n", "{o." + n + "}"},
            {"function", "", "{" + f + "()}"},
            {"variable", "", "{$" + n + "}"},
            {"named argument", "", "{COUNT(" + n + ": 1)}"},
        };
        for (const Case& c : cases) {
            Fixture fixture(c.definitions + "all = " + repeat(c.reference, 49) + "\n");
            (void)fixture.format("all");
            const bool fits = 49 * (bytes + 5) <= max_name_bytes;
            const bool spent = !fixture.errors.empty() &&
                               fixture.errors.back().kind == ResolverError::Kind::too_many_placeables;
            EXPECT_EQ(spent, !fits) << c.shape << ' ' << bytes;
            EXPECT_LE(fixture.work.name_bytes, max_name_bytes) << c.shape << ' ' << bytes;
            EXPECT_GE(fixture.work.name_bytes, fits ? 49 * bytes : max_name_bytes - bytes - 5) << c.shape << ' ' << bytes;
        }
    }
}

// Every seed of the resource fuzzer, loaded and formatted message by message as the
// fuzzer does, stays within the limits.
TEST(FluentResolve, FuzzCorpusStaysWithinTheLimits) {
    std::size_t seeds = 0;
    for (const auto& file : std::filesystem::directory_iterator(YAT_LOCALIZATION_FUZZ_CORPUS)) {
        std::ifstream in(file.path(), std::ios::binary);
        const std::string ftl((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Fixture f(ftl);
        const Resource resource = parse_resource(ftl);
        for (const Entry& entry : resource.entries) {
            if (entry.is_term || !entry.value) continue;
            (void)f.format(entry.id);
            EXPECT_LE(f.work.expansions, max_placeables + 1) << file.path() << ' ' << entry.id;
            EXPECT_LE(f.work.output_bytes, max_output_bytes) << file.path() << ' ' << entry.id;
            EXPECT_LE(f.work.variants_scanned, max_variants_scanned) << file.path() << ' ' << entry.id;
        }
        ++seeds;
    }
    EXPECT_GE(seeds, 7u);
}

TEST(FluentResolve, TermsSeeOnlyTheirOwnArguments) {
    Fixture f("-t = { $case ->\n    [acc] A\n   *[nom] N\n}\n-v = [{ $x }]\n"
              "m = {-t(case: \"acc\")} {-t} {-t(case: \"nom\", other: 1)}\nleak = {-v}");
    EXPECT_EQ(f.format("m", args({{"case", std::string("acc")}})), "A N N");
    // A term does not see the message's arguments, and misses them silently.
    EXPECT_EQ(f.format("leak", args({{"x", std::string("X")}})), "[" + isolated("{$x}") + "]");
    EXPECT_TRUE(f.errors.empty());
}

TEST(FluentResolve, Selection) {
    Fixture en("count = { $n ->\n    [0] none\n    [one] one\n   *[other] other\n}\n"
               "exact = { $n ->\n    [one] category\n    [1] exact\n   *[other] other\n}\n"
               "ord = { ORD($n) ->\n    [one] st\n    [two] nd\n    [few] rd\n   *[other] th\n}\n"
               "digits = { ONEDIGIT($n) ->\n    [one] one\n   *[other] other\n}\n"
               "text = { $s ->\n    [a] A\n    [1] numeric\n   *[b] B\n}\n"
               "missing = { $nope ->\n    [one] one\n   *[other] default\n}\n"
               "literal = { 1 ->\n    [one] one\n   *[other] other\n}\n");
    struct Case {
        const char* id;
        Value value;
        const char* expected;
    };
    const Case cases[] = {
        {"count", number(0), "none"},       {"count", number(1), "one"},         {"count", number(2), "other"},
        {"count", number(1.5), "other"},    {"count", std::string("x"), "other"}, {"exact", number(1), "exact"},
        {"ord", number(1), "st"},           {"ord", number(22), "nd"},           {"ord", number(103), "rd"},
        {"ord", number(11), "th"},          {"digits", number(1), "other"},      {"text", std::string("a"), "A"},
        {"text", std::string("1"), "B"},    {"text", number(1), "numeric"},            {"missing", number(1), "default"},
        {"literal", number(0), "one"},
    };
    for (const Case& c : cases) {
        Args a;
        a.set("n", c.value);
        a.set("s", c.value);
        EXPECT_EQ(en.format(c.id, a), c.expected) << c.id;
    }
}

TEST(FluentResolve, PluralCategoriesFollowTheBundleLocale) {
    const char* ftl = "m = { $n ->\n    [zero] zero\n    [one] one\n    [two] two\n    [few] few\n    [many] many\n   *[other] other\n}";
    struct Case {
        const char* locale;
        double n;
        const char* expected;
    };
    const Case cases[] = {
        {"en", 1, "one"},  {"en", 0, "other"}, {"fr", 0, "one"},  {"fr", 1.5, "one"}, {"fr", 1000000, "many"},
        {"ar", 0, "zero"}, {"ar", 2, "two"},  {"ar", 3, "few"},  {"ar", 11, "many"}, {"ja", 1, "other"},
        {"not a tag", 1, "other"},  // an identifier ICU cannot read selects nothing but the default
    };
    for (const Case& c : cases) {
        const auto id = LanguageIdentifier::parse(c.locale);
        Bundle bundle(id ? *id : LanguageIdentifier{"xx", {}, {}, {}});
        bundle.add_resource(std::make_shared<Resource>(parse_resource(ftl)));
        Args a;
        a.set("n", number(c.n));
        EXPECT_EQ(bundle.format_pattern(*bundle.message("m")->value, &a), c.expected) << c.locale << " " << c.n;
    }
}

}  // namespace
}  // namespace yat::localization::fluent

namespace yat::localization::fluent {
namespace {

// A formatter that counts its builds; a negative key cannot be built.
struct CountedFormatter {
    using Key = int;
    static inline int builds = 0;
    int key;
    static std::unique_ptr<CountedFormatter> build(const LanguageIdentifier&, const Key& key) {
        ++builds;
        return key < 0 ? nullptr : std::make_unique<CountedFormatter>(CountedFormatter{key});
    }
};

TEST(FormatterCache, BuildsOnceRetriesFailuresAndRefusesReentry) {
    CountedFormatter::builds = 0;
    FormatterCache cache(*LanguageIdentifier::parse("en"));
    const auto key_of = [](CountedFormatter& f) { return f.key; };
    EXPECT_EQ(cache.with<CountedFormatter>(1, key_of), 1);
    EXPECT_EQ(cache.with<CountedFormatter>(1, key_of), 1);
    EXPECT_EQ(CountedFormatter::builds, 1);
    EXPECT_EQ(cache.with<CountedFormatter>(-1, key_of), std::nullopt);
    EXPECT_EQ(cache.with<CountedFormatter>(-1, key_of), std::nullopt);
    EXPECT_EQ(CountedFormatter::builds, 3);  // a failed build stores nothing
    EXPECT_EQ(cache.entry_count(), 1u);
    EXPECT_THROW(cache.with<CountedFormatter>(1, [&](CountedFormatter&) { return cache.with<CountedFormatter>(2, key_of); }),
                 Panic);
    EXPECT_EQ(cache.with<CountedFormatter>(2, key_of), 2);  // usable again after the refusal
}

}  // namespace
}  // namespace yat::localization::fluent
