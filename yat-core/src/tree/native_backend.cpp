/*
 * Looks up an operation's name by its numeric value in a table generated from the operation list,
 * with an empty view past the end.
 */
#include "yat/core/tree/native_backend.hpp"

#include <array>

namespace yat::core {

std::string_view backend_op_name(BackendOp op) noexcept {
    static constexpr std::array<std::string_view, backend_op_count> names = {
#define YAT_NATIVE_OP(index, result, name, params) #name,
#include "yat/core/tree/native_backend_ops.def"
#undef YAT_NATIVE_OP
    };
    auto index = static_cast<std::size_t>(op);
    return index < names.size() ? names[index] : std::string_view{};
}

}  // namespace yat::core
