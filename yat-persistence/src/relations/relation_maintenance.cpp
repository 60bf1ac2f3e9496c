/*
 * Fans each model change out to the has-many and link relations of a database, and empties their
 * caches on request, either for all relations or for those touching given tables. Clearing removes
 * only cached lists, so a later linked_keys call on a link relation loads them again.
 */
#include "store/database_state.hpp"
#include "yat/persistence/relations.hpp"

namespace yat::persistence {

void has_many_on_change(HasManyRelation& relation, Database& database, const model::Change& change);
void link_on_change(LinkRelation& relation, const model::Change& change);

void relations_on_change(Database& database, const model::Change& change) {
    // The link handler indexes into the path without checking for an empty one, so such a change
    // has to stop here.
    if (change.path.empty()) return;
    auto& state = database.state();
    // Snapshots: relations may wire or drop relations from their callbacks.
    const auto has_many = *state.has_many.read();
    for (const auto& relation : has_many) has_many_on_change(*relation, database, change);
    const auto links = *state.links.read();
    for (const auto& relation : links) link_on_change(*relation, change);
}

namespace {

// Exact, case-sensitive comparison, so callers must pass names spelled as the relations store
// them.
bool listed(const std::vector<std::string>& tables, const std::string& name) {
    return std::find(tables.begin(), tables.end(), name) != tables.end();
}

void clear(HasManyRelation& relation) {
    relation.children_cache.write()->clear();
    relation.parent_cache.write()->clear();
}

void clear(LinkRelation& relation) {
    relation.left_cache.write()->clear();
    relation.right_cache.write()->clear();
}

}  // namespace

// The relation lists stay borrowed while they are walked (a guard made in a
// range-for header would end before the body runs).
void clear_relation_caches(Database& database) {
    auto& state = database.state();
    const auto has_many = state.has_many.read();
    const auto links = state.links.read();
    for (const auto& relation : *has_many) clear(*relation);
    for (const auto& relation : *links) clear(*relation);
}

// One matching name is enough to empty both caches of a relation; for links, either endpoint table
// counts as well as the link table. An empty list clears nothing.
void clear_relation_caches_for_tables(Database& database, const std::vector<std::string>& tables) {
    auto& state = database.state();
    const auto has_many = state.has_many.read();
    const auto links = state.links.read();
    for (const auto& relation : *has_many)
        if (listed(tables, relation->parent_table_name) || listed(tables, relation->child_table_name)) clear(*relation);
    for (const auto& relation : *links)
        if (listed(tables, relation->link_table_name) || listed(tables, relation->left_table_name) ||
            listed(tables, relation->right_table_name))
            clear(*relation);
}

}  // namespace yat::persistence
