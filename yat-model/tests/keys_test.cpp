/*
 * Exercises key interning, path notification, the record store and the poisonable lock through
 * their public calls. The interner is shared by the whole process, so its tests compare ids with
 * each other instead of expecting fixed values. Listeners, batches and triggers belong to a
 * thread, so those tests run on a fresh one and start without leftovers. Effects are run by
 * drain_effects, which is why run counts are checked only after it.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "yat/model/keys.hpp"
#include "yat/model/model_record.hpp"
#include "yat/model/notify.hpp"
#include "yat/model/record_store.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace {

using namespace yat::model;

TEST(Keys, IntegerKeysAreTheirOwnIdsAndOthersAreInterned) {
    EXPECT_EQ(key_id(IntKey{5}), 5u);
    const KeyId a = key_id(text_key("alpha"));
    EXPECT_GE(a, interned_bit);
    // Two text objects with the same bytes: one id.
    EXPECT_EQ(key_id(text_key("alpha")), a);
    // The order of the two sides is part of a pair's identity.
    EXPECT_NE(intern_key(PairKey{1, 2}), intern_key(PairKey{2, 1}));
    const KeyId uid = intern_key(UidKey{1, 2});
    auto back = resolve_key(uid);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::get<UidKey>(*back), (UidKey{1, 2}));
    EXPECT_EQ(*std::get<TextKey>(*resolve_key(a)).text, "alpha");
    EXPECT_EQ(std::get<IntKey>(*resolve_key(7)).value, 7u);
    // An id far beyond the number of keys stored resolves to nothing.
    EXPECT_FALSE(resolve_key(interned_bit + 1'000'000'000));
}

TEST(Keys, FirstInternedKeyOfAProcessIsBit63) {
    // Run alone (ctest runs every test in its own process), nothing has interned yet.
    const KeyId first = intern_key(PairKey{100, 200});
    const KeyId second = intern_key(PairKey{200, 100});
    // When other tests have interned in this process first, only the step of one between new ids
    // can be checked.
    if (first == interned_bit) {
        EXPECT_EQ(second, interned_bit + 1);
    }
    EXPECT_EQ(second, first + 1);
}

// Threads that miss together under the shared lock queue for the exclusive one; the second lookup
// there makes the losers return the winner's id.
TEST(Keys, ThreadsInterningEqualKeysGetOneId) {
    std::vector<KeyId> ids(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < ids.size(); ++i)
        threads.emplace_back([&ids, i] { ids[i] = key_id(text_key("shared-key")); });
    for (auto& t : threads) t.join();
    for (KeyId id : ids) EXPECT_EQ(id, ids[0]);
}

TEST(Notify, ReachesListenersBatchAndTheTriggersAlongThePath) {
    yat::testing::on_fresh_thread([] {
        std::vector<std::string> seen;
        subscribe(next_listener_id(), std::make_shared<const ChangeListener>([&](const Change& c) {
                      seen.push_back(c.field + "/" + std::to_string(c.path.size()) + "/" + c.origin.value_or("-"));
                  }));
        notify({}, "empty", ChangeKind::Updated);  // nothing
        const std::uint64_t model = 9, key = 4;
        const std::uint64_t field[] = {model, key, field_segment("title")};
        const std::uint64_t record[] = {model, key};
        const std::uint64_t whole[] = {model};
        int field_runs = 0, record_runs = 0, model_runs = 0, other_runs = 0;
        const std::uint64_t other[] = {model, key + 1};
        yat::reactive::create_effect([&] { track_path(field); ++field_runs; });
        yat::reactive::create_effect([&] { track_path(record); ++record_runs; });
        yat::reactive::create_effect([&] { track_path(whole); ++model_runs; });
        yat::reactive::create_effect([&] { track_path(other); ++other_runs; });
        yat::reactive::drain_effects();
        // Each effect has run once, which has also registered its trigger in the tree.
        ASSERT_EQ(field_runs + record_runs + model_runs + other_runs, 4);

        set_current_origin("sync");
        open_batch();
        notify(field, "title", ChangeKind::Updated);
        // The origin is copied into the change when notify runs, so clearing it now leaves "sync"
        // in what was delivered.
        set_current_origin(std::nullopt);
        yat::reactive::drain_effects();
        // A change to the field bumps its own edge and those of the record and the model. The
        // sibling record, key 5, is not on that way up and keeps its single run.
        EXPECT_EQ(field_runs, 2);
        EXPECT_EQ(record_runs, 2);
        EXPECT_EQ(model_runs, 2);
        EXPECT_EQ(other_runs, 1);
        EXPECT_EQ(seen, (std::vector<std::string>{"title/3/sync"}));
        auto batch = take_batch();
        ASSERT_EQ(batch.size(), 1u);
        EXPECT_EQ(batch[0].path, (std::vector<std::uint64_t>{model, key, field_segment("title")}));

        // A path without tree nodes still reaches the listeners.
        const std::uint64_t unknown[] = {77, 1, 2};
        // The batch was taken above, so this change goes to the listener alone.
        notify(unknown, "x", ChangeKind::Moved);
        EXPECT_EQ(seen.size(), 2u);
    });
}

TEST(RecordStore, UpsertsInPlaceAndRemovalEmitsTwoChanges) {
    yat::testing::on_fresh_thread([] {
        auto store = std::make_shared<RecordStore>();
        RecordStoreHandle handle(store, 50);
        handle.upsert_rows({{1, 2, 0.5}, {1, 3, 1.5}});
        handle.upsert_rows({{1, 2, 9.0}});
        EXPECT_EQ(store->rows().size(), 2u);
        // The second upsert of pair (1, 2) overwrites row 0 instead of appending, so the count
        // stays at two.
        EXPECT_EQ(store->rows()[0].position, 9.0);  // kept its place
        EXPECT_EQ(handle.position_of(1, 2), 9.0);
        EXPECT_FALSE(handle.position_of(2, 1));

        std::vector<Change> changes;
        subscribe(next_listener_id(), std::make_shared<const ChangeListener>([&](const Change& c) { changes.push_back(c); }));
        const auto version = store->version();
        handle.remove("unlink", ChangeKind::Removed, intern_key(PairKey{9, 9}));  // not indexed
        EXPECT_EQ(store->version(), version + 1);
        EXPECT_EQ(store->rows().size(), 2u);
        // One change names the row and one names all_records, so followers of the collection need
        // not know the row's id.
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[0].path, (std::vector<std::uint64_t>{50, intern_key(PairKey{9, 9})}));
        EXPECT_EQ(changes[1].path, (std::vector<std::uint64_t>{50, all_records}));

        changes.clear();
        {
            // Payloads are filled only while an operation is in progress, so the scope must
            // enclose the removal.
            ModelOperation operation;
            handle.remove("unlink", ChangeKind::Removed, intern_key(PairKey{1, 2}));
        }
        EXPECT_TRUE(handle.lacks(intern_key(PairKey{1, 2})));
        EXPECT_FALSE(handle.lacks(intern_key(PairKey{1, 3})));
        ASSERT_EQ(changes.size(), 2u);
        ASSERT_TRUE(changes[0].first_payload);
        // The row is copied before the erase and carries the upserted 9.0; the second payload is
        // the position it had, 0.
        EXPECT_EQ(std::any_cast<LinkRow>(*changes[0].first_payload).position, 9.0);
        EXPECT_EQ(std::any_cast<std::uint64_t>(*changes[0].second_payload), 0u);
    });
}

}  // namespace

#include "poisonable_lock.hpp"

namespace {

TEST(PoisonableLockDeathTest, FailureWhileWritingPoisonsLaterUse) {
    yat::model::PoisonableLock lock("key interner poisoned");
    { auto reader = lock.read(); }
    try {
        auto writer = lock.write();
        // Unwinding destroys writer with one more uncaught exception than at its construction, and
        // that difference sets the mark.
        throw std::runtime_error("fails while writing");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(lock.poisoned());
    // The statement runs in a child process, so the abort ends the child and the test only matches
    // its message.
    EXPECT_DEATH((void)lock.read(), "key interner poisoned");
}

}  // namespace
