// Seeded multi-device runs: creates and edits through the planner store,
// interleaved with concurrent passes and server faults, then quiet rounds.
#include <gtest/gtest.h>

#include <random>

#include "fixtures.hpp"
#include "sync_fixture.hpp"

namespace tavrin {
namespace {

using testing::Device;
using testing::ManualExecutor;
using testing::MemoryRemote;
using testing::PlannerFiles;
using testing::run_pass;
using testing::Scheduler;
using yat::sync::RemotePath;

class ConvergenceTest : public yat::reactive::testing::LoopTest {};

using testing::Write;

class World {
public:
    World(std::uint64_t seed, int devices, bool copied_third)
        : rng_(seed), scheduler_(seed), remote_(scheduler_, "https://dav.test/") {
        for (int i = 0; i < devices; ++i) {
            if (copied_third && i == 2) {
                // A byte copy of the first device's file: same actor, same documents.
                // Its scene keeps the database open, so every commit is first moved
                // from the write-ahead log into the file, which is copied alone.
                const std::string copy_of = "device0.sqlite";
                auto& database = devices_.front()->store.database();
                EXPECT_TRUE(database.flush());
                EXPECT_TRUE(database.driver_mut()->execute_batch("PRAGMA wal_checkpoint(TRUNCATE)"));
                EXPECT_EQ(std::filesystem::file_size(files_.file(copy_of + "-wal")), 0u);
                std::filesystem::copy_file(files_.file(copy_of), files_.file("device2.sqlite"));
            }
            devices_.push_back(std::make_unique<Device>(files_.open(fmt::format("device{}.sqlite", i))));
            random_edits(*devices_.back(), 3);
        }
    }

    void run_rounds(int rounds) {
        for (int round = 0; round < rounds; ++round) {
            for (auto& device : devices_) random_edits(*device, pick(0, 2));
            set_random_faults();
            ManualExecutor executor(scheduler_);
            for (auto& device : devices_)
                if (pick(0, 2) > 0) executor.spawn(sync_server(remote_, device->store, device->scene));
            EXPECT_TRUE(executor.run([&] {
                for (auto& device : devices_) testing::expect_driver_free(device->store.database());
                if (pick(0, 9) == 0) random_edits(*devices_[pick(0, devices_.size() - 1)], 1);
            }));
        }
        remote_.faults = {};
    }

    // Every replica's copies merged: the devices', the server's and the foreign writer's.
    Documents merge_of_replicas() const {
        Documents all;
        auto add = [&](const Document& d) {
            auto [it, inserted] = all.try_emplace(d.id, d);
            if (!inserted) it->second = *merge_documents(it->second, d);
        };
        for (const auto& device : devices_)
            for (const auto& [id, d] : device->stored()) add(d);
        for (const auto& [id, d] : server_documents()) add(d);
        for (const auto& [id, d] : foreign_) add(d);
        return all;
    }

    // The foreign writer syncs its copies once more, as any device would: a copy the
    // server lost since (removed between a listing and a fetch) comes back.
    void settle_foreign_writer() {
        for (const auto& [id, d] : foreign_) {
            const RemotePath path{"tavrin-v1", id.substr(0, 1)};
            auto text = remote_.body(path, id + ".json");
            auto server = text ? decode_document(id, *text) : std::nullopt;
            remote_.store(path, id + ".json", *encode_document(server ? *merge_documents(*server, d) : d));
        }
    }

    Documents server_documents() const {
        Documents out;
        for (const auto& [path, text] : remote_.documents()) {
            auto name = path.substr(path.rfind('/') + 1);
            auto id = name.substr(0, name.size() - 5);
            auto d = decode_document(id, text);
            EXPECT_TRUE(d) << path;
            if (d) out.emplace(id, *d);
        }
        return out;
    }

    void quiet_rounds(int rounds) {
        for (int round = 0; round < rounds; ++round)
            for (auto& device : devices_) {
                auto outcome = run_pass(*device, remote_, scheduler_);
                EXPECT_TRUE(outcome) << "seed " << scheduler_.seed() << " failure "
                                     << (outcome ? "none" : failure_message_key(outcome.error()));
            }
    }

    // Every round's answers come back delayed and reordered, and half the rounds
    // the server refuses whole-tree listings.
    void delay_answers() { delayed_ = true; }

    std::vector<std::unique_ptr<Device>>& devices() { return devices_; }
    MemoryRemote& remote() { return remote_; }
    Scheduler& scheduler() { return scheduler_; }
    const std::vector<Write>& writes() const { return writes_; }

private:
    std::size_t pick(std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(rng_);
    }

    void record(const Device& device, const Document& d, const std::string& field) {
        testing::record_write(writes_, device, d, field);
    }

    void random_edits(Device& device, std::size_t n) {
        static const std::vector<std::pair<std::string, std::vector<std::string>>> fields{
            {"title", {"", "milk", "bread", "caf\xc3\xa9"}}, {"star", {"0", "1"}}, {"done", {"0", "1"}},
            {"body", {"x", "y\nz"}}, {"tag:home", {"0", "1"}}};
        for (std::size_t i = 0; i < n; ++i) {
            auto known = device.stored();
            if (known.empty() || pick(0, 3) == 0) {
                Document d = device.create(pick(0, 1) ? Kind::Task : Kind::Note, {{"title", "new"}});
                record(device, d, "title");
                continue;
            }
            auto it = std::next(known.begin(), static_cast<std::ptrdiff_t>(pick(0, known.size() - 1)));
            const auto& [field, values] = fields[pick(0, fields.size() - 1)];
            if (field == "done" && it->second.kind == Kind::Note) continue;
            Document d = device.edit(it->first, field, values[pick(0, values.size() - 1)]);
            record(device, d, field);
        }
    }

    void set_random_faults() {
        auto& f = remote_.faults;
        f = {};
        f.refuse_writes = static_cast<int>(pick(0, 2));
        f.lose_write_answers = static_cast<int>(pick(0, 1));
        if (pick(0, 5) == 0) f.truncate_served = true;
        if (pick(0, 5) == 0) f.tags = yat::sync::testing::RemoteFaults::Tags::Weak;
        if (pick(0, 5) == 0) f.re_encode = [](std::string text) { return text + "\n"; };
        if (pick(0, 4) == 0) f.foreign_names = {"A", "10", "readme.txt"};
        if (delayed_) {
            f.delay_answers = true;
            f.refuse_tree_listing = pick(0, 1) == 0;
        }
        if (pick(0, 3) == 0)
            f.after_list = [this](const RemotePath& path) {
                if (path.size() != 2 || pick(0, 3) != 0) return;
                for (const auto& [key, text] : remote_.documents())
                    if (key.starts_with("tavrin-v1/" + path[1] + "/")) {
                        remote_.remove(path, key.substr(key.rfind('/') + 1));
                        return;
                    }
            };
        if (pick(0, 3) == 0)
            f.after_fetch = [this](const RemotePath& path, const std::string& name) {
                // A foreign device writes between this device's fetch and its write.
                if (pick(0, 2) != 0) return;
                auto text = remote_.body(path, name);
                auto d = decode_document(name.substr(0, name.size() - 5), text.value_or(""));
                if (!d) return;
                // Like any device, the foreign writer keeps its own copy and writes on
                // the merge of it and the server's, which may have lost its last write.
                if (auto own = foreign_.find(d->id); own != foreign_.end()) d = merge_documents(own->second, *d);
                if (!d || d->set_field(testing::id_of('f'), "body", fmt::format("foreign {}", pick(0, 9)))) return;
                writes_.push_back({d->id, "body", testing::id_of('f'), d->fields.at("body").seen.at(testing::id_of('f'))});
                remote_.store(path, name, *encode_document(*d));
                foreign_.insert_or_assign(d->id, *d);
            };
    }

    std::mt19937_64 rng_;
    PlannerFiles files_;
    Scheduler scheduler_;
    MemoryRemote remote_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<Write> writes_;
    Documents foreign_;
    bool delayed_ = false;
};

// Every device, its scene and the server hold the same documents, and nothing is
// lost: every accepted write's counter is there. With `distinct_actors` the result
// is also exactly the merge of every replica's copies.
void check_converged(World& world, bool distinct_actors, const Documents& expected) {
    const std::string seed = fmt::format("seed {}", world.scheduler().seed());
    std::vector<Device*> devices;
    for (auto& device : world.devices()) devices.push_back(device.get());
    testing::check_converged(devices, world.server_documents(), world.writes(), seed);
    if (distinct_actors) {
        EXPECT_EQ(devices.front()->stored(), expected) << seed;
    }
    // Nothing is left to do: the next round neither fetches nor writes.
    world.remote().clear_requests();
    world.quiet_rounds(1);
    EXPECT_EQ(world.remote().count_requests("GET"), 0u) << seed;
    EXPECT_EQ(world.remote().count_requests("PUT"), 0u) << seed;
    EXPECT_EQ(world.remote().count_requests("DELETE"), 0u) << seed;
}

YAT_LOOP_TEST(ConvergenceTest, TwoAndThreeDevicesSettle) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        World world(seed, seed % 2 == 0 ? 2 : 3, false);
        world.run_rounds(5);
        world.settle_foreign_writer();
        const Documents expected = world.merge_of_replicas();
        world.quiet_rounds(3);
        check_converged(world, true, expected);
    }
}

// Documents in flight, answered late and out of order: the merged outcome and the
// writes kept do not depend on the order.
YAT_LOOP_TEST(ConvergenceTest, DelayedAndReorderedAnswersLoseNoEdit) {
    for (std::uint64_t seed = 200; seed <= 209; ++seed) {
        World world(seed, seed % 2 == 0 ? 2 : 3, false);
        world.delay_answers();
        world.run_rounds(5);
        world.settle_foreign_writer();
        const Documents expected = world.merge_of_replicas();
        world.quiet_rounds(3);
        check_converged(world, true, expected);
    }
}

YAT_LOOP_TEST(ConvergenceTest, AThirdDeviceCopiedFromAnothersFileSettles) {
    for (std::uint64_t seed = 100; seed <= 107; ++seed) {
        World world(seed, 3, true);
        world.run_rounds(5);
        world.settle_foreign_writer();
        const Documents expected = world.merge_of_replicas();
        world.quiet_rounds(3);
        check_converged(world, false, expected);
        // The copies no longer share an actor.
        EXPECT_NE(world.devices()[0]->store.actor(), world.devices()[2]->store.actor()) << "seed " << seed;
    }
}

}  // namespace
}  // namespace tavrin
