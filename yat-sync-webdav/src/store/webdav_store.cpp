/*
 * Carries out the store's document and collection operations as coroutines over the shared client.
 * Each one first turns path and name into a relative URL, so a bad segment fails before a request
 * is sent, then awaits the client and sorts the reply into a value, an expected absence or
 * refusal, or an error from `from_dav`. Listings go through `list_task` and writes through
 * `put_task`; the other operations adapt their results. The methods of `WebDavStore` merely start
 * these tasks with a copy of the client pointer, so a pending task does not refer back to the
 * store.
 */
#include "yat/sync_webdav/webdav_store.hpp"

#include "store_requests.hpp"
#include "yat/base/utf8.hpp"
#include "yat/sync_webdav/from_dav.hpp"

namespace yat::sync_webdav {

using yat::sync::CreateOutcome;
using yat::sync::FetchOutcome;
using yat::sync::RemoteEntry;
using yat::sync::RemoteErrorKind;
using yat::sync::TaggedBody;
using yat::webdav::EntityTag;
using yat::webdav::Precondition;
namespace pc = yat::webdav::precondition;

namespace detail {

// The trailing "/" matters beyond the request: `list_task` uses the result as a prefix, and with
// it "a/" cannot match a sibling such as "ab/".
std::expected<std::string, RemoteError> collection_path(const RemotePath& path) {
    auto relative = yat::webdav::relative_path(path, true);
    if (!relative) return std::unexpected(from_dav(std::move(relative).error()));
    return std::move(*relative);
}

// The name is added as one more segment, so `relative_path` judges it together with the path and a
// bad name fails here.
std::expected<std::string, RemoteError> document_path(const RemotePath& path, const std::string& name) {
    std::vector<std::string> segments = path;
    segments.push_back(name);
    auto relative = yat::webdav::relative_path(segments, false);
    if (!relative) return std::unexpected(from_dav(std::move(relative).error()));
    return std::move(*relative);
}

// Tries to create first and looks only after a refusal, so a new collection costs one request and
// a concurrent creation by another client ends as false rather than as a failure.
RemoteStore::Op<bool> make_collection(Client client, std::string relative) {
    auto made = co_await client->mkcol(relative);
    if (made) co_return true;
    // These refusals are what servers answer for a collection that exists
    // (or is locked, or shadowed by a document): look before judging.
    const auto status = status_of(made.error());
    // Failures without a status, such as a lost connection, and codes outside these four say
    // nothing about an existing collection and are returned as they are.
    if (!status || (*status != 403 && *status != 405 && *status != 409 && *status != 423))
        co_return std::unexpected(from_dav(std::move(made).error()));
    // Depth 0 asks about the target alone, so exactly one resource must come back. If that is a
    // document, the name is taken by something else and the result is `Conflict`.
    auto found = co_await client->propfind(relative, 0);
    if (!found) co_return std::unexpected(from_dav(std::move(found).error()));
    if (found->resources.size() != 1 || !found->resources.front().is_collection())
        co_return std::unexpected(RemoteError(RemoteErrorKind::Conflict));
    co_return false;
}

RemoteStore::Op<> ensure_collection(Client client, RemotePath path) {
    // A bad segment anywhere fails before the first request.
    if (auto whole = collection_path(path); !whole) co_return std::unexpected(std::move(whole).error());
    // For {"a", "b"} this makes "a/" and then "a/b/", because MKCOL does not create missing
    // parents. An empty path sends nothing and succeeds. Collections made before a failure stay in
    // place, and a repeated call accepts them.
    for (std::size_t n = 1; n <= path.size(); ++n) {
        const RemotePath prefix(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n));
        auto relative = collection_path(prefix);
        if (!relative) co_return std::unexpected(std::move(relative).error());
        auto made = co_await make_collection(client, std::move(*relative));
        if (!made) co_return std::unexpected(std::move(made).error());
    }
    co_return yat::sync::RemoteResult<>{};
}

}  // namespace detail

namespace {

using namespace detail;

std::vector<std::uint8_t> bytes_of(std::string text) { return {text.begin(), text.end()}; }
std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The reply's ETag when it is a strong tag; anything else counts as none.
std::optional<std::string> strong_tag(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    auto tag = EntityTag::parse(*text);
    // A tag like W/"x" is dropped because If-Match needs a strong comparison, while "x" comes back
    // with its quotes.
    if (!tag || tag->is_weak()) return std::nullopt;
    return tag->text();
}

// The value 0 to 15 in either letter case, or -1 for any other character.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strict: a "%" not followed by two hex digits, or bytes that are not UTF-8, is none.
std::optional<std::string> decode_member_name(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2, so at i = 0 the test 2 >= 2
        // refuses it, while "%41" passes.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hex_digit(text[i + 1]);
        // `low` carries the failure of either digit, so one test below covers both.
        const int low = high < 0 ? -1 : hex_digit(text[i + 2]);
        if (low < 0) return std::nullopt;
        // For "%C3" this is 12 * 16 + 3 = 195, a single byte that may be just part of a character.
        // That is why UTF-8 is checked on the finished string and not here.
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    if (!yat::is_valid_utf8(out)) return std::nullopt;
    return out;
}

using yat::sync::RemoteResult;

// The members of the collection at `depth` (1 or the whole tree), named by their
// path below it.
RemoteStore::Op<std::vector<RemoteEntry>> list_task(Client client, RemotePath path, std::uint8_t depth = 1) {
    // Works in two passes: the first makes sure that the reply is complete and really describes
    // this collection, the second builds the names. No partial list is returned.
    auto relative = collection_path(path);
    if (!relative) co_return std::unexpected(std::move(relative).error());
    auto listing = co_await client->propfind(*relative, depth);
    if (!listing) co_return std::unexpected(from_dav(std::move(listing).error()));
    const std::string collection_url = client->base_url() + *relative;
    bool own = false;
    for (const auto& resource : listing->resources) {
        // One member reported with another status fails the whole listing, since leaving it out
        // would look to the caller as if it did not exist.
        if (resource.status && *resource.status != 200)
            co_return std::unexpected(RemoteError(RemoteErrorKind::Conflict));
        if (resource.href == collection_url && resource.is_collection()) own = true;
    }
    // A PROPFIND on a collection also lists the collection itself. Without that entry the path may
    // name a document, whose reply must not pass for an empty collection.
    if (!own) co_return std::unexpected(RemoteError(RemoteErrorKind::Conflict));
    std::vector<RemoteEntry> entries;
    for (const auto& resource : listing->resources) {
        if (resource.href == collection_url) continue;
        // The name is what follows the collection's URL: below ".../a/", the href ".../a/b%20c"
        // gives "b c", and in a whole-tree listing ".../a/x/y" gives "x/y". An href outside the
        // collection fails the listing.
        if (!resource.href.starts_with(collection_url)) co_return std::unexpected(RemoteError(RemoteErrorKind::BadResponse));
        auto name = decode_member_name(std::string_view(resource.href).substr(collection_url.size()));
        if (!name) co_return std::unexpected(RemoteError(RemoteErrorKind::BadResponse));
        entries.push_back({std::move(*name), strong_tag(resource.etag())});
    }
    co_return entries;
}

// A refusal of a whole-tree listing (Apache's default and nginx answer 403; some
// servers 400 or 501), or a tree too large for one reply, is none: the caller
// lists collection by collection, which those servers allow.
RemoteStore::Op<std::optional<std::vector<RemoteEntry>>> list_tree_task(Client client, RemotePath path) {
    auto listing = co_await list_task(std::move(client), std::move(path), yat::webdav::depth_infinity);
    if (listing) co_return std::optional(std::move(*listing));
    if (listing.error().kind == RemoteErrorKind::TooLarge) co_return std::nullopt;
    // The kind alone is too coarse, as 400 shares `BadResponse` with malformed replies, so the
    // status is taken from the source. Errors made directly in `list_task`, such as `Conflict`,
    // have no such source and give no status.
    const auto* source = dynamic_cast<const DavErrorSource*>(listing.error().source.get());
    const auto status = source ? status_of(source->error()) : std::nullopt;
    // An empty `status` equals none of these numbers, so failures without one are passed on as
    // errors.
    if (status == 400 || status == 403 || status == 501) co_return std::nullopt;
    co_return std::unexpected(std::move(listing).error());
}

// Creates the last collection alone. With a missing parent, MKCOL is refused with 409, the look
// that follows finds nothing, and the caller gets an error instead of created parents.
RemoteStore::Op<bool> create_collection_task(Client client, RemotePath path) {
    auto relative = collection_path(path);
    if (!relative) co_return std::unexpected(std::move(relative).error());
    co_return co_await make_collection(std::move(client), std::move(*relative));
}

// The same listing with the tags dropped, so it fails under the same conditions as `list_task`.
RemoteStore::Op<std::vector<std::string>> list_names_task(Client client, RemotePath path) {
    auto entries = co_await list_task(std::move(client), std::move(path));
    if (!entries) co_return std::unexpected(std::move(entries).error());
    std::vector<std::string> names;
    names.reserve(entries->size());
    for (auto& entry : *entries) names.push_back(std::move(entry.name));
    co_return names;
}

RemoteStore::Op<std::optional<std::string>> get_task(Client client, RemotePath path, std::string name) {
    auto relative = document_path(path, name);
    if (!relative) co_return std::unexpected(std::move(relative).error());
    auto got = co_await client->get(*relative);
    if (got) co_return std::optional<std::string>(text_of(got->body));
    // A missing document is a success holding an empty optional, which keeps it distinct from an
    // existing document with an empty body.
    if (status_of(got.error()) == 404) co_return std::optional<std::string>();
    co_return std::unexpected(from_dav(std::move(got).error()));
}

// The tag is stored only when strong, so what the caller keeps can serve as `known` in the next
// `get_if_changed`.
FetchOutcome fetched(const yat::webdav::DavResponse& response) {
    return {FetchOutcome::Kind::Fetched, text_of(response.body),
            strong_tag(yat::http::find_header(response.headers, "ETag"))};
}

RemoteStore::Op<FetchOutcome> get_if_changed_task(Client client, RemotePath path, std::string name,
                                                  std::optional<std::string> known) {
    auto relative = document_path(path, name);
    if (!relative) co_return std::unexpected(std::move(relative).error());
    // A weak or malformed known tag cannot be compared: the read goes unconditional.
    const std::optional<std::string> condition = strong_tag(known);
    auto first = co_await client->get(*relative, condition);
    if (!first) {
        if (status_of(first.error()) == 404) co_return FetchOutcome{FetchOutcome::Kind::Absent, {}, {}};
        co_return std::unexpected(from_dav(std::move(first).error()));
    }
    if (first->status != 304) co_return fetched(*first);
    // A 304 vouches for the copy only when it names the very tag that was sent.
    if (yat::http::find_header(first->headers, "ETag") == std::optional<std::string_view>(*condition))
        co_return FetchOutcome{FetchOutcome::Kind::NotModified, {}, {}};
    // The 304 brought no body and named no tag or a different one, so the document is read again
    // without a condition to force a full reply.
    auto second = co_await client->get(*relative);
    if (!second) co_return std::unexpected(from_dav(std::move(second).error()));
    co_return fetched(*second);
}

RemoteStore::Op<std::optional<TaggedBody>> get_tagged_task(Client client, RemotePath path, std::string name) {
    auto relative = document_path(path, name);
    if (!relative) co_return std::unexpected(std::move(relative).error());
    auto got = co_await client->get(*relative);
    if (!got) {
        if (status_of(got.error()) == 404) co_return std::optional<TaggedBody>();
        co_return std::unexpected(from_dav(std::move(got).error()));
    }
    auto tag = strong_tag(yat::http::find_header(got->headers, "ETag"));
    // Without a strong tag the caller could not make a guarded update: passing none to
    // `put_if_match` means "must not exist yet", not "unknown".
    if (!tag) co_return std::unexpected(RemoteError(RemoteErrorKind::BadResponse));
    co_return std::optional<TaggedBody>(TaggedBody{text_of(got->body), std::move(*tag)});
}

// Whether the write was applied: a refused precondition (412) is false where the
// precondition could refuse; other failures are converted.
RemoteStore::Op<bool> put_task(Client client, RemotePath path, std::string name, std::string body,
                               Precondition precondition) {
    auto relative = document_path(path, name);
    if (!relative) co_return std::unexpected(std::move(relative).error());
    // Must be worked out before `precondition` is moved into the request.
    const bool conditional = !std::holds_alternative<pc::None>(precondition.value);
    auto put = co_await client->put(*relative, bytes_of(std::move(body)), std::move(precondition));
    if (put) co_return true;
    // A 412 to an unconditional write is no lost race but an odd answer, and goes on to become a
    // `BadResponse`.
    if (conditional && status_of(put.error()) == 412) co_return false;
    co_return std::unexpected(from_dav(std::move(put).error()));
}

RemoteStore::Op<> put_plain_task(Client client, RemotePath path, std::string name, std::string body) {
    Precondition unconditional{pc::None{}};
    auto put = co_await put_task(std::move(client), std::move(path), std::move(name), std::move(body),
                                 std::move(unconditional));
    if (!put) co_return std::unexpected(std::move(put).error());
    co_return RemoteResult<>{};
}

RemoteStore::Op<CreateOutcome> put_if_absent_task(Client client, RemotePath path, std::string name, std::string body) {
    // The server does the existence check as part of the write, so of two clients creating the
    // same name one gets `AlreadyExists`, with no gap between a look and a write.
    Precondition create_only{pc::IfNoneMatchAny{}};
    auto put = co_await put_task(std::move(client), std::move(path), std::move(name), std::move(body),
                                 std::move(create_only));
    if (!put) co_return std::unexpected(std::move(put).error());
    co_return *put ? CreateOutcome::Created : CreateOutcome::AlreadyExists;
}

RemoteStore::Op<bool> put_if_match_task(Client client, RemotePath path, std::string name,
                                        std::optional<std::string> expected, std::string body) {
    // With no expected tag the write may only create the document; with one it may only replace
    // that very version. Both refusals come back as false from `put_task`.
    Precondition precondition{pc::IfNoneMatchAny{}};
    if (expected) {
        auto tag = EntityTag::parse(*expected);
        // A malformed tag fails before anything is sent. Falling back to another precondition
        // would change what the caller asked for.
        if (!tag) co_return std::unexpected(from_dav(std::move(tag).error()));
        precondition = Precondition{pc::IfMatch{std::move(*tag)}};
    }
    co_return co_await put_task(std::move(client), std::move(path), std::move(name), std::move(body),
                                std::move(precondition));
}

RemoteStore::Op<bool> delete_task(Client client, RemotePath path, std::string name) {
    auto relative = document_path(path, name);
    if (!relative) co_return std::unexpected(std::move(relative).error());
    const Precondition unconditional{pc::None{}};
    auto deleted = co_await client->delete_resource(*relative, unconditional);
    if (deleted) co_return true;
    // Already gone is false and not an error, so a repeated delete does no harm.
    if (status_of(deleted.error()) == 404) co_return false;
    co_return std::unexpected(from_dav(std::move(deleted).error()));
}

}  // namespace

std::string WebDavStore::base_url() const { return client_->base_url(); }

RemoteStore::Op<> WebDavStore::ensure_collection(RemotePath path) {
    // The qualification is needed: inside the class, the plain name would find this method instead
    // of the free function.
    return detail::ensure_collection(client_, std::move(path));
}

RemoteStore::Op<std::vector<std::string>> WebDavStore::list_names(RemotePath path) {
    return list_names_task(client_, std::move(path));
}

RemoteStore::Op<std::optional<std::string>> WebDavStore::get(RemotePath path, std::string name) {
    return get_task(client_, std::move(path), std::move(name));
}

RemoteStore::Op<FetchOutcome> WebDavStore::get_if_changed(RemotePath path, std::string name,
                                                          std::optional<std::string> known) {
    return get_if_changed_task(client_, std::move(path), std::move(name), std::move(known));
}

RemoteStore::Op<> WebDavStore::put(RemotePath path, std::string name, std::string body) {
    return put_plain_task(client_, std::move(path), std::move(name), std::move(body));
}

RemoteStore::Op<CreateOutcome> WebDavStore::put_if_absent(RemotePath path, std::string name, std::string body) {
    return put_if_absent_task(client_, std::move(path), std::move(name), std::move(body));
}

RemoteStore::Op<bool> WebDavStore::delete_document(RemotePath path, std::string name) {
    return delete_task(client_, std::move(path), std::move(name));
}

RemoteStore::Op<std::vector<RemoteEntry>> WebDavStore::list(RemotePath path) {
    // Leaves the depth at its default of 1, so members of nested collections are not included.
    return list_task(client_, std::move(path));
}

RemoteStore::Op<std::optional<std::vector<RemoteEntry>>> WebDavStore::list_tree(RemotePath path) {
    return list_tree_task(client_, std::move(path));
}

RemoteStore::Op<bool> WebDavStore::create_collection(RemotePath path) {
    return create_collection_task(client_, std::move(path));
}

RemoteStore::Op<std::optional<TaggedBody>> WebDavStore::get_tagged(RemotePath path, std::string name) {
    return get_tagged_task(client_, std::move(path), std::move(name));
}

RemoteStore::Op<bool> WebDavStore::put_if_match(RemotePath path, std::string name,
                                                std::optional<std::string> expected, std::string body) {
    return put_if_match_task(client_, std::move(path), std::move(name), std::move(expected), std::move(body));
}

}  // namespace yat::sync_webdav
