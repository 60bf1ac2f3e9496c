/*
 * Runs one consent prompt at a time on a detached thread and hands the outcome to a continuation.
 * request_consent claims PROMPT_ACTIVE, finds an owner window and passes a heap-allocated
 * PromptJob to the thread starter. run_prompt takes over the job, asks the verifier, clears the
 * flag and then calls the continuation. Refusals call the continuation directly on the caller's
 * thread, while a failed thread start only destroys it.
 */
#include "yat/biometrics/consent.hpp"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "yat/base/log.hpp"
#include "yat/base/panic.hpp"
#include "yat/platform/consent.hpp"
#include "yat/platform/window_query.hpp"

namespace yat::biometrics {

namespace {

namespace pf = yat::platform;

// True while a request holds the prompt; the only state shared between requests.
std::atomic<bool> PROMPT_ACTIVE{false};

// Detached because nobody keeps the thread handle to join it. The result is 0 or the error number
// of the failing pthread call.
int start_detached_thread(void* (*entry)(void*), void* argument) {
    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes); error != 0) return error;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, entry, argument);
    pthread_attr_destroy(&attributes);
    return error;
}

std::atomic<PromptThreadStarter> prompt_thread_starter{&start_detached_thread};

// RoInitialize for the verifier's calls on this thread; undone only when it
// succeeded, since a thread of another apartment is not ours to change.
class ApartmentScope {
public:
    ApartmentScope() : result_(pf::ro_initialize_multithreaded()) {}
    ~ApartmentScope() {
        if (result_ == pf::kSOk) pf::ro_uninitialize();
    }
    ApartmentScope(const ApartmentScope&) = delete;
    ApartmentScope& operator=(const ApartmentScope&) = delete;

private:
    pf::HResult result_;
};

// Without a platform message the code is printed as unsigned hex: -2147467260 becomes "error
// 0x80004004".
std::string platform_message(const pf::ConsentCallFailure& failure) {
    if (!failure.message.empty()) return failure.message;
    return fmt::format("error 0x{:08X}", static_cast<std::uint32_t>(failure.code));
}

struct PromptJob {
    pf::WindowHandle owner = 0;
    std::string message;
    ConsentContinuation continuation;
};

// Availability is asked first, and the prompt is shown only for answer 0. The apartment is
// declared before the verifier is used so that it outlives both calls.
ConsentOutcome ask_for_consent(const PromptJob& job) {
    ApartmentScope apartment;
    pf::ConsentProvider& verifier = pf::consent_provider();
    const auto availability = verifier.check_availability();
    if (!availability) return std::unexpected(ConsentError::platform(platform_message(availability.error()), availability.error().code));
    switch (*availability) {
        case 0: break;
        case 1: return std::unexpected(ConsentError{ConsentError::DeviceNotPresent});
        case 2: return std::unexpected(ConsentError{ConsentError::NotConfigured});
        case 3: return std::unexpected(ConsentError{ConsentError::DisabledByPolicy});
        case 4: return std::unexpected(ConsentError{ConsentError::Busy});
        // An answer without a kind of its own keeps its raw number in the error's code.
        default: return std::unexpected(ConsentError::platform("the consent verifier is not available", *availability));
    }
    const auto result = verifier.request_verification(job.owner, job.message);
    if (!result) {
        // An aborted call arrives as a failure code and gets its own kind; Canceled comes from an
        // ordinary result below.
        if (result.error().code == pf::kEAbort) return std::unexpected(ConsentError{ConsentError::Aborted});
        return std::unexpected(ConsentError::platform(platform_message(result.error()), result.error().code));
    }
    switch (*result) {
        case 0: return {};
        case 1: return std::unexpected(ConsentError{ConsentError::DeviceNotPresent});
        case 2: return std::unexpected(ConsentError{ConsentError::NotConfigured});
        case 3: return std::unexpected(ConsentError{ConsentError::DisabledByPolicy});
        case 4: return std::unexpected(ConsentError{ConsentError::Busy});
        case 5: return std::unexpected(ConsentError{ConsentError::RetriesExhausted});
        case 6: return std::unexpected(ConsentError{ConsentError::Canceled});
        default: return std::unexpected(ConsentError::platform("unexpected consent verification result", *result));
    }
}

// Owns the job until it returns, so the continuation is also destroyed on this thread. Both calls
// into other code go through contain, as an exception leaving a thread's entry function would end
// the process.
void* run_prompt(void* argument) {
    std::unique_ptr<PromptJob> job(static_cast<PromptJob*>(argument));
    pthread_setname_np(pthread_self(), "yat-biometrics");
    // Starts empty because a default-constructed ConsentOutcome holds a value, which would read as
    // granted. Either the call or the failure branch fills it before it is used.
    std::optional<ConsentOutcome> outcome;
    if (auto failure = contain([&] { outcome = ask_for_consent(*job); })) {
        outcome = std::unexpected(ConsentError::platform(*failure, pf::kEFail));
    }
    // Cleared before the continuation runs, so the continuation may ask again.
    PROMPT_ACTIVE.store(false);
    if (auto failure = contain([&] { job->continuation(std::move(*outcome)); }))
        YAT_LOG(error, "yat_part_biometrics", "the consent continuation failed: {}", *failure);
    return nullptr;
}

// A handle of 0 counts as no window. The foreground window may belong to another program, so it is
// accepted only when its process id is ours.
std::optional<pf::WindowHandle> owner_window() {
    if (auto active = pf::active_window(); active && *active != 0) return active;
    if (auto foreground = pf::foreground_window();
        foreground && foreground->handle != 0 && foreground->process_id == static_cast<std::int64_t>(::getpid()))
        return foreground->handle;
    return std::nullopt;
}

}  // namespace

ConsentAvailability consent_availability() {
    ApartmentScope apartment;
    const auto answer = pf::consent_provider().check_availability();
    if (!answer) return ConsentAvailability::Undetermined;
    switch (*answer) {
        case 0: return ConsentAvailability::Available;
        case 1: return ConsentAvailability::DeviceNotPresent;
        case 2: return ConsentAvailability::NotConfigured;
        case 3: return ConsentAvailability::DisabledByPolicy;
        case 4: return ConsentAvailability::Busy;
        // Unknown answers and failed queries both end as Undetermined, so the caller gets no
        // failure details here.
        default: return ConsentAvailability::Undetermined;
    }
}

void request_consent(std::string message, ConsentContinuation continuation) {
    // The exchange tests and claims in one step: of two simultaneous requests only one reads false
    // and goes on. The claim is given up by the refusal and start-failure branches below, or by
    // run_prompt.
    if (PROMPT_ACTIVE.exchange(true)) {
        continuation(std::unexpected(ConsentError{ConsentError::Busy}));
        return;
    }
    const std::optional<pf::WindowHandle> owner = owner_window();
    if (!owner) {
        // Cleared first, so that the continuation may make a new request at once.
        PROMPT_ACTIVE.store(false);
        continuation(std::unexpected(ConsentError{ConsentError::NoOwnerWindow}));
        return;
    }
    auto job = std::make_unique<PromptJob>(PromptJob{*owner, std::move(message), std::move(continuation)});
    // The job is lent with get() so that a failed start leaves it owned here. After a successful
    // start the new thread may already have deleted it, so nothing may read it; release() merely
    // forgets the pointer.
    const int error = prompt_thread_starter.load()(&run_prompt, job.get());
    if (error == 0) {
        job.release();  // the prompt thread owns it now
        return;
    }
    std::fprintf(stderr, "yat-part-biometrics: could not start the prompt thread: %s\n",
                 std::error_code(error, std::generic_category()).message().c_str());
    // Cleared before the job is destroyed, so code run by the continuation's destruction finds the
    // prompt free.
    PROMPT_ACTIVE.store(false);
    job.reset();  // the continuation is destroyed unrun: an abandoned request
}

// The swap is atomic and the previous starter is returned, so a test can put it back afterwards.
PromptThreadStarter set_prompt_thread_starter(PromptThreadStarter starter) noexcept {
    return prompt_thread_starter.exchange(starter ? starter : &start_detached_thread);
}

}  // namespace yat::biometrics
