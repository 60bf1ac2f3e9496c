// The fixture of the localization tests: each body on a fresh thread (a fresh
// Localizer and reactive runtime) with its manual loop, `YAT_LOCALE` unset unless
// the body sets it.
#pragma once

#include <optional>

#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/env_guard.hpp"

namespace yat::localization::testing {

class LocalizationTest : public yat::reactive::testing::LoopTest {
protected:
    yat::testing::EnvGuard locale_env_{"YAT_LOCALE", std::nullopt};
};

}  // namespace yat::localization::testing
