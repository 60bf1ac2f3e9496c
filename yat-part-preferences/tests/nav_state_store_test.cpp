/*
 * Saves a navigation state through the installed store, checks the bytes it leaves in the
 * preferences file, then loads it in a second run that shares nothing but that file.
 */
#include "yat/preferences/nav_state_store.hpp"

#include <gtest/gtest.h>

#include "yat/core/nav/navigation.hpp"
#include "yat/reactive/testing/loop_test.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::preferences {
namespace {

using yat::reactive::testing::ManualLoop;

class NavStateTest : public yat::reactive::testing::LoopTest {
protected:
    yat::testing::TempDir dir{"nav-state-store"};
    yat::testing::EnvGuard prefs_dir{"YAT_PREFS_DIR", dir.str()};
    yat::testing::EnvGuard app_id{"YAT_APP_ID", "tavrin.test"};
};

TEST_F(NavStateTest, ASavedStateIsInThePreferencesFileAndLoadsAfterARestart) {
    dir.write("tavrin.test.store", "yat.locale=fr\n");
    run([](ManualLoop&) {
        install_nav_state_store();
        EXPECT_EQ(yat::core::load_nav_state("settings"), std::nullopt);
        yat::core::save_nav_state("settings", "general=1");
    });
    // The key gains the prefix yat.nav. and the "=" inside general=1 becomes \e, while the locale
    // entry stays.
    EXPECT_EQ(dir.read("tavrin.test.store"), "yat.locale=fr\nyat.nav.settings=general\\e1\n");
    run([](ManualLoop&) {  // a new UI thread: nothing but the file carries over
        // Installation lasts only for its run, so the second one finds nothing until it installs
        // again.
        EXPECT_EQ(yat::core::load_nav_state("settings"), std::nullopt);
        install_nav_state_store();
        EXPECT_EQ(yat::core::load_nav_state("settings"), "general=1");
    });
}

}  // namespace
}  // namespace yat::preferences
