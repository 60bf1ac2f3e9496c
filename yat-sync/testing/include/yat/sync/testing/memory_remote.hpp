// Test support for sync code: a remote held in memory, a seeded scheduler that
// picks the order in which pending operations complete, and a manual executor.
//
// Every `MemoryRemote` operation first waits for its turn; the scheduler opens one
// waiting turn at a time, chosen by its seeded generator, so a failing
// interleaving replays from the printed seed. The operation then runs at once
// against the remote's state and is written to the request log. Faults are set on
// `faults` between steps. UI-thread code only; nothing here wakes a waker: the
// `ManualExecutor` polls every task after each step instead.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "yat/sync/remote_store.hpp"

namespace yat::sync::testing {

class Scheduler {
public:
    explicit Scheduler(std::uint64_t seed) : seed_(seed), rng_(seed) {}

    std::uint64_t seed() const noexcept { return seed_; }

    // Ready once the scheduler opened it; dropping it withdraws it.
    class Turn {
    public:
        std::optional<std::monostate> poll(yat::core::Context&) {
            if (gate_->open) return std::monostate{};
            return std::nullopt;
        }

    private:
        friend class Scheduler;
        struct Gate {
            bool open = false;
        };
        explicit Turn(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
        std::shared_ptr<Gate> gate_;
    };

    Turn wait_turn();
    // Opens one waiting turn; false when none waits.
    bool step();
    std::size_t waiting();

private:
    std::uint64_t seed_;
    std::mt19937_64 rng_;
    std::vector<std::weak_ptr<Turn::Gate>> waiting_;
};

// A future that never completes: a response that never comes.
struct Never {
    std::optional<std::monostate> poll(yat::core::Context&) { return std::nullopt; }
};

class ManualExecutor {
public:
    explicit ManualExecutor(Scheduler& scheduler) : scheduler_(scheduler) {}

    // Starts polling a task; the slot receives its output.
    template <class T>
    std::shared_ptr<std::optional<typename yat::core::Task<T>::Output>> spawn(yat::core::Task<T> task) {
        auto slot = std::make_shared<std::optional<typename yat::core::Task<T>::Output>>();
        auto boxed = std::make_shared<yat::core::Task<T>>(std::move(task));
        tasks_.push_back([boxed, slot](yat::core::Context& cx) {
            if (slot->has_value()) return true;
            auto out = boxed->poll(cx);
            if (out) slot->emplace(std::move(*out));
            return out.has_value();
        });
        keep_.push_back(boxed);
        return slot;
    }

    // Polls every unfinished task, then opens one turn, until all tasks finished
    // or nothing waits any more. `after_poll` runs after each poll of a pending
    // task (checks that nothing is held across a wait). True when all finished.
    bool run(const std::function<void()>& after_poll = {});

    // Drops every task, finished or not: cancellation of whatever is in flight.
    void drop_all() {
        tasks_.clear();
        keep_.clear();
    }

private:
    Scheduler& scheduler_;
    std::vector<std::function<bool(yat::core::Context&)>> tasks_;
    std::vector<std::shared_ptr<void>> keep_;
};

struct RemoteFaults {
    // The next n conditional writes answer 412 without writing.
    int refuse_writes = 0;
    // The next n writes are applied, but the answer is lost: an error (Unavailable)
    // or, with `never_answer`, no answer at all.
    int lose_write_answers = 0;
    bool never_answer = false;
    // Runs after each successful fetch of a document: a foreign writer between
    // this device's fetch and write.
    std::function<void(const RemotePath&, const std::string& name)> after_fetch;
    // Runs after each listing: a document removed between listing and fetch.
    std::function<void(const RemotePath&)> after_list;
    // Bodies served, or stored, cut to their first half.
    bool truncate_served = false;
    bool truncate_stored = false;
    // Tags the server hands out: strong, weak ("W/" prefix) or none at all.
    enum class Tags { Strong, Weak, Missing } tags = Tags::Strong;
    // The server stores another text than it was sent.
    std::function<std::string(std::string)> re_encode;
    // Names added to every listing.
    std::vector<std::string> foreign_names;
    // Whole-tree listings refused, as Apache's default and nginx refuse them.
    bool refuse_tree_listing = false;
    // Each answer waits for a turn of its own after the operation took effect, so
    // answers of operations in flight come back delayed and in another order than
    // their effects.
    bool delay_answers = false;
};

class MemoryRemote final : public RemoteStore {
public:
    MemoryRemote(Scheduler& scheduler, std::string base_url) : scheduler_(scheduler), base_url_(std::move(base_url)) {}

    RemoteFaults faults;

    // "ENSURE a/b", "LIST a", "GET a/x.json", "PUT a/x.json if \"3\"", "PUT a/x.json if-none-match", ...
    const std::vector<std::string>& requests() const noexcept { return log_; }
    void clear_requests() { log_.clear(); }
    std::size_t count_requests(std::string_view prefix) const;

    // Direct access for tests: no turn, no log.
    std::optional<std::string> body(const RemotePath& path, const std::string& name) const;
    void store(const RemotePath& path, const std::string& name, std::string body);
    void remove(const RemotePath& path, const std::string& name);
    void add_collection(const RemotePath& path);
    // Every document: "path/name" -> body.
    std::map<std::string, std::string> documents() const;

    std::string base_url() const override { return base_url_; }
    Op<> ensure_collection(RemotePath path) override;
    Op<std::vector<std::string>> list_names(RemotePath path) override;
    Op<std::optional<std::string>> get(RemotePath path, std::string name) override;
    Op<FetchOutcome> get_if_changed(RemotePath path, std::string name, std::optional<std::string> known) override;
    Op<> put(RemotePath path, std::string name, std::string body) override;
    Op<CreateOutcome> put_if_absent(RemotePath path, std::string name, std::string body) override;
    Op<bool> upload_file(RemotePath path, std::string name, std::string local_path, std::uint64_t limit) override;
    Op<UploadOutcome> upload_file_observed(RemotePath path, std::string name, std::string local_path,
                                           std::uint64_t limit, TransferObserver& observer) override;
    Op<bool> download_to(RemotePath path, std::string name, ByteSink& sink, std::uint64_t limit) override;
    Op<bool> delete_document(RemotePath path, std::string name) override;
    Op<std::vector<RemoteEntry>> list(RemotePath path) override;
    // "TREE a"; none under `refuse_tree_listing`.
    Op<std::optional<std::vector<RemoteEntry>>> list_tree(RemotePath path) override;
    // "MKCOL a/b"; true when it was not there.
    Op<bool> create_collection(RemotePath path) override;
    Op<std::optional<TaggedBody>> get_tagged(RemotePath path, std::string name) override;
    Op<bool> put_if_match(RemotePath path, std::string name, std::optional<std::string> expected,
                          std::string body) override;

private:
    struct Resource {
        std::string body;
        std::string tag;
    };
    static std::string join(const RemotePath& path);
    static std::string key(const RemotePath& path, const std::string& name);
    std::string next_tag() { return "\"" + std::to_string(++tag_counter_) + "\""; }
    std::optional<std::string> served_tag(const Resource& r) const;
    std::string served_body(const Resource& r) const;
    void write(const std::string& key, std::string body);
    RemoteResult<std::vector<RemoteEntry>> entries(const RemotePath& path, bool whole_tree = false);
    // The turn an answer waits for under `delay_answers`; ready at once otherwise.
    yat::core::Task<> answer_turn();

    Scheduler& scheduler_;
    std::string base_url_;
    std::set<std::string> collections_{""};
    std::map<std::string, Resource> resources_;
    std::vector<std::string> log_;
    std::uint64_t tag_counter_ = 0;
};

}  // namespace yat::sync::testing
