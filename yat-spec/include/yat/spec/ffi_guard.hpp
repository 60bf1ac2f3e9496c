// The guard around every body that native code calls into.
//
// A failure must never unwind into a native caller, and it must not silently
// end the UI thread either. `ffi_guard` runs a body, contains a failure inside
// it, logs it at error level on target "yat_process::ffi_guard" as
// "panic contained at an FFI boundary: {}", calls the process's recovery hook
// (the framework's run installs the reactive runtime's reset there) and
// returns the caller's default instead. A failure while reporting a failure
// ends the process.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "yat/base/panic.hpp"

namespace yat::spec {

using PanicRecoveryHook = void (*)();

// Stores the hook once; later calls are ignored.
void set_panic_recovery_hook(PanicRecoveryHook hook) noexcept;
PanicRecoveryHook panic_recovery_hook() noexcept;

namespace detail {
// Logs the contained failure and runs the recovery hook; ends the process when
// either of them fails.
void report_contained_failure(const std::string& message) noexcept;
// Runs `body` under `contain`; failures that carry no text read "<non-string panic>".
template <class F>
std::optional<std::string> contain_ffi(F&& body) {
    return contain([&] {
        try {
            std::forward<F>(body)();
        } catch (const std::exception&) {
            throw;
        } catch (...) {
            panic("<non-string panic>");
        }
    });
}
}  // namespace detail

// Runs `body` and returns its result, or `fallback` when it failed.
template <class T, class F>
T ffi_guard(T fallback, F&& body) {
    std::optional<T> result;
    const auto failure = detail::contain_ffi([&] { result.emplace(std::forward<F>(body)()); });
    if (!failure) return std::move(*result);
    detail::report_contained_failure(*failure);
    return fallback;
}

// For bodies without a result: true when the body returned normally.
template <class F>
bool ffi_guard_void(F&& body) {
    const auto failure = detail::contain_ffi(std::forward<F>(body));
    if (failure) detail::report_contained_failure(*failure);
    return !failure;
}

}  // namespace yat::spec
