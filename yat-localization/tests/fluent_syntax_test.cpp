// The FTL parser, seen through formatting: each syntax form, dedent and line ends,
// and junk recovery.
#include <gtest/gtest.h>

#include "yat/localization/fluent/bundle.hpp"

namespace yat::localization::fluent {
namespace {

// Parses FTL text into a Bundle and compares what its messages format to, so the parser is mostly
// pinned by visible results; only the number literal test reads the syntax tree. plain_bundle
// turns isolation off, so expected texts carry no marks, and reads junk_count before the resource
// is moved into the bundle. format then looks up a message or one of its attributes and returns a
// bracketed text when there is none.
Bundle plain_bundle(std::string_view ftl, std::size_t* junk = nullptr) {
    Bundle bundle(*LanguageIdentifier::parse("en"));
    bundle.set_use_isolating(false);
    auto resource = std::make_shared<Resource>(parse_resource(ftl));
    if (junk) *junk = resource->junk_count;
    bundle.add_resource(std::move(resource));
    return bundle;
}

// An empty `attribute` asks for the message's own value. Both failures come back as text, so a
// message lost to junk fails a comparison instead of dereferencing null.
std::string format(const Bundle& bundle, std::string_view id, std::string_view attribute = {}) {
    const Entry* m = bundle.message(id);
    if (!m) return "<missing " + std::string(id) + ">";
    const Pattern* p = attribute.empty() ? (m->value ? &*m->value : nullptr) : m->attribute(attribute);
    if (!p) return "<no pattern>";
    return bundle.format_pattern(*p, nullptr);
}

TEST(FluentSyntax, EachFormFormatsAsWritten) {
    struct Case {
        const char* ftl;
        const char* expected;  // text of message "m"
    };
    // The indentation common to the continuation lines is removed: after "m = a" they are indented
    // by 4 and 2, so 2 go and b keeps 2. An escape for a lone surrogate gives U+FFFD. F was never
    // registered in this bundle, so the call formats as its own name.
    const Case cases[] = {
        {"m = hello", "hello"},
        {"m = text   \n", "text"},
        {"m =\n    multi\n    line", "multi\nline"},
        {"m =\n  a\n\n  b\n", "a\n\nb"},
        {"m = a\n    b\n  c", "a\n  b\nc"},  // the first line's position does not count
        {"m = one\r\n  two\r\n", "one\ntwo"},
        {"m =\n    { \"a\" } b", "a b"},
        {"m = a\n{ \"b\" }", "a\nb"},  // a placeable at column 1 continues the pattern
        {"m = {\"literal\"}", "literal"},
        {"m = {\"\\u0041\\\\\\\"\\U01F600\"}", "A\\\"\U0001F600"},
        {"m = {\"\\uD800\"}", "\uFFFD"},
        {"m = a {\"\"} b", "a  b"},
        {"m = {{ \"nested\" }}", "nested"},
        {"m = { 1.50 } { -3 } { 007 }", "1.50 -3 7"},
        {"m = {-brand} rocks\n-brand = Tavrin", "Tavrin rocks"},
        {"m = {other.attr}\nother = x\n    .attr = A", "A"},
        {"# c\n## g\n### r\n#\nm = x", "x"},
        {"\xEF\xBB\xBFm = bom", "bom"},
        {"-t = T\n    .gender = f\nm = { -t.gender ->\n    [f] she\n   *[m] he\n}", "she"},
        {"m = { \"b\" ->\n    [a] A\n   *[b]\n        multi\n        line\n    }", "multi\nline"},
        {"m = { F(\n  1,\n  a: \"x\"\n) }", "{F()}"},  // multi-line call arguments parse
    };
    for (const Case& c : cases) {
        // Starts at 99 so that a count never written cannot pass for zero junk.
        std::size_t junk = 99;
        const Bundle bundle = plain_bundle(c.ftl, &junk);
        EXPECT_EQ(junk, 0u) << c.ftl;
        EXPECT_EQ(format(bundle, "m"), c.expected) << c.ftl;
    }
}

// A number literal keeps the count of digits after its point, which it shows,
// so formatting never searches a long literal for its point.
TEST(FluentSyntax, NumberLiteralsCountTheirFractionDigits) {
    const std::string long_integer(1 << 20, '7');
    const std::string long_fraction = "0." + std::string(1 << 20, '0');
    struct Case {
        std::string literal;
        std::size_t fraction_digits;
    };
    // The sign and the integer digits do not count: "-0.001" gives 3, and long_fraction gives the
    // 1 << 20 zeros after its "0.".
    const Case cases[] = {{"7", 0}, {"1.50", 2}, {"-0.001", 3}, {long_integer, 0}, {long_fraction, 1 << 20}};
    for (const Case& c : cases) {
        const Resource resource = parse_resource("m = { " + c.literal + " }");
        // Ends the test on failure, since the next line indexes entry 0. The messages print ten
        // characters because a literal can be a megabyte long.
        ASSERT_EQ(resource.entries.size(), 1u) << c.literal.substr(0, 10);
        const Expression& e = *resource.entries[0].value->elements[0].expression;
        EXPECT_EQ(e.kind, Expression::Kind::number_literal) << c.literal.substr(0, 10);
        EXPECT_EQ(e.fraction_digits, c.fraction_digits) << c.literal.substr(0, 10);
    }
}

TEST(FluentSyntax, MessageWithOnlyAttributesAndTermsAreKeptApart) {
    // The message and the term share the name m; the term is looked up without its hyphen.
    const Bundle bundle = plain_bundle("m =\n    .label = L\n-m = term\n");
    EXPECT_EQ(format(bundle, "m"), "<no pattern>");
    EXPECT_EQ(format(bundle, "m", "label"), "L");
    ASSERT_NE(bundle.term("m"), nullptr);
}

TEST(FluentSyntax, BrokenEntriesBecomeJunkAndTheRestStillResolves) {
    // 150 levels are more nesting than the parser accepts; two levels parse in
    // EachFormFormatsAsWritten.
    const std::string deep = "x = " + std::string(150, '{') + "\"a\"" + std::string(150, '}');
    struct Case {
        std::string ftl;
        std::size_t junk;
    };
    // Each line that looks like a new entry starts its own junk, so "a\nb" counts twice, while a
    // select's closing brace at column 1 stays in the junk of its message. A select needs exactly
    // one default variant: none and two are both refused.
    const Case cases[] = {
        {"bad\nok = fine", 1},
        {"a\nb\nok = fine", 2},
        {"ok = fine\nx = }", 1},
        {"x = {\n\nok = fine", 1},  // the broken placeable swallows no later entry
        {"#no space\nok = fine", 1},
        {"####\nok = fine", 1},
        {"x =\nok = fine", 1},
        {"-t =\nok = fine", 1},
        {"x = { $a ->\n    [one] one\n}\nok = fine", 1},
        {"x = { $a ->\n   *[one] one\n   *[two] two\n}\nok = fine", 1},
        {"x = { $a -> *[one] one }\nok = fine", 1},
        {"x = { msg ->\n   *[a] a\n}\nok = fine", 1},
        {"x = { -t ->\n   *[a] a\n}\nok = fine", 1},
        {"x = { -t.attr }\nok = fine", 1},
        {"x = { lower() }\nok = fine", 1},
        {"x = { F(a: 1, a: 2) }\nok = fine", 1},
        {"x = { F(a: 1, $b) }\nok = fine", 1},
        {"x = { F(a: $b) }\nok = fine", 1},
        {"x = {\"open\n}\nok = fine", 1},
        {"x = {\"\\q\"}\nok = fine", 1},
        {"x = { 1. }\nok = fine", 1},
        {"x = { $a ->\n   *[a b] a\n}\nok = fine", 1},
        {deep + "\nok = fine", 1},
        {" indented = no\nok = fine", 1},
    };
    for (const Case& c : cases) {
        std::size_t junk = 0;
        const Bundle bundle = plain_bundle(c.ftl, &junk);
        EXPECT_EQ(junk, c.junk) << c.ftl;
        EXPECT_EQ(format(bundle, "ok"), "fine") << c.ftl;
    }
}

TEST(FluentSyntax, FirstDefinitionWins) {
    Bundle bundle(*LanguageIdentifier::parse("en"));
    // The return value counts the ignored duplicates, here the second m and the second -t.
    const auto skipped = bundle.add_resource(std::make_shared<Resource>(parse_resource("m = first\nm = second\n-t = a\n-t = b")));
    EXPECT_EQ(skipped, 2u);
    EXPECT_EQ(format(bundle, "m"), "first");
    EXPECT_EQ(bundle.add_resource(std::make_shared<Resource>(parse_resource("m = third"))), 1u);
    EXPECT_EQ(format(bundle, "m"), "first");
}

TEST(FluentSyntax, LanguageIdentifiers) {
    struct Case {
        const char* tag;
        const char* written;  // empty: does not parse
    };
    // Parsing also normalizes: "zh-hant-tw" gets a title-case script and an upper-case region, and
    // underscores become hyphens. A tag with an extension such as -u-nu-latn is refused whole, not
    // shortened.
    const Case cases[] = {
        {"en", "en"},           {"pt_BR", "pt-BR"},         {"zh-hant-tw", "zh-Hant-TW"},
        {"es-419", "es-419"},   {"de-CH-1996", "de-CH-1996"}, {"en-XA", "en-XA"},
        {"", ""},               {"e", ""},                  {"en-u-nu-latn", ""},
        {"en--US", ""},         {"1234", ""},               {"sl-rozaj-biske", "sl-rozaj-biske"},
    };
    for (const Case& c : cases) {
        const auto id = LanguageIdentifier::parse(c.tag);
        EXPECT_EQ(id ? id->to_string() : "", c.written) << c.tag;
    }
}

}  // namespace
}  // namespace yat::localization::fluent
