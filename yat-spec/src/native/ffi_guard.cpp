/*
 * Logs failures contained at an FFI boundary and then runs a process-wide recovery hook, if one is
 * set.
 */
#include "yat/spec/ffi_guard.hpp"

#include <atomic>

#include "yat/base/log.hpp"

namespace yat::spec {
namespace {

std::atomic<PanicRecoveryHook> recovery_hook{nullptr};

}  // namespace

void set_panic_recovery_hook(PanicRecoveryHook hook) noexcept {
    PanicRecoveryHook expected = nullptr;
    // The exchange succeeds only from null, so the first hook stays and later calls change
    // nothing.
    recovery_hook.compare_exchange_strong(expected, hook, std::memory_order_acq_rel);
}

PanicRecoveryHook panic_recovery_hook() noexcept { return recovery_hook.load(std::memory_order_acquire); }

namespace detail {

void report_contained_failure(const std::string& message) noexcept {
    // The function is noexcept, so an exception from the log or the hook must not leave it; it
    // ends in abort_process with a message instead.
    try {
        YAT_LOG(error, "yat_process::ffi_guard", "panic contained at an FFI boundary: {}", message);
        if (const PanicRecoveryHook hook = panic_recovery_hook()) hook();
    } catch (...) {
        abort_process("a failure while reporting a contained failure at an FFI boundary");
    }
}

}  // namespace detail
}  // namespace yat::spec
