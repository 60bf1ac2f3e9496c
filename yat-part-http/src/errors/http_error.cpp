/*
 * Renders an HttpError in two forms: message() as a sentence for people, debug() as the variant's
 * name with its fields. Both visit the same variant and strip the user name and password from a
 * bad URL before printing it.
 */
#include "yat/part_http/http_error.hpp"

#include <fmt/format.h>

#include "yat/web/url.hpp"

namespace yat::http {
namespace {

// Joins the lambdas into one callable, so std::visit picks one by the type held. An alternative
// that no lambda accepts stops the build, so a new error kind needs a line in both visits.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

std::string_view restriction_text(NetworkRestriction restriction) noexcept {
    switch (restriction) {
        case NetworkRestriction::Expensive: return "Expensive";
        case NetworkRestriction::Constrained: return "Constrained";
        case NetworkRestriction::Cellular: return "Cellular";
    }
    // Reached only by a value outside the named enumerators.
    return "Expensive";
}

std::string HttpError::message() const {
    using namespace http_error;
    // std::visit needs the same return type from each lambda, hence the std::string around plain
    // literals. BodyTooLarge reports the limit, not the size received: a limit of 1024 gives
    // "response exceeds 1024 bytes".
    return std::visit(
        Overloaded{
            [](const BadUrl& e) { return fmt::format("bad url: {}", yat::web::without_userinfo(e.url)); },
            [](const Timeout&) { return std::string("request timed out"); },
            [](const Dns&) { return std::string("host name resolution failed"); },
            [](const Connect&) { return std::string("connection failed"); },
            [](const NetworkRestricted& e) { return fmt::format("network restricted ({})", restriction_text(e.restriction)); },
            [](const Tls& e) { return fmt::format("TLS failure: {}", e.text); },
            [](const Io& e) { return e.text; },
            [](const Cancelled&) { return std::string("request cancelled"); },
            [](const Unsupported&) { return std::string("not supported on this platform"); },
            [](const TooManyRedirects&) { return std::string("too many redirects"); },
            [](const Status& e) { return fmt::format("unexpected status {}", e.status); },
            [](const BodyTooLarge& e) { return fmt::format("response exceeds {} bytes", e.limit); },
        },
        value_);
}

std::string HttpError::debug() const {
    using namespace http_error;
    // The {:?} format quotes and escapes a text, so an Io text of a"b prints as Io("a\"b").
    // Doubled braces print single ones: a limit of 10 gives BodyTooLarge { limit: 10 }.
    return std::visit(
        Overloaded{
            [](const BadUrl& e) { return fmt::format("BadUrl({:?})", yat::web::without_userinfo(e.url)); },
            [](const Timeout&) { return std::string("Timeout"); },
            [](const Dns&) { return std::string("Dns"); },
            [](const Connect&) { return std::string("Connect"); },
            [](const NetworkRestricted& e) { return fmt::format("NetworkRestricted({})", restriction_text(e.restriction)); },
            [](const Tls& e) { return fmt::format("Tls({:?})", e.text); },
            [](const Io& e) { return fmt::format("Io({:?})", e.text); },
            [](const Cancelled&) { return std::string("Cancelled"); },
            [](const Unsupported&) { return std::string("Unsupported"); },
            [](const TooManyRedirects&) { return std::string("TooManyRedirects"); },
            [](const Status& e) { return fmt::format("Status({})", e.status); },
            [](const BodyTooLarge& e) { return fmt::format("BodyTooLarge {{ limit: {} }}", e.limit); },
        },
        value_);
}

}  // namespace yat::http
