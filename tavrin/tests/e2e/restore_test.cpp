// A backup of the planner file restored in place over a newer one, then a task
// renamed there: the rename is never lost to the renames the server got after the
// backup, whether the server answers at the first start after the restore (the
// start-up pass still on its way while the user renames) or is down until a later
// start. Both titles then show as versions, in this planner and in another one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "server_fixture.hpp"
#include "store_fixture.hpp"
#include "sync_script.hpp"
#include "tavrin/sync/sync_loop.hpp"
#include "yat/sync/testing/forwarding_remote.hpp"
#include "yat/testing/loopback.hpp"

namespace tavrin::e2e {

// Named, not file-local: they live in coroutine frames.
namespace restore_detail {

// A gate in front of a server; the requests that met it closed, waiting to be sent.
struct Gate {
    bool held = false;
    std::vector<yat::core::Waker> waiting;
};

// Ready once the gate is open.
class GateOpen {
public:
    explicit GateOpen(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    std::optional<std::monostate> poll(yat::core::Context& cx) {
        if (!gate_->held) return std::monostate{};
        gate_->waiting.push_back(cx.waker());
        return std::nullopt;
    }

private:
    std::shared_ptr<Gate> gate_;
};

template <class Result>
yat::core::Task<Result> behind_gate(yat::core::Task<Result> request, std::shared_ptr<Gate> gate) {
    co_await GateOpen(gate);
    co_return co_await std::move(request);
}

}  // namespace restore_detail

namespace {

using restore_detail::Gate;

// The planner's services over a network the test switches: up; held, where every
// request waits unsent, as over a slow network, and a counted settle does not wait
// for it; or down, where every connection to the server is refused.
class SwitchedServices final : public AccountServices {
public:
    explicit SwitchedServices(std::shared_ptr<CountedServices> inner) : inner_(std::move(inner)) {}

    const std::shared_ptr<CountedServices>& counted() const { return inner_; }
    void hold() { gate_->held = true; }
    // The waiting requests go on at the next settle.
    void release() {
        gate_->held = false;
        for (const auto& waker : std::exchange(gate_->waiting, {})) waker.wake();
    }
    // Remotes built from now on connect to a port that refuses them, or again to the server.
    void go_down() { refusing_.emplace(); }
    void come_back() { refusing_.reset(); }

    std::expected<ServerRemote, SyncFailure> build_remote(std::string_view url, std::string_view user,
                                                          const SecretText& password) override {
        auto remote = inner_->build_remote(refusing_ ? refusing_->redirect(url) : std::string(url), user, password);
        if (!remote) return remote;
        remote->store = yat::sync::testing::forwarding_remote(std::move(remote->store), [gate = gate_](auto request) {
            return restore_detail::behind_gate(std::move(request), gate);
        });
        return remote;
    }
    yat::core::Task<SecretResult<SecretText>> read_secret(std::string name, std::string reason) override {
        return inner_->read_secret(std::move(name), std::move(reason));
    }
    SecretResult<> write_secret(std::string_view name, const SecretText& secret) override {
        return inner_->write_secret(name, secret);
    }
    SecretResult<> remove_secret(std::string_view name) override { return inner_->remove_secret(name); }

private:
    std::shared_ptr<CountedServices> inner_;
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
    std::optional<yat::testing::RefusingPort> refusing_;
};

// The options of a turn on `services`, settled through its counted services.
TurnOptions switched_turns(const std::shared_ptr<SwitchedServices>& services) {
    return TurnOptions{services, [counted = services->counted()](ManualLoop& loop) { counted->settle(loop); }};
}

// The planner file as a backup tool copied it, until it is copied back in place.
class Backup {
public:
    explicit Backup(const PlannerHome& home) : home_(home) {
        testing::copy_database_file(home_.planner_file(), copy_.path() / "backup.sqlite");
    }
    void restore() const { testing::copy_database_file(copy_.path() / "backup.sqlite", home_.planner_file()); }

private:
    const PlannerHome& home_;
    yat::testing::TempDir copy_{"tavrin-backup"};
};

// How the server meets the first start after the restore: around that turn, and
// in it right after the rename.
struct FirstStart {
    std::function<void()> before;
    std::function<void(Planner&)> after_rename;
    std::function<void()> after;
};

class RestoredBackup : public ServerFixture {
protected:
    std::shared_ptr<SwitchedServices> network = std::make_shared<SwitchedServices>(planner_services());

    void run_restore(const yat::testing::ServerEnv& server, const FirstStart& first) {
        const Collection collection = own_collection(server);
        const TurnOptions a = switched_turns(network);
        const TurnOptions b = counted_turns(planner_services());
        const auto connect = [&](Planner& p) {
            connect_account(p, collection.url, server.at("DAV_USER"), server.at("DAV_PASSWORD"));
            EXPECT_EQ(sync_status(p), "Up to date");
            p.choose_in_sidebar("Inbox");
        };
        const auto server_title = [&] {
            const Documents copies = server_copies_in(collection.data / "tavrin-v1");
            return copies.size() == 1 ? std::string(copies.begin()->second.value("title")) : std::string();
        };
        PlannerHome home_a;
        PlannerHome home_b;
        run_turn(home_a, a, [&](Planner& p) {
            capture(p, {"Buy milk"});
            connect(p);
        });
        run_turn(home_b, b, [&](Planner& p) {
            connect(p);
            EXPECT_EQ(list_titles(p), std::vector<std::string>{"Buy milk"});
        });
        const Backup backup(home_a);

        // After the backup, a rename that a tick sends: each keystroke a write.
        run_turn(home_a, a, [&](Planner& p) {
            p.choose_in_sidebar("Inbox");
            select_title(p, "Buy milk");
            p.type("item_title", "Buy oat milk");
            p.leave("item_title");
            p.wait(sync_tick_ms);
        });
        ASSERT_EQ(server_title(), "Buy oat milk");

        // Restored in place, the older file renames the task again, with fewer
        // keystrokes than the server's rename had.
        backup.restore();
        if (first.before) first.before();
        run_turn(home_a, a, [&](Planner& p) {
            p.choose_in_sidebar("Inbox");
            ASSERT_EQ(list_titles(p), std::vector<std::string>{"Buy milk"});
            select_title(p, "Buy milk");
            p.type("item_title", "Eggs");
            p.leave("item_title");
            if (first.after_rename) first.after_rename(p);
        });
        if (first.after) first.after();

        // A later start with the server answering, in both planners: nothing lost.
        const std::vector<std::string> both{"Buy oat milk", "Keep this version", "Eggs", "Keep this version"};
        for (auto [home, options] : {std::pair{&home_a, &a}, std::pair{&home_b, &b}}) {
            run_turn(*home, *options, [&](Planner& p) {
                p.choose_in_sidebar("Inbox");
                ASSERT_EQ(list_titles(p), std::vector<std::string>{"Buy oat milk"});
                select_title(p, "Buy oat milk");
                EXPECT_EQ(versions_shown(p), both);
            });
        }
        const Documents in_a = home_a.stored_documents();
        EXPECT_EQ(home_b.stored_documents(), in_a);
        EXPECT_EQ(server_copies_in(collection.data / "tavrin-v1"), in_a);
    }
};

TEST_F(RestoredBackup, TheServerAnswersTheFirstStartWhileTheUserRenames) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    run_restore(server, FirstStart{[&] { network->hold(); },
                                   [&](Planner& p) {
                                       network->release();
                                       p.settle();
                                   },
                                   {}});
}

TEST_F(RestoredBackup, TheServerIsDownAtTheFirstStart) {
    YAT_FIXTURE_SERVER_OR_SKIP(server, "apache");
    run_restore(server, FirstStart{[&] { network->go_down(); },
                                   [&](Planner& p) {
                                       p.choose_in_sidebar("Sync servers");
                                       EXPECT_TRUE(sync_status(p).ends_with(
                                           " \u2014 The server is unavailable. Local changes are saved and sync "
                                           "will retry."))
                                           << sync_status(p);
                                   },
                                   [&] { network->come_back(); }});
}

}  // namespace
}  // namespace tavrin::e2e
