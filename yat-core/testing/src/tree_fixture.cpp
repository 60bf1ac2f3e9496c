/*
 * Assembles the real tree over a fake backend and tears both down after a consistency check.
 * Ownership moves inward at each step, fake into tree, tree into the optional recorder, recorder
 * into the core record, while the fixture keeps raw pointers. The node helpers and the checker
 * work through those pointers, so `make_tree` has to come first.
 */
#include "yat/core/testing/tree_fixture.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/run/run.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core::testing {

TreeHost& TreeFixture::make_tree(double width, double height, bool recorded) {
    // The process runs on the fake: the framework's run then registers no exit hook.
    set_backend_name("mock");
    auto backend = std::make_unique<FakeBackend>();
    fake = backend.get();
    NativeHandle root = fake->main_root_view();
    fake->set_event_sink([](std::uint64_t node, NativeEvent event) { native_event_in(node, std::move(event)); });
    // Forgets the calls made so far, so the log starts with the tree's own.
    fake->clear_calls();
    std::unique_ptr<TreeHost> host = tree_new(std::move(backend), root, width, height);
    // Taken before any wrapping, so it points to the real tree in both modes.
    structure = as_tree(*host);
    if (recorded) {
        auto wrapper = std::make_unique<RecordingTreeHost>(std::move(host));
        recording = wrapper.get();
        host = std::move(wrapper);
    }
    tree = host.get();
    install_tree(std::move(host));
    return *tree;
}

NodeId TreeFixture::node(std::string_view kind, bool native) { return node(kind, PropsRef(), native); }

NodeId TreeFixture::node(std::string_view kind, PropsRef props, bool native) {
    // Goes through `tree`, so with `recorded` the creation shows up in the recorder's log.
    return tree->create_node(kind, props, nullptr, LayoutParams{}, native, false, ScopeKey{});
}

NodeId TreeFixture::child(NodeId parent, std::string_view kind, bool native) {
    NodeId id = node(kind, native);
    tree->append_child(parent, id);
    return id;
}

NativeHandle TreeFixture::view_of(NodeId id) const {
    auto view = TreeInspector::native_view(*structure, id);
    // Reached for nodes made with `native` false, among others; a test asking for such a view
    // stops here.
    if (!view) yat::panic(fmt::format("node {} has no native view", id.bits()));
    return *view;
}

std::vector<std::string> TreeFixture::problems() const { return fake->check(*structure); }

void TreeFixture::thread_tear_down(reactive::testing::ManualLoop& loop) {
    // The check has to run before the base class uninstalls the tree, which owns the fake and the
    // structure it compares. A body that never built a tree skips it.
    if (tree) {
        EXPECT_EQ(problems(), std::vector<std::string>{}) << fake->log_text();
    }
    tree = nullptr;
    structure = nullptr;
    recording = nullptr;
    fake = nullptr;
    CoreTest::thread_tear_down(loop);
}

}  // namespace yat::core::testing
