/*
 * Answers consent queries from values a test sets, and can keep a prompt blocked until the test
 * lets it go. One mutex guards the script and the record of prompts, and one condition variable
 * serves both directions of the latch: it tells the test that a prompt has arrived and the prompt
 * that it may answer. A test that acts in mid-prompt holds prompts first, starts the request on
 * another thread, waits for it to arrive, then releases it.
 */
#include "yat/platform/testing/scripted_consent.hpp"

#include <stdlib.h>

namespace yat::platform::testing {

ScriptedConsent& ScriptedConsent::instance() {
    static ScriptedConsent* provider = [] {
        auto* made = new ScriptedConsent();  // leaked: a detached prompt thread may still use it
        register_consent_provider("scripted", *made);
        return made;
    }();
    return *provider;
}

// Leaves `waiting_` alone: a held prompt woken here still takes its own count back, so zeroing it
// would end at -1.
void ScriptedConsent::reset() {
    std::lock_guard lock(mutex_);
    availability_ = kVerifierAvailable;
    verification_ = 0;
    holding_ = false;
    prompts_ = 0;
    last_message_.clear();
    last_owner_ = 0;
    changed_.notify_all();
}

void ScriptedConsent::set_availability(ConsentCallResult<std::int32_t> answer) {
    std::lock_guard lock(mutex_);
    availability_ = std::move(answer);
}

void ScriptedConsent::set_verification(ConsentCallResult<std::int32_t> answer) {
    std::lock_guard lock(mutex_);
    verification_ = std::move(answer);
}

void ScriptedConsent::hold_prompts() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void ScriptedConsent::wait_for_held_prompt() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_ > 0; });
}

void ScriptedConsent::release_prompt() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
}

int ScriptedConsent::prompts_shown() const {
    std::lock_guard lock(mutex_);
    return prompts_;
}

std::string ScriptedConsent::last_message() const {
    std::lock_guard lock(mutex_);
    return last_message_;
}

WindowHandle ScriptedConsent::last_owner() const {
    std::lock_guard lock(mutex_);
    return last_owner_;
}

ConsentCallResult<std::int32_t> ScriptedConsent::check_availability() {
    std::lock_guard lock(mutex_);
    return availability_;
}

ConsentCallResult<std::int32_t> ScriptedConsent::request_verification(WindowHandle owner, std::string_view message) {
    std::unique_lock lock(mutex_);
    ++prompts_;
    last_message_ = std::string(message);
    last_owner_ = owner;
    ++waiting_;
    changed_.notify_all();
    // The wait gives up the mutex, so the test can go on scripting while a prompt is held. The
    // answer is read afterwards, so one set during the hold is the one returned.
    changed_.wait(lock, [&] { return !holding_; });
    --waiting_;
    return verification_;
}

ScriptedConsent& use_scripted_consent() {
    ScriptedConsent& provider = ScriptedConsent::instance();
    ::setenv("YAT_CONSENT_PROVIDER", "scripted", 1);
    return provider;
}

}  // namespace yat::platform::testing
