// HTTP authentication: challenges, the answers hooks give, the credential cache,
// and the Basic, Bearer and Digest header values.
//
// A 401 or 407 carries challenges; the client chooses one (Digest over Basic over
// Bearer, the last of equal rank), gets an `AuthAnswer` from its credential cache
// or its credential hook, and sends the request again with the header built here.
// Passwords and tokens are `SecretText`s: wiped when released, never shown by a
// debug form.
//
// The one trap: Digest texts come from the server; a challenge whose realm, nonce
// or opaque holds CR, LF or NUL is left unanswered, and every quoted value is
// escaped, so no server text can add a header line.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "yat/base/secret_text.hpp"

namespace yat::http {

namespace auth_scheme {
struct Basic {};
struct Bearer {};
struct Digest {};
struct Ntlm {};
struct Negotiate {};
struct Other {
    std::string word;  // exactly as written
};
}  // namespace auth_scheme
using AuthScheme = std::variant<auth_scheme::Basic, auth_scheme::Bearer, auth_scheme::Digest, auth_scheme::Ntlm,
                                auth_scheme::Negotiate, auth_scheme::Other>;

struct AuthChallenge {
    AuthScheme scheme;
    // Names ASCII lower-cased, values unquoted; lookups take the first.
    std::vector<std::pair<std::string, std::string>> params;

    std::optional<std::string_view> param(std::string_view name) const noexcept;
};

// Appends the challenges of one WWW-Authenticate or Proxy-Authenticate value.
void parse_challenges(std::string_view header_value, std::vector<AuthChallenge>& challenges);
// The challenge to answer, or none. With `native_password_auth` the transport
// answers the password schemes itself and only the others are considered.
std::optional<AuthChallenge> choose_challenge(std::vector<AuthChallenge> challenges, bool native_password_auth);

namespace auth_answer {
struct Default {};
struct Reject {};  // acts as Default
struct Decline {};
struct Password {
    std::string user;
    SecretText password;
};
struct Bearer {
    SecretText token;
};
struct Cancel {};
struct TrustServer {};
struct DistrustServer {};
}  // namespace auth_answer
using AuthAnswer = std::variant<auth_answer::Default, auth_answer::Reject, auth_answer::Decline,
                                auth_answer::Password, auth_answer::Bearer, auth_answer::Cancel,
                                auth_answer::TrustServer, auth_answer::DistrustServer>;

AuthAnswer clone_answer(const AuthAnswer& answer);

// Answers that worked, by origin and realm; shared by a client's exchanges.
class CredentialCache {
public:
    std::optional<AuthAnswer> find(std::string_view origin, const std::optional<std::string>& realm) const;
    // Replaces every entry of the same origin and realm.
    void store(std::string origin, std::optional<std::string> realm, AuthAnswer answer);
    std::size_t size() const;

private:
    struct Entry {
        std::string origin;
        std::optional<std::string> realm;
        AuthAnswer answer;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// `digest_hex`: lower-case hexadecimal MD5 or SHA-256 of `input`; `algorithm` is
// compared after ASCII upper-casing; any other name gives none.
std::optional<std::string> digest_hex(std::string_view algorithm, std::string_view input);

// A client nonce from a counter and the time in nanoseconds since the Unix epoch:
// the first 8 bytes of SHA-256 of "<counter>:<nanoseconds>", in hexadecimal.
std::string client_nonce(std::uint64_t counter, unsigned __int128 unix_nanoseconds);
// The process's next client nonce: its shared counter and the system clock.
std::string next_client_nonce();

// The Authorization value answering a Digest challenge, or none when the
// challenge cannot be answered (no realm or nonce, an unknown algorithm, a line
// break or NUL in realm, nonce or opaque, a qop list offering neither "auth" nor
// an "auth-int" that can be answered). `uri` is the request's path and query.
// "auth" is chosen when offered; "auth-int" hashes `body`, the request body's
// bytes ("" for none), and cannot be answered without them (a streamed body).
// The value, and the password's hash on the way to it, are secrets.
std::optional<SecretText> digest_authorization(const AuthChallenge& challenge, std::string_view user,
                                                std::string_view password, std::string_view method,
                                                std::string_view uri,
                                                const std::function<std::string()>& make_client_nonce,
                                                std::optional<std::string_view> body = std::nullopt);

}  // namespace yat::http
