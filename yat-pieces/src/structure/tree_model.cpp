/*
 * Turns a flat list of ids and wished-for parents into a tree, and answers questions about it.
 * TreeModel::link does the repair work: missing parents and cycles are resolved there, and the
 * lookups and walks below rely on the result. Parent links and children lists are stored apart and
 * can disagree when an id occurs twice: the links hold one parent per id, the lists one entry per
 * item. Upward walks use the links, while the visible rows come from the lists.
 */
#include "yat/pieces/structure/tree_model.hpp"

#include "yat/pieces/structure/collections.hpp"

#include <algorithm>
#include <unordered_set>

namespace yat::pieces {

namespace {

// Walks up from every id in item order, marking what is on the current way up and
// what is known to reach the root; meeting a mark of the current way is a cycle,
// which loses the parent link of its member that comes first in item order. Each
// id is walked once, so the whole pass is linear.
void break_parent_cycles(std::unordered_map<std::uint64_t, std::optional<std::uint64_t>, RandomSipHasher>& parents,
                         const std::unordered_map<std::uint64_t, std::size_t, RandomSipHasher>& first_position,
                         const std::vector<std::uint64_t>& order,
                         std::unordered_set<std::uint64_t, RandomSipHasher>& rooted) {
    // OnWay belongs to the walk in progress, Done to an earlier one. Meeting Done ends the walk
    // without a repair, as the way from there on is already settled.
    enum class Mark : std::uint8_t { OnWay, Done };
    std::unordered_map<std::uint64_t, Mark, RandomSipHasher> marks;
    std::vector<std::uint64_t> way;
    for (std::uint64_t start : order) {
        way.clear();
        std::optional<std::uint64_t> at = start;
        while (at) {
            auto mark = marks.find(*at);
            if (mark != marks.end()) {
                if (mark->second == Mark::OnWay) {
                    // The cycle is the part of the way from `at` on.
                    auto from = std::find(way.begin(), way.end(), *at);
                    // Take items 1, 2, 3 with parents 3, 3, 2. The way from 1 is 1, 3, 2 and
                    // returns to 3, so the cycle is 3, 2. Item 2 comes first in item order and
                    // becomes a root; 1 is outside the cycle and stays under 3.
                    std::uint64_t first = *from;
                    for (auto it = from; it != way.end(); ++it)
                        if (first_position.at(*it) < first_position.at(first)) first = *it;
                    parents[first] = std::nullopt;
                    rooted.insert(first);
                }
                break;
            }
            marks.emplace(*at, Mark::OnWay);
            way.push_back(*at);
            // at() relies on link having kept only parents that are themselves items.
            at = parents.at(*at);
        }
        for (std::uint64_t id : way) marks[id] = Mark::Done;
    }
}

}  // namespace

// parent_ids must have an entry for each id, as both are read by the same index.
TreeModel TreeModel::link(const std::vector<std::uint64_t>& ids,
                          const std::vector<std::optional<std::uint64_t>>& parent_ids) {
    TreeModel model;
    std::unordered_set<std::uint64_t, RandomSipHasher> present(ids.begin(), ids.end());
    std::unordered_map<std::uint64_t, std::size_t, RandomSipHasher> first_position;
    std::vector<std::optional<std::uint64_t>> parent_of_item(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::optional<std::uint64_t>& wanted = parent_ids[i];
        // A parent that is not among the ids is dropped, which makes the item a root.
        if (wanted && present.contains(*wanted)) parent_of_item[i] = wanted;
        model.order_.push_back(ids[i]);
        // For a repeated id the last item decides the parent and the index, while first_position
        // keeps the first occurrence for the cycle rule.
        model.parents_.insert_or_assign(ids[i], parent_of_item[i]);
        model.index_.insert_or_assign(ids[i], i);
        first_position.try_emplace(ids[i], i);
    }
    std::unordered_set<std::uint64_t, RandomSipHasher> rooted;
    break_parent_cycles(model.parents_, first_position, model.order_, rooted);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The children lists are filled after the cycles are broken, so an id that lost its link
        // is listed as a root. Filling in item order keeps siblings in that order.
        const std::optional<std::uint64_t> parent = rooted.contains(ids[i]) ? std::nullopt : parent_of_item[i];
        if (parent)
            model.children_[*parent].push_back(ids[i]);
        else
            model.roots_.push_back(ids[i]);
    }
    return model;
}

// Gives one link per item, so a repeated id appears as often as it was given, each time with the
// same parent.
std::vector<TreeRowLink> TreeModel::row_links() const {
    std::vector<TreeRowLink> links;
    links.reserve(order_.size());
    for (std::uint64_t id : order_) {
        auto found = parents_.find(id);
        links.push_back({id, found == parents_.end() ? std::nullopt : found->second});
    }
    return links;
}

// No parent means the roots. Null stands for no children, whether the row is a leaf or unknown;
// otherwise the pointer leads into the model and must not outlive it.
const std::vector<std::uint64_t>* TreeModel::children_of(std::optional<std::uint64_t> parent) const {
    if (!parent) return roots_.empty() ? nullptr : &roots_;
    auto found = children_.find(*parent);
    return found == children_.end() ? nullptr : &found->second;
}

std::uint64_t TreeModel::child_count(std::optional<std::uint64_t> parent) const {
    const auto* children = children_of(parent);
    return children ? children->size() : 0;
}

std::optional<std::uint64_t> TreeModel::child_at(std::optional<std::uint64_t> parent, std::uint64_t position) const {
    const auto* children = children_of(parent);
    if (!children || position >= children->size()) return std::nullopt;
    return (*children)[position];
}

// An unknown id and a root are told apart here, unlike in children_of.
TreeParent TreeModel::parent_of(std::uint64_t id) const {
    auto found = parents_.find(id);
    if (found == parents_.end()) return TreeParent::unknown();
    return found->second ? TreeParent::child_of(*found->second) : TreeParent::root();
}

std::optional<std::size_t> TreeModel::position_of(std::uint64_t id) const {
    auto found = index_.find(id);
    if (found == index_.end()) return std::nullopt;
    return found->second;
}

// Walks depth first with its own stack, so deep trees do not use up the call stack. Take items 1,
// 2, 1 with parents 2, 1 and none, all expanded: the rows are 1, 2, 1 at depths 0, 1, 2, and the
// second 1 is not opened because it is already on the way.
std::vector<VisibleTreeRow> visible_tree_rows(const TreeModel& model, const std::function<bool(std::uint64_t)>& expanded) {
    std::vector<VisibleTreeRow> out;
    // One frame per open level: whose children, the next position, the depth they
    // get. `on_way` holds the rows the frames descend from; a duplicate key can
    // make a row its own descendant through the children lists.
    struct Frame {
        std::optional<std::uint64_t> parent;
        std::uint64_t next = 0;
        std::uint16_t depth = 0;
    };
    std::vector<Frame> stack{{std::nullopt, 0, 0}};
    std::unordered_set<std::uint64_t, RandomSipHasher> on_way;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        std::optional<std::uint64_t> child = model.child_at(frame.parent, frame.next);
        if (!child) {
            // Leaving a level frees its row, so the same id may be opened again elsewhere.
            if (frame.parent) on_way.erase(*frame.parent);
            stack.pop_back();
            continue;
        }
        // Advanced before the push below, which may move the frames and leave this reference
        // dangling.
        ++frame.next;
        const std::uint16_t depth = frame.depth;
        out.push_back({*child, depth});
        if (!expanded(*child) || on_way.contains(*child)) continue;
        on_way.insert(*child);
        stack.push_back({*child, 0, static_cast<std::uint16_t>(depth + 1)});
    }
    return out;
}

// Lists the nearest parent first and the root last; a root or an unknown id gives an empty list.
// The loop ends because link left no cycle in the parent links.
std::vector<std::uint64_t> tree_ancestors(const TreeModel& model, std::uint64_t id) {
    std::vector<std::uint64_t> out;
    TreeParent at = model.parent_of(id);
    while (at.kind == TreeParent::Kind::Child) {
        out.push_back(at.parent);
        at = model.parent_of(at.parent);
    }
    return out;
}

void sort_tree_rows(const TreeModel& model, std::vector<std::uint64_t>& ids) {
    auto parent_of = [&](std::uint64_t id) -> std::optional<std::uint64_t> {
        const TreeParent at = model.parent_of(id);
        // Roots and unknown ids both count as having no parent here.
        if (at.kind != TreeParent::Kind::Child) return std::nullopt;
        return at.parent;
    };
    sort_by_depth(ids, parent_of, model.order().size());
}

}  // namespace yat::pieces
