// `TreeHost`: the 184 operations through which the core reaches a thread's tree.
//
// The `Tree` over a native backend is the implementation; `RecordingTreeHost`
// (yat-core-testing) records and scripts calls in tests. A host belongs to the
// thread that installed it and is reached only through `with_tree`, which holds it
// exclusively for one operation: an operation must never call code that takes the
// tree again. What such code would do is posted as an event or deferred instead.
//
// The operations, their order, signatures and defaults come from one table,
// tree_host_ops.def; `TreeOp` numbers them in the same order. A `NodeId` that is
// no longer live is treated as absent by every operation unless its own contract
// says otherwise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "yat/core/tree/tree_host_macros.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::core {

enum class TreeOp : std::uint8_t {
#define YAT_TREE_OP(index, group, result, name, params, default_) name = index,
#include "yat/core/tree/tree_host_ops.def"
#undef YAT_TREE_OP
};

inline constexpr std::size_t tree_op_count = 0
#define YAT_TREE_OP(index, group, result, name, params, default_) +1
#include "yat/core/tree/tree_host_ops.def"
#undef YAT_TREE_OP
    ;
static_assert(tree_op_count == 184);

// The rows are numbered 0, 1, 2 ... without gaps.
namespace detail {
constexpr bool tree_ops_in_order() {
    std::size_t expected = 0;
    bool ok = true;
#define YAT_TREE_OP(index, group, result, name, params, default_) ok = ok && (index == expected++);
#include "yat/core/tree/tree_host_ops.def"
#undef YAT_TREE_OP
    return ok;
}
static_assert(tree_ops_in_order(), "tree_host_ops.def rows must be numbered in order");
}  // namespace detail

// "create_node", "append_child", ...
std::string_view tree_op_name(TreeOp op) noexcept;
// The operation group of the row ("structure", "events", "lists" ...).
std::string_view tree_op_group(TreeOp op) noexcept;
// Whether the interface gives the operation a default answer.
bool tree_op_has_default(TreeOp op) noexcept;

class TreeHost {
public:
    virtual ~TreeHost() = default;

#define YAT_TREE_OP(index, group, result, name, params, default_) \
    virtual result name(YAT_TREE_PARAMS(params)) YAT_TREE_BODY(default_)
#include "yat/core/tree/tree_host_ops.def"
#undef YAT_TREE_OP
};

}  // namespace yat::core
