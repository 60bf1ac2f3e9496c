/*
 * Turns each WebDAV operation into a task that holds a shared pointer to the client, so the client
 * outlives the caller's own reference. Most operations go through `send`, which buffers the reply
 * and may retry; a download streams straight from the HTTP client into a sink, and a file upload
 * uses `send_once`. The reply is then judged by `check_status`, or by `check_write_reply` where a
 * 207 can report failed members. A listing is also parsed and checked for membership before the
 * caller sees it.
 */
#include <charconv>
#include <filesystem>

#include "yat/sync/remote_store.hpp"
#include "yat/webdav/client.hpp"

namespace yat::webdav {

namespace {

using yat::http::HttpMethod;
namespace he = yat::http::http_error;

// These lists are the whole definition of success: a status not in the list handed to
// `check_status` becomes an error. 304 stands only in the conditional list, so a plain GET treats
// it as a failure.
constexpr std::uint16_t accept_get[] = {200};
constexpr std::uint16_t accept_get_conditional[] = {200, 304};
constexpr std::uint16_t accept_put[] = {200, 201, 204};
constexpr std::uint16_t accept_delete[] = {200, 204};
constexpr std::uint16_t accept_mkcol[] = {201};
constexpr std::uint16_t accept_propfind[] = {207};
constexpr std::uint16_t accept_move[] = {201, 204};

using Client = std::shared_ptr<WebDavClient>;

// An error from `send` keeps the outcome it came with; `outcome` labels only a reply whose status
// is refused.
DavTask<DavResponse> checked(Client client, DavRequest request, std::span<const std::uint16_t> accepted,
                             RequestOutcome outcome) {
    auto response = co_await client->send(std::move(request));
    if (!response) co_return std::unexpected(std::move(response).error());
    if (auto ok = check_status(response->status, response->headers, accepted, outcome); !ok)
        co_return std::unexpected(std::move(ok).error());
    co_return std::move(*response);
}

DavTask<DavResponse> write_checked(Client client, DavRequest request, std::span<const std::uint16_t> accepted) {
    // Copied before the request is moved away, because the hrefs of a 207 are resolved against
    // this path.
    const std::string path = request.path;
    auto response = co_await client->send(std::move(request));
    if (!response) co_return std::unexpected(std::move(response).error());
    if (auto ok = client->check_write_reply(*response, path, accepted); !ok)
        co_return std::unexpected(std::move(ok).error());
    co_return std::move(*response);
}

// The precondition is turned into headers first, so a weak tag fails before anything is sent. The
// final `false` rules out a retry: when an answer is lost, the write may already have happened,
// and a second PUT could then fail its own precondition.
DavTask<DavResponse> put_task(Client client, std::string path, std::vector<std::uint8_t> body,
                              Precondition precondition) {
    auto headers = precondition.headers();
    if (!headers) co_return std::unexpected(std::move(headers).error());
    DavRequest request{HttpMethod::Put, std::move(path), std::move(*headers), std::move(body), false};
    request.headers.emplace_back("Content-Type", "application/octet-stream");
    co_return co_await checked(std::move(client), std::move(request), accept_put, RequestOutcome::MayHaveApplied);
}

DavTask<DavResponse> delete_task(Client client, std::string path, Precondition precondition) {
    auto headers = precondition.headers();
    if (!headers) co_return std::unexpected(std::move(headers).error());
    DavRequest request{HttpMethod::Delete, std::move(path), std::move(*headers), {}, false};
    // Deleting a collection can fail for some members only, which the server reports as 207, so
    // the reply goes through the write check.
    co_return co_await write_checked(std::move(client), std::move(request), accept_delete);
}

DavTask<MultiStatus> propfind_task(Client client, std::string path, std::uint8_t depth) {
    // Built before `path` is moved; both the href resolution and the membership check below
    // measure against this URL.
    const std::string request_url = client->base_url() + path;
    DavRequest request{HttpMethod::Propfind, std::move(path), {}, {}, true};
    // 0 and `depth_infinity` have their own words; every other value is sent as "1".
    const char* depth_text = depth == 0 ? "0" : depth == depth_infinity ? "infinity" : "1";
    request.headers = {{"Depth", depth_text}, {"Content-Type", "application/xml; charset=utf-8"}};
    request.body.assign(propfind_body.begin(), propfind_body.end());
    // The client is copied here, not moved, since its endpoint and limits are needed afterwards.
    // PROPFIND changes nothing, so even a refused answer is labelled NotSent.
    auto response = co_await checked(client, std::move(request), accept_propfind, RequestOutcome::NotSent);
    if (!response) co_return std::unexpected(std::move(response).error());
    auto listing = parse_multistatus(response->body, client->endpoint(), request_url, client->multistatus_limits());
    if (!listing) co_return std::unexpected(std::move(listing).error());
    // Parsing has confined the hrefs to the endpoint; this narrows them to the requested target,
    // so a reply cannot slip in resources from elsewhere in the tree.
    if (auto members = check_membership(*listing, request_url, depth); !members)
        co_return std::unexpected(std::move(members).error());
    co_return std::move(*listing);
}

// An optional "+" and decimal digits that fit 64 bits; nothing else.
std::optional<std::uint64_t> parse_content_length(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing text: "+12" gives 12, while "12,12", "12 " and a number past
    // 64 bits give nothing.
    if (error != std::errc() || end != text.data() + text.size() || text.front() == '-') return std::nullopt;
    return value;
}

// Makes one attempt, since bytes already written to the sink cannot be taken back. The sink is
// held by reference and must outlive the task. After an error it may hold part of the body, which
// the caller has to discard.
DavTask<std::monostate> download_task(Client client, std::string path, yat::sync::ByteSink& sink,
                                      std::uint64_t limit) {
    // `send` checks the network itself, but this path bypasses it.
    if (auto gate = client->check_network(); !gate) co_return std::unexpected(gate.error());
    auto outcome = co_await client->http().send(client->base_request(HttpMethod::Get, path));
    if (!outcome) co_return std::unexpected(dav_error::Transport{std::move(outcome).error(), RequestOutcome::NotSent});
    yat::http::HttpResponse response = std::move(*outcome);
    // Every status but 200 ends here, 204 and 206 included, because `accept_get` holds nothing
    // else.
    if (response.status != 200) {
        auto refused = check_status(response.status, response.headers, accept_get, RequestOutcome::NotSent);
        if (!refused) co_return std::unexpected(std::move(refused).error());
    }
    std::optional<std::uint64_t> declared;
    if (const auto length = yat::http::find_header(response.headers, "Content-Length")) {
        // A missing length is fine and just skips the final comparison; one that is present but
        // unreadable is Protocol. A declared length over the limit stops the download before any
        // of the body is written.
        declared = parse_content_length(*length);
        if (!declared) co_return std::unexpected(dav_error::Protocol{});
        if (*declared > limit) co_return std::unexpected(dav_error::Limit{});
    }
    yat::http::HttpBodyStream body = std::move(response).into_body();
    std::uint64_t total = 0;
    for (;;) {
        yat::http::BodyItem item = co_await body.next();
        if (auto* chunk = std::get_if<yat::http::BodyChunkBytes>(&item)) {
            // `total` never passes `limit`, so the subtraction cannot wrap. With a limit of 10 and
            // 8 bytes written, a chunk of 3 exceeds the 2 left and is refused whole.
            if (chunk->size() > limit - total) co_return std::unexpected(dav_error::Limit{});
            total += chunk->size();
            if (auto written = sink.write(*chunk); !written)
                co_return std::unexpected(dav_error::LocalIo{written.error()});
            continue;
        }
        if (auto* error = std::get_if<yat::http::HttpError>(&item))
            co_return std::unexpected(dav_error::Transport{std::move(*error), RequestOutcome::NotSent});
        // Neither a chunk nor an error: the body has ended.
        break;
    }
    // Catches a body that ended early or ran long: 100 declared and 90 received is Protocol, even
    // though the sink took all 90.
    if (declared && total != *declared) co_return std::unexpected(dav_error::Protocol{});
    co_return std::monostate{};
}

// Streams the file from disk in a single attempt, so it is never loaded into a buffer here. The
// network and the size are checked before a request is built.
DavTask<DavResponse> put_file_task(Client client, std::string path, std::string file, std::uint64_t limit,
                                   UploadProgress progress) {
    if (auto gate = client->check_network(); !gate) co_return std::unexpected(gate.error());
    std::error_code error;
    const std::uintmax_t length = std::filesystem::file_size(file, error);
    if (error) co_return std::unexpected(dav_error::LocalIo{error});
    if (length > limit) co_return std::unexpected(dav_error::Limit{});
    // The server may only create the resource; if something already exists there it answers 412,
    // which comes back as Status.
    yat::http::RequestBuilder request = client->base_request(HttpMethod::Put, path).header("If-None-Match", "*");
    request.body = yat::http::request_body::File{std::move(file), 0};
    auto response = co_await client->send_once(std::move(request), std::move(progress));
    // The upload may have arrived in full before the connection failed, so any transport error
    // leaves the result open.
    if (!response)
        co_return std::unexpected(dav_error::Transport{std::move(response).error(), RequestOutcome::MayHaveApplied});
    if (auto ok = client->check_write_reply(*response, path, accept_put); !ok)
        co_return std::unexpected(std::move(ok).error());
    co_return std::move(*response);
}

// Confirms that the base URL is a WebDAV collection by listing it at depth 0.
DavTask<std::monostate> probe_task(Client client) {
    auto listing = co_await client->propfind("", 0);
    if (!listing) co_return std::unexpected(std::move(listing).error());
    const auto& resources = listing->resources;
    // The size test comes first, so indexing is valid. The href can be compared as plain text
    // because both URLs are canonical. A resource carrying its own status passes only with 200.
    const bool ok = resources.size() == 1 && resources[0].href == client->base_url() &&
                    resources[0].is_collection() && (!resources[0].status || *resources[0].status == 200);
    if (!ok) co_return std::unexpected(dav_error::Protocol{});
    co_return std::monostate{};
}

}  // namespace

const std::string_view propfind_body =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/>"
    "<d:getetag/><d:getcontentlength/><d:getlastmodified/><d:displayname/><d:supported-report-set/>"
    "</d:prop></d:propfind>";

// 207 is handled before `accepted` is read, so listing it there would not make it a success. If
// its body does not parse, the parse error is returned in place of Partial.
std::expected<void, DavError> WebDavClient::check_write_reply(const DavResponse& response, std::string_view path,
                                                              std::span<const std::uint16_t> accepted) const {
    if (response.status == 207) {
        // Part of the write failed; a 207 is never a success.
        auto listing = parse_multistatus(response.body, endpoint_, endpoint_.text + std::string(path), limits_);
        if (!listing) return std::unexpected(std::move(listing).error());
        return std::unexpected(dav_error::Partial{std::make_shared<const MultiStatus>(std::move(*listing))});
    }
    return check_status(response.status, response.headers, accepted, RequestOutcome::MayHaveApplied);
}

// With a tag, a 304 is also returned as success, so the caller must look at the status before
// using the body.
DavTask<DavResponse> WebDavClient::get(std::string path, std::optional<std::string> if_none_match) {
    DavRequest request{HttpMethod::Get, std::move(path), {}, {}, true};
    if (if_none_match) {
        request.headers.emplace_back("If-None-Match", std::move(*if_none_match));
        return checked(shared_from_this(), std::move(request), accept_get_conditional, RequestOutcome::NotSent);
    }
    return checked(shared_from_this(), std::move(request), accept_get, RequestOutcome::NotSent);
}

DavTask<DavResponse> WebDavClient::put(std::string path, std::vector<std::uint8_t> body, Precondition precondition) {
    return put_task(shared_from_this(), std::move(path), std::move(body), std::move(precondition));
}

DavTask<DavResponse> WebDavClient::delete_resource(std::string path, Precondition precondition) {
    return delete_task(shared_from_this(), std::move(path), std::move(precondition));
}

// Only 201 means created; a server answers 405 when the resource already exists, and that comes
// back as Status.
DavTask<DavResponse> WebDavClient::mkcol(std::string path) {
    return checked(shared_from_this(), DavRequest{HttpMethod::Mkcol, std::move(path), {}, {}, false}, accept_mkcol,
                   RequestOutcome::MayHaveApplied);
}

DavTask<MultiStatus> WebDavClient::propfind(std::string path, std::uint8_t depth) {
    return propfind_task(shared_from_this(), std::move(path), depth);
}

DavTask<std::monostate> WebDavClient::download(std::string path, yat::sync::ByteSink& sink, std::uint64_t limit) {
    return download_task(shared_from_this(), std::move(path), sink, limit);
}

DavTask<DavResponse> WebDavClient::put_file(std::string path, std::string file, std::uint64_t limit,
                                            UploadProgress progress) {
    return put_file_task(shared_from_this(), std::move(path), std::move(file), limit, std::move(progress));
}

DavTask<DavResponse> WebDavClient::move_to(std::string path, std::string destination, bool overwrite) {
    DavRequest request{HttpMethod::Move, std::move(path), {}, {}, false};
    // Destination must be a full URL, so the relative, already encoded path is put behind the
    // base. Overwrite is sent in both cases because a server takes a missing header as "T".
    request.headers = {{"Destination", endpoint_.text + destination}, {"Overwrite", overwrite ? "T" : "F"}};
    return write_checked(shared_from_this(), std::move(request), accept_move);
}

DavTask<std::monostate> WebDavClient::probe() { return probe_task(shared_from_this()); }

}  // namespace yat::webdav
