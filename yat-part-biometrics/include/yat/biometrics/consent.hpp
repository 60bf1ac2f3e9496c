// Windows Hello consent: whether the person at the machine is the signed-in user.
//
// Two operations: `consent_availability` asks the verifier whether consent can be
// asked for at all (blocking), and `request_consent` shows the system prompt on a
// thread of its own, "yat-biometrics", owned by the window the user works in,
// and reports through a continuation. One request at a time per process: a
// request while another runs is refused with `Busy`, never queued.
//
// Threads: the continuation runs on the prompt thread, or on the calling thread
// when the request is refused before a prompt starts (busy, no owner window).
// The owner window is the calling thread's, so requests are made on the UI thread.
//
// The trap: when the prompt thread cannot be started the continuation is
// destroyed unrun; its owner must treat that as an abandoned request.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <utility>

namespace yat::biometrics {

enum class ConsentAvailability : std::uint8_t {
    Available,
    DeviceNotPresent,
    NotConfigured,
    DisabledByPolicy,
    Busy,
    Undetermined,  // any other answer, or the query failed
};

struct ConsentError {
    enum Kind : std::uint8_t {
        DeviceNotPresent,
        NotConfigured,
        DisabledByPolicy,
        Busy,
        RetriesExhausted,
        Canceled,
        Aborted,
        NoOwnerWindow,
        Platform,  // with the platform's message and failure code
    };
    explicit ConsentError(Kind kind, std::string message = {}, std::int32_t code = 0)
        : kind(kind), message(std::move(message)), code(code) {}
    static ConsentError platform(std::string message, std::int32_t code) {
        return ConsentError(Platform, std::move(message), code);
    }

    Kind kind;
    std::string message;  // Platform only
    std::int32_t code;    // Platform only

    friend bool operator==(const ConsentError&, const ConsentError&) = default;
};

// Granted (a value) or why not.
using ConsentOutcome = std::expected<void, ConsentError>;
// Run once with the outcome; may be moved to the prompt thread.
using ConsentContinuation = std::move_only_function<void(ConsentOutcome)>;

// Blocks until the verifier answers.
ConsentAvailability consent_availability();

// Never blocks. `message` is what the prompt shows.
void request_consent(std::string message, ConsentContinuation continuation);

// How the prompt thread is started: the shape of `pthread_create` for a
// detached thread; answers 0 or an errno value. Tests inject failures.
using PromptThreadStarter = int (*)(void* (*entry)(void*), void* argument);
// Replaces the starter (nullptr restores the default); returns the previous one.
PromptThreadStarter set_prompt_thread_starter(PromptThreadStarter starter) noexcept;

}  // namespace yat::biometrics
