// User consent verification: whether the person at the machine is the signed-in
// user, the shape of the Windows Runtime's UserConsentVerifier, and the
// apartment calls around it.
//
// Over Linux a provider answers the verifier. Providers are registered by name;
// `YAT_CONSENT_PROVIDER` (read once, on the first use) picks one. The product
// registers only "unavailable", the default, which answers "device not present"
// to everything: nothing in it grants consent without a person. Tests register a
// scripted one (yat/platform/testing/scripted_consent.hpp). An unknown name keeps
// the default with a warning.
//
// The trap: registration must happen before the first `consent_provider()`,
// which fixes the choice for the life of the process.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "yat/platform/window_query.hpp"

namespace yat::platform {

using HResult = std::int32_t;
inline constexpr HResult kSOk = 0;
inline constexpr HResult kEAbort = static_cast<HResult>(0x80004004u);
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult kRpcEChangedMode = static_cast<HResult>(0x80010106u);

// A failed verifier call: its code and the platform's description of it.
struct ConsentCallFailure {
    HResult code = kEFail;
    std::string message;
};
template <class T>
using ConsentCallResult = std::expected<T, ConsentCallFailure>;

// UserConsentVerifierAvailability and UserConsentVerificationResult values.
inline constexpr std::int32_t kVerifierAvailable = 0;
inline constexpr std::int32_t kVerifierDeviceNotPresent = 1;

class ConsentProvider {
public:
    virtual ~ConsentProvider() = default;
    // CheckAvailabilityAsync, waited for. Any thread; blocks until answered.
    virtual ConsentCallResult<std::int32_t> check_availability() = 0;
    // RequestVerificationForWindowAsync, waited for: shows the prompt owned by
    // `owner` and blocks until the person answered it.
    virtual ConsentCallResult<std::int32_t> request_verification(WindowHandle owner, std::string_view message) = 0;
};

// Registers `provider` (which lives as long as the process) under `name`; a name
// already registered keeps its first provider.
void register_consent_provider(std::string name, ConsentProvider& provider);

// The provider `YAT_CONSENT_PROVIDER` chose at the first call.
ConsentProvider& consent_provider();

// RoInitialize with the multithreaded apartment on the calling thread:
// kRpcEChangedMode when the thread already has another apartment, else kSOk.
// RoUninitialize undoes one successful call.
HResult ro_initialize_multithreaded();
void ro_uninitialize();

// Test knob: every later RoInitialize answers kRpcEChangedMode.
void set_apartment_mismatch(bool mismatch) noexcept;
// Successful RoInitialize calls on this thread not yet undone.
int apartment_depth() noexcept;
// RoUninitialize calls in this process that undid nothing (a fault of the caller).
std::uint64_t unbalanced_ro_uninitialize_count() noexcept;

}  // namespace yat::platform
