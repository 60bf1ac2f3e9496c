/*
 * Turns the one variant inside a `DavError` into what callers need: a fixed code, a debug text,
 * the error underneath, and whether the server stayed silent. Nothing here changes the error, and
 * each answer depends only on which alternative it holds.
 */
#include "yat/webdav/dav_error.hpp"

#include <fmt/format.h>

#include "yat/base/overloaded.hpp"
#include "yat/webdav/multistatus.hpp"

namespace yat::webdav {

namespace {

// 1 s and 500000000 ns read "1.5s", and 5000000 ns alone reads "0.005s".
std::string duration_text(const std::optional<Duration>& d) {
    if (!d) return "none";
    if (d->nanoseconds == 0) return fmt::format("{}s", d->seconds);
    // Padding to nine digits keeps the leading zeros of the fraction. Cutting the trailing zeros
    // cannot empty the string, because zero nanoseconds returned above.
    std::string fraction = fmt::format("{:09}", d->nanoseconds);
    while (fraction.back() == '0') fraction.pop_back();
    return fmt::format("{}.{}s", d->seconds, fraction);
}

}  // namespace

std::string_view outcome_name(RequestOutcome outcome) noexcept {
    return outcome == RequestOutcome::NotSent ? "NotSent" : "MayHaveApplied";
}

std::string_view condition_name(NetworkCondition condition) noexcept {
    switch (condition) {
        case NetworkCondition::Available: return "Available";
        case NetworkCondition::Offline: return "Offline";
        case NetworkCondition::Constrained: return "Constrained";
        case NetworkCondition::Expensive: return "Expensive";
    }
    // Reached only by a value outside the enumerators, which then reads as having no network.
    return "Offline";
}

// The variant's index picks the code, so the table must follow the order of the alternatives.
std::string_view DavError::code() const noexcept {
    static constexpr std::string_view codes[] = {
        "dav.invalid_endpoint", "dav.invalid_path", "dav.unsafe_href", "dav.invalid_etag", "dav.invalid_xml",
        "dav.limit",            "dav.local_io",     "dav.deferred",    "dav.transport",    "dav.status",
        "dav.redirect",         "dav.partial",      "dav.protocol"};
    // Checks the count alone: a new alternative without a code fails to compile, but two codes in
    // swapped places would not.
    static_assert(std::size(codes) == std::variant_size_v<Variant>);
    return codes[value_.index()];
}

// There is no catch-all branch, so a new alternative needs its own text here before the code
// compiles.
std::string DavError::debug() const {
    return std::visit(
        Overloaded{
            [](const dav_error::InvalidEndpoint&) -> std::string { return "InvalidEndpoint"; },
            [](const dav_error::InvalidPath&) -> std::string { return "InvalidPath"; },
            [](const dav_error::UnsafeHref&) -> std::string { return "UnsafeHref"; },
            [](const dav_error::InvalidEntityTag&) -> std::string { return "InvalidEntityTag"; },
            [](const dav_error::Xml&) -> std::string { return "Xml"; },
            [](const dav_error::Limit&) -> std::string { return "Limit"; },
            [](const dav_error::LocalIo& e) { return fmt::format("LocalIo({})", e.error.message()); },
            [](const dav_error::Deferred& e) { return fmt::format("Deferred({})", condition_name(e.condition)); },
            [](const dav_error::Transport& e) {
                return fmt::format("Transport {{ source: {}, outcome: {} }}", e.source.debug(), outcome_name(e.outcome));
            },
            [](const dav_error::Status& e) {
                return fmt::format("Status {{ status: {}, retry_after: {}, outcome: {} }}", e.status,
                                   duration_text(e.retry_after), outcome_name(e.outcome));
            },
            [](const dav_error::Redirect& e) {
                return fmt::format("Redirect {{ status: {}, outcome: {} }}", e.status, outcome_name(e.outcome));
            },
            [](const dav_error::Partial& e) {
                // A null `multistatus` counts as zero resources.
                return fmt::format("Partial({} resources)", e.multistatus ? e.multistatus->resources.size() : 0);
            },
            [](const dav_error::Protocol&) -> std::string { return "Protocol"; },
        },
        value_);
}

std::optional<std::error_code> DavError::io_source() const noexcept {
    if (const auto* io = get_if<dav_error::LocalIo>()) return io->error;
    return std::nullopt;
}

// The pointer leads into this object, so it is valid only as long as the error itself is alive and
// unchanged.
const yat::http::HttpError* DavError::http_source() const noexcept {
    if (const auto* transport = get_if<dav_error::Transport>()) return &transport->source;
    return nullptr;
}

// Deferred counts as unanswered because the gate stopped the request before the server was asked.
// Status and Redirect hold no HTTP error, so they return false at the null test.
bool DavError::unanswered() const noexcept {
    if (is<dav_error::Deferred>()) return true;
    const yat::http::HttpError* source = http_source();
    if (!source) return false;
    namespace he = yat::http::http_error;
    // The rest came from the exchange after an answer (a status, a body over the
    // limit) or from this side (a bad url, a cancel), not from a silent server.
    return source->is<he::Connect>() || source->is<he::Dns>() || source->is<he::Timeout>() ||
           source->is<he::Tls>() || source->is<he::Io>() || source->is<he::NetworkRestricted>();
}

}  // namespace yat::webdav
