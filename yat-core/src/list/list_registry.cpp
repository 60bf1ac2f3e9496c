#include "yat/core/list/list_registry.hpp"

#include <unordered_map>

#include "list/list_group.hpp"
#include "yat/core/list/visible_rows.hpp"

namespace yat::core {

namespace {

// Drops the node's entry after the table is released: what the entry holds may
// call back into the core as it goes.
template <class Map>
void drop_entry(Guarded<Map>& table, NodeId node) {
    typename Map::mapped_type taken{};
    {
        auto map = table.write();
        auto found = map->find(node);
        if (found == map->end()) return;
        taken = std::move(found->second);
        map->erase(found);
    }
}

}  // namespace

void register_list(NodeId node, const std::shared_ptr<ListModel>& model, const std::shared_ptr<VisibleRows>& rows) {
    auto lists = list_group().list_models.write();
    std::erase_if(*lists, [](const auto& entry) { return entry.second.model.expired(); });
    auto& entry = (*lists)[node];
    entry.model = model;
    // A registration of the model alone keeps the mapping made for the same model.
    if (rows || entry.rows.expired() || entry.rows.lock()->model != model) entry.rows = rows;
}

RegisteredList registered_list(NodeId node) {
    auto lists = list_group().list_models.read();
    auto found = lists->find(node);
    if (found == lists->end()) return {};
    RegisteredList live{found->second.model.lock(), found->second.rows.lock()};
    if (!live.model) return {};
    return live;
}

std::shared_ptr<ListModel> list_model_for(NodeId node) { return registered_list(node).model; }

std::size_t list_registry_size() { return list_group().list_models.read()->size(); }

ReorderHandler register_reorder_handler(NodeId node, ReorderHandler handler) {
    auto handlers = list_group().list_handlers.write();
    auto& slot = (*handlers)[node];
    return std::exchange(slot, std::move(handler));
}

ReorderHandler list_handler_for(NodeId node) {
    auto handlers = list_group().list_handlers.read();
    auto found = handlers->find(node);
    return found == handlers->end() ? nullptr : found->second;
}

void forget_list_node(NodeId node) {
    drop_entry(list_group().list_models, node);
    drop_entry(list_group().list_handlers, node);
}

}  // namespace yat::core
