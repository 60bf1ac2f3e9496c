// The C entry points, generated from the entry table: each runs its unit's body
// inside the guard, or, for a family not built yet, only records the call.
#include "host/guard.hpp"
#include "host/handles.hpp"
#include "yat/xaml/testing.hpp"

#define YAT_XAML_ENTRY_stub(entry, result_type, parameters, arguments)                           \
    result_type entry parameters {                                                                \
        return ::yat::xaml::run_guarded<::yat::xaml::api::entry>(                                  \
            std::forward_as_tuple arguments, [&]() -> result_type {                                \
                if (const auto& answer = ::yat::xaml::testing::scripted::entry) return answer arguments; \
                return ::yat::xaml::api::entry::fallback();                                        \
            });                                                                                    \
    }
#define YAT_XAML_ENTRY_UNIT(entry, result_type, parameters, arguments) \
    result_type entry parameters {                                      \
        return ::yat::xaml::run_guarded<::yat::xaml::api::entry>(        \
            std::forward_as_tuple arguments, [&]() -> result_type { return ::yat::xaml::body::entry arguments; }); \
    }
#define YAT_XAML_ENTRY_host YAT_XAML_ENTRY_UNIT
#define YAT_XAML_ENTRY_loop YAT_XAML_ENTRY_UNIT
#define YAT_XAML_ENTRY_theme YAT_XAML_ENTRY_UNIT
#define YAT_XAML_ENTRY_window YAT_XAML_ENTRY_UNIT
#define YAT_XAML_ENTRY_frame YAT_XAML_ENTRY_UNIT
#define YAT_XAML_ENTRY_system YAT_XAML_ENTRY_UNIT
#define YAT_XAML_ENTRY_settings YAT_XAML_ENTRY_UNIT

extern "C" {
#define YAT_XAML_API(entry, result_type, parameters, arguments, fallback_value, family, owner) \
    YAT_XAML_ENTRY_##owner(entry, result_type, parameters, arguments)
#include "yat/xaml/yat_xaml_api.def"
#undef YAT_XAML_API
}
