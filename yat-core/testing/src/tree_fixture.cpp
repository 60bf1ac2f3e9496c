#include "yat/core/testing/tree_fixture.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace yat::core::testing {

TreeHost& TreeFixture::make_tree(double width, double height) {
    auto backend = std::make_unique<FakeBackend>();
    fake = backend.get();
    NativeHandle root = fake->main_root_view();
    host_ = tree_new(std::move(backend), root, width, height);
    tree = host_.get();
    return *tree;
}

NodeId TreeFixture::node(std::string_view kind, bool native) { return node(kind, PropsRef(), native); }

NodeId TreeFixture::node(std::string_view kind, PropsRef props, bool native) {
    return tree->create_node(kind, props, nullptr, LayoutParams{}, native, false, ScopeKey{});
}

NodeId TreeFixture::child(NodeId parent, std::string_view kind, bool native) {
    NodeId id = node(kind, native);
    tree->append_child(parent, id);
    return id;
}

NativeHandle TreeFixture::view_of(NodeId id) const {
    auto view = TreeInspector::native_view(*as_tree(*tree), id);
    if (!view) yat::panic(fmt::format("node {} has no native view", id.bits()));
    return *view;
}

std::vector<std::string> TreeFixture::problems() const { return fake->check(*as_tree(*tree)); }

void TreeFixture::thread_tear_down(reactive::testing::ManualLoop&) {
    if (tree) {
        EXPECT_EQ(problems(), std::vector<std::string>{}) << fake->log_text();
    }
    host_.reset();
    tree = nullptr;
    fake = nullptr;
}

}  // namespace yat::core::testing
