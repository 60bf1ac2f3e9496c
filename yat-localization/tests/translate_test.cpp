// Message lookup through the Localizer: the fallback chain, namespaced keys, the
// missing-text forms, the pseudo-locale, arguments, and the framework catalogues.
#include <gtest/gtest.h>

#include <set>

#include "localizer/localizer.hpp"
#include "localization_test.hpp"
#include "yat/localization/decimal.hpp"
#include "yat/localization/keys.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization/translate.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::localization {
namespace {

using testing::LocalizationTest;

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class LookupTest : public LocalizationTest {};

// Wraps text in U+2068 (first strong isolate) and U+2069 (pop directional isolate), the marks
// expected around an argument that stands beside other text in a pattern.
std::string isolated(std::string_view s) { return "\u2068" + std::string(s) + "\u2069"; }
// A key that resolves to nothing comes back whole, namespace and attribute included, between
// U+27E8 and U+27E9.
std::string missing(std::string_view s) { return "\u27E8" + std::string(s) + "\u27E9"; }

// One application text in CRLF, with the planner's plural count.
constexpr CatalogLocale app_texts[] = {
    {"en",
     "app_title = Tavrin\r\nyat_cancel = Never mind\r\n"
     "item_count = { $count ->\r\n    [one] One item\r\n   *[other] { $count } items\r\n    }\r\n"
     "m =\r\n    .label = Label\r\ntwice = { $x }\r\n"},
    {"fr", "app_title = Tavrin FR\r\nyat_cancel = Laisse tomber\r\n"},
};

// The order these rows pin down is the application's text in the locale, the application's base
// locale, the framework's text in the locale, then framework English. A change to that order shows
// first in the "de" row for yat_cancel: the application has no German, yet its English "Never
// mind" must win over the framework's German.
YAT_LOOP_TEST(LookupTest, FallbackChain) {
    install_app_catalog("en", app_texts);
    struct Case {
        const char* locale;
        const char* key;
        std::string expected;
    };
    // A regional tag falls back to its language, so "de-AT" finds the "de" text and "zh-Hant-TW"
    // the "zh" one. The message m has an attribute but no value, so m.label resolves while plain m
    // counts as missing.
    const Case cases[] = {
        {"fr", "app_title", "Tavrin FR"},
        {"de", "app_title", "Tavrin"},         // the application's base locale
        {"fr", "yat_cancel", "Laisse tomber"},  // the application overrides the framework
        {"de", "yat_cancel", "Never mind"},     // also through its base locale
        {"de", "yat_ok", "OK"},
        {"es", "yat_ok", "Aceptar"},
        {"it", "yat_ok", "OK"},                // no framework text in Italian: English
        {"de-AT", "yat_done", "Fertig"},
        {"zh-Hant-TW", "yat_done", "完成"},
        {"en", "m.label", "Label"},
        {"en", "m", missing("m")},
        {"en", "nope", missing("nope")},
        {"en", "nope.label", missing("nope.label")},
        {"en", "app_title.nope", missing("app_title.nope")},
        {"en", "ns::nope", missing("ns::nope")},
        {"en-XA", "nope", missing("nope")},     // missing texts are never disguised
    };
    for (const Case& c : cases) EXPECT_EQ(translate_with_args(c.locale, c.key, {}), c.expected) << c.locale << " " << c.key;
}

YAT_LOOP_TEST(LookupTest, ArgumentsIsolationAndPseudoLocale) {
    const MessageArgs app{{"app", std::string("Tavrin")}};
    EXPECT_EQ(translate_with_args("en", key::yat_about_app, app), "About " + isolated("Tavrin"));
    EXPECT_EQ(strip_isolation_marks(translate_with_args("en", "yat_about_app", app)), "About Tavrin");
    // The pseudo-locale accents the argument as well as the pattern, leaves the isolation marks in
    // place and appends its suffix once, after the whole text. Here "Tavrin" becomes "Távrín"
    // inside its marks.
    EXPECT_EQ(translate_with_args("en-XA", "yat_about_app", app),
              "\u00C1b\u00F3\u00FAt " + isolated("T\u00E1vr\u00EDn") + " \u30FB\u30ED\u30F3\u30B0");
    EXPECT_EQ(translate_with_args("de-AT", "yat_quit_app", app), isolated("Tavrin") + " beenden");
    // The version is passed as text, so it appears as written and gets no number formatting.
    EXPECT_EQ(translate_with_args("de", "yat_about_version", {{"version", std::string("1.0.2")}}),
              "Version " + isolated("1.0.2"));
    install_app_catalog("en", app_texts);
    // The later of two arguments with the same name wins. The pattern is a single placeable with
    // no text around it, and such a result carries no isolation marks.
    EXPECT_EQ(translate_with_args("en", "twice", {{"x", std::string("a")}, {"x", std::string("b")}}), "b");
    struct Case {
        double count;
        std::string expected;
    };
    EXPECT_EQ(translate_with_args("en", "item_count", {{"count", std::size_t{1}}}), "One item");
    // English puts 0 in the "other" category, so it prints "0 items". 1234 also takes "other" and
    // is grouped as "1,234". The expected texts hold no carriage return although the catalogue is
    // written with CRLF.
    const Case counts[] = {{0, isolated("0") + " items"}, {1, "One item"}, {2, isolated("2") + " items"},
                           {1234, isolated("1,234") + " items"}};
    for (const Case& c : counts)
        EXPECT_EQ(translate_with_args("en", "item_count", {{"count", c.count}}), c.expected) << c.count;
    // Only U+2068 and U+2069 are removed; another directional mark such as U+2067 stays in the
    // text.
    EXPECT_EQ(strip_isolation_marks("a\u2068b\u2069\u2067c"), "ab\u2067c");
}

YAT_LOOP_TEST(LookupTest, SignalArgumentsAreReadTracked) {
    const auto name = reactive::create_signal(std::string("Tavrin"));
    const auto count = reactive::create_signal(std::int64_t{1});
    std::vector<std::string> seen;
    // The signals themselves are passed as arguments, so they are read during translation, inside
    // the effect, and that read subscribes it. Each run appends one entry, so the final comparison
    // checks the number of runs as well as the texts: one at creation and one after each change.
    reactive::create_effect([&] {
        seen.push_back(translate_with_args("en", "yat_about_app", {{"app", name}}) + "|" +
                       translate_with_args("en", "yat_about_build", {{"build", count}}));
    });
    name.set("Planner");
    loop.run_pending();
    count.set(1234);
    loop.run_pending();
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "About " + isolated("Tavrin") + "|Build " + isolated("1"),
                        "About " + isolated("Planner") + "|Build " + isolated("1"),
                        "About " + isolated("Planner") + "|Build " + isolated("1,234"),
                    }));
}

// Lookups are remembered per locale and key text: a catalogue installed later, a key
// buffer written again at the same address and a second locale each answer afresh.
YAT_LOOP_TEST(LookupTest, RememberedLookupsFollowCataloguesKeysAndLocales) {
    std::string key = "yat_cancel";
    EXPECT_EQ(translate_with_args("en", key, {}), "Cancel");
    install_app_catalog("en", app_texts);
    EXPECT_EQ(translate_with_args("en", key, {}), "Never mind");
    EXPECT_EQ(translate_with_args("fr", key, {}), "Laisse tomber");
    // "app_title" is shorter than "yat_cancel", so the assignment can reuse the string's buffer.
    // The assertion confirms this, because the next lookup only means something at the same
    // address: a memory keyed by pointer alone would answer "Laisse tomber" again.
    const char* const address = key.data();
    key = "app_title";
    ASSERT_EQ(key.data(), address);
    EXPECT_EQ(translate_with_args("fr", key, {}), "Tavrin FR");
    EXPECT_EQ(translate_with_args("de", key, {}), "Tavrin");
    // German has no application text, so both lookups reach the English base, yet the disguised
    // and the plain result must be remembered apart.
    EXPECT_EQ(translate_with_args("de-XA", key, {}), "T\u00E1vr\u00EDn \u30FB\u30ED\u30F3\u30B0");
}

constexpr CatalogLocale argument_texts[] = {
    {"en", "many = {$a}{$b}{$c}{$d}{$e}\nkind = { $k ->\n    [a] Alpha\n   *[other] Other\n}\n"
           "shown = { NUMBER($n, minimumFractionDigits: 1) ->\n    [one] one\n   *[other] other {$n}\n}\n"}};

// Arguments are read where the caller keeps them: texts as written, numbers as
// values, beyond the few kept without an allocation, a repeated name as its last.
YAT_LOOP_TEST(LookupTest, ArgumentsReadInPlace) {
    install_app_catalog("en", argument_texts);
    struct Case {
        const char* key;
        MessageArgs args;
        std::string expected;
    };
    // The first row passes six arguments for five variables: b is first the number 2, then "two",
    // and the later one is printed. In the second row d and e are not given, so their places show
    // the variable reference itself, still isolated. A selector without its argument takes the
    // default variant.
    const Case cases[] = {
        {"many",
         {{"a", "1"}, {"b", 2}, {"c", std::string(40, 'c')}, {"d", 3.5}, {"e", "e"}, {"b", "two"}},
         isolated("1") + isolated("two") + isolated(std::string(40, 'c')) + isolated("3.5") + isolated("e")},
        {"many", {{"a", 1}, {"b", 2}, {"c", 3}}, isolated("1") + isolated("2") + isolated("3") + isolated("{$d}") + isolated("{$e}")},
        {"kind", {{"k", "a"}}, "Alpha"},  // a lent text chooses a variant
        {"kind", {{"k", "b"}}, "Other"},
        {"kind", {}, "Other"},
        {"shown", {{"n", 1}}, "other " + isolated("1")},  // 1.0 is no "one" in English
    };
    for (const Case& c : cases) EXPECT_EQ(translate_with_args("en", c.key, c.args), c.expected) << c.key;
}

constexpr CatalogLocale x_texts[] = {{"en", "title = X\n"}};
constexpr CatalogLocale orbel_texts[] = {{"en", "title = Apps\nnews = News\n"}, {"fr", "title = Applis\n"}};
constexpr CatalogLocale nested_texts[] = {{"en", "c = nested\n"}};
constexpr Catalog x_one{"x", "en", x_texts};
constexpr Catalog x_two{"x", "en", x_texts};
constexpr Catalog orbel{"yat_piece_orbel", "en", orbel_texts};
// The namespace contains "::" itself, so "a::b::c" must split at its last separator, into "a::b"
// and "c".
constexpr Catalog nested{"a::b", "en", nested_texts};

YAT_LOOP_TEST(LookupTest, NamespacedKeys) {
    EXPECT_EQ(translate_with_args("en", "yat_piece_orbel::title", {}), missing("yat_piece_orbel::title"));
    register_catalog(orbel);
    register_catalog(nested);
    register_catalog(x_one);
    // Both catalogues have the same texts, yet the shared name alone makes "x::title"
    // unresolvable; neither is preferred.
    register_catalog(x_two);
    struct Case {
        const char* locale;
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {"fr", "yat_piece_orbel::title", "Applis"},
        {"fr", "yat_piece_orbel::news", "News"},  // the catalogue's default locale
        {"en-XA", "yat_piece_orbel::news", "N\u00E9ws \u30FB\u30ED\u30F3\u30B0"},
        {"en", "yat_piece_orbel::yat_ok", missing("yat_piece_orbel::yat_ok")},  // no fallback outside it
        {"en", "a::b::c", "nested"},
        {"en", "x::title", missing("x::title")},  // two catalogues share the namespace
    };
    for (const Case& c : cases) EXPECT_EQ(translate_with_args(c.locale, c.key, {}), c.expected) << c.key;
    EXPECT_EQ(translate_in_catalog(orbel, "en", "nope", {}), missing("yat_piece_orbel::nope"));
    // The key is taken as a plain id within the given catalogue: its "a::" selects no other
    // namespace, and the missing form puts the catalogue's name before the whole key.
    EXPECT_EQ(translate_in_catalog(orbel, "en", "a::nope", {}), missing("yat_piece_orbel::a::nope"));
}

YAT_LOOP_TEST(LookupTest, TranslateInCatalogRegistersOnFirstUse) {
    EXPECT_EQ(translate_in_catalog(orbel, "fr-CA", "title", {}), "Applis");
    // No explicit registration came before, so the one entry stems from the lookup above. The
    // count also relies on registrations from other tests not carrying over.
    EXPECT_EQ((*read_localizer())->catalogs.size(), 1u);
}

YAT_LOOP_TEST(LookupTest, TranslateFollowsTheCurrentLocale) {
    EXPECT_EQ(translate("yat_cancel"), "Cancel");
    // The new locale applies to the next call at once; outside an effect the loop need not run.
    set_locale("fr");
    EXPECT_EQ(translate("yat_cancel"), "Annuler");
    set_locale("fr-XA");
    EXPECT_EQ(translate("yat_cancel"), "\u00C1nn\u00FAl\u00E9r \u30FB\u30ED\u30F3\u30B0");
}

constexpr CatalogLocale odd_tag_texts[] = {{"EN-u-x", "n = { $n ->\n    [one] one {$n}\n   *[other] other {$n}\n}\n"}};

YAT_LOOP_TEST(LookupTest, ATagThatIsNoIdentifierFormatsAsEnglish) {
    // The malformed tag still finds its texts by its exact spelling; only plural choice and number
    // formatting fall back to English.
    install_app_catalog("EN-u-x", odd_tag_texts);
    EXPECT_EQ(translate_with_args("EN-u-x", "n", {{"n", 1.0}}), "one " + isolated("1"));
    EXPECT_EQ(translate_with_args("EN-u-x", "n", {{"n", 1234.5}}), "other " + isolated("1,234.5"));
    EXPECT_EQ(translate_with_args("en", "n", {{"n", 1.0}}), "one " + isolated("1"));  // through the base locale
}

YAT_LOOP_TEST(LookupTest, FormatDecimalFollowsTheLocale) {
    std::vector<std::string> seen;
    // The effect names no locale, so it reruns only because formatting reads the current locale as
    // a tracked value.
    reactive::create_effect([&] { seen.push_back(format_decimal(1234.5, 1)); });
    set_locale("de");
    loop.run_pending();
    set_locale("");
    loop.run_pending();
    EXPECT_EQ(seen, (std::vector<std::string>{"1,234.5", "1.234,5", "1234.5"}));
}

// The variables a pattern uses, through selectors and nested placeables.
void collect_variables(const fluent::Pattern& pattern, std::set<std::string>& out);
// Visits every variant, not just the one a selector would choose. Only positional arguments are
// walked, since Fluent allows nothing but literals as named arguments.
void collect_variables(const fluent::Expression& e, std::set<std::string>& out) {
    if (e.kind == fluent::Expression::Kind::variable) out.insert(e.text);
    if (e.inner) collect_variables(*e.inner, out);
    for (const auto& v : e.variants) collect_variables(v.value, out);
    if (e.arguments)
        for (const auto& a : e.arguments->positional) collect_variables(a, out);
}
void collect_variables(const fluent::Pattern& pattern, std::set<std::string>& out) {
    for (const auto& element : pattern.elements)
        if (element.expression) collect_variables(*element.expression, out);
}

YAT_LOOP_TEST(LookupTest, EveryFrameworkIdResolvesInEveryLanguageWithTheSameVariables) {
    const auto texts = framework_catalog_texts();
    // Fatal on a mismatch, because the loop below indexes seven texts and expects them in the
    // order of the tags.
    ASSERT_EQ(texts.size(), 7u);
    const char* tags[] = {"en", "fr", "es", "de", "ja", "zh", "ar"};
    // Held to the end of the test, since the bundle references below point into the localizer it
    // guards.
    const auto guard = read_localizer();
    const BundleSet& core = (*guard)->core_bundles;
    const fluent::Bundle& english = core.at("en");
    const fluent::Resource reference = fluent::parse_resource(texts[0].ftl);
    // Adding or removing a framework message means changing this count.
    ASSERT_EQ(reference.entries.size(), 58u);
    EXPECT_EQ(reference.junk_count, 0u);
    for (std::size_t t = 0; t < 7; ++t) {
        EXPECT_EQ(texts[t].tag, tags[t]);
        EXPECT_EQ(fluent::parse_resource(texts[t].ftl).junk_count, 0u) << tags[t];
        const fluent::Bundle& bundle = core.at(tags[t]);
        for (const fluent::Entry& entry : reference.entries) {
            // Asks the language's own bundle rather than translate_with_args, whose English
            // fallback would hide a missing translation. The first round checks English against
            // itself, so its values are known to exist before later rounds dereference them.
            const fluent::Entry* translated = bundle.message(entry.id);
            ASSERT_TRUE(translated && translated->value) << tags[t] << " " << entry.id;
            // Sets are compared, so a translation may reorder or repeat variables but may not drop
            // or add one.
            std::set<std::string> want, got;
            collect_variables(*english.message(entry.id)->value, want);
            collect_variables(*translated->value, got);
            EXPECT_EQ(got, want) << tags[t] << " " << entry.id;
        }
    }
    EXPECT_EQ(core.at("fr").format_pattern(*core.at("fr").message("yat_settings_done")->value, nullptr), "OK");
    EXPECT_EQ(core.at("de").format_pattern(*core.at("de").message("yat_check_for_updates")->value, nullptr),
              "Nach Updates suchen \u2026");
}

}  // namespace
}  // namespace yat::localization
