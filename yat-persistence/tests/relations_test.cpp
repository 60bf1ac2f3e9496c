/*
 * Drives has-many and link relations through model changes and checks the child lists, their
 * caches, the notifications and which records are handed on for deletion. Each fixture creates its
 * tables, registers models, fills in a relation and gives it to the database, which then reacts to
 * inserts, updates and removals. The delete callbacks merely collect keys, so a test sees what was
 * chosen while the rows themselves stay. Whether a row has been flushed, whether a ModelOperation
 * is open and whether the store is reloading decide which path a change takes, so the order of the
 * steps matters throughout.
 */
#include "model_store_support.hpp"
#include "store/database_state.hpp"
#include "yat/model/keys.hpp"
#include "yat/model/model_record.hpp"
#include "yat/model/notify.hpp"
#include "yat/persistence/model_tables.hpp"
#include "yat/persistence/relations.hpp"

namespace {

using namespace yat::persistence;
using namespace yat::persistence::testing;

constexpr ModelId lists_model = 10, items_model = 11;

// lists(id) with items(id, list_id, pos) as a has-many relation "items".
class HasManyTest : public ModelStoreTest {
protected:
    // The parent model is opened first because the child table is then created through that same
    // database.
    void SetUp() override {
        TestModelShape lists_shape{lists_model, "lists", "lists", {}, {"id", "title"}, {"id"}, {}, {}, {}, {}};
        lists = &open_with_model(lists_shape, "rel.sqlite");
        TestModelShape items_shape{items_model, "items", "items", {}, {"id", "list_id", "pos"}, {"id"}, {}, {}, {}, {}};
        ASSERT_TRUE(database->driver_mut()->execute_batch(TestModel::create_table_sql(items_shape)));
        items = &add_test_model(*database, items_shape);
        relation = std::make_shared<HasManyRelation>();
        auto& r = *relation;
        r.child_table = "\"items\"";
        r.store = database;
        r.parent_table_name = "lists";
        r.relation_field = "items";
        r.child_table_name = "items";
        r.key_column = "id";
        r.foreign_key_field = "list_id";
        r.foreign_key_column = "list_id";
        // Index 1 is list_id in the column order of the shape. No parent results when the record
        // is not in memory or when its value cannot be a key, such as Null.
        r.parent_reader = [this](KeyId child) -> std::optional<KeyId> {
            auto* values = items->record(child);
            if (!values) return std::nullopt;
            return value_to_key((*values)[1]);
        };
        // Index 2 is pos, and only a real counts as an order value. Null gives no order, which the
        // relation treats differently for pending and for stored children.
        r.order_reader = [this](KeyId child) -> std::optional<double> {
            auto* values = items->record(child);
            if (!values) return std::nullopt;
            if (auto* real = (*values)[2].as_real()) return *real;
            return std::nullopt;
        };
        // Records the key without removing anything, so tests can tell the children picked by the
        // delete rule from those left alone.
        r.delete_child = [this](KeyId child, bool) { deleted.push_back(child); };
        r.nullify_child = [this](KeyId child) { nullified.push_back(child); };
        r.parent_model = lists_model;
        r.child_model = items_model;
        r.order_field = "pos";
        r.order_column = "pos";
        database->add_has_many(relation);
        listener = yat::model::next_listener_id();
        // The relation reports a changed child list as a change of the field items on the parent.
        // The second path segment is therefore the parent key, and the order of arrival is kept.
        yat::model::subscribe(listener,
                              std::make_shared<const yat::model::ChangeListener>([this](const yat::model::Change& c) {
                                  if (c.field == "items") notified.push_back(c.path[1]);
                              }));
    }
    // The listener captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { yat::model::unsubscribe(listener); }
    // After the flush all five rows are in their tables, so later edits are the only pending ones.
    // Notifications caused by the inserts are cleared to let each test start from zero.
    void stored_items() {
        lists->insert({1, "one"});
        lists->insert({2, "two"});
        items->insert({100, 1, 2.0});
        items->insert({101, 1, SqlValue()});
        items->insert({102, 1, 1.0});
        ASSERT_TRUE(database->flush());
        notified.clear();
    }

    TestModel* lists = nullptr;
    TestModel* items = nullptr;
    std::shared_ptr<HasManyRelation> relation;
    std::vector<KeyId> notified, deleted, nullified;
    std::uint64_t listener = 0;
};

TEST_F(HasManyTest, ChildrenMergePendingEditsInOrder) {
    stored_items();
    // Stored children without an order value count as 0.0.
    EXPECT_EQ(children_of(*relation, 1), (std::vector<KeyId>{101, 102, 100}));
    // Dropping the cached list forces a new read of the table, into which pending edits are
    // merged. Stored 101 counts as 0.0 and 100 has 2.0, so 104 with 1.5 lands between them, 102
    // disappears and 103 closes the list.
    invalidate_children(*relation, 1);
    items->insert({103, 1, SqlValue()});  // a pending child without order goes last
    items->insert({104, 1, 1.5});
    items->remove(102);
    EXPECT_EQ(children_of(*relation, 1), (std::vector<KeyId>{101, 104, 100, 103}));
    EXPECT_EQ(*parent_of(*relation, 104), 1u);
}

TEST_F(HasManyTest, ForeignKeyChangesNotifyOldThenNewParent) {
    stored_items();
    (void)children_of(*relation, 1);
    (void)children_of(*relation, 2);
    // Reading both lists beforehand fills the cache; otherwise the checks for missing entries
    // would prove nothing. The move changes two lists, so both entries must go and both parents
    // are told, the old one first.
    items->update(100, "list_id", 2);
    EXPECT_EQ(notified, (std::vector<KeyId>{1, 2}));
    EXPECT_FALSE(relation->children_cache.read()->contains(1));
    EXPECT_FALSE(relation->children_cache.read()->contains(2));
    notified.clear();
    // Old and new parent are the same here, so one notification must do.
    items->update(101, "list_id", 1);  // same parent
    EXPECT_EQ(notified, (std::vector<KeyId>{1}));
    notified.clear();
    // A new order value can rearrange the list, so the parent hears of it although the foreign key
    // is unchanged.
    items->update(102, "pos", 9.0);
    EXPECT_EQ(notified, (std::vector<KeyId>{1}));
}

TEST_F(HasManyTest, RemovedChildWhileReloadingDoesNothing) {
    stored_items();
    // Set by hand to imitate a reload, and reset before the next removal, which has to take the
    // normal path.
    database->state().reloading = true;
    items->remove(100);
    database->state().reloading = false;
    EXPECT_TRUE(notified.empty());
    items->remove(101);  // not reloading: the parent is read from the table
    EXPECT_EQ(notified, (std::vector<KeyId>{1}));
}

TEST_F(HasManyTest, DeleteRules) {
    stored_items();
    relation->delete_rule = DeleteRule::Deny;
    lists->remove(2);  // no children: nothing written
    EXPECT_EQ(database->last_error().get(), std::nullopt);
    // List 1 still has stored items. The removal has already happened when the rule is applied, so
    // it is reported as an error afterwards and no child is touched.
    lists->remove(1);
    EXPECT_EQ(database->last_error().get(),
              "deny: `items` was deleted while `list_id` rows still reference it \u2014 use ModelContainer::delete for "
              "deny relations");
    EXPECT_TRUE(deleted.empty());

    // Cascade outside a model operation: only pending new children, and the child table is queued.
    ASSERT_TRUE(database->flush());
    lists->insert({3, "three"});
    items->insert({300, 3, 1.0});
    ASSERT_TRUE(database->flush());
    // Item 300 is stored by now and 301 is still pending. Only 301 goes to the delete callback;
    // 300 is left to the reload of the queued child table.
    items->insert({301, 3, 2.0});
    relation->delete_rule = DeleteRule::Cascade;
    lists->remove(3);
    EXPECT_EQ(deleted, (std::vector<KeyId>{301}));
    EXPECT_EQ(*database->state().reload_queue.read(), (std::vector<std::string>{"items"}));

    // Inside a model operation every child is deleted.
    deleted.clear();
    lists->insert({4, "four"});
    items->insert({400, 4, 1.0});
    ASSERT_TRUE(database->flush());
    {
        // Item 400 is stored just like 300 was, yet it reaches the callback because the list is
        // removed within an operation.
        yat::model::ModelOperation operation;
        lists->remove(4);
    }
    EXPECT_EQ(deleted, (std::vector<KeyId>{400}));
}

constexpr ModelId tasks_model = 20, tags_model = 21, links_model = 22;

// Tasks and tags joined by a link table with a position. Task 1 has tags 7 and 8, task 2 has only
// tag 8, so tag 8 is shared and tag 7 depends on task 1 alone.
class LinkTest : public ModelStoreTest {
protected:
    void SetUp() override {
        TestModelShape tasks_shape{tasks_model, "tasks", "tasks", {}, {"id"}, {"id"}, {}, {}, {}, {}};
        tasks = &open_with_model(tasks_shape, "links.sqlite");
        TestModelShape tags_shape{tags_model, "tags", "tags", {}, {"id"}, {"id"}, {}, {}, {}, {}};
        ASSERT_TRUE(database->driver_mut()->execute_batch(TestModel::create_table_sql(tags_shape)));
        tags = &add_test_model(*database, tags_shape);
        // Raw SQL bypasses the models, so these rows create no pending edits and reach no cache.
        ASSERT_TRUE(database->driver_mut()->execute_batch(
            "CREATE TABLE task_tags(task INTEGER, tag INTEGER, position REAL, PRIMARY KEY (task, tag));"
            "INSERT INTO tasks VALUES (1), (2); INSERT INTO tags VALUES (7), (8);"
            "INSERT INTO task_tags VALUES (1, 7, 0.5), (1, 8, 0.25), (2, 8, 1.0);"));
        relation = std::make_shared<LinkRelation>();
        auto& r = *relation;
        r.link_table = "task_tags";
        r.store = database;
        r.link_table_name = "task_tags";
        r.left_column = "task";
        r.right_column = "tag";
        r.left_table_name = "tasks";
        r.left_field = "tags";
        r.right_table_name = "tags";
        // The store of link rows starts empty, so the first lists and positions have to come from
        // the table.
        r.link_rows = std::make_shared<yat::model::RecordStoreHandle>(std::make_shared<yat::model::RecordStore>(), links_model);
        r.delete_left_record = [this](KeyId k) { deleted_left.push_back(k); };
        r.delete_right_record = [this](KeyId k) { deleted_right.push_back(k); };
        r.left_model = tasks_model;
        r.right_model = tags_model;
        r.link_model = links_model;
        r.has_position = true;
        r.orphans_when_left_removed = true;
        database->add_link(relation);
        tasks->load({1});
        tasks->load({2});
    }

    TestModel* tasks = nullptr;
    TestModel* tags = nullptr;
    std::shared_ptr<LinkRelation> relation;
    std::vector<KeyId> deleted_left, deleted_right;
};

TEST_F(LinkTest, ListsFollowPositionAndTheCache) {
    // The flag tells which side the key is on: true lists the tags of a task, false the tasks of a
    // tag. Tag 8 at 0.25 comes before tag 7 at 0.5.
    EXPECT_EQ(linked_keys(*relation, 1, true), (std::vector<KeyId>{8, 7}));
    EXPECT_EQ(linked_keys(*relation, 8, false), (std::vector<KeyId>{1, 2}));
    EXPECT_EQ(link_position(*relation, 1, 7), 0.5);
    EXPECT_EQ(link_position(*relation, 5, 5), 0.0);  // in neither the store nor the table
    // A link row field other than "position" changes nothing.
    const std::uint64_t path[] = {links_model, yat::model::intern_key(yat::model::PairKey{1, 7}),
                                  yat::model::field_segment("note")};
    yat::model::notify(path, "note", yat::model::ChangeKind::Updated);
    EXPECT_TRUE(relation->left_cache.read()->contains(1));
    const std::uint64_t position[] = {links_model, yat::model::intern_key(yat::model::PairKey{1, 7}),
                                      yat::model::field_segment("position")};
    // A position decides the order of the list, so this change must drop the entry that the note
    // change left in place.
    yat::model::notify(position, "position", yat::model::ChangeKind::Updated);
    EXPECT_FALSE(relation->left_cache.read()->contains(1));
}

TEST_F(LinkTest, OrphansAreDeletedWhenTheirLastLinkGoes) {
    {
        yat::model::ModelOperation operation;  // off the direct route: rows are unlinked in memory
        tasks->remove(1);
    }
    // Tag 7 was linked only to task 1; tag 8 is still linked to task 2.
    EXPECT_EQ(deleted_right, (std::vector<KeyId>{7}));
    EXPECT_TRUE(deleted_left.empty());
}

TEST_F(LinkTest, DirectRemovalQueuesTheLinkTable) {
    relation->orphans_when_left_removed = false;
    (void)linked_keys(*relation, 1, true);
    (void)linked_keys(*relation, 8, false);
    // Outside an operation the links are not taken apart one by one. The cached lists that involve
    // task 1 are dropped on both sides, and the link table is queued for a reload.
    tasks->remove(1);
    EXPECT_FALSE(relation->left_cache.read()->contains(1));
    EXPECT_FALSE(relation->right_cache.read()->contains(8));  // its list held task 1
    EXPECT_EQ(*database->state().reload_queue.read(), (std::vector<std::string>{"task_tags"}));
    EXPECT_TRUE(deleted_right.empty());
}

TEST_F(LinkTest, DatabaseOriginChangesAreNoPendingEditsButReachRelations) {
    (void)linked_keys(*relation, 1, true);
    // Changes with this origin come from the store itself, so recording them would write them
    // back. Relations still have to see them, or their cached lists would go stale.
    yat::model::set_current_origin("database");
    const std::uint64_t path[] = {links_model, yat::model::intern_key(yat::model::PairKey{1, 7})};
    yat::model::notify(path, "", yat::model::ChangeKind::Inserted);
    // Without the reset, later changes would also count as coming from the database.
    yat::model::set_current_origin(std::nullopt);
    EXPECT_TRUE(database->state().pending.read()->empty());
    EXPECT_FALSE(relation->left_cache.read()->contains(1));
}

}  // namespace
