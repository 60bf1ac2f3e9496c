// The one guard every C entry point of the shim runs in, generated from the
// entry table: it appends `name(args)` to the trace sink when one is installed,
// runs the entry's body and swallows whatever the body throws, `std::bad_alloc`
// included, answering the entry's fallback.
//
// Silently on purpose: the backend on the other side of the C interface cannot
// take an exception, and a platform failure inside a control operation is
// answered by a default the backend already treats as "no native view". This is
// neither `yat::contain` nor the backend's `ffi_guard`, which log and rethrow
// `bad_alloc`: those contain failures of the framework's own callbacks.
// The trap: a body that must report a failure (window creation) catches it
// itself, inside the guard; a body that dispatches window messages does so
// through `dispatch_ending_on_failure`, as a window procedure's failure is no
// control operation's to answer.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>

#include "host/handles.hpp"
#include "host/text.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::xaml {

namespace api {
// One record per entry: its name, result and fallback.
#define YAT_XAML_API(entry, result_type, parameters, arguments, fallback_value, family, owner) \
    struct entry {                                                                              \
        using result = result_type;                                                             \
        static constexpr const char* name = #entry;                                             \
        static result fallback() { return fallback_value; }                                     \
    };
#include "yat/xaml/yat_xaml_api.def"
#undef YAT_XAML_API
}  // namespace api

// The bodies of the entries, one per line of the table, each in its owner's unit.
namespace body {
#define YAT_XAML_API(entry, result_type, parameters, arguments, fallback_value, family, owner) \
    result_type entry parameters;
#include "yat/xaml/yat_xaml_api.def"
#undef YAT_XAML_API
}  // namespace body

namespace trace {
// Whether a sink is installed; the arguments are formatted only then.
bool active() noexcept;
// One argument as the trace shows it: handles `#n`, doubles "%.17g", text quoted.
void append(std::string& line, const void* pointer);
void append(std::string& line, const char* text);
void append(std::string& line, double value);
void append(std::string& line, std::int64_t value);
void append(std::string& line, std::uint64_t value);
void append(std::string& line, const YatCivilDate& date);
void write(const std::string& line);

template <class T>
void append_any(std::string& line, const T& value) {
    if constexpr (std::is_same_v<T, YatCivilDate>)
        append(line, value);
    else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
        append(line, static_cast<const char*>(value));
    else if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>)
        append(line, reinterpret_cast<const void*>(value));
    else if constexpr (std::is_pointer_v<T>)
        append(line, static_cast<const void*>(value));
    else if constexpr (std::is_floating_point_v<T>)
        append(line, static_cast<double>(value));
    else if constexpr (std::is_signed_v<T>)
        append(line, static_cast<std::int64_t>(value));
    else
        append(line, static_cast<std::uint64_t>(value));
}

template <class... A>
void call(const char* name, const std::tuple<A...>& arguments) {
    if (!active()) return;
    std::string line = name;
    line += '(';
    std::apply(
        [&](const auto&... a) {
            bool first = true;
            ((line += first ? "" : ", ", first = false, append_any(line, a)), ...);
        },
        arguments);
    line += ')';
    write(line);
}
}  // namespace trace

// Calls `visit` with each element out-parameter (`void**`) the caller passed.
template <class... A, class Visit>
void for_each_handle_out(const std::tuple<A...>& arguments, Visit&& visit) noexcept {
    std::apply(
        [&](const auto&... argument) {
            [[maybe_unused]] auto one = [&](const auto& out) {
                if constexpr (std::is_same_v<std::decay_t<decltype(out)>, void**>)
                    if (out != nullptr) visit(*out);
            };
            (one(argument), ...);
        },
        arguments);
}

template <class Api, class... A, class Body>
typename Api::result run_guarded(const std::tuple<A...>& arguments, Body&& body) noexcept {
    // A creator's element out-parameters are part of its answer: each reads null
    // until the body completes, and one the body filled before it failed is
    // destroyed, so a failed creation hands out no handle at all.
    constexpr bool creator = std::is_same_v<typename Api::result, void*>;
    if constexpr (creator) for_each_handle_out(arguments, [](void*& out) noexcept { out = nullptr; });
    try {
        trace::call(Api::name, arguments);
        return body();
    } catch (...) {
        // Swallowed, see the top of this file.
    }
    if constexpr (creator)
        for_each_handle_out(arguments, [](void*& out) noexcept {
            if (out == nullptr) return;
            try {
                body::yat_xaml_destroy(out);
            } catch (...) {
                // Its records may stay behind; the handle is not handed out either way.
            }
            out = nullptr;
        });
    try {
        return Api::fallback();
    } catch (...) {
        if constexpr (!std::is_void_v<typename Api::result>) return typename Api::result{};
    }
}

}  // namespace yat::xaml
