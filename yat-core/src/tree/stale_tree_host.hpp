// Answers for the `TreeHost` operations whose modules have not joined the tree yet:
// each answers what a stale key gets (nothing, 0, false, none, an empty list), so
// the tree is a complete host from the start and each module overrides its rows.
#pragma once

#include <type_traits>

#include "yat/core/tree/tree_host.hpp"

namespace yat::core::detail {

template <class R>
R stale_answer() {
    if constexpr (!std::is_void_v<R>) return R{};
}

class StaleTreeHost : public TreeHost {
public:
#define YAT_STALE_pure(result, name, params) \
    result name(YAT_TREE_PARAMS(params)) override { return stale_answer<result>(); }
#define YAT_STALE_fallback(...) YAT_STALE_NONE
#define YAT_STALE_NONE(result, name, params)
#define YAT_TREE_OP(index, group, result, name, params, default_) \
    YAT_TREE_CAT(YAT_STALE_, default_)(result, name, params)
#include "yat/core/tree/tree_host_ops.def"
#undef YAT_TREE_OP
#undef YAT_STALE_pure
#undef YAT_STALE_fallback
#undef YAT_STALE_NONE
};

}  // namespace yat::core::detail
