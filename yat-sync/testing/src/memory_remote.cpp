/*
 * Keeps a remote store in memory whose requests are coroutines that wait for a scheduler gate
 * before they touch any state, so a test can interleave concurrent requests in many orders. The
 * executor polls its tasks and, while some are unfinished, has the scheduler open one gate picked
 * at random per pass. Once through its gate, a request logs a line and works on two shared
 * containers: the set of collections and the map of documents, both keyed by slash-joined paths.
 * The fault settings change what gets stored, served or answered, and their hooks let a test slip
 * in a foreign write at a fixed point of a request.
 */
#include "yat/sync/testing/memory_remote.hpp"

#include <fstream>
#include <iterator>

namespace yat::sync::testing {

// The returned Turn owns the gate and the waiting list only observes it. Destroying a suspended
// request therefore expires its gate, and no request has to unregister itself.
Scheduler::Turn Scheduler::wait_turn() {
    auto gate = std::make_shared<Turn::Gate>();
    waiting_.push_back(gate);
    return Turn(std::move(gate));
}

std::size_t Scheduler::waiting() {
    std::erase_if(waiting_, [](const auto& w) { return w.expired(); });
    return waiting_.size();
}

bool Scheduler::step() {
    // The call also purges expired gates, which the rest relies on: the lock below must yield a
    // live gate, and size() - 1 would wrap around on an empty list.
    if (waiting() == 0) return false;
    std::uniform_int_distribution<std::size_t> pick(0, waiting_.size() - 1);
    auto index = pick(rng_);
    auto gate = waiting_[index].lock();
    waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(index));
    // Opening a gate only sets a flag; the request moves on when its task is next polled. The gate
    // has already left the list, so it cannot be picked twice.
    gate->open = true;
    return true;
}

// Returns true once every task reports done in the same pass, and false when some are unfinished
// but no gate is left to open. All tasks are polled on each pass, finished ones included, so the
// callables must keep returning true after completion.
bool ManualExecutor::run(const std::function<void()>& after_poll) {
    const yat::core::Waker waker(0);
    yat::core::Context cx(waker);
    for (;;) {
        bool all_done = true;
        for (std::size_t i = 0; i < tasks_.size(); ++i) {
            bool done = tasks_[i](cx);
            if (!done && after_poll) after_poll();
            all_done = all_done && done;
        }
        if (all_done) return true;
        if (!scheduler_.step()) return false;
    }
}

// The path {"c", "x"} becomes "c/x", and an empty path becomes the empty string, which stands for
// the root.
std::string MemoryRemote::join(const RemotePath& path) {
    std::string out;
    for (const auto& segment : path) {
        if (!out.empty()) out += '/';
        out += segment;
    }
    return out;
}

std::string MemoryRemote::key(const RemotePath& path, const std::string& name) {
    auto dir = join(path);
    return dir.empty() ? name : dir + "/" + name;
}

// Matches the start of each log line, so "PUT" counts every put while a longer prefix can single
// out one condition. Requests log before their checks, so refused and failed ones count too.
std::size_t MemoryRemote::count_requests(std::string_view prefix) const {
    std::size_t n = 0;
    for (const auto& line : log_)
        if (line.starts_with(prefix)) ++n;
    return n;
}

std::optional<std::string> MemoryRemote::body(const RemotePath& path, const std::string& name) const {
    auto it = resources_.find(key(path, name));
    if (it == resources_.end()) return std::nullopt;
    return it->second.body;
}

// Lets a test change the server directly: no turn, no log line, and none of the storing faults
// that write() applies. The document still takes a new tag, so a tag fetched earlier no longer
// matches.
void MemoryRemote::store(const RemotePath& path, const std::string& name, std::string body) {
    add_collection(path);
    resources_[key(path, name)] = {std::move(body), next_tag()};
}

void MemoryRemote::remove(const RemotePath& path, const std::string& name) { resources_.erase(key(path, name)); }

// Adds each ancestor as well: {"c", "x"} inserts "c" and then "c/x". An empty path inserts
// nothing.
void MemoryRemote::add_collection(const RemotePath& path) {
    RemotePath prefix;
    for (const auto& segment : path) {
        prefix.push_back(segment);
        collections_.insert(join(prefix));
    }
}

std::map<std::string, std::string> MemoryRemote::documents() const {
    std::map<std::string, std::string> out;
    for (const auto& [k, r] : resources_) out[k] = r.body;
    return out;
}

// Changes only what the client sees; the stored tag stays strong. A stored "1" is served as W/"1"
// in weak mode.
std::optional<std::string> MemoryRemote::served_tag(const Resource& r) const {
    switch (faults.tags) {
        case RemoteFaults::Tags::Strong: return r.tag;
        case RemoteFaults::Tags::Weak: return "W/" + r.tag;
        case RemoteFaults::Tags::Missing: break;
    }
    return std::nullopt;
}

std::string MemoryRemote::served_body(const Resource& r) const {
    return faults.truncate_served ? r.body.substr(0, r.body.size() / 2) : r.body;
}

// Re-encoding comes first, so truncation halves the re-encoded bytes. The caller must already have
// checked the collection and any precondition, because this overwrites unconditionally.
void MemoryRemote::write(const std::string& k, std::string body) {
    if (faults.re_encode) body = faults.re_encode(std::move(body));
    if (faults.truncate_stored) body.resize(body.size() / 2);
    resources_[k] = {std::move(body), next_tag()};
}

// Names are relative to the path, and collections end in a slash. For {"c"} and the key
// "c/x/x.json", the prefix is "c/" and another slash follows at index 3, so a plain listing shows
// only "x/" while a whole-tree one also shows "x/x.json".
RemoteResult<std::vector<RemoteEntry>> MemoryRemote::entries(const RemotePath& path, bool whole_tree) {
    const std::string dir = join(path);
    if (!collections_.contains(dir)) return std::unexpected(RemoteError(RemoteErrorKind::NotFound));
    // The closing slash keeps a sibling such as "c/xy" out of the listing of "c/x".
    const std::string prefix = dir.empty() ? "" : dir + "/";
    auto member = [&](const std::string& k) {
        return k.starts_with(prefix) && (whole_tree || k.find('/', prefix.size()) == std::string::npos);
    };
    std::vector<RemoteEntry> out;
    for (const auto& c : collections_)
        if (!c.empty() && c != dir && member(c)) out.push_back({c.substr(prefix.size()) + "/", std::nullopt});
    for (const auto& [k, r] : resources_)
        if (member(k)) {
            auto tag = served_tag(r);
            if (tag && tag->starts_with("W/")) tag.reset();  // a listing drops weak tags
            out.push_back({k.substr(prefix.size()), tag});
        }
    for (const auto& name : faults.foreign_names) out.push_back({name, std::nullopt});
    return out;
}

// An optional second wait, between a request's effect and its answer, during which other requests
// may run. Callers must hold their result in locals by then, since an iterator into the documents
// could be stale afterwards.
yat::core::Task<> MemoryRemote::answer_turn() {
    if (faults.delay_answers) co_await scheduler_.wait_turn();
}

RemoteStore::Op<std::optional<std::vector<RemoteEntry>>> MemoryRemote::list_tree(RemotePath path) {
    co_await scheduler_.wait_turn();
    log_.push_back("TREE " + join(path));
    // An empty optional is a successful answer without a listing, distinct from the NotFound error
    // for an absent collection.
    if (faults.refuse_tree_listing) co_return std::optional<std::vector<RemoteEntry>>();
    auto out = entries(path, true);
    // The tree's listing stands for the listing of every collection in it.
    if (faults.after_list) faults.after_list(path);
    // The hook has already run for the path itself, even if the listing failed; here it runs for
    // each nested collection. With path {"c"}, the entry "x/y/" is cut at its slashes to give
    // {"c", "x", "y"}; the trailing slash is what closes the last segment.
    if (faults.after_list && out) {
        for (const auto& entry : *out) {
            if (!entry.name.ends_with('/')) continue;
            RemotePath below = path;
            std::string_view rest(entry.name);
            for (auto slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
                below.emplace_back(rest.substr(0, slash));
                rest.remove_prefix(slash + 1);
            }
            faults.after_list(below);
        }
    }
    co_await answer_turn();
    if (!out) co_return std::unexpected(std::move(out).error());
    co_return std::optional(std::move(*out));
}

RemoteStore::Op<bool> MemoryRemote::create_collection(RemotePath path) {
    co_await scheduler_.wait_turn();
    const std::string dir = join(path);
    log_.push_back("MKCOL " + dir);
    if (resources_.contains(dir)) co_return std::unexpected(RemoteError(RemoteErrorKind::Conflict));
    RemotePath parent = path;
    // For an empty path the parent stays empty too, so the root is checked against itself.
    if (!parent.empty()) parent.pop_back();
    if (!collections_.contains(join(parent))) co_return std::unexpected(RemoteError(RemoteErrorKind::Conflict));
    // True only if the collection is new; one that already exists answers false, not an error.
    const bool made = collections_.insert(dir).second;
    co_await answer_turn();
    co_return made;
}

RemoteStore::Op<> MemoryRemote::ensure_collection(RemotePath path) {
    co_await scheduler_.wait_turn();
    log_.push_back("ENSURE " + join(path));
    RemotePath prefix;
    for (const auto& segment : path) {
        prefix.push_back(segment);
        // A document in the way stops the walk, but the ancestors inserted before it remain.
        if (resources_.contains(join(prefix))) co_return std::unexpected(RemoteError(RemoteErrorKind::Conflict));
        collections_.insert(join(prefix));
    }
    co_return RemoteResult<>{};
}

RemoteStore::Op<std::vector<RemoteEntry>> MemoryRemote::list(RemotePath path) {
    co_await scheduler_.wait_turn();
    log_.push_back("LIST " + join(path));
    // The listing is taken before the hook runs, so a change made by the hook shows up only in a
    // later listing.
    auto out = entries(path);
    if (faults.after_list) faults.after_list(path);
    co_await answer_turn();
    co_return out;
}

RemoteStore::Op<std::vector<std::string>> MemoryRemote::list_names(RemotePath path) {
    co_await scheduler_.wait_turn();
    log_.push_back("LIST " + join(path));
    auto listed = entries(path);
    if (faults.after_list) faults.after_list(path);
    if (!listed) co_return std::unexpected(std::move(listed).error());
    std::vector<std::string> names;
    for (auto& entry : *listed) names.push_back(std::move(entry.name));
    co_return names;
}

RemoteStore::Op<std::optional<TaggedBody>> MemoryRemote::get_tagged(RemotePath path, std::string name) {
    co_await scheduler_.wait_turn();
    log_.push_back("GET " + key(path, name));
    auto it = resources_.find(key(path, name));
    if (it == resources_.end()) co_return std::optional<TaggedBody>();
    auto tag = served_tag(it->second);
    // A weak or missing tag is refused because put_if_match compares with the stored strong tag
    // byte for byte, so the caller could not make a conditional write with it.
    if (!tag || tag->starts_with("W/")) co_return std::unexpected(RemoteError(RemoteErrorKind::BadResponse));
    // Body and tag are copied before the hook, which may overwrite the document and so leave the
    // caller with an outdated tag.
    std::optional<TaggedBody> out(TaggedBody{served_body(it->second), *tag});
    if (faults.after_fetch) faults.after_fetch(path, name);
    co_await answer_turn();
    co_return out;
}

RemoteStore::Op<bool> MemoryRemote::put_if_match(RemotePath path, std::string name,
                                                 std::optional<std::string> expected, std::string body) {
    co_await scheduler_.wait_turn();
    const std::string k = key(path, name);
    log_.push_back("PUT " + k + (expected ? " if " + *expected : " if-none-match"));
    // Each refusal uses up one count and looks to the caller just like a failed precondition:
    // false, with nothing written.
    if (faults.refuse_writes > 0) {
        --faults.refuse_writes;
        co_return false;
    }
    if (!collections_.contains(join(path))) co_return std::unexpected(RemoteError(RemoteErrorKind::Conflict));
    auto it = resources_.find(k);
    // With an expected tag the document must exist and carry it; without one the document must not
    // exist. Nothing suspends between this check and the write, so no other task can come between
    // them.
    const bool holds = expected ? (it != resources_.end() && it->second.tag == *expected) : it == resources_.end();
    if (!holds) {
        co_await answer_turn();
        co_return false;
    }
    write(k, std::move(body));
    // The write has already been applied, so the caller gets Unavailable, or no answer at all, for
    // a change that did happen.
    if (faults.lose_write_answers > 0) {
        --faults.lose_write_answers;
        if (faults.never_answer) co_await Never{};
        co_return std::unexpected(RemoteError(RemoteErrorKind::Unavailable));
    }
    co_await answer_turn();
    co_return true;
}

RemoteStore::Op<std::optional<std::string>> MemoryRemote::get(RemotePath path, std::string name) {
    co_await scheduler_.wait_turn();
    log_.push_back("GET " + key(path, name));
    auto it = resources_.find(key(path, name));
    if (it == resources_.end()) co_return std::optional<std::string>();
    co_return std::optional<std::string>(served_body(it->second));
}

RemoteStore::Op<FetchOutcome> MemoryRemote::get_if_changed(RemotePath path, std::string name,
                                                           std::optional<std::string> known) {
    co_await scheduler_.wait_turn();
    log_.push_back("GET " + key(path, name) + (known ? " if-none-match " + *known : ""));
    auto it = resources_.find(key(path, name));
    if (it == resources_.end()) co_return FetchOutcome{FetchOutcome::Kind::Absent, {}, {}};
    auto tag = served_tag(it->second);
    // Compares with the tag as served, so in weak mode a caller that knows the strong form gets
    // the body again.
    if (known && tag && *tag == *known) co_return FetchOutcome{FetchOutcome::Kind::NotModified, {}, {}};
    if (tag && tag->starts_with("W/")) tag.reset();
    co_return FetchOutcome{FetchOutcome::Kind::Fetched, served_body(it->second), tag};
}

RemoteStore::Op<> MemoryRemote::put(RemotePath path, std::string name, std::string body) {
    co_await scheduler_.wait_turn();
    log_.push_back("PUT " + key(path, name));
    if (!collections_.contains(join(path))) co_return std::unexpected(RemoteError(RemoteErrorKind::Conflict));
    write(key(path, name), std::move(body));
    co_return RemoteResult<>{};
}

RemoteStore::Op<CreateOutcome> MemoryRemote::put_if_absent(RemotePath path, std::string name, std::string body) {
    co_await scheduler_.wait_turn();
    const std::string k = key(path, name);
    log_.push_back("PUT " + k + " if-none-match");
    if (!collections_.contains(join(path))) co_return std::unexpected(RemoteError(RemoteErrorKind::Conflict));
    if (resources_.contains(k)) co_return CreateOutcome::AlreadyExists;
    write(k, std::move(body));
    co_return CreateOutcome::Created;
}

// True means the destination already existed and nothing was stored; a fresh upload answers false.
RemoteStore::Op<bool> MemoryRemote::upload_file(RemotePath path, std::string name, std::string local_path,
                                                std::uint64_t limit) {
    SilentTransferObserver quiet;
    auto outcome = co_await upload_file_observed(std::move(path), std::move(name), std::move(local_path), limit, quiet);
    if (!outcome) co_return std::unexpected(std::move(outcome).error());
    co_return outcome->kind == UploadOutcome::Kind::DestinationExists;
}

RemoteStore::Op<UploadOutcome> MemoryRemote::upload_file_observed(RemotePath path, std::string name,
                                                                  std::string local_path, std::uint64_t limit,
                                                                  TransferObserver& observer) {
    co_await scheduler_.wait_turn();
    const std::string k = key(path, name);
    log_.push_back("UPLOAD " + k);
    std::ifstream file(local_path, std::ios::binary);
    if (!file) co_return std::unexpected(RemoteError::from_io(std::make_error_code(std::errc::no_such_file_or_directory)));
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (content.size() > limit) co_return std::unexpected(RemoteError(RemoteErrorKind::TooLarge));
    if (resources_.contains(k)) co_return UploadOutcome{UploadOutcome::Kind::DestinationExists, {}};
    observer.progress(0);
    // Bypasses write(), so the re-encoding and truncating faults do not touch uploads.
    resources_[k] = {content, next_tag()};
    observer.progress(content.size());
    // The digest is the WebDAV store's business; the memory remote reports zeros.
    co_return UploadOutcome{UploadOutcome::Kind::Stored, {}};
}

RemoteStore::Op<bool> MemoryRemote::download_to(RemotePath path, std::string name, ByteSink& sink,
                                                std::uint64_t limit) {
    co_await scheduler_.wait_turn();
    log_.push_back("DOWNLOAD " + key(path, name));
    auto it = resources_.find(key(path, name));
    if (it == resources_.end()) co_return false;
    std::string body = served_body(it->second);
    // The limit applies to the body as served, after any truncation, and a body of exactly the
    // limit passes. The sink receives nothing when it is exceeded.
    if (body.size() > limit) co_return std::unexpected(RemoteError(RemoteErrorKind::TooLarge));
    auto written = sink.write({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()});
    if (!written) co_return std::unexpected(RemoteError::from_io(written.error()));
    co_return true;
}

RemoteStore::Op<bool> MemoryRemote::delete_document(RemotePath path, std::string name) {
    co_await scheduler_.wait_turn();
    log_.push_back("DELETE " + key(path, name));
    co_return resources_.erase(key(path, name)) > 0;
}

}  // namespace yat::sync::testing
