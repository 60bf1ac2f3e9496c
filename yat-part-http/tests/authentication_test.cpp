/*
 * Checks how authentication challenges are read from header text, how one of them is chosen, how a
 * Digest challenge is answered and how answers are cached. Header texts go through parse into a
 * list of AuthChallenge; the tests then compare the list as text made by show, or hand a single
 * challenge from digest to digest_authorization. The client nonce is passed in as a callable, so a
 * fixed one makes the expected header and hash exact.
 */
#include <gtest/gtest.h>

#include "yat/part_http/authentication.hpp"

namespace {

using namespace yat::http;

// The same vector goes to parse_challenges for each value, so challenges from several header
// fields are weighed together as one list.
std::vector<AuthChallenge> parse(std::initializer_list<std::string_view> values) {
    std::vector<AuthChallenge> out;
    for (std::string_view value : values) parse_challenges(value, out);
    return out;
}

std::string scheme_name(const AuthScheme& scheme) {
    // Indexed by the variant's index, so the order here must follow the order of the alternatives
    // in AuthScheme. Other has no entry and is therefore handled before the lookup.
    static constexpr const char* names[] = {"Basic", "Bearer", "Digest", "NTLM", "Negotiate"};
    if (auto* other = std::get_if<auth_scheme::Other>(&scheme)) return "Other:" + other->word;
    return names[scheme.index()];
}

// "Scheme[name=value;...]" per challenge, joined by spaces.
std::string show(const std::vector<AuthChallenge>& challenges) {
    std::string out;
    for (const AuthChallenge& c : challenges) {
        if (!out.empty()) out += " ";
        out += scheme_name(c.scheme) + "[";
        for (std::size_t i = 0; i < c.params.size(); ++i)
            out += (i ? ";" : "") + c.params[i].first + "=" + c.params[i].second;
        out += "]";
    }
    return out;
}

TEST(Challenges, ParseByTheHeaderGrammar) {
    // A quoted comma or escaped quote stays inside its value, while a bare comma followed by a new
    // word starts the next challenge. A parameter ahead of the first scheme is dropped. Scheme and
    // parameter names match in any case and come out in one spelling, but values keep theirs:
    // "BASIC Realm=X" gives Basic[realm=X].
    const std::pair<std::string_view, std::string_view> rows[] = {
        {R"(Basic realm="a, b")", "Basic[realm=a, b]"},
        {R"(Basic realm="say \"hi\"")", R"(Basic[realm=say "hi"])"},
        {R"(realm="x", Basic)", "Basic[]"},
        {"Bearer", "Bearer[]"},
        {"Negotiate abc==", "Negotiate[abc==]"},
        {R"(Digest realm="r", nonce="n", qop="auth,auth-int")", "Digest[realm=r;nonce=n;qop=auth,auth-int]"},
        {"Basic realm=x, Bearer", "Basic[realm=x] Bearer[]"},
        {"custom  Token68Value", "Other:custom[token68=Token68Value]"},
        {"BASIC Realm=X", "Basic[realm=X]"},
    };
    // The shown text can't tell where "abc==" was split: name "abc" with value "=" and name "abc="
    // with an empty value both print the same. That is why the pair itself is compared below.
    for (const auto& [value, expected] : rows) EXPECT_EQ(show(parse({value})), expected) << value;
    // Negotiate's token ending in two equals signs splits at the first one.
    EXPECT_EQ(parse({"Negotiate abc=="})[0].params[0], (std::pair<std::string, std::string>{"abc", "="}));
}

TEST(Challenges, TheStrongestAndLastIsChosen) {
    // Digest wins over Basic and Bearer over Negotiate, while two of equal strength go to the
    // later one, so realm b beats realm a. With native set, Basic and Digest are passed over: the
    // first native row ends with no choice, the second with Bearer.
    const struct {
        std::initializer_list<std::string_view> values;
        bool native;
        std::string chosen;
    } rows[] = {
        {{"Basic realm=a", R"(Digest realm="r", nonce="n")"}, false, "Digest[realm=r;nonce=n]"},
        {{"Basic realm=a, Basic realm=b"}, false, "Basic[realm=b]"},
        {{"Negotiate, Bearer"}, false, "Bearer[]"},
        {{"Basic realm=a", R"(Digest realm="r", nonce="n")"}, true, ""},
        {{"Basic realm=a, Bearer realm=b"}, true, "Bearer[realm=b]"},
    };
    for (const auto& row : rows) {
        auto chosen = choose_challenge(parse(row.values), row.native);
        // An empty string stands for no choice. It can't be confused with a chosen challenge,
        // since show prints brackets for each one.
        EXPECT_EQ(chosen ? show({*chosen}) : "", row.chosen) << *row.values.begin();
    }
}

// Takes the first challenge of the header. at() throws when nothing was parsed, so a bad test
// header fails the test at this point.
AuthChallenge digest(std::string_view header) { return parse({header}).at(0); }

TEST(Digest, MatchesThePublishedExamples) {
    const AuthChallenge md5 = digest(
        R"(Digest realm="testrealm@host.com", qop="auth,auth-int", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", opaque="5ccc069c403ebaf9f0171e9517f40e41")");
    // The challenge names no algorithm, yet the answer states MD5, and of the two offered qop
    // values auth is taken. The whole header is compared, so the order of its fields and which of
    // them are quoted are fixed here too.
    EXPECT_EQ(digest_authorization(md5, "Mufasa", "Circle Of Life", "GET", "/dir/index.html", [] { return "0a4f113b"; })
                  .value()
                  .view(),
              R"(Digest username="Mufasa", realm="testrealm@host.com", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", )"
              R"(uri="/dir/index.html", algorithm=MD5, response="6629fae49393a05397450978507c4ef1", qop=auth, )"
              R"(nc=00000001, cnonce="0a4f113b", opaque="5ccc069c403ebaf9f0171e9517f40e41")");

    const AuthChallenge sha = digest(
        R"(Digest realm="http-auth@example.org", qop="auth, auth-int", algorithm=SHA-256, nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS")");
    // The password has a small "of" here and a capital "Of" in the MD5 example. Each hash depends
    // on its own spelling, so the two must not be made alike.
    const auto value = digest_authorization(sha, "Mufasa", "Circle of Life", "GET", "/dir/index.html",
                                            [] { return "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ"; });
    ASSERT_TRUE(value);
    EXPECT_NE(value->view().find(R"(response="753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1")"),
              std::string::npos)
        << value->view();
}

TEST(Digest, HeadersByteForByte) {
    const auto nonce = [] { return "c0ffee"; };
    const struct {
        std::string_view challenge;
        std::string_view uri;
        std::optional<std::string_view> body;  // none: bytes not at hand (a streamed body)
        std::string expected_prefix_or_none;   // "" = unanswered
        std::string_view qop;                  // "" = answered without qop
    } rows[] = {
        {R"(Digest realm="r", nonce="n", algorithm=md5)", "/a/b?x=1", std::nullopt,
         R"(Digest username="u", realm="r", nonce="n", uri="/a/b?x=1", algorithm=md5, response=")", ""},
        {R"(Digest realm="r", nonce="n", qop="AUTH")", "/", std::nullopt, R"(Digest username="u")", "auth"},
        {R"(Digest realm="r", nonce="n", qop="auth-int, auth")", "/", "hello", R"(Digest username="u")", "auth"},
        // only auth-int offered: the body is hashed, or there is no answer
        {R"(Digest realm="r", nonce="n", qop="auth-int")", "/", "",
         R"(Digest username="u", realm="r", nonce="n", uri="/", algorithm=MD5, response="5d472a2dc83ba96d6a5ea8146f877a06")",
         "auth-int"},
        {R"(Digest realm="r", nonce="n", qop="auth-int")", "/", std::nullopt, "", ""},
        {R"(Digest realm="r", nonce="n", qop="other")", "/", "", "", ""},
        {R"(Digest realm="r", nonce="n", algorithm=MD5-sess)", "/", std::nullopt, "", ""},
        {R"(Digest nonce="n")", "/", std::nullopt, "", ""},
    };
    for (const auto& row : rows) {
        // An empty body and a missing one differ: "" is known content that auth-int can hash,
        // while nullopt leaves auth-int unanswered.
        const auto value = digest_authorization(digest(row.challenge), "u", "p", "GET", row.uri, nonce, row.body);
        // Unanswered rows are those with auth-int alone and no body, an unknown qop, the MD5-sess
        // algorithm, or no realm.
        if (row.expected_prefix_or_none.empty()) {
            EXPECT_FALSE(value) << row.challenge;
            continue;
        }
        ASSERT_TRUE(value) << row.challenge;
        const std::string_view text = value->view();
        EXPECT_TRUE(text.starts_with(row.expected_prefix_or_none)) << text;
        // The qop is written unquoted and in lower case even if the server sent "AUTH". For a row
        // without qop this text goes unused, and the next check looks for a bare ", qop=" instead,
        // which must be absent.
        const std::string qop_part = ", qop=" + std::string(row.qop) + ", nc=00000001, cnonce=\"c0ffee\"";
        EXPECT_EQ(text.find(row.qop.empty() ? ", qop=" : qop_part) != std::string::npos, !row.qop.empty()) << text;
    }
    // auth-int hashes the body into the answer.
    const auto posted = digest_authorization(digest(R"(Digest realm="r", nonce="n", qop="auth-int")"), "u", "p", "POST",
                                             "/", nonce, "hello");
    ASSERT_TRUE(posted);
    EXPECT_NE(posted->view().find(R"(response="c4d326d1924cb21c1f831f9432cd3723")"), std::string::npos) << posted->view();
}

TEST(Digest, ServerTextCannotAddHeaderLines) {
    // Quotes and backslashes are escaped; the hash is over the raw texts.
    AuthChallenge quoted = digest(R"(Digest realm="a\"b", nonce="n")");
    // The realm is parsed to a"b, without its backslash, and has to be escaped again on the way
    // out.
    const auto value = digest_authorization(quoted, "u\"x", "p", "GET", "/", [] { return "c"; });
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->view().starts_with(R"(Digest username="u\"x", realm="a\"b", )")) << value->view();
    // The line break is put into the parsed parameters, past the parser, so the refusal has to
    // come from digest_authorization itself. Each of the three fields is tried alone, the other
    // two staying valid.
    for (const char* field : {"realm", "nonce", "opaque"}) {
        AuthChallenge c = digest(R"(Digest realm="r", nonce="n", opaque="o")");
        for (auto& [name, v] : c.params)
            if (name == field) v = "x\r\nInjected: 1";
        EXPECT_FALSE(digest_authorization(c, "u", "p", "GET", "/", [] { return "c"; })) << field;
    }
}

TEST(Digest, ClientNonceFromCounterAndClock) {
    // The nonce depends on the two arguments alone, so a fixed pair gives a fixed text. Changing
    // how it is derived means changing this value.
    EXPECT_EQ(client_nonce(0, 1700000000000000000), "cf5b95bf7de37c96");
    EXPECT_EQ(next_client_nonce().size(), 16u);
    EXPECT_NE(next_client_nonce(), next_client_nonce());
}

TEST(CredentialCache, ReplacesByOriginAndRealm) {
    CredentialCache cache;
    cache.store("http://e.com", "r", auth_answer::Bearer{yat::SecretText("one")});
    cache.store("http://e.com", "r", auth_answer::Bearer{yat::SecretText("two")});
    // A missing realm is a key of its own. Three stores therefore leave two entries: "two" has
    // replaced "one", and "none" stands beside it.
    cache.store("http://e.com", std::nullopt, auth_answer::Bearer{yat::SecretText("none")});
    EXPECT_EQ(cache.size(), 2u);
    auto found = cache.find("http://e.com", "r");
    ASSERT_TRUE(found);
    EXPECT_EQ(std::get<auth_answer::Bearer>(*found).token.view(), "two");
    EXPECT_EQ(std::get<auth_answer::Bearer>(*cache.find("http://e.com", std::nullopt)).token.view(), "none");
    // The entry stored without a realm doesn't act as a fallback for a realm that isn't in the
    // cache.
    EXPECT_FALSE(cache.find("http://e.com", "other"));
}

}  // namespace
