// Relations between model tables: has-many (a child names its parent in a
// foreign-key column) and link (many-to-many through a link table).
//
// Each wired relation is a shared record in one of the store's registries. It
// caches the lists it reads, merges unflushed edits into them, and keeps them
// consistent as model changes arrive: it drops stale entries, notifies the
// relation fields that changed and applies the delete rules. A relation holds its
// store weakly and answers empty results once the store is gone. No cache borrow
// is held across a callback, a statement or a notification, so callbacks may call
// back into the relation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/model/record_store.hpp"
#include "yat/persistence/pending_edits.hpp"

namespace yat::persistence {

class Database;

enum class DeleteRule : std::uint8_t { Cascade = 0, Nullify = 1, Deny = 2 };

struct HasManyRelation {
    std::string child_table;  // as written after FROM
    std::weak_ptr<Database> store;
    std::string parent_table_name;
    std::string relation_field;
    std::string child_table_name;  // entered into the reload queue
    std::string key_column;
    std::string foreign_key_field;
    std::string foreign_key_column;
    std::function<std::optional<KeyId>(KeyId child)> parent_reader;
    std::function<void(KeyId child, bool flag)> delete_child;
    std::function<void(KeyId child)> nullify_child;
    std::function<void(const std::vector<KeyId>& children)> children_notice;
    std::function<std::optional<double>(KeyId child)> order_reader;
    ModelId parent_model = 0;
    ModelId child_model = 0;
    std::optional<std::string> order_field;
    std::optional<std::string> order_column;
    Guarded<std::unordered_map<KeyId, std::vector<KeyId>>> children_cache;
    Guarded<std::unordered_map<KeyId, KeyId>> parent_cache;
    DeleteRule delete_rule = DeleteRule::Cascade;
};

struct LinkRelation {
    std::string link_table;  // as written after FROM
    std::weak_ptr<Database> store;
    std::string link_table_name;
    std::string left_column, right_column;
    std::string left_table_name;
    std::string left_field;
    std::string right_table_name;
    std::shared_ptr<model::RecordStoreHandle> link_rows;
    std::function<void(KeyId)> delete_left_record;
    std::function<void(KeyId)> delete_right_record;
    ModelId left_model = 0;
    ModelId right_model = 0;
    std::optional<std::string> right_field;
    ModelId link_model = 0;
    Guarded<std::unordered_map<KeyId, std::vector<KeyId>>> left_cache;
    Guarded<std::unordered_map<KeyId, std::vector<KeyId>>> right_cache;
    bool has_position = false;
    bool orphans_when_left_removed = false;
    bool orphans_when_right_removed = false;
};

// Has-many.
std::vector<KeyId> children_of(HasManyRelation& relation, KeyId parent);
std::optional<KeyId> parent_of(HasManyRelation& relation, KeyId child);
void invalidate_children(HasManyRelation& relation, KeyId parent);

// Link.
std::vector<KeyId> linked_keys(LinkRelation& relation, KeyId key, bool to_right);
std::vector<KeyId> load_linked_keys(LinkRelation& relation, KeyId key, bool to_right);
double link_position(LinkRelation& relation, KeyId left, KeyId right);
void invalidate_link_lists(LinkRelation& relation, KeyId left, KeyId right);

// Store level.
void relations_on_change(Database& database, const model::Change& change);
void clear_relation_caches(Database& database);
void clear_relation_caches_for_tables(Database& database, const std::vector<std::string>& tables);

}  // namespace yat::persistence
