/*
 * Plays the native side of an outline: it asks the core's operations for children, binding and
 * heights, and sends user actions through the backend's `emit`. Toggles and the tree's expand
 * commands write one override map, which the row walk consults ahead of the model.
 */
#include "yat/core/testing/fake_outline_driver.hpp"

#include <set>
#include <utility>

#include "yat/core/outline/outline_operations.hpp"
#include "yat/core/testing/in_memory_backend.hpp"

namespace yat::core::testing {

// An override wins over the model in both directions: a key set to false shows collapsed even
// where the model says expanded.
bool OutlineDriver::is_expanded(std::uint64_t key) const {
    if (auto it = expanded_.find(key); it != expanded_.end()) return it->second;
    return (*ops_->expanded)(key) != 0;
}

std::vector<OutlineDriver::Row> OutlineDriver::rows() const {
    std::vector<Row> out;
    std::set<std::uint64_t> seen;
    auto walk = [&](auto& self, std::optional<std::uint64_t> parent, std::size_t depth) -> void {
        const std::uint64_t n = (*ops_->child_count)(parent);
        for (std::uint64_t i = 0; i < n; ++i) {
            auto key = (*ops_->child_at)(parent, i);
            // A key met before is skipped together with its subtree, which also ends the walk when
            // the model's keys form a cycle.
            if (!key || !seen.insert(*key).second) continue;
            out.push_back({*key, depth});
            if (is_expanded(*key)) self(self, *key, depth + 1);
        }
    };
    walk(walk, std::nullopt, 0);
    return out;
}

std::vector<std::uint64_t> OutlineDriver::keys() const {
    std::vector<std::uint64_t> out;
    for (const Row& row : rows()) out.push_back(row.key);
    return out;
}

void OutlineDriver::realize(const std::vector<std::uint64_t>& keys, double width) {
    for (std::uint64_t key : keys) {
        const NativeHandle host = make_host(key);
        (*ops_->bind_row)(key, host);
        (*ops_->set_host_width)(host, width);
    }
}

void OutlineDriver::impose_size(std::uint64_t key, double width, double height) {
    (*ops_->set_host_size)(host(key), width, height);
}

double OutlineDriver::height(std::uint64_t key) const { return (*ops_->host_height)(host(key)); }

void OutlineDriver::release(std::uint64_t key) { (*ops_->release_host)(host(key)); }

void OutlineDriver::toggle(std::uint64_t key, bool expanded) {
    // Stored ahead of the event, so a handler that asks for `rows` already sees the new state.
    expanded_[key] = expanded;
    fake_.emit(node_, ev::OutlineExpanded{key, expanded});
}

void OutlineDriver::select(std::vector<std::uint64_t> keys) {
    // When no key is left, the event still goes out, with an empty selection.
    std::erase_if(keys, [&](std::uint64_t key) { return (*ops_->unselectable)(key) != 0; });
    fake_.emit(node_, ev::OutlineSelection{std::move(keys)});
}

std::expected<void, std::string> OutlineDriver::move(const OutlineMoveRequest& request) const {
    return outline_move(NodeId::from_bits(node_), request);
}

NativeHandle OutlineDriver::make_host(std::uint64_t key) {
    // `operator[]` adds a zero entry for a new key, and zero means no host yet. `release` leaves
    // the entry in place, so realizing the key again binds the same host.
    NativeHandle& host = hosts_[key];
    if (host == 0) host = fake_.new_container(view_);
    return host;
}

NativeHandle OutlineDriver::host(std::uint64_t key) const {
    auto it = hosts_.find(key);
    return it != hosts_.end() ? it->second : 0;
}

void OutlineDriver::apply(const OutlineCommand& command) {
    commands_.push_back(command);
    if (std::holds_alternative<OutlineCommand::Reload>(command.value)) expanded_.clear();
    if (auto* set = std::get_if<OutlineCommand::SetExpanded>(&command.value)) expanded_[set->row_key] = set->expanded;
}

}  // namespace yat::core::testing
