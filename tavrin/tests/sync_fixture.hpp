// Devices for sync tests: each a real SQLite file with its own actor, `Scene` and
// `PlannerStore`, synced through memory remotes on a seeded scheduler.
#pragma once

#include <gtest/gtest.h>

#include "store_fixture.hpp"
#include "tavrin/scene/scene.hpp"
#include "tavrin/sync/sync_server.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/sync/testing/memory_remote.hpp"

namespace tavrin::testing {

using yat::sync::testing::ManualExecutor;
using yat::sync::testing::MemoryRemote;
using yat::sync::testing::Scheduler;

// The scene the start-up builds, on a fixed date, for the sync code to write.
inline Scene make_scene(const PlannerStore& store) {
    auto scene = build_scene(store);
    if (!scene) throw std::runtime_error(scene.error().display());
    scene->today.set(std::string("2024-05-10"));
    return *scene;
}

struct Device {
    PlannerStore store;
    Scene scene;

    explicit Device(PlannerStore s) : store(std::move(s)), scene(make_scene(store)) {}

    Document create(Kind kind, std::vector<FieldChange> fields) {
        auto created = store.create_item(kind, fields);
        if (!created) throw std::runtime_error(created.error().display());
        scene.put_document(*created);
        return *created;
    }
    Document edit(const std::string& id, const std::string& field, const std::string& value) {
        auto edited = store.apply_edit(id, {{field, value}});
        if (!edited) throw std::runtime_error(edited.error().display());
        scene.put_document(*edited);
        return *edited;
    }
    Documents stored() const { return *load_documents(store.database()); }
};

// Fails the test when a pass holds the driver lease across a wait.
inline void expect_driver_free(Database& database) {
    EXPECT_NO_THROW({ auto lease = database.driver_mut(); }) << "the driver lease spans a wait";
}

// Runs one pass of `device` against `remote` to its end.
inline std::expected<void, SyncFailure> run_pass(Device& device, MemoryRemote& remote, Scheduler& scheduler,
                                                 const std::function<void()>& between = {}) {
    ManualExecutor executor(scheduler);
    auto outcome = executor.spawn(sync_server(remote, device.store, device.scene));
    bool finished = executor.run([&] {
        expect_driver_free(device.store.database());
        if (between) between();
    });
    EXPECT_TRUE(finished) << "seed " << scheduler.seed();
    if (!finished) return std::unexpected(SyncFailure::Unreachable);
    return **outcome;
}

// A write a device made: the counter its actor reached on the field.
struct Write {
    std::string id;
    std::string field;
    std::string actor;
    std::uint64_t counter;
};

// Records the device's own write of `field` in `d`, the document it now holds. A
// write of the value the field already held changes nothing and is no write.
inline void record_write(std::vector<Write>& writes, const Device& device, const Document& d,
                         const std::string& field) {
    const auto& seen = d.fields.at(field).seen;
    auto it = seen.find(device.store.actor());
    if (it != seen.end()) writes.push_back({d.id, field, it->first, it->second});
}

// Every device, its scene and the server hold the same documents, and nothing is
// lost: every recorded write's counter is there.
inline void check_converged(const std::vector<Device*>& devices, const Documents& server,
                            const std::vector<Write>& writes, const std::string& context) {
    const Documents first = devices.front()->stored();
    for (auto* device : devices) {
        EXPECT_EQ(device->stored(), first) << context;
        EXPECT_EQ(device->scene.documents.get_untracked(), first) << context;
    }
    EXPECT_EQ(server, first) << context;
    for (const auto& w : writes) {
        auto doc = first.find(w.id);
        ASSERT_NE(doc, first.end()) << context;
        auto field = doc->second.fields.find(w.field);
        ASSERT_NE(field, doc->second.fields.end()) << context;
        auto seen = field->second.seen.find(w.actor);
        ASSERT_NE(seen, field->second.seen.end()) << context << " " << w.field;
        EXPECT_GE(seen->second, w.counter) << context << " " << w.id << " " << w.field << " " << w.actor;
    }
}

}  // namespace tavrin::testing
