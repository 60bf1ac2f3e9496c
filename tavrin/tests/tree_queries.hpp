// Questions the planner's start-up tests ask of the installed tree.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "yat/core/tree_access/with_tree.hpp"

namespace tavrin::testing {

// The node with the element id, or none.
inline std::optional<yat::NodeId> find_id(const std::string& id) {
    return yat::core::with_tree([&](yat::core::TreeHost& tree) { return tree.find_by_element_id(id); });
}

// The texts the tree shows, in node order.
inline std::vector<std::string> shown_texts() {
    return yat::core::with_tree([](yat::core::TreeHost& tree) {
        std::vector<std::string> texts;
        for (yat::NodeId node : tree.all_nodes())
            if (auto snapshot = tree.automation_snapshot(node); snapshot && !snapshot->text.empty())
                texts.push_back(snapshot->text);
        return texts;
    });
}

}  // namespace tavrin::testing
