// `YAT_TRY(expr)`: evaluates a `std::expected`; on error returns the error to the
// caller, else yields the value, so the happy path reads straight:
//     auto doc = YAT_TRY(decode_document(text));
// Uses a GNU statement expression (g++ and clang both have them).
#pragma once

#include <expected>
#include <utility>

#define YAT_TRY(...)                                                   \
    ({                                                                 \
        auto&& yat_try_result_ = (__VA_ARGS__);                        \
        if (!yat_try_result_)                                          \
            return std::unexpected(std::move(yat_try_result_).error()); \
        std::move(yat_try_result_).value();                            \
    })

// For `std::expected<void, E>`.
#define YAT_TRY_VOID(...)                                              \
    do {                                                               \
        auto&& yat_try_result_ = (__VA_ARGS__);                        \
        if (!yat_try_result_)                                          \
            return std::unexpected(std::move(yat_try_result_).error()); \
    } while (0)
