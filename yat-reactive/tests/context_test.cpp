// Scope cleanups and context values.
#include <gtest/gtest.h>

#include <string>

#include "yat/reactive/inspect.hpp"
#include "yat/reactive/reactive.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace yat::reactive {
namespace {

using testing::LoopTest;
using testing::ManualLoop;

class ContextTest : public LoopTest {};

struct Theme {
    std::string name;
};

// The scopes form a small tree: `section` holds `inner` and `elsewhere`, and `inner` holds `row`.
// A lookup climbs from the given scope towards the root and stops at the first provider.
YAT_LOOP_TEST(ContextTest, NearestProviderWins) {
    auto section = create_child_scope();
    auto inner = create_scope_under(section);
    auto row = create_scope_under(inner);
    auto elsewhere = create_scope_under(section);
    provide_context(section, std::make_shared<Theme>(Theme{"outer"}));
    EXPECT_EQ(use_context<Theme>(row)->name, "outer");
    // Const makes no difference to the lookup: this value is provided as `const Theme` and found
    // as `Theme`, and two lines down it is the other way round.
    provide_context(inner, std::make_shared<const Theme>(Theme{"inner"}));
    EXPECT_EQ(use_context<Theme>(row)->name, "inner");
    EXPECT_EQ(use_context<const Theme>(elsewhere)->name, "outer");
    EXPECT_EQ(use_context<int>(row), nullptr);
    // Lookups never go downwards, so the root does not see what `section` provides.
    EXPECT_EQ(use_context<Theme>(root_scope()), nullptr);
    with_owner(row, [] { EXPECT_EQ(use_context<Theme>()->name, "inner"); });
}

YAT_LOOP_TEST(ContextTest, SecondValueReplacesAndReleasesTheFirst) {
    auto scope = create_child_scope();
    auto first = std::make_shared<Theme>(Theme{"first"});
    std::weak_ptr<Theme> watch = first;
    // Moving the pointer in leaves the scope as the only owner, so `watch` expires exactly when
    // the scope lets go of the value.
    provide_context(scope, std::move(first));
    provide_context(scope, std::make_shared<Theme>(Theme{"second"}));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(use_context<Theme>(scope)->name, "second");
    EXPECT_EQ(inspect::scope(scope)->contexts, 1u);
}

// A dead scope releases a provided value at once and refuses a cleanup by returning false. The
// refused closure is not run, so a caller that depends on it has to check the result.
YAT_LOOP_TEST(ContextTest, DeadScopesTakeNothing) {
    auto scope = create_child_scope();
    dispose_scope(scope);
    auto value = std::make_shared<Theme>(Theme{"x"});
    std::weak_ptr<Theme> watch = value;
    provide_context(scope, std::move(value));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(use_context<Theme>(scope), nullptr);
    bool ran = false;
    EXPECT_FALSE(on_cleanup(scope, [&] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(on_cleanup(root_scope(), [] {}));
}

YAT_LOOP_TEST(ContextTest, CleanupOnCurrentOwner) {
    auto scope = create_child_scope();
    int ran = 0;
    // Without a scope argument the cleanup goes to the current owner, which `with_owner` sets for
    // the length of the closure.
    with_owner(scope, [&] { on_cleanup([&] { ++ran; }); });
    EXPECT_EQ(inspect::scope(scope)->cleanups, 1u);
    dispose_scope(scope);
    EXPECT_EQ(ran, 1);
}

// An update closure may not call back into the runtime. Even `use_context`, which only reads,
// fails there.
YAT_LOOP_TEST(ContextTest, ReentrantUseFromAnUpdateClosureFails) {
    auto signal = create_signal(0);
    EXPECT_THROW(signal.update([](int&) { on_cleanup(root_scope(), [] {}); }), Panic);
    EXPECT_THROW(signal.update([](int&) { (void)use_context<Theme>(root_scope()); }), Panic);
    EXPECT_THROW(signal.update([](int&) { (void)defer_to_turn_end([] {}); }), Panic);
}

}  // namespace
}  // namespace yat::reactive
