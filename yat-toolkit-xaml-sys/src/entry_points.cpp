// The C entry points, generated from the entry table: each runs its unit's body
// inside the guard.
#include "host/guard.hpp"
#include "host/handles.hpp"
#include "yat/xaml/testing.hpp"

// The scripted answer first, then the unit's body.
#define YAT_XAML_ENTRY(entry, result_type, parameters, arguments)                                        \
    result_type entry parameters {                                                                        \
        return ::yat::xaml::run_guarded<::yat::xaml::api::entry>(                                          \
            std::forward_as_tuple arguments, [&]() -> result_type {                                        \
                if (const auto& answer = ::yat::xaml::testing::scripted::entry) return answer arguments;  \
                return ::yat::xaml::body::entry arguments;                                                 \
            });                                                                                            \
    }

extern "C" {
#define YAT_XAML_API(entry, result_type, parameters, arguments, fallback_value, family, owner) \
    YAT_XAML_ENTRY(entry, result_type, parameters, arguments)
#include "yat/xaml/yat_xaml_api.def"
#undef YAT_XAML_API
}
