#include "yat/core/layout/size_callbacks.hpp"

#include <unordered_map>

#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"

namespace yat::core {

namespace {

struct SizeCallbackRecord {
    Guarded<std::unordered_map<NodeId, SharedSizeCallback>> callbacks;
};

using Record = ThreadRecord<SizeCallbackRecord>;

}  // namespace

void set_node_layout(NodeId node, SharedSizeCallback callback) {
    SharedSizeCallback replaced;
    {
        auto map = Record::get().callbacks.write();
        SharedSizeCallback& slot = (*map)[node];
        replaced = std::exchange(slot, std::move(callback));
    }
    // `replaced` is dropped here, after the borrow: its captures may call back.
}

void clear_node_layout(NodeId node) {
    // Nodes go away during thread teardown too, when the record may be gone.
    SizeCallbackRecord* record = Record::try_get();
    if (!record) return;
    SharedSizeCallback removed;
    {
        auto map = record->callbacks.write();
        auto it = map->find(node);
        if (it == map->end()) return;
        removed = std::move(it->second);
        map->erase(it);
    }
}

SharedSizeCallback node_size_callback(NodeId node) {
    SizeCallbackRecord* record = Record::try_get();
    if (!record) return nullptr;
    auto map = record->callbacks.read();
    auto it = map->find(node);
    return it == map->end() ? nullptr : it->second;
}

}  // namespace yat::core
