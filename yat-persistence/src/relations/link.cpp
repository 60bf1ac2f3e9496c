/*
 * Keeps the key lists of link relations in step with model changes. link_on_change sorts a change
 * into either a changed link row, which drops the two lists of that pair and notifies the sides,
 * or a removed endpoint, which also deals with its link rows and with partners left without links.
 * Reads go through linked_keys, which serves left_cache (right keys by left key) or right_cache
 * (the mirror) and falls back to load_linked_keys, which lays pending edits over the queried rows
 * and stores the result.
 */
#include <algorithm>

#include <fmt/format.h>

#include "store/database_state.hpp"
#include "yat/model/keys.hpp"
#include "yat/model/notify.hpp"
#include "yat/persistence/model_tables.hpp"
#include "yat/persistence/relations.hpp"

namespace yat::persistence {

namespace {

void notify_side(ModelId model, KeyId key, const std::string& field) {
    const std::uint64_t path[] = {model, key, model::field_segment(field)};
    model::notify(path, field, model::ChangeKind::Updated);
}

// True only for a pending DeleteRow; a key with no pending edit, or with another kind of edit,
// gives false.
bool pending_delete(Database& database, ModelId model, KeyId key) {
    auto edit = database.state().pending.read()->edit_of(model, key);
    return edit && std::holds_alternative<DeleteRow>(*edit);
}

// A row key that does not resolve to a PairKey is ignored. The lists are dropped before the
// notifications, so a listener that reads the relation again gets a fresh load and not the old
// list. Without a right_field only the left side is told.
void on_link_changed(LinkRelation& relation, KeyId row) {
    auto key = model::resolve_key(row);
    auto* pair = key ? std::get_if<model::PairKey>(&*key) : nullptr;
    if (!pair) return;
    invalidate_link_lists(relation, pair->left, pair->right);
    notify_side(relation.left_model, pair->left, relation.left_field);
    if (relation.right_field) notify_side(relation.right_model, pair->right, *relation.right_field);
}

void on_endpoint_removed(LinkRelation& relation, bool left_side, KeyId key) {
    auto store = relation.store.lock();
    const bool orphans = left_side ? relation.orphans_when_left_removed : relation.orphans_when_right_removed;
    // Direct means the store is alive, no model operation is running and no commit hook is set.
    // Then the caches are fixed by hand and the link table is queued for reload; otherwise the
    // link rows are removed through the model.
    const bool direct = store && !model::model_operation_in_progress() && !*store->state().commit_hook.read();
    if (direct) {
        {
            auto own = (left_side ? relation.left_cache : relation.right_cache).write();
            own->erase(key);
        }
        {
            // Lists on the other side are keyed by partner, so the removed key can only be found
            // by scanning them all.
            auto other = (left_side ? relation.right_cache : relation.left_cache).write();
            std::erase_if(*other, [&](const auto& entry) {
                return std::find(entry.second.begin(), entry.second.end(), key) != entry.second.end();
            });
        }
        {
            auto queue = store->state().reload_queue.write();
            if (std::find(queue->begin(), queue->end(), relation.link_table_name) == queue->end())
                queue->push_back(relation.link_table_name);
        }
        if (!orphans) return;
    }
    // Read before the link rows are removed below. linked_keys would not do here: it can answer
    // with an empty list once the removed record is a pending delete.
    const auto linked = load_linked_keys(relation, key, left_side);
    if (!direct && relation.link_rows) {
        for (KeyId other : linked) {
            const model::PairKey pair = left_side ? model::PairKey{key, other} : model::PairKey{other, key};
            const KeyId id = model::intern_key(pair);
            if (model::model_operation_in_progress() && relation.link_rows->lacks(id)) {
                // The removal carries the whole row.
                const double position = link_position(relation, pair.left, pair.right);
                relation.link_rows->upsert_rows({model::LinkRow{pair.left, pair.right, position}});
            }
            relation.link_rows->remove("unlink", model::ChangeKind::Removed, id);
        }
    }
    if (!orphans) return;
    for (KeyId other : linked) {
        const auto still = linked_keys(relation, other, !left_side);
        // A partner is orphaned when nothing but the removed key is left in its list. With key 7,
        // a list of {7} or an empty one deletes the partner, while {7, 9} keeps it.
        if (std::all_of(still.begin(), still.end(), [&](KeyId k) { return k == key; })) {
            if (left_side) relation.delete_right_record(other);
            else relation.delete_left_record(other);
        }
    }
}

}  // namespace

void invalidate_link_lists(LinkRelation& relation, KeyId left, KeyId right) {
    relation.left_cache.write()->erase(left);
    relation.right_cache.write()->erase(right);
}

// Tries the in-memory link row, then the position column, and settles for 0.0 when neither gives a
// value or the store is gone.
double link_position(LinkRelation& relation, KeyId left, KeyId right) {
    if (relation.link_rows)
        if (auto position = relation.link_rows->position_of(left, right)) return *position;
    if (relation.has_position)
        if (auto store = relation.store.lock())
            if (auto value = single_real_query(*store,
                                               fmt::format("SELECT position FROM {} WHERE {} = ? AND {} = ?",
                                                           relation.link_table, quote_ident(relation.left_column),
                                                           quote_ident(relation.right_column)),
                                               {key_to_value(left), key_to_value(right)}))
                return *value;
    return 0.0;
}

// With to_right set, key is a left key and the result holds right keys; otherwise the reverse. A
// missing store gives an empty list that is not cached.
std::vector<KeyId> load_linked_keys(LinkRelation& relation, KeyId key, bool to_right) {
    auto store = relation.store.lock();
    if (!store) return {};
    const std::string wanted = quote_ident(to_right ? relation.right_column : relation.left_column);
    const std::string given = quote_ident(to_right ? relation.left_column : relation.right_column);
    // Positions order only the left-to-right direction, with the key column breaking ties.
    const std::string order = to_right && relation.has_position ? fmt::format("position, {}", wanted) : wanted;
    auto list = key_list_query_logged(
        *store, fmt::format("SELECT {} FROM {} WHERE {} = ? ORDER BY {}", wanted, relation.link_table, given, order),
        {key_to_value(key)});
    const ModelId wanted_model = to_right ? relation.right_model : relation.left_model;
    auto edits = store->state().pending.read()->edits_of_table(relation.link_model);
    for (auto& [row, edit] : edits) {
        auto resolved = model::resolve_key(row);
        auto* pair = resolved ? std::get_if<model::PairKey>(&*resolved) : nullptr;
        if (!pair || (to_right ? pair->left : pair->right) != key) continue;
        const KeyId other = to_right ? pair->right : pair->left;
        // A link drops out if its own row or the record at its far end is a pending delete. From a
        // queried list [3, 5], a pending delete of the link to 5 leaves [3].
        const bool stays = !std::holds_alternative<DeleteRow>(edit) && !pending_delete(*store, wanted_model, other);
        auto at = std::find(list.begin(), list.end(), other);
        if (at != list.end()) {
            if (!stays) list.erase(at);
            continue;
        }
        if (!stays) continue;
        if (to_right && relation.has_position) {
            const double mine = link_position(relation, pair->left, pair->right);
            // Goes before the first strictly greater position, so equal positions keep the
            // newcomer last: 2.0 added to 1.0, 2.0, 3.0 lands third.
            auto before = std::find_if(list.begin(), list.end(),
                                       [&](KeyId x) { return mine < link_position(relation, key, x); });
            list.insert(before, other);
        } else {
            list.insert(std::lower_bound(list.begin(), list.end(), other), other);
        }
    }
    (*(to_right ? relation.left_cache : relation.right_cache).write())[key] = list;
    return list;
}

// The inner block ends the cache's read guard before load_linked_keys asks for the write guard on
// that same cache. A key that is a pending delete and has no cached list yields an empty result,
// which is not stored.
std::vector<KeyId> linked_keys(LinkRelation& relation, KeyId key, bool to_right) {
    {
        auto cache = (to_right ? relation.left_cache : relation.right_cache).read();
        if (auto found = cache->find(key); found != cache->end()) return found->second;
    }
    if (auto store = relation.store.lock())
        if (pending_delete(*store, to_right ? relation.left_model : relation.right_model, key)) return {};
    return load_linked_keys(relation, key, to_right);
}

// The path must not be empty, because path[1] is read as soon as the size is not 1;
// relations_on_change filters empty paths out.
void link_on_change(LinkRelation& relation, const model::Change& change) {
    const auto& path = change.path;
    const std::size_t n = path.size();
    if (n == 1 || path[1] == model::all_records) return;
    const ModelId model = path[0];
    const KeyId key = path[1];
    const auto kind = change.kind;
    if (model == relation.link_model) {
        // Of the field updates only position matters, since it can reorder a list.
        if (kind == model::ChangeKind::Updated && n >= 3 && change.field == "position") {
            on_link_changed(relation, key);
        } else if (kind == model::ChangeKind::Inserted && n == 2) {
            on_link_changed(relation, key);
        } else if (kind == model::ChangeKind::Removed && n == 2) {
            on_link_changed(relation, key);
            // The link model may itself be an endpoint of the relation, so its removed row is also
            // handled as a removed endpoint.
            if (model == relation.left_model) on_endpoint_removed(relation, true, key);
            else if (model == relation.right_model) on_endpoint_removed(relation, false, key);
        }
    } else if (kind == model::ChangeKind::Removed && n == 2) {
        if (model == relation.left_model) on_endpoint_removed(relation, true, key);
        else if (model == relation.right_model) on_endpoint_removed(relation, false, key);
    }
}

}  // namespace yat::persistence
