/*
 * Keeps the child lists of a has-many relation in step with model changes and with edits not yet
 * written. children_of reads the stored rows, applies the pending edits and fills two caches, from
 * parent to children and from child to parent. has_many_on_change receives each change, drops the
 * lists it affects and then notifies the relation field of the parent, so that readers fetch a new
 * list. When a parent is removed, the delete rule decides what becomes of its children. The caches
 * go first and the notice second, because a reader may ask for the list as soon as it is notified.
 */
#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "store/database_state.hpp"
#include "yat/model/notify.hpp"
#include "yat/persistence/model_tables.hpp"
#include "yat/persistence/relations.hpp"

namespace yat::persistence {

namespace {

// Reports the change as an update of the relation field on the parent record, so observers of that
// field react although no column of the parent changed.
void notify_relation_field(const HasManyRelation& relation, KeyId parent) {
    const std::uint64_t path[] = {relation.parent_model, parent, model::field_segment(relation.relation_field)};
    model::notify(path, relation.relation_field, model::ChangeKind::Updated);
}

// Reads the foreign key from the stored row, which does not yet reflect pending edits.
std::optional<KeyId> parent_from_table(HasManyRelation& relation, Database& database, KeyId child) {
    auto keys = key_list_query_logged(
        database,
        fmt::format("SELECT {} FROM {} WHERE {} = ?", quote_ident(relation.foreign_key_column), relation.child_table,
                    quote_ident(relation.key_column)),
        {key_to_value(child)});
    if (keys.empty()) return std::nullopt;
    return keys.front();
}

std::optional<KeyId> cached_parent(HasManyRelation& relation, KeyId child) {
    auto cache = relation.parent_cache.read();
    if (auto found = cache->find(child); found != cache->end()) return found->second;
    return std::nullopt;
}

// The cache is asked first, since it still knows the parent after the child is gone. During a
// reload an uncached child is passed over without a lookup.
void on_child_removed(HasManyRelation& relation, KeyId child) {
    auto parent = cached_parent(relation, child);
    if (!parent) {
        auto store = relation.store.lock();
        if (store && store->state().reloading) return;
        parent = parent_of(relation, child);
        if (!parent) return;
    }
    invalidate_children(relation, *parent);
    notify_relation_field(relation, *parent);
}

// Handles a child whose foreign key was edited. The reader supplies the new parent; the old one
// comes from the cache or, failing that, from the stored row. If child 5 goes from parent 1 to
// parent 2, the lists of both are dropped and both are notified.
void on_parent_key_changed(HasManyRelation& relation, KeyId child) {
    std::optional<KeyId> now;
    if (relation.parent_reader) now = relation.parent_reader(child);
    auto old = cached_parent(relation, child);
    if (!old) {
        auto store = relation.store.lock();
        if (store && !store->state().reloading) old = parent_from_table(relation, *store, child);
    }
    if (old) {
        invalidate_children(relation, *old);
        // A cleared foreign key leaves now empty, so only the old parent is affected.
        const bool moved = now.has_value() && now.value() != old.value();
        if (moved) invalidate_children(relation, *now);
        // Both lists are already dropped here, so a reader notified for one parent cannot pick up
        // an old list of the other.
        notify_relation_field(relation, *old);
        if (moved) notify_relation_field(relation, *now);
    } else if (now) {
        invalidate_children(relation, *now);
        notify_relation_field(relation, *now);
    }
}

// Applies the delete rule by one of two routes. A removal outside a model operation, with no
// commit hook and no Deny rule, leaves stored children to the database. Otherwise the children are
// loaded and handled one by one.
void on_parent_removed(HasManyRelation& relation, Database& database, KeyId parent) {
    auto& state = database.state();
    const bool hooked = static_cast<bool>(*state.commit_hook.read());
    const bool direct = !model::model_operation_in_progress() && !hooked && relation.delete_rule != DeleteRule::Deny;
    if (direct) {
        invalidate_children(relation, parent);
        {
            auto queue = state.reload_queue.write();
            // The table is queued once, however many parents are removed before the reload.
            if (std::find(queue->begin(), queue->end(), relation.child_table_name) == queue->end())
                queue->push_back(relation.child_table_name);
        }
        // Children with an unwritten upsert are handled here, because the database action reaches
        // only stored rows. They are collected first, so the pending edits are not being walked
        // while the callbacks run.
        std::vector<KeyId> pending_children;
        for (auto& [child, edit] : state.pending.read()->edits_of_table(relation.child_model))
            if (std::holds_alternative<UpsertRow>(edit) && relation.parent_reader && relation.parent_reader(child) == parent)
                pending_children.push_back(child);
        // Stored rows are left to the database's foreign-key action; the reload
        // brings them back in line.
        for (KeyId child : pending_children) {
            if (relation.delete_rule == DeleteRule::Nullify) relation.nullify_child(child);
            else relation.delete_child(child, false);
        }
        return;
    }
    // The list must be fetched before the caches are dropped. Fetching also fills the caches, so
    // dropping them afterwards leaves no entry for the removed parent.
    auto children = children_of(relation, parent);
    invalidate_children(relation, parent);
    if (children.empty()) return;
    switch (relation.delete_rule) {
        case DeleteRule::Cascade:
            // The notice goes out while the children still exist.
            if (relation.children_notice) relation.children_notice(children);
            for (KeyId child : children) relation.delete_child(child, false);
            break;
        case DeleteRule::Nullify:
            if (model::model_operation_in_progress() && relation.children_notice) relation.children_notice(children);
            for (KeyId child : children) relation.nullify_child(child);
            break;
        case DeleteRule::Deny:
            // The children are left untouched; the rule only publishes an error at this point.
            publish_last_error(database, fmt::format("deny: `{}` was deleted while `{}` rows still reference it \u2014 use "
                                                     "ModelContainer::delete for deny relations",
                                                     relation.relation_field, relation.foreign_key_field));
            break;
    }
}

}  // namespace

// Forgets the list of one parent and, for each child in it, the entry that points back. A parent
// without a cached list needs no work, as children_of writes both caches together.
void invalidate_children(HasManyRelation& relation, KeyId parent) {
    std::optional<std::vector<KeyId>> dropped;
    {
        auto cache = relation.children_cache.write();
        if (auto found = cache->find(parent); found != cache->end()) {
            dropped = std::move(found->second);
            cache->erase(found);
        }
    }
    if (!dropped) return;
    auto parents = relation.parent_cache.write();
    for (KeyId child : *dropped) parents->erase(child);
}

// Tries the cheapest source first: the cache, then the reader, then the stored row. The result is
// not cached here.
std::optional<KeyId> parent_of(HasManyRelation& relation, KeyId child) {
    if (auto parent = cached_parent(relation, child)) return parent;
    if (relation.parent_reader)
        if (auto parent = relation.parent_reader(child)) return parent;
    auto store = relation.store.lock();
    if (!store) return std::nullopt;
    return parent_from_table(relation, *store, child);
}

// Returns a cached list if there is one. Otherwise it queries the stored children and adjusts them
// by the pending edits, so the caller sees unwritten changes too. If the store is gone the list is
// empty and nothing is cached.
std::vector<KeyId> children_of(HasManyRelation& relation, KeyId parent) {
    {
        auto cache = relation.children_cache.read();
        if (auto found = cache->find(parent); found != cache->end()) return found->second;
    }
    auto store = relation.store.lock();
    if (!store) return {};
    // Without an order column the children are sorted by key; with one, the key still settles
    // ties.
    const std::string order = quote_ident(relation.order_column.value_or(relation.key_column));
    auto list = key_list_query_logged(*store,
                                      fmt::format("SELECT {0} FROM {1} WHERE {2} = ? ORDER BY {3}, {0}",
                                                  quote_ident(relation.key_column), relation.child_table,
                                                  quote_ident(relation.foreign_key_column), order),
                                      {key_to_value(parent)});
    auto edits = store->state().pending.read()->edits_of_table(relation.child_model);
    auto order_of = [&](KeyId child, double absent) {
        auto value = relation.order_reader ? relation.order_reader(child) : std::nullopt;
        return value.value_or(absent);
    };
    for (auto& [child, edit] : edits) {
        // A deleted child, or one whose current parent is another, does not belong. Without a
        // reader no edited child can be shown to belong.
        const bool belongs = !std::holds_alternative<DeleteRow>(edit) && relation.parent_reader &&
                             relation.parent_reader(child) == parent;
        auto at = std::find(list.begin(), list.end(), child);
        if (at != list.end()) {
            // The stored row still names this parent, but the pending edit deleted the child or
            // moved it away.
            if (!belongs) list.erase(at);
            continue;
        }
        if (!belongs) continue;
        if (!relation.order_field) {
            // The new child goes to its place by key: 4 added to 2, 3, 7 lands before 7.
            list.insert(std::lower_bound(list.begin(), list.end(), child), child);
        } else {
            // A new child without an order value counts as infinite and goes last, while listed
            // children without one count as 0. With orders 1, 2, 3 a new child at 2.5 goes before
            // 3; an equal value goes after those already there.
            const double mine = order_of(child, std::numeric_limits<double>::infinity());
            auto before = std::find_if(list.begin(), list.end(), [&](KeyId other) { return order_of(other, 0.0) > mine; });
            list.insert(before, child);
        }
    }
    {
        // Both caches are filled in one step, since invalidate_children finds the back entries
        // through the list.
        auto children = relation.children_cache.write();
        auto parents = relation.parent_cache.write();
        for (KeyId child : list) (*parents)[child] = parent;
        (*children)[parent] = list;
    }
    return list;
}

// Sorts a change by the model it concerns and passes it on. The path must hold at least the model;
// changes to a whole model or to all records are ignored.
void has_many_on_change(HasManyRelation& relation, Database& database, const model::Change& change) {
    const auto& path = change.path;
    const std::size_t n = path.size();
    const ModelId model = path[0];
    const KeyId key = n >= 2 ? path[1] : 0;
    const auto kind = change.kind;
    if (n != 1 && model == relation.child_model && key != model::all_records) {
        if (kind == model::ChangeKind::Updated && n >= 3) {
            if (change.field == relation.foreign_key_field) {
                on_parent_key_changed(relation, key);
            } else if (relation.order_field && change.field == *relation.order_field) {
                // A new order value moves the child within its list, so only that one parent is
                // affected.
                if (auto parent = parent_of(relation, key)) {
                    invalidate_children(relation, *parent);
                    notify_relation_field(relation, *parent);
                }
            }
        } else if (kind == model::ChangeKind::Inserted && n == 2) {
            // A new child is placed by its reader alone; without a parent there is no list to
            // refresh.
            if (auto parent = relation.parent_reader ? relation.parent_reader(key) : std::nullopt) {
                invalidate_children(relation, *parent);
                notify_relation_field(relation, *parent);
            }
        } else if (kind == model::ChangeKind::Removed && n == 2) {
            on_child_removed(relation, key);
        }
    }
    // A separate check, not an else, so in a relation of a model to itself a removed record is
    // treated both as a child and as a parent.
    if (model == relation.parent_model && n == 2 && kind == model::ChangeKind::Removed && key != model::all_records)
        on_parent_removed(relation, database, key);
}

}  // namespace yat::persistence
