// The connection test's probe: a throw-away collection in which every request the
// sync store relies on is tried, under each precondition it uses.
#include "yat/web/codecs.hpp"
#include "yat/webdav/client.hpp"

namespace yat::webdav {

namespace {

using Client = std::shared_ptr<WebDavClient>;
using Outcome = std::expected<std::monostate, DavError>;

bool refused_precondition(const DavError& error) {
    const auto* status = error.get_if<dav_error::Status>();
    return status && status->status == 412;
}

// A write that must be refused with 412: anything else fails the probe.
Outcome expect_refused(const std::expected<DavResponse, DavError>& put) {
    if (put) return std::unexpected(dav_error::Protocol{});
    if (!refused_precondition(put.error())) return std::unexpected(put.error());
    return std::monostate{};
}

// Writes, rewrites, lists and reads the probe inside the test collection.
DavTask<std::monostate> probe_writes(Client client, std::string collection, std::string probe,
                                     std::vector<std::uint8_t> first) {
    // Arguments are made before each co_await: g++ 12 miscompiles braced lists inside one.
    const Precondition create_only{precondition::IfNoneMatchAny{}};
    const std::vector<std::uint8_t> zero(1, 0x00), one(1, 0x01), two(1, 0x02);
    auto created = co_await client->put(probe, first, create_only);
    if (!created) co_return std::unexpected(std::move(created).error());
    auto again = co_await client->put(probe, zero, create_only);
    if (auto refused = expect_refused(again); !refused) co_return refused;

    auto listing = co_await client->propfind(collection, 1);
    if (!listing) co_return std::unexpected(std::move(listing).error());
    const std::string probe_url = client->base_url() + probe;
    bool listed = false;
    for (const Resource& resource : listing->resources)
        listed = listed || (resource.href == probe_url && (!resource.status || *resource.status == 200));
    if (!listed) co_return std::unexpected(dav_error::Protocol{});

    auto read = co_await client->get(probe);
    if (!read) co_return std::unexpected(std::move(read).error());
    if (read->body != first) co_return std::unexpected(dav_error::Protocol{});
    const auto etag = yat::http::find_header(read->headers, "ETag");
    if (!etag) co_return std::unexpected(dav_error::Protocol{});
    auto tag = EntityTag::parse(*etag);
    if (!tag || tag->is_weak()) co_return std::unexpected(dav_error::Protocol{});

    const Precondition if_match{precondition::IfMatch{*tag}};
    auto rewritten = co_await client->put(probe, one, if_match);
    if (!rewritten) co_return std::unexpected(std::move(rewritten).error());
    // The tag read before the rewrite is stale now.
    auto stale = co_await client->put(probe, two, if_match);
    if (auto refused = expect_refused(stale); !refused) co_return refused;

    auto reread = co_await client->get(probe);
    if (!reread) co_return std::unexpected(std::move(reread).error());
    if (reread->body != one) co_return std::unexpected(dav_error::Protocol{});
    co_return std::monostate{};
}

DavTask<std::monostate> verify_task(Client client) {
    // The collection must be named byte for byte as the base URL: every sync pass
    // compares its listings that way, so a looser check here would save a server
    // that then fails every pass.
    if (auto probed = co_await client->probe(); !probed) co_return probed;
    const std::string name = "yat-connection-test-" + yat::web::random_uuid();
    const std::string collection = name + "/";
    if (auto made = co_await client->mkcol(collection); !made) co_return std::unexpected(std::move(made).error());
    std::vector<std::uint8_t> first(name.begin(), name.end());
    auto probed = co_await probe_writes(client, collection, collection + "probe", std::move(first));
    // The test collection goes whatever the probe found; its own failure only
    // counts when the probe passed.
    const Precondition unconditional{precondition::None{}};
    auto removed = co_await client->delete_resource(collection, unconditional);
    if (!probed) co_return probed;
    if (!removed) co_return std::unexpected(std::move(removed).error());
    co_return std::monostate{};
}

}  // namespace

DavTask<std::monostate> WebDavClient::verify_server() { return verify_task(shared_from_this()); }

}  // namespace yat::webdav
