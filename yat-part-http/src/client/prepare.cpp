/*
 * Turns a request builder and a client snapshot into the request handed to the transport, or into
 * an error. The URL is checked first, then the network limits, then the merged headers, and only
 * after that is the body touched, so a request refused earlier opens no file. A multipart body is
 * framed into a queue of segments whose summed size becomes the length of the stream. That step
 * can add a Content-Type, so it works on the merged header list.
 */
#include "yat/part_http/prepare.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "multipart_reader.hpp"
#include "yat/base/white_space.hpp"
#include "yat/web/url.hpp"

namespace yat::http {
namespace {

using yat::web::HostKind;

bool is_loopback(const yat::web::Host& host) {
    switch (host.kind) {
        case HostKind::Domain: {
            std::string_view name = host.text;
            while (!name.empty() && name.back() == '.') name.remove_suffix(1);
            return header_name_equals(name, "localhost");
        }
        case HostKind::Ipv4: return (host.ipv4 >> 24) == 127;
        case HostKind::Ipv6: return host.ipv6 == std::array<std::uint16_t, 8>{0, 0, 0, 0, 0, 0, 0, 1};
        default: return false;
    }
}

HttpError io_error(int error) { return http_error::Io{std::error_code(error, std::system_category()).message()}; }

// Backslashes doubled first, then quotation marks escaped.
std::string escape_quoted(std::string_view text) {
    // A single pass never escapes the backslashes it adds itself: a"b\c becomes a\"b\\c.
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

bool breaks_lines(std::string_view text) {
    // The explicit length of 3 keeps the NUL in the search set; built from the bare literal, the
    // view would stop before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// An RFC 9110 token: the only header names that cannot be read as something else.
bool is_token(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const auto b = static_cast<unsigned char>(c);
        const bool alnum = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
        if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) return false;
    }
    return true;
}

// Header texts go onto the wire as they are: a line break in one would add lines.
bool headers_are_sound(const RequestHeaderList& headers) {
    for (const RequestHeader& header : headers)
        if (!is_token(header.first) || breaks_lines(header.second.wire())) return false;
    return true;
}

// 1 to 70 of the characters a MIME boundary may hold, the last no space.
bool is_boundary(std::string_view boundary) {
    if (boundary.empty() || boundary.size() > 70 || boundary.back() == ' ') return false;
    for (char c : boundary) {
        const auto b = static_cast<unsigned char>(c);
        const bool alnum = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
        if (!alnum && std::string_view("'()+_,-./:=? ").find(c) == std::string_view::npos) return false;
    }
    return true;
}

// The boundary as a Content-Type parameter: quoted when it holds a character a
// bare token cannot (it never holds a quotation mark or backslash).
std::string boundary_parameter(std::string_view boundary) {
    // The boundary a.b stays bare, while a:b is quoted because of its colon.
    const bool bare = boundary.find_first_of("()<>@,;:\\\"/[]?= ") == std::string_view::npos;
    return bare ? std::string(boundary) : "\"" + std::string(boundary) + "\"";
}

// Field names, file names and content types are written into the part headers, where a line break
// would start a new header. Escaping in escape_quoted covers only quotation marks and backslashes,
// so this check must come before the framing.
bool multipart_is_sound(const request_body::Multipart& body) {
    for (const MultipartPart& part : body.parts) {
        if (breaks_lines(part.field_name) || (part.file_name && breaks_lines(*part.file_name)) ||
            (part.content_type && breaks_lines(*part.content_type)))
            return false;
    }
    return true;
}

std::vector<std::uint8_t> to_bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::expected<TransportBody, HttpError> prepare_multipart(const request_body::Multipart& body,
                                                          RequestHeaderList& headers) {
    if (!is_boundary(body.boundary)) {
        return std::unexpected(HttpError(http_error::Io{"the multipart boundary is not 1 to 70 permitted characters"}));
    }
    if (!multipart_is_sound(body)) {
        return std::unexpected(HttpError(http_error::Io{"the multipart body has an invalid part header"}));
    }
    std::deque<detail::Segment> segments;  // dropping it closes every opened file
    std::uint64_t total = 0;
    for (const MultipartPart& part : body.parts) {
        std::string head = "--" + body.boundary + "\r\nContent-Disposition: form-data; name=\"" +
                           escape_quoted(part.field_name) + "\"";
        if (part.file_name) head += "; filename=\"" + escape_quoted(*part.file_name) + "\"";
        head += "\r\n";
        if (part.content_type) head += "Content-Type: " + *part.content_type + "\r\n";
        head += "\r\n";
        total += head.size();
        segments.push_back(detail::ByteSegment{to_bytes(head)});
        if (const auto* path = std::get_if<std::filesystem::path>(&part.source)) {
            const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) return std::unexpected(io_error(errno));
            // Takes ownership of the descriptor at once, so that the return after a failed fstat
            // closes it.
            detail::OpenFile file(fd);
            struct stat info{};
            // The error text is built from errno before `file` is destroyed, so closing the
            // descriptor cannot change the code that is reported.
            if (::fstat(fd, &info) != 0) return std::unexpected(io_error(errno));
            total += static_cast<std::uint64_t>(info.st_size);
            segments.push_back(std::move(file));
        } else {
            const auto& bytes = std::get<std::vector<std::uint8_t>>(part.source);
            total += bytes.size();
            segments.push_back(detail::ByteSegment{bytes});
        }
        // This line break belongs to the delimiter that follows, not to the part's data, and is
        // needed after an empty part as well.
        segments.push_back(detail::ByteSegment{to_bytes("\r\n")});
        total += 2;
    }
    const std::string closing = "--" + body.boundary + "--\r\n";
    total += closing.size();
    segments.push_back(detail::ByteSegment{to_bytes(closing)});
    // A Content-Type already set by the caller or the client defaults is kept, and it then has to
    // name the same boundary itself.
    if (!find_header(headers, "Content-Type")) {
        headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + boundary_parameter(body.boundary));
    }
    auto reader = std::make_unique<detail::MultipartReader>(std::move(segments));
    return transport_body::Stream{total, std::make_shared<SharedReader>(std::move(reader))};
}

}  // namespace

std::expected<TransportRequest, HttpError> prepare_request(const ClientSnapshot& client, const RequestBuilder& request,
                                                           bool opens_websocket) {
    // Each URL failure goes through here, so the error carries the URL without its user name and
    // password.
    const auto bad_url = [&] {
        return std::unexpected(HttpError(http_error::BadUrl{yat::web::without_userinfo(request.url)}));
    };
    const auto url = yat::web::Url::parse(yat::trim_white_space(request.url));
    if (!url) return bad_url();
    // A password in the URL would be sent to whatever the URL ends up naming and
    // shown wherever the URL is; credentials come through the credential store.
    if (!url->username().empty() || !url->password().empty()) return bad_url();
    const std::string& scheme = url->scheme();
    // A websocket request takes only ws and wss, any other request only http and https; neither
    // kind is converted to the other.
    const bool scheme_ok = opens_websocket ? scheme == "wss" || scheme == "ws" : scheme == "https" || scheme == "http";
    if (!scheme_ok || !url->host()) return bad_url();

    // The network status is queried only when it can matter: not if both kinds of network are
    // allowed, and not for loopback hosts.
    if (!(request.allow_expensive_network && request.allow_constrained_network) && !is_loopback(*url->host())) {
        const NetworkStatus status = client.transport->network_status();
        // Only a definite Yes refuses the request; any other state lets it pass. When both limits
        // apply and neither is allowed, the error names Expensive because it is tested first.
        if (status.expensive == TriState::Yes && !request.allow_expensive_network) {
            return std::unexpected(HttpError(http_error::NetworkRestricted{NetworkRestriction::Expensive}));
        }
        if (status.constrained == TriState::Yes && !request.allow_constrained_network) {
            return std::unexpected(HttpError(http_error::NetworkRestricted{NetworkRestriction::Constrained}));
        }
    }

    TransportRequest out;
    for (const Header& header : client.default_headers) {
        // A default gives way to a request header of the same name in any letter case. Repeated
        // names within the request's own headers are all kept.
        if (!find_header(request.headers, header.first)) out.headers.emplace_back(header.first, header.second);
    }
    out.headers.insert(out.headers.end(), request.headers.begin(), request.headers.end());
    if (!headers_are_sound(out.headers)) {
        return std::unexpected(HttpError(http_error::Io{"the request has an invalid header"}));
    }
    // Runs after the merge, so a Cookie header from the request or from the defaults keeps the jar
    // from adding a second one.
    if (client.jar && !find_header(out.headers, "Cookie")) {
        if (auto cookies = client.jar->cookie_header(*url)) out.headers.emplace_back("Cookie", std::move(*cookies));
    }

    if (std::holds_alternative<request_body::Empty>(request.body)) {
        out.body = transport_body::Empty{};
    } else if (const auto* bytes = std::get_if<request_body::Bytes>(&request.body)) {
        out.body = transport_body::Bytes{bytes->bytes};
    } else if (const auto* stream = std::get_if<request_body::Stream>(&request.body)) {
        out.body = transport_body::Stream{stream->length, stream->reader};
    } else if (const auto* file = std::get_if<request_body::File>(&request.body)) {
        std::error_code error;
        // Taking the size with an error code makes a missing or unreadable path an Io error here
        // instead of an exception. The transport receives the path, not an open file.
        const std::uintmax_t size = std::filesystem::file_size(file->path, error);
        if (error) return std::unexpected(HttpError(http_error::Io{error.message()}));
        out.body = transport_body::File{file->path, size, file->flag};
    } else {
        auto body = prepare_multipart(std::get<request_body::Multipart>(request.body), out.headers);
        if (!body) return std::unexpected(std::move(body.error()));
        out.body = std::move(*body);
    }

    out.method = std::string(method_name(request.method));
    out.url = url->href();
    out.timeout = request.timeout.value_or(client.request_timeout);
    out.websocket_protocols = request.websocket_protocols;
    out.hint_code = request.hint_code;
    out.hint_value = request.hint_value;
    out.allow_expensive = request.allow_expensive_network;
    out.allow_constrained = request.allow_constrained_network;
    // The cellular permission is not tested above, unlike the other two; it is only passed on to
    // the transport.
    out.allow_cellular = request.allow_cellular_network;
    return out;
}

}  // namespace yat::http
