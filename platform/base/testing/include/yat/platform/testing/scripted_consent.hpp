// A consent provider that tests script: what the availability query answers or
// how it fails, what the prompt answers or how it fails, and a latch that holds
// a prompt open until the test lets it go. Registered as "scripted"; a test
// binary selects it by setting `YAT_CONSENT_PROVIDER=scripted` before the first
// consent call (see `use_scripted_consent`). Thread-safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "yat/platform/consent.hpp"

namespace yat::platform::testing {

class ScriptedConsent final : public ConsentProvider {
public:
    // The process's instance, registered as "scripted" on the first call.
    static ScriptedConsent& instance();

    // Available, verified, no latch, counters cleared.
    void reset();
    void set_availability(ConsentCallResult<std::int32_t> answer);
    void set_verification(ConsentCallResult<std::int32_t> answer);

    // Prompts wait inside `request_verification` until `release_prompt`.
    void hold_prompts();
    // Blocks until a prompt is waiting on the latch.
    void wait_for_held_prompt();
    // Lets held prompts (and later ones) answer.
    void release_prompt();

    int prompts_shown() const;
    std::string last_message() const;
    WindowHandle last_owner() const;

    ConsentCallResult<std::int32_t> check_availability() override;
    ConsentCallResult<std::int32_t> request_verification(WindowHandle owner, std::string_view message) override;

private:
    ScriptedConsent() = default;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    ConsentCallResult<std::int32_t> availability_ = kVerifierAvailable;
    ConsentCallResult<std::int32_t> verification_ = 0;
    bool holding_ = false;
    int waiting_ = 0;
    int prompts_ = 0;
    std::string last_message_;
    WindowHandle last_owner_ = 0;
};

// Registers the scripted provider and selects it; call before the first consent
// call of the process (a test binary's global set-up).
ScriptedConsent& use_scripted_consent();

}  // namespace yat::platform::testing
