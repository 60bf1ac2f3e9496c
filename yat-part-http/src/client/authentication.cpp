/*
 * Parses the challenges in authentication header values, picks the one to answer and computes
 * Digest answers to it. Header text is split into challenges whose parameter names are
 * lower-cased, one challenge is chosen by scheme strength, and for Digest its parameters are
 * hashed with the credentials into a complete header value. Intermediate hashes that stand in for
 * the password travel as `SecretText`, while public hashes are plain strings. A separate cache
 * keeps answers by origin and realm under its own mutex. The only other shared state is an atomic
 * counter that feeds the client nonces.
 */
#include "yat/part_http/authentication.hpp"

#include <string.h>  // explicit_bzero

#include <atomic>
#include <chrono>

#include "yat/base/white_space.hpp"
#include "yat/part_http/headers.hpp"
#include "yat/web/codecs.hpp"

namespace yat::http {
namespace {

// Unlike `std::isspace`, this gives the same result in every locale and accepts negative `char`
// values.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

AuthScheme scheme_of(std::string_view word) {
    if (header_name_equals(word, "Basic")) return auth_scheme::Basic{};
    if (header_name_equals(word, "Bearer")) return auth_scheme::Bearer{};
    if (header_name_equals(word, "Digest")) return auth_scheme::Digest{};
    if (header_name_equals(word, "NTLM")) return auth_scheme::Ntlm{};
    if (header_name_equals(word, "Negotiate")) return auth_scheme::Negotiate{};
    return auth_scheme::Other{std::string(word)};
}

// A piece without '=' or with nothing before it is kept whole under the name "token68". Otherwise
// the split is at the first '=', so a value may itself contain '='. Names are lower-cased here,
// which `AuthChallenge::param` relies on.
std::pair<std::string, std::string> parse_auth_param(std::string_view piece) {
    const std::size_t eq = piece.find('=');
    const std::string_view name = eq == std::string_view::npos ? std::string_view() : trim_white_space(piece.substr(0, eq));
    if (name.empty()) return {"token68", std::string(piece)};
    std::string_view value = trim_white_space(piece.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
        std::string out;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A backslash gives way to the character after it, so a\"b becomes a"b; a lone
            // backslash at the end is dropped.
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            else if (value[i] == '\\') continue;
            out.push_back(value[i]);
        }
        return {ascii_lowercase(name), std::move(out)};
    }
    return {ascii_lowercase(name), std::string(value)};
}

// Higher is preferred. NTLM, Negotiate and unknown schemes share 0, which still beats the starting
// rank of -1 in `choose_challenge`.
int rank(const AuthScheme& scheme) {
    if (std::holds_alternative<auth_scheme::Digest>(scheme)) return 3;
    if (std::holds_alternative<auth_scheme::Basic>(scheme)) return 2;
    if (std::holds_alternative<auth_scheme::Bearer>(scheme)) return 1;
    return 0;
}

// NUL counts as a break too. The explicit length 3 is needed because a view built from the bare
// literal would end before the NUL.
bool has_line_break(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

// An RFC 7616 quoted-string.
std::string quoted_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::atomic<std::uint64_t> client_nonce_counter{0};

// `std::to_string` has no overload for 128-bit integers. Digits come out lowest first and are
// inserted at the front: 120 yields 0, then 2, then 1. Zero needs its own case, as the loop would
// leave the text empty.
std::string decimal(unsigned __int128 value) {
    if (value == 0) return "0";
    std::string out;
    while (value != 0) {
        out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    return out;
}

}  // namespace

// The comparison is exact, so `name` must be lower case. The first of several equal names wins.
// The view points into this challenge's parameters and is valid only while they stay unchanged.
std::optional<std::string_view> AuthChallenge::param(std::string_view name) const noexcept {
    for (const auto& [n, v] : params)
        if (n == name) return std::string_view(v);
    return std::nullopt;
}

// Appends to `challenges`, so several header values can be gathered in one list. Commas separate
// both challenges and parameters: Digest realm="a,b", nonce=x, Basic realm=y splits into three
// pieces, giving a Digest challenge with realm and nonce, then a Basic one with realm.
void parse_challenges(std::string_view header_value, std::vector<AuthChallenge>& challenges) {
    std::vector<std::string_view> pieces;
    bool in_quotes = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < header_value.size(); ++i) {
        const char c = header_value[i];
        // Skips the escaped character, so that \" inside a quoted value does not end the quotes
        // and expose a later comma.
        if (in_quotes && c == '\\') {
            ++i;
        } else if (c == '"') {
            in_quotes = !in_quotes;
        } else if (c == ',' && !in_quotes) {
            pieces.push_back(header_value.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start <= header_value.size()) pieces.push_back(header_value.substr(start));

    for (std::string_view raw : pieces) {
        const std::string_view piece = trim_white_space(raw);
        if (piece.empty()) continue;
        std::size_t word_end = 0;
        while (word_end < piece.size() && !is_space(piece[word_end])) ++word_end;
        const std::string_view word = piece.substr(0, word_end);
        // An '=' in the first word marks a parameter of the latest challenge; one that comes
        // before any scheme is dropped. The whole piece is parsed, not just the word, because a
        // quoted value may contain spaces.
        if (word.find('=') != std::string_view::npos) {
            if (!challenges.empty()) challenges.back().params.push_back(parse_auth_param(piece));
            continue;
        }
        challenges.push_back(AuthChallenge{scheme_of(word), {}});
        const std::string_view rest = trim_white_space(piece.substr(word_end));
        if (!rest.empty()) challenges.back().params.push_back(parse_auth_param(rest));
    }
}

// With `native_password_auth` the transport answers Basic, Digest, NTLM and Negotiate itself, so
// these are passed over; a list holding only them gives no result.
std::optional<AuthChallenge> choose_challenge(std::vector<AuthChallenge> challenges, bool native_password_auth) {
    std::optional<AuthChallenge> best;
    int best_rank = -1;
    for (AuthChallenge& challenge : challenges) {
        const AuthScheme& s = challenge.scheme;
        if (native_password_auth &&
            (std::holds_alternative<auth_scheme::Basic>(s) || std::holds_alternative<auth_scheme::Digest>(s) ||
             std::holds_alternative<auth_scheme::Ntlm>(s) || std::holds_alternative<auth_scheme::Negotiate>(s)))
            continue;
        const int r = rank(s);
        // With `>=` the later of two equally ranked challenges wins: of two Digest challenges, the
        // second is returned.
        if (r >= best_rank) {
            best_rank = r;
            best = std::move(challenge);
        }
    }
    return best;
}

// Secrets are duplicated through an explicit `copy()`. `std::visit` instantiates the lambda for
// every alternative, so the two secret kinds need a branch that compiles although it is not
// reached.
AuthAnswer clone_answer(const AuthAnswer& answer) {
    if (auto* password = std::get_if<auth_answer::Password>(&answer))
        return auth_answer::Password{password->user, password->password.copy()};
    if (auto* bearer = std::get_if<auth_answer::Bearer>(&answer)) return auth_answer::Bearer{bearer->token.copy()};
    return std::visit(
        [](const auto& plain) -> AuthAnswer {
            using T = std::decay_t<decltype(plain)>;
            if constexpr (std::is_same_v<T, auth_answer::Password> || std::is_same_v<T, auth_answer::Bearer>)
                return auth_answer::Default{};  // handled above
            else
                return plain;
        },
        answer);
}

// Returns a clone made under the lock, so the caller's answer is independent of later stores. A
// missing realm matches only an entry stored without one, not one with an empty realm.
std::optional<AuthAnswer> CredentialCache::find(std::string_view origin,
                                                const std::optional<std::string>& realm) const {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_)
        if (entry.origin == origin && entry.realm == realm) return clone_answer(entry.answer);
    return std::nullopt;
}

void CredentialCache::store(std::string origin, std::optional<std::string> realm, AuthAnswer answer) {
    std::lock_guard lock(mutex_);
    // Keeps at most one entry per origin and realm. This must run before the next line, which
    // moves from both keys.
    std::erase_if(entries_, [&](const Entry& e) { return e.origin == origin && e.realm == realm; });
    entries_.push_back(Entry{std::move(origin), std::move(realm), std::move(answer)});
}

std::size_t CredentialCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

namespace {

// Ignores ASCII case, so "sha-256" is accepted. Other names, such as "MD5-sess", give nothing, and
// `digest_authorization` then declines the challenge.
std::optional<yat::web::DigestKind> digest_kind(std::string_view algorithm) {
    std::string upper(algorithm);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper == "MD5") return yat::web::DigestKind::Md5;
    if (upper == "SHA-256") return yat::web::DigestKind::Sha256;
    return std::nullopt;
}

// `digest_hex` of a secret input, itself a secret: the hash of a Digest answer's
// "user:realm:password" stands in for the password.
std::optional<SecretText> secret_digest_hex(std::string_view algorithm, const SecretText& input) {
    const auto kind = digest_kind(algorithm);
    if (!kind) return std::nullopt;
    std::vector<std::uint8_t> hash = yat::web::digest(*kind, input.view());
    SecretText hex(yat::web::hex_lower(hash));
    // A plain `memset` just before the vector is freed could be optimised away; `explicit_bzero`
    // is not.
    explicit_bzero(hash.data(), hash.size());
    return hex;
}

}  // namespace

std::optional<std::string> digest_hex(std::string_view algorithm, std::string_view input) {
    const auto kind = digest_kind(algorithm);
    if (!kind) return std::nullopt;
    return yat::web::hex_lower(yat::web::digest(*kind, input));
}

// Hashes "counter:nanoseconds", for example "0:5", and keeps the first 8 bytes, which gives 16 hex
// digits.
std::string client_nonce(std::uint64_t counter, unsigned __int128 unix_nanoseconds) {
    const std::string text = std::to_string(counter) + ":" + decimal(unix_nanoseconds);
    const std::vector<std::uint8_t> hash = yat::web::digest(yat::web::DigestKind::Sha256, text);
    return yat::web::hex_lower(std::span(hash).first(8));
}

std::string next_client_nonce() {
    // `fetch_add` hands each call a different number, so calls within the same clock tick still
    // hash different text.
    const std::uint64_t counter = client_nonce_counter.fetch_add(1);
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    return client_nonce(counter, nanos < 0 ? 0 : static_cast<unsigned __int128>(nanos));
}

// Hashes user:realm:password and method:uri, then combines both with the server's nonce. Gives
// nothing when realm or nonce is missing, the algorithm is unsupported or no offered qop can be
// met. `make_client_nonce` is called once, and only when a qop was chosen.
std::optional<SecretText> digest_authorization(const AuthChallenge& challenge, std::string_view user,
                                                std::string_view password, std::string_view method,
                                                std::string_view uri,
                                                const std::function<std::string()>& make_client_nonce,
                                                std::optional<std::string_view> body) {
    const auto realm = challenge.param("realm");
    const auto nonce = challenge.param("nonce");
    if (!realm || !nonce) return std::nullopt;
    const auto opaque = challenge.param("opaque");
    // These values are echoed into the header, and `quoted_string` escapes only quotes and
    // backslashes, so a line break would pass through and split the header.
    if (has_line_break(*realm) || has_line_break(*nonce) || (opaque && has_line_break(*opaque))) return std::nullopt;
    const std::string_view algorithm = challenge.param("algorithm").value_or("MD5");

    const auto ha1 = secret_digest_hex(algorithm, SecretText::joined({user, ":", *realm, ":", password}));
    if (!ha1) return std::nullopt;

    // A server that lists qop values wants one of them back: an answer without
    // qop would be the older, weaker form it did not offer.
    std::optional<std::string_view> qop;
    if (const auto offered = challenge.param("qop")) {
        bool auth = false;
        bool auth_int = false;
        std::string_view rest = *offered;
        for (;;) {
            const std::size_t comma = rest.find(',');
            const std::string_view one = trim_white_space(rest.substr(0, comma));
            auth = auth || header_name_equals(one, "auth");
            auth_int = auth_int || header_name_equals(one, "auth-int");
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        // Plain auth wins whenever it is listed, even with a body at hand: "auth-int, auth" gives
        // auth. A list with only auth-int needs `body`, and an empty list is declined.
        if (auth)
            qop = "auth";
        else if (auth_int && body)
            qop = "auth-int";
        else
            return std::nullopt;
    }
    std::string a2 = std::string(method) + ":" + std::string(uri);
    // `body` has a value here, since auth-int is chosen only when it does.
    if (qop == "auth-int") {
        const auto body_hash = digest_hex(algorithm, *body);
        if (!body_hash) return std::nullopt;
        a2 += ":" + *body_hash;
    }
    const auto ha2 = digest_hex(algorithm, a2);
    if (!ha2) return std::nullopt;

    // The algorithm keeps the server's spelling and goes unquoted; having passed `digest_kind`, it
    // can only be MD5 or SHA-256 in some letter case.
    std::string value = "Digest username=" + quoted_string(user) + ", realm=" + quoted_string(*realm) +
                        ", nonce=" + quoted_string(*nonce) + ", uri=" + quoted_string(uri) +
                        ", algorithm=" + std::string(algorithm);
    if (qop) {
        const std::string cnonce = make_client_nonce();
        // The count 00000001, the client nonce and the qop are hashed here and repeated in the
        // header below; the server recomputes the hash from those fields, so they must match. The
        // result is dereferenced unchecked because `ha1` already showed the algorithm is
        // supported.
        const auto response = secret_digest_hex(algorithm, SecretText::joined({ha1->view(), ":", *nonce, ":00000001:",
                                                                               cnonce, ":", *qop, ":", *ha2}));
        value += ", response=" + quoted_string(response->view()) + ", qop=" + std::string(*qop) +
                 ", nc=00000001, cnonce=" + quoted_string(cnonce);
    } else {
        const auto response = secret_digest_hex(algorithm, SecretText::joined({ha1->view(), ":", *nonce, ":", *ha2}));
        value += ", response=" + quoted_string(response->view());
    }
    if (opaque) value += ", opaque=" + quoted_string(*opaque);
    return SecretText(std::move(value));
}

}  // namespace yat::http
