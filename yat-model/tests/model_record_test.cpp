/*
 * Checks that listener ids are consecutive and that unsubscribing removes all entries of one id
 * and leaves the others.
 */
#include <gtest/gtest.h>

#include "yat/model/model_record.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace {

using namespace yat::model;

TEST(ModelRecord, ListenersComeAndGoById) {
    // A fresh thread has its own record, so listeners subscribed by other tests cannot make the
    // first check fail.
    yat::testing::on_fresh_thread([] {
        EXPECT_FALSE(has_listeners());
        auto first = next_listener_id();
        auto second = next_listener_id();
        EXPECT_EQ(second, first + 1);
        auto noop = std::make_shared<const ChangeListener>([](const Change&) {});
        subscribe(first, noop);
        subscribe(first, noop);
        subscribe(second, noop);
        unsubscribe(first);  // both entries of that id
        EXPECT_TRUE(has_listeners());
        unsubscribe(second);
        EXPECT_FALSE(has_listeners());
    });
}

}  // namespace
