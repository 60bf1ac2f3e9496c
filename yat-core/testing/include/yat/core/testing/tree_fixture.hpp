// The fixture for tests of the real `Tree` over a `FakeBackend`.
//
// Each test body runs on a fresh thread with its own `ManualLoop` (the runtimes
// are per thread). `make_tree` builds the tree over a fresh fake whose main
// window is 800 x 600, connects the fake's event sink to the core's event-in and
// installs the tree as the thread's `TreeHost`, as the launch does; the process's
// backend name becomes "mock" (`backend_name`). The fixture
// keeps pointers to both (the core record owns the tree, the tree the fake); at
// the end of the body it fails the test when the fake's checker found any drift
// between the tree and the native views, then uninstalls the tree.
//
// `tree` may be called directly from the test body while no access holds it. With
// `recorded` the installed host is a `RecordingTreeHost` around the tree (for
// operations whose modules answer through scripts meanwhile); `tree` is then the
// recording host and `recording` points to it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "yat/core/testing/core_test.hpp"
#include "yat/core/testing/recording_tree_host.hpp"
#include "yat/core/tree/tree.hpp"

namespace yat::core::testing {

// Tests that drive or inspect the fake include fake_backend.hpp themselves.
class FakeBackend;

class TreeFixture : public CoreTest {
public:
    TreeFixture() { install_host = false; }

    // Builds the tree over a fresh fake; the fixture keeps both until the body ends.
    TreeHost& make_tree(double width = 800.0, double height = 600.0, bool recorded = false);

    // A new unattached node; `native` asks for a native view.
    NodeId node(std::string_view kind, bool native = true);
    NodeId node(std::string_view kind, PropsRef props, bool native = true);
    // A node created and appended under `parent`.
    NodeId child(NodeId parent, std::string_view kind, bool native = true);

    NativeHandle view_of(NodeId id) const;
    // The checker's findings; empty when the native side matches the tree.
    std::vector<std::string> problems() const;

    FakeBackend* fake = nullptr;
    TreeHost* tree = nullptr;
    const Tree* structure = nullptr;  // the real tree, for the checker
    RecordingTreeHost* recording = nullptr;

protected:
    void thread_tear_down(reactive::testing::ManualLoop& loop) override;
};

}  // namespace yat::core::testing
