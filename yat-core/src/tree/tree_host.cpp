/*
 * Expands tree_host_ops.def three times into parallel tables that a TreeOp's numeric value
 * indexes. The index argument is not used here, so a row's position alone decides its slot and
 * must agree with the enum. Values past the end get a fallback, not an array read.
 */
#include "yat/core/tree/tree_host.hpp"

#include <array>

namespace yat::core {

namespace {

// Too many rows fail to compile; too few leave empty names at the end.
constexpr std::array<std::string_view, tree_op_count> op_names{
#define YAT_TREE_OP(index, group, result, name, params, default_) #name,
#include "yat/core/tree/tree_host_ops.def"
#undef YAT_TREE_OP
};

constexpr std::array<std::string_view, tree_op_count> op_groups{
#define YAT_TREE_OP(index, group, result, name, params, default_) #group,
#include "yat/core/tree/tree_host_ops.def"
#undef YAT_TREE_OP
};

constexpr std::array<bool, tree_op_count> op_defaults{
#define YAT_TREE_OP(index, group, result, name, params, default_) YAT_TREE_HAS_DEFAULT(default_),
#include "yat/core/tree/tree_host_ops.def"
#undef YAT_TREE_OP
};

}  // namespace

std::string_view tree_op_name(TreeOp op) noexcept {
    const auto i = static_cast<std::size_t>(op);
    return i < tree_op_count ? op_names[i] : std::string_view("unknown");
}

std::string_view tree_op_group(TreeOp op) noexcept {
    const auto i = static_cast<std::size_t>(op);
    return i < tree_op_count ? op_groups[i] : std::string_view("unknown");
}

bool tree_op_has_default(TreeOp op) noexcept {
    const auto i = static_cast<std::size_t>(op);
    return i < tree_op_count && op_defaults[i];
}

}  // namespace yat::core
