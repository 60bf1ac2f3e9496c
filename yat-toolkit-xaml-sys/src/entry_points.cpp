// The C entry points, generated from the entry table: each runs its unit's body
// inside the guard, or, for a family not built yet, only records the call.
#include "host/guard.hpp"
#include "host/handles.hpp"
#include "yat/xaml/testing.hpp"

// The scripted answer first, then the unit's body, or a stub's fallback.
#define YAT_XAML_RUN_0(entry, arguments) ::yat::xaml::body::entry arguments
#define YAT_XAML_RUN_1(entry, arguments) ::yat::xaml::api::entry::fallback()
#define YAT_XAML_ENTRY(entry, result_type, parameters, arguments, owner)                                 \
    result_type entry parameters {                                                                        \
        return ::yat::xaml::run_guarded<::yat::xaml::api::entry>(                                          \
            std::forward_as_tuple arguments, [&]() -> result_type {                                        \
                if (const auto& answer = ::yat::xaml::testing::scripted::entry) return answer arguments;  \
                return YAT_XAML_BY_KIND(YAT_XAML_RUN_, owner)(entry, arguments);                          \
            });                                                                                            \
    }

extern "C" {
#define YAT_XAML_API(entry, result_type, parameters, arguments, fallback_value, family, owner) \
    YAT_XAML_ENTRY(entry, result_type, parameters, arguments, owner)
#include "yat/xaml/yat_xaml_api.def"
#undef YAT_XAML_API
}
