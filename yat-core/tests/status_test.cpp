// The status area at launch and the shield state, over the real tree and the fake
// backend.
#include <gtest/gtest.h>

#include "core_state.hpp"
#include "yat/core/status/status.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::core {
namespace {

using testing::TreeFixture;

class StatusTest : public TreeFixture {};

TEST_F(StatusTest, TheAreaIsShownAtLaunchByItsMode) {
    struct Case {
        std::uint8_t mode;
        bool has_item;
        std::uint8_t shown;  // after the launch step
    };
    const Case cases[] = {
        {0, false, 2},  // shown while items exist: none, so left as the host made it
        {0, true, 1},
        {1, false, 1},  // always
        {2, true, 2},   // never
    };
    for (const Case& c : cases) {
        run([&](auto&) {
            make_tree();
            StatusGroup& status = status_group();
            status.status_mode = c.mode;
            // Zero differs from both expected outcomes, 1 and 2, so the check below also proves
            // that the launch step wrote the field.
            status.status_shown = 0;
            if (c.has_item) status.status_items.write()->push_back(StatusItem{1, "Tavrin", {}, "", {}, 0, 0});
            // Drops the calls made while building the tree, so that only those of the launch step
            // are compared.
            fake->clear_calls();
            apply_status_visibility_at_launch();
            EXPECT_EQ(status.status_shown, c.shown) << "mode " << int(c.mode) << ", item " << c.has_item;
            // The backend is asked to prepare the host just in the cases that end up shown. When
            // the result is 2, there is no call at all, rather than one with "false".
            const auto expected = c.shown == 1 ? std::vector<std::string>{"true"} : std::vector<std::string>{};
            EXPECT_EQ(fake->args_of(BackendOp::prepare_status_host), expected)
                << "mode " << int(c.mode) << ", item " << c.has_item;
        });
    }
}

TEST_F(StatusTest, WithoutATreeTheAreaIsOnlyMarkedShown) {
    run([&](auto&) {
        // No tree is made in this test, so the mode has to be enough to mark the area as shown.
        status_group().status_mode = 1;
        apply_status_visibility_at_launch();
        EXPECT_EQ(status_group().status_shown, 1);
    });
}

TEST_F(StatusTest, ShieldReadersFollowTheShieldSet) {
    run([&](auto&) {
        int runs = 0;
        // Starts out true so that the first check can pass only if the effect has run and read the
        // state.
        bool seen = true;
        // Reading `shield_active` inside the effect is what subscribes it to the changes made
        // below.
        reactive::create_effect([&] {
            seen = shield_active();
            ++runs;
        });
        reactive::drain_effects();
        EXPECT_FALSE(seen) << "no shield is raised";
        EXPECT_EQ(runs, 1);

        shield_group().shields.write()->push_back(1);
        // The write and the notification are drained together, and the run count of 2 shows that
        // they cause a single rerun.
        shields_changed().notify();
        reactive::drain_effects();
        EXPECT_TRUE(seen);
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(shields_changed(), shields_changed()) << "one trigger for the thread's life";
    });
}

}  // namespace
}  // namespace yat::core
