// Account services for tests: memory remotes behind a table of accepted URLs, a
// scripted probe per server, and an in-memory keychain with scripted failures.
//
// A `MemoryRemote` waits for turns its seeded scheduler opens and wakes nobody;
// the remotes handed out here relay each operation so that a task waiting on one
// is woken when `settle` opens the next turn, as a network completion would wake
// it. `settle` runs the loop, opens turns and joins the keychain's reader threads
// until nothing waits any more. UI thread only, but for those reader threads.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tavrin/sync/account_services.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/task/completion_slot.hpp"
#include "yat/reactive/testing/manual_loop.hpp"
#include "yat/sync/testing/forwarding_remote.hpp"
#include "yat/sync/testing/memory_remote.hpp"

namespace tavrin::testing {

using yat::core::Context;
using yat::core::Task;
using yat::sync::RemotePath;
using yat::sync::testing::MemoryRemote;
using yat::sync::testing::Scheduler;

// The wakers of tasks waiting on a scheduler turn.
struct WakeList {
    std::vector<yat::core::Waker> wakers;
    void wake_all() {
        for (const auto& waker : std::exchange(wakers, {})) waker.wake();
    }
};

template <class F>
struct Relayed {
    F inner;
    WakeList* list;
    auto poll(Context& cx) {
        auto out = inner.poll(cx);
        if (!out) list->wakers.push_back(cx.waker());
        return out;
    }
};

template <class T>
Task<T> relay(Task<T> inner, WakeList* list) {
    Relayed<Task<T>> relayed{std::move(inner), list};
    co_return co_await relayed;
}

// What a server's probe answers.
struct Probe {
    enum class Kind { Pass, Refuse, Panic } kind = Kind::Pass;
    std::optional<std::uint16_t> status;  // Refuse only; none: answered, but unfit
    bool unanswered = false;              // Refuse only: no answer came at all

    static Probe pass() { return {}; }
    static Probe refuse(std::optional<std::uint16_t> status) { return {Kind::Refuse, status}; }
    static Probe no_answer() { return {Kind::Refuse, std::nullopt, true}; }
    static Probe panic() { return {Kind::Panic, std::nullopt}; }
};

class MemoryAccounts final : public AccountServices {
public:
    explicit MemoryAccounts(Scheduler& scheduler) : scheduler_(scheduler) {}
    ~MemoryAccounts() override { join_threads(); }

    // ---- Remotes ----------------------------------------------------------------------
    // Accepts the normalised url (its path ends with "/") from now on.
    std::shared_ptr<MemoryRemote> accept(const std::string& base_url) {
        auto& remote = remotes[base_url];
        if (!remote) remote = std::make_shared<MemoryRemote>(scheduler_, base_url);
        return remote;
    }
    // Probes of a url, answered in order; once used up, every probe passes.
    std::map<std::string, std::deque<Probe>> probes;
    std::map<std::string, std::shared_ptr<MemoryRemote>> remotes;
    // (url, user, password) of every `build_remote` call.
    std::vector<std::tuple<std::string, std::string, std::string>> built;
    int probes_run = 0;
    std::vector<std::string> contained;  // failures `settle` contained

    // ---- Keychain ----------------------------------------------------------------------
    std::map<std::string, std::string> secrets;  // name -> bytes
    bool refuse_reads = false;
    bool refuse_writes = false;
    bool refuse_removes = false;
    bool panic_on_read = false;    // fails the reading task after one turn
    bool read_on_thread = false;  // completes each read from a thread of its own
    std::vector<std::pair<std::string, std::string>> reads;  // (name, reason)
    std::vector<std::string> writes;
    std::vector<std::string> removes;

    // ---- The seam -----------------------------------------------------------------------
    std::expected<ServerRemote, SyncFailure> build_remote(std::string_view url, std::string_view user,
                                                          const SecretText& password) override {
        built.emplace_back(std::string(url), std::string(user), std::string(password.view()));
        std::string base(url);
        if (!base.starts_with("https://")) return std::unexpected(SyncFailure::Unsupported);
        if (!base.ends_with('/')) base += '/';
        auto found = remotes.find(base);
        if (found == remotes.end()) return std::unexpected(SyncFailure::Unsupported);
        ServerRemote remote;
        // A waiting operation is woken by `settle`.
        remote.store = yat::sync::testing::forwarding_remote(
            found->second, [list = &wakes_](auto op) { return relay(std::move(op), list); });
        remote.base_url = base;
        remote.verify = [this, base] { return run_probe(this, base); };
        return remote;
    }

    Task<SecretResult<SecretText>> read_secret(std::string name, std::string reason) override {
        reads.emplace_back(name, std::move(reason));
        if (panic_on_read) {
            // After a wait, so the failure comes from a later poll, as a real one would.
            Relayed<Scheduler::Turn> turn{scheduler_.wait_turn(), &wakes_};
            co_await turn;
            yat::panic("keychain test failure");
        }
        SecretResult<SecretText> answer = std::unexpected(SecretFailure::NotFound);
        if (refuse_reads)
            answer = std::unexpected(SecretFailure::Denied);
        else if (auto found = secrets.find(name); found != secrets.end())
            answer = SecretText(found->second);
        if (!read_on_thread) co_return answer;
        yat::core::CompletionSlot<SecretResult<SecretText>> slot;
        threads_.emplace_back([slot, value = std::move(answer)]() mutable { slot.complete(std::move(value)); });
        std::optional<SecretResult<SecretText>> completed = co_await slot.wait();
        if (!completed) co_return std::unexpected(SecretFailure::Unavailable);
        co_return std::move(*completed);
    }

    SecretResult<> write_secret(std::string_view name, const SecretText& secret) override {
        if (refuse_writes) return std::unexpected(SecretFailure::Unavailable);
        writes.emplace_back(name);
        secrets[std::string(name)] = std::string(secret.view());
        return {};
    }

    SecretResult<> remove_secret(std::string_view name) override {
        removes.emplace_back(name);
        if (refuse_removes) return std::unexpected(SecretFailure::Unavailable);
        if (secrets.erase(std::string(name)) == 0) return std::unexpected(SecretFailure::NotFound);
        return {};
    }

    // ---- Driving ------------------------------------------------------------------------
    // Runs everything that can run: the loop's queue, the reader threads and the
    // scheduler's turns, until no operation waits. A failure of a posted call is
    // contained and kept, as the application's loop contains it.
    void settle(yat::reactive::testing::ManualLoop& loop) {
        for (;;) {
            join_threads();
            while (auto failure = yat::contain([&] { loop.run_pending(); })) contained.push_back(*failure);
            if (!scheduler_.step()) {
                if (threads_.empty()) return;
                continue;
            }
            wakes_.wake_all();
        }
    }

private:
    // Takes its inputs as parameters: they live in the frame, not in a closure.
    static Task<VerifyOutcome> run_probe(MemoryAccounts* self, std::string base) {
        auto turn = self->scheduler_.wait_turn();
        Relayed<Scheduler::Turn> relayed{std::move(turn), &self->wakes_};
        co_await relayed;
        ++self->probes_run;
        Probe probe;
        if (auto& queue = self->probes[base]; !queue.empty()) {
            probe = queue.front();
            queue.pop_front();
        }
        if (probe.kind == Probe::Kind::Panic) yat::panic("probe test failure");
        if (probe.kind == Probe::Kind::Refuse) co_return std::unexpected(ServerRefusal{probe.status, probe.unanswered});
        co_return VerifyOutcome{};
    }

    void join_threads() {
        for (auto& thread : threads_) thread.join();
        threads_.clear();
    }

    Scheduler& scheduler_;
    WakeList wakes_;
    std::vector<std::thread> threads_;
};

}  // namespace tavrin::testing
