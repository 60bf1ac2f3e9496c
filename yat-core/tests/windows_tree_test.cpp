// The window shell over the real tree and the fake native toolkit: windows open,
// close through their echoed close request, quit, and fall back to covers.
#include <gtest/gtest.h>

#include "shell_support.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/lifecycle/lifecycle.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/remembered_frames.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {
namespace {

using testing::FakeBackend;
using testing::TreeFixture;

// Each test runs against the real tree and a fake toolkit, whose answers can be replaced to decide
// how the native side behaves.
class WindowsOverTree : public TreeFixture {
public:
    // Native windows echo a close request as the platform does.
    void echo_closes() {
        // The request is emitted from inside the native close call, so closing code meets it
        // before that call returns. A view with node 0 is taken for the main window and its
        // request goes to the main root.
        fake->answers.close_window = [this](NativeHandle view) {
            // The main window's view was made before its node: it carries none.
            if (const FakeBackend::View* v = fake->view(view))
                fake->emit(v->node != 0 ? v->node : tree->main_root().bits(), ev::CloseRequested{});
        };
    }
    static ContentBuilder label_builder() {
        struct LabelPiece final : Piece {
            NodeId build(const NodeId& parent) override {
                return append_child_with_handlers(parent, "yat.label", PropsRef(), nullptr, LayoutParams{}, false);
            }
        };
        // The shared function makes a new piece on every call, so one builder can serve several
        // windows.
        return std::make_shared<const std::function<BoxedPiece()>>([] { return std::make_unique<LabelPiece>(); });
    }
    static ScopeKey scope() {
        // The scope hangs under the root scope, whichever owner is current when a test asks for
        // it.
        return reactive::with_owner(reactive::root_scope(), [] { return reactive::create_child_scope(); });
    }
};

YAT_CORE_TEST(WindowsOverTree, ClosingTheLastWindowQuitsAfterItsTeardown) {
    testing::DataDir dir;
    self.make_tree();
    self.echo_closes();
    int terminated = 0;
    on_lifecycle(LifecyclePhase::WillTerminate, [&] { ++terminated; });
    const NodeId main = self.tree->main_root();
    register_main_window(main, self.scope());
    spec::AppSpec description;
    description.frame_key = "notes";
    description.default_size = {640, 480};
    const NodeId second = open_window(description, self.label_builder());
    ASSERT_NE(second, main);
    // The content already stands under the new root before any pending work has run.
    EXPECT_TRUE(with_tree([&](TreeHost& tree) { return tree.first_child(second); }).has_value());
    // The frame's size differs from the requested 640 by 480 on purpose, so the later check can
    // tell which one is remembered.
    self.fake->answers.window_frame = [](NativeHandle) { return std::optional<Rect>(Rect{70, 80, 656, 519}); };

    close_window(second);
    // A repeated close before the loop runs must not reach the toolkit again, hence one recorded
    // close_window.
    close_window(second);
    EXPECT_EQ(self.fake->count(BackendOp::close_window), 1u);
    loop.run_pending();
    EXPECT_EQ(window_roots(), std::vector<NodeId>{main});
    EXPECT_FALSE(with_tree([&](TreeHost& tree) { return tree.contains(second); }));
    // The position 70, 80 comes from the native frame, while the size is 640 by 480 and not the
    // frame's 656 by 519.
    EXPECT_EQ(remembered_frame("notes"), (RememberedFrame{70, 80, 640, 480, false}));
    EXPECT_EQ(self.fake->count(BackendOp::quit), 0u);

    // With the second window gone this is the last root, so its teardown leads on to WillTerminate
    // and one quit.
    close_window(main);
    loop.run_pending();
    EXPECT_TRUE(window_roots().empty());
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(self.fake->count(BackendOp::quit), 1u);
}

YAT_CORE_TEST(WindowsOverTree, WithoutNativeWindowsPreferencesBecomeACover) {
    self.make_tree(1300, 800);
    // An empty opening tells the shell that no native window came into being, which sends
    // preferences to a cover in the main window.
    self.fake->answers.open_window = [](const WindowOptions&, NodeId, bool) { return NativeWindowOpening{}; };
    const NodeId main = self.tree->main_root();
    register_main_window(main, self.scope());
    report_size_class(main, classify_window_size(main, 1300, 800));
    register_preferences(spec::AppSpec{}, self.label_builder());
    EXPECT_TRUE(open_preferences());
    // Asking again succeeds without a second cover: the roots counted below stay at two, main and
    // the one cover.
    EXPECT_TRUE(open_preferences());
    const auto cover = find_window_record("yat.preferences");
    ASSERT_TRUE(cover);
    EXPECT_EQ(with_tree([&](TreeHost& tree) { return tree.kind(*cover); }), "yat.cover");
    EXPECT_EQ(with_tree([&](TreeHost& tree) { return tree.parent(*cover); }), main);
    // The id leads to the window that hosts the cover, not to the cover's own node.
    EXPECT_EQ(window_root_for_id("yat.preferences"), main);
    EXPECT_EQ(window_roots().size(), 2u);

    close_window(*cover);
    // No close echo is installed here, so the dismissal is emitted by hand before the loop runs.
    self.fake->emit(*cover, ev::CoverDismissed{});
    loop.run_pending();
    EXPECT_EQ(window_roots(), std::vector<NodeId>{main});
    EXPECT_FALSE(with_tree([&](TreeHost& tree) { return tree.contains(*cover); }));
    EXPECT_EQ(self.fake->count(BackendOp::quit), 0u);
}

}  // namespace
}  // namespace yat::core
