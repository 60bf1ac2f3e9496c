// The application's say in an exchange: the redirect, credential and trust hooks.
//
// A hook is called with a record and a `Responder`, outside every lock of the
// exchange, and answers with an `AuthAnswer` at once or later from any thread.
// Only the first answer of a decision counts; one that never comes is taken as
// `Default` after the client's decision time-out. `Reject` acts as `Default`.
//
//     config.redirect_hook = std::make_shared<RedirectHook>(
//         [](const RedirectInfo& info, Responder responder) { responder.answer(auth_answer::Decline{}); });
//
// The one trap: a hook may be called on a transport's thread; hand UI work on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "yat/part_http/authentication.hpp"
#include "yat/part_http/transport.hpp"

namespace yat::http {

class HttpExchange;

class Responder {
public:
    Responder(std::weak_ptr<HttpExchange> exchange, std::uint64_t decision) noexcept
        : exchange_(std::move(exchange)), decision_(decision) {}
    // Any thread. An answer to a decision already answered, expired or ended does
    // nothing.
    void answer(AuthAnswer answer) const;

private:
    std::weak_ptr<HttpExchange> exchange_;
    std::uint64_t decision_;
};

struct RedirectInfo {
    std::string final_url;
    std::string new_url;
    std::string method;  // of the request that would follow
    std::uint16_t status = 0;
    std::uint32_t redirects = 0;  // followed so far
};

// A 401 or 407 challenge, or a credential question of the transport itself.
struct CredentialRequest {
    std::string url;
    std::string host;
    std::uint16_t port = 0;
    std::optional<std::string> realm;
    AuthScheme scheme;
    bool proxy = false;
    std::uint32_t attempts = 0;
    std::optional<CredentialQuestion> transport_question;
};

using RedirectHook = std::function<void(const RedirectInfo&, Responder)>;
using CredentialHook = std::function<void(const CredentialRequest&, Responder)>;
using TrustHook = std::function<void(const TrustQuestion&, Responder)>;

}  // namespace yat::http
