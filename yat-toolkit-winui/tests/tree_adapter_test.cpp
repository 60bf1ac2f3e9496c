// The native tree adapter: an in-memory outline behind a recording driver,
// shown by the shim's real tree view on the stand-in (or by scripted shim
// entries where the stand-in's own cost would be the test), with posts held
// until the test runs them as the loop's next turns.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "winui_test_support.hpp"
#include "yat/core/outline/outline_driver.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/platform/xaml/navigation.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/tree/native_trees.hpp"
#include "yat/winui/views/views.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

using testing::on_ui_thread;
using Strings = std::vector<std::string>;
namespace scripted = xaml::testing::scripted;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

// Wraps a callable in the shared, immutable function object that a driver slot holds. `Sig` has to
// be spelled out by the caller, since it cannot be deduced from a lambda; `F` is deduced.
template <class Sig, class F>
core::DriverOp<Sig> op(F f) {
    return std::make_shared<const std::function<Sig>>(std::move(f));
}

// An outline in memory: children by parent (none for the roots), recording what
// the adapter asks of the rows' hosts.
struct Outline {
    // The entry under `nullopt` lists the roots. Having an entry at all is what makes a key report
    // children, even if its list were empty.
    std::map<std::optional<std::uint64_t>, std::vector<std::uint64_t>> children;
    std::set<std::uint64_t> expanded, unselectable;
    Strings log;

    // Every operation that needs the outline captures `this`, so the outline must stay in place
    // and outlive each use of the driver. The operations read the containers when called, so a
    // test can edit `children` and reload without configuring the driver again.
    std::shared_ptr<core::OutlineDriver> driver() {
        auto d = std::make_shared<core::OutlineDriver>();
        d->child_count = op<std::uint64_t(std::optional<std::uint64_t>)>(
            [this](std::optional<std::uint64_t> parent) -> std::uint64_t {
                auto found = children.find(parent);
                return found == children.end() ? 0 : found->second.size();
            });
        d->child_at = op<std::optional<std::uint64_t>(std::optional<std::uint64_t>, std::uint64_t)>(
            [this](std::optional<std::uint64_t> parent, std::uint64_t index) -> std::optional<std::uint64_t> {
                auto found = children.find(parent);
                // An unknown parent or an index past the end gives no key instead of failing,
                // which is also how a row that has just gone would look to the adapter.
                if (found == children.end() || index >= found->second.size()) return std::nullopt;
                return found->second[index];
            });
        d->has_children = op<std::uint32_t(std::uint64_t)>([this](std::uint64_t key) -> std::uint32_t {
            return children.contains(key) ? 1 : 0;
        });
        d->unselectable = op<std::uint32_t(std::uint64_t)>([this](std::uint64_t key) -> std::uint32_t {
            return unselectable.contains(key) ? 1 : 0;
        });
        d->expanded = op<std::uint32_t(std::uint64_t)>([this](std::uint64_t key) -> std::uint32_t {
            return expanded.contains(key) ? 1 : 0;
        });
        // Only the key is logged; the host passed with it is dropped. Tests that care which host a
        // key has ask `native_tree_host`.
        d->bind_row = op<void(std::uint64_t, std::uint64_t)>([this](std::uint64_t key, std::uint64_t) {
            log.push_back("bind " + std::to_string(key));
        });
        // No key or host is logged, so an entry tells that some host was released but not which
        // one.
        d->release_host = op<void(std::uint64_t)>([this](std::uint64_t) { log.push_back("release"); });
        d->set_host_width = op<void(std::uint64_t, double)>([this](std::uint64_t, double width) {
            // The width is cut to a whole number to give a stable string, so 212.0 is logged as
            // "width 212".
            log.push_back("width " + std::to_string(static_cast<int>(width)));
        });
        d->label = op<std::string(std::uint64_t)>([](std::uint64_t key) { return "row " + std::to_string(key); });
        return d;
    }
    // Hands over the log and leaves it empty, so each call returns only what was recorded since
    // the one before.
    Strings take() { return std::exchange(log, {}); }
};

// The hosts handed out are the core's to release (with the row cells bound to
// them); without a core, the test releases them.
void release_tree(WinuiBackend& backend, NativeHandle tree) {
    // The hosts are gathered first because releasing the view forgets the record they are looked
    // up in. They are destroyed only after the tree that shows them is gone. Keys 0 to 15 cover
    // the small keys used by the tests that call this, and a key without a host is skipped.
    std::vector<NativeHandle> hosts;
    for (std::uint64_t key = 0; key < 16; ++key)
        if (auto host = native_tree_host(tree, key)) hosts.push_back(*host);
    backend.release_view(tree);
    for (NativeHandle host : hosts) yat_xaml_destroy(reinterpret_cast<void*>(host));
}

TEST(WinuiTree, RowHeightAndCreationFollowTheProps) {
    // With style 0 a finite, positive `style_float` is the row height, so 32 stays 32. Zero,
    // negative, NaN and infinite values fall back to 36. Style 1 gives 36 even though 20 is set.
    const struct {
        std::uint64_t style;
        double fixed;
        double height;
    } rows[] = {{1, 20, 36},  {0, 32, 32},  {0, 0, 36},
                {0, -4, 36},  {0, std::numeric_limits<double>::quiet_NaN(), 36},
                {0, std::numeric_limits<double>::infinity(), 36}};
    for (const auto& row : rows) {
        core::TreeNodeProps props;
        props.style = row.style;
        props.style_float = row.fixed;
        EXPECT_EQ(native_tree_row_height(props), row.height) << row.style << " " << row.fixed;
    }
    std::vector<std::string> trace;
    // This overload also records the shim calls in `trace`, which is read after the lambda has
    // returned.
    on_ui_thread(trace, [] {
        WinuiBackend backend;
        EXPECT_EQ(backend.supports(core::Cap::Tree), core::SupportLevel::Supported);
        EXPECT_EQ(backend.supports(core::Cap::TreeSections), core::SupportLevel::Supported);
        core::TreeNodeProps props;
        props.indent = 20;
        props.selectable = true;
        props.multiple_selection = true;
        const NativeHandle tree = winui_create_native(backend, "yat.tree", core::PropsRef::of(props), 9);
        EXPECT_TRUE(has_native_tree(tree));
        EXPECT_TRUE(xaml::testing::element_of(reinterpret_cast<void*>(tree)).try_as<muxc::TreeView>());
        release_tree(backend, tree);
        EXPECT_FALSE(has_native_tree(tree)) << "releasing the view forgets its record";
    });
    ASSERT_FALSE(trace.empty());
    // The first 34 characters end after the fifth argument: node 9, the default row height 36,
    // indent 20, then selectable and multiple selection as 1. Later arguments are left out of the
    // comparison.
    EXPECT_EQ(trace[0].substr(0, 34), "yat_xaml_tree_new(9, 36, 20, 1, 1,");
}

TEST(WinuiTree, RebuildShowsEachKeyOnceAndBindsRealisedRows) {
    on_ui_thread([] {
        platform::xaml::testing::Driver d(400, 400);
        testing::HeldPosts posts;
        WinuiBackend backend;
        core::TreeNodeProps props;
        props.selectable = true;
        const NativeHandle tree = winui_create_native(backend, "yat.tree", core::PropsRef::of(props), 3);
        auto view = xaml::testing::element_of(reinterpret_cast<void*>(tree)).as<muxc::TreeView>();
        view.Width(300);
        view.Height(300);
        d.root().Children().Append(view);
        d.frame();

        // 1 > (2 > 3, 4); 5 at the root holds 2 again and, in a cycle, 1; 3 is collapsed.
        Outline outline;
        // The walk goes depth first from the roots: 1, 2, 3, 6, 4, then 5. By the time it reaches
        // 5, both 2 and 1 already have nodes, so 5 is left without children and the cycle back to
        // 1 ends there.
        outline.children = {{std::nullopt, {1, 5}}, {1, {2, 4}}, {2, {3}}, {3, {6}}, {5, {2, 1}}};
        outline.expanded = {1, 2, 5};
        backend.configure_outline(tree, outline.driver());
        EXPECT_TRUE(outline.take().empty()) << "the rebuild is posted";
        // Run, frame, run: the first run does the posted rebuild, the frame lets the view lay out
        // its rows, and the second run does the work that layout posted. Without the frame there
        // are no realised rows to bind.
        posts.run_all();
        d.frame();
        posts.run_all();
        ASSERT_EQ(view.RootNodes().Size(), 2u);
        EXPECT_EQ(view.RootNodes().GetAt(1).Children().Size(), 0u) << "5's children were met before";
        EXPECT_EQ(view.RootNodes().GetAt(0).Children().Size(), 2u);
        const Strings log = outline.take();
        // 1, 2, 3 (level 3: 300 - 72 - 16), 4 and 5 are shown; 6 sits under collapsed 3.
        for (const char* line : {"bind 1", "bind 2", "bind 3", "bind 4", "bind 5", "width 212"})
            EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line << " in " << ::testing::PrintToString(log);
        EXPECT_EQ(std::find(log.begin(), log.end(), "bind 6"), log.end());
        // A host exists only for a row that has been realised: 3 is visible, while 6 has a node
        // but sits under a collapsed parent.
        ASSERT_TRUE(native_tree_host(tree, 3));
        EXPECT_FALSE(native_tree_host(tree, 6));

        // A row that goes has its host released and keeps it for its return.
        const NativeHandle host = *native_tree_host(tree, 4);
        // The driver reads this map live, so the edit alone changes nothing on screen until a
        // reload walks the outline again.
        outline.children[1] = {2};
        apply_tree_command(tree, {core::OutlineCommand::Reload{}});
        posts.run_all();
        Strings after = outline.take();
        EXPECT_NE(std::find(after.begin(), after.end(), "release"), after.end());
        outline.children[1] = {2, 4};
        apply_tree_command(tree, {core::OutlineCommand::Reload{}});
        posts.run_all();
        d.frame();
        posts.run_all();
        // Handle equality shows that 4 came back with the host it had before, not with a new one.
        EXPECT_EQ(native_tree_host(tree, 4), host) << "the host recorded for the key is reused";
        release_tree(backend, tree);
    });
}

TEST(WinuiTree, CommandsAreQuietAndReloadsWaitForTheirTurn) {
    on_ui_thread([] {
        platform::xaml::testing::Driver d(400, 400);
        testing::HeldPosts posts;
        testing::EventLog events;
        events.install();
        WinuiBackend backend;
        core::TreeNodeProps props;
        props.selectable = true;
        props.multiple_selection = true;
        const NativeHandle tree = winui_create_native(backend, "yat.tree", core::PropsRef::of(props), 4);
        auto view = xaml::testing::element_of(reinterpret_cast<void*>(tree)).as<muxc::TreeView>();
        view.Width(300);
        view.Height(300);
        d.root().Children().Append(view);
        Outline outline;
        // Nothing is listed in `expanded`, so 1 starts collapsed and its child 3 has no bound row
        // yet.
        outline.children = {{std::nullopt, {1, 2}}, {1, {3}}};
        backend.configure_outline(tree, outline.driver());
        posts.run_all();
        d.frame();
        posts.run_all();
        outline.take();

        // Sent as from inside a tree access: nothing is bound until the posts run.
        backend.update_native(tree, "yat.tree", core::BoxedProps::make(core::OutlineCommand{core::OutlineCommand::Reload{}}),
                              std::nullopt);
        EXPECT_TRUE(outline.take().empty());
        EXPECT_FALSE(posts.posts.empty());
        posts.run_all();
        // The keys did not change, yet the reload asks the driver again for the rows' hosts.
        EXPECT_FALSE(outline.take().empty());

        // The node opens at once, inside the command, but binding the row it uncovers needs the
        // layout of the next frame and the posts that follow, hence the run, frame, run before the
        // log is read.
        apply_tree_command(tree, {core::OutlineCommand::SetExpanded{1, true}});
        EXPECT_TRUE(view.RootNodes().GetAt(0).IsExpanded());
        posts.run_all();
        d.frame();
        posts.run_all();
        const Strings bound = outline.take();
        EXPECT_NE(std::find(bound.begin(), bound.end(), "bind 3"), bound.end()) << "the expanded row is bound";

        // The selection is applied without waiting for a post: both the adapter's record and the
        // view's selected nodes are checked straight away.
        apply_tree_command(tree, {core::OutlineCommand::SetSelection{{2, 3}}});
        EXPECT_EQ(native_tree_selection(tree), (std::vector<std::uint64_t>{2, 3}));
        EXPECT_EQ(view.SelectedNodes().Size(), 2u);
        apply_tree_command(tree, {core::OutlineCommand::Reveal{3}});
        posts.run_all();
        d.frame();
        posts.run_all();
        // The posts have been run several times since the commands, so an event that was merely
        // waiting would have shown up here.
        EXPECT_TRUE(events.events.empty()) << "commands report nothing";

        // A rebuild keeps the commanded selection.
        apply_tree_command(tree, {core::OutlineCommand::Reload{}});
        posts.run_all();
        EXPECT_EQ(view.SelectedNodes().Size(), 2u);

        // The user's changes arrive as posted events.
        view.RootNodes().GetAt(1).IsExpanded(true);
        view.RootNodes().GetAt(0).IsExpanded(true);  // the reload read it collapsed again
        EXPECT_TRUE(events.events.empty());
        posts.run_all();
        ASSERT_EQ(events.events.size(), 2u) << ::testing::PrintToString(events.events);
        EXPECT_EQ(events.events[0].first, 4u);
        EXPECT_EQ(events.events[0].second, core::NativeEvent(core::ev::OutlineExpanded{2, true}));
        EXPECT_EQ(events.events[1].second, core::NativeEvent(core::ev::OutlineExpanded{1, true}));
        release_tree(backend, tree);
    });
}

TEST(WinuiTree, CallbacksPostEventsAndCoalescePlainRefreshes) {
    on_ui_thread([] {
        testing::HeldPosts posts;
        testing::EventLog events;
        events.install();
        // Makes only the record that links handle 100 to node 8. There is no tree control behind
        // the number, so this test stays with calls that work from the record or from scripted
        // entries.
        register_native_tree(100, 8);
        // A null array is read as an empty selection even though the count says 3; the first event
        // below carries no keys.
        callbacks::on_tree_selection(8, nullptr, 3);
        // The flag arrives as an integer and anything but zero means expanded, so 2 becomes `true`
        // in the event.
        callbacks::on_tree_toggled(8, 5, 2);
        const std::uint64_t keys[] = {4, 6};
        callbacks::on_tree_selection(9, keys, 2);  // no record: still posted
        EXPECT_TRUE(events.events.empty());
        posts.run_all();
        ASSERT_EQ(events.events.size(), 3u);
        EXPECT_EQ(events.events[0].second, core::NativeEvent(core::ev::OutlineSelection{}));
        EXPECT_EQ(events.events[1].second, core::NativeEvent(core::ev::OutlineExpanded{5, true}));
        EXPECT_EQ(events.events[2].first, 9u);

        callbacks::on_tree_selection(8, keys, 2);
        // The record follows the user's selection inside the callback, before the posted event has
        // run. Code that asks for the selection in between sees the new keys 4 and 6.
        EXPECT_EQ(native_tree_selection(100), (std::vector<std::uint64_t>{4, 6}));
        posts.run_all();

        // The first call posts a job and marks it as pending, and the second finds the mark and
        // adds nothing. The rebuild below is posted in spite of the mark, which brings the queue
        // to two.
        callbacks::on_tree_needs_refresh(reinterpret_cast<void*>(100));
        callbacks::on_tree_needs_refresh(reinterpret_cast<void*>(100));
        EXPECT_EQ(posts.posts.size(), 1u) << "plain refreshes are coalesced";
        schedule_tree_refresh(100, true);
        EXPECT_EQ(posts.posts.size(), 2u) << "a rebuild always posts";
        schedule_tree_refresh(101, true);
        EXPECT_EQ(posts.posts.size(), 2u) << "no record, no job";
        posts.run_all();
        // Had the mark outlived the job, this refresh would be swallowed and the queue would stay
        // empty.
        callbacks::on_tree_needs_refresh(reinterpret_cast<void*>(100));
        EXPECT_EQ(posts.posts.size(), 1u) << "the flag clears when the job starts";

        // A handle taken by a new tree: the older job finds another node and stops.
        register_native_tree(100, 10);
        Outline outline;
        outline.children = {{std::nullopt, {1}}};
        configure_native_tree(100, outline.driver());
        scripted::yat_xaml_tree_add_node = [](void*, uint64_t, uint64_t, int32_t, const char*, int32_t, int32_t,
                                             int32_t) { ADD_FAILURE() << "a stale job rebuilt"; };
        // Runs the old job alone, while the script above turns any added node into a failure.
        posts.run_next();
        // Taken out before the new tree's own rebuild runs, since that one is allowed to add
        // nodes.
        scripted::yat_xaml_tree_add_node = nullptr;
        posts.run_all();
        // With the record gone, a command for the handle is ignored and posts nothing.
        forget_native_tree(100);
        apply_tree_command(100, {core::OutlineCommand::Reload{}});
        EXPECT_TRUE(posts.posts.empty());
    });
}

// A chain of 100 000 rows, each the only child of the one before, rebuilt on
// scripted shim entries: the walk needs no stack of its own depth.
TEST(WinuiTree, AVeryDeepOutlineRebuilds) {
    on_ui_thread([] {
        testing::HeldPosts posts;
        constexpr std::uint64_t depth = 100000;
        std::uint64_t added = 0, last_parent = 0;
        // Each call must bring the next key with the previous one as parent: on the third call
        // `added` is 2, so key 3 under parent 2 is expected. The first row is the root and its
        // parent is not checked. A plain `if` reports only mismatches, which keeps 100 000 calls
        // cheap.
        scripted::yat_xaml_tree_add_node = [&](void*, uint64_t key, uint64_t parent, int32_t has_parent, const char*,
                                              int32_t, int32_t, int32_t) {
            if (key != added + 1 || (added > 0 && (has_parent == 0 || parent != added))) ADD_FAILURE() << key;
            ++added;
            last_parent = parent;
        };
        register_native_tree(200, 1);
        auto driver = std::make_shared<core::OutlineDriver>();
        // No parent counts as 0, so the roots and keys 1 to 99 999 each have one child, and key
        // 100 000 has none, which ends the chain.
        driver->child_count = op<std::uint64_t(std::optional<std::uint64_t>)>(
            [](std::optional<std::uint64_t> parent) -> std::uint64_t { return parent.value_or(0) < depth ? 1 : 0; });
        driver->child_at = op<std::optional<std::uint64_t>(std::optional<std::uint64_t>, std::uint64_t)>(
            [](std::optional<std::uint64_t> parent, std::uint64_t) -> std::optional<std::uint64_t> {
                return parent.value_or(0) + 1;
            });
        configure_native_tree(200, driver);
        posts.run_all();
        // The script refers to locals of this lambda and is reachable from outside it, so it is
        // removed before they go.
        scripted::yat_xaml_tree_add_node = nullptr;
        EXPECT_EQ(added, depth);
        // The last row added is 100 000, whose parent is 99 999.
        EXPECT_EQ(last_parent, depth - 1);
        forget_native_tree(200);
    });
}

TEST(WinuiTree, MissingDriverOperationsAreNeverCalled) {
    on_ui_thread([] {
        testing::HeldPosts posts;
        int adds = 0;
        // The driver below has no `label`, so the adapter has to pass an empty string, not a null
        // pointer.
        scripted::yat_xaml_tree_add_node = [&](void*, uint64_t, uint64_t, int32_t, const char* label, int32_t,
                                              int32_t, int32_t) {
            ++adds;
            EXPECT_STREQ(label, "");
        };
        // Returning 1 with a width makes every row look realised, so the refresh goes on to fetch
        // and record a host. That takes it through the steps where binding and host width would be
        // asked of the driver, whose operations for them are not set.
        scripted::yat_xaml_tree_layout_node = [](void*, uint64_t, double* width) {
            *width = 50;
            return 1;
        };
        // 77 is only a recognisable number and is never dereferenced; it comes back as the
        // recorded host of key 10.
        scripted::yat_xaml_tree_node_host = [](void*, uint64_t) { return reinterpret_cast<void*>(77); };
        register_native_tree(300, 1);
        auto driver = std::make_shared<core::OutlineDriver>();
        driver->child_count = op<std::uint64_t(std::optional<std::uint64_t>)>(
            [](std::optional<std::uint64_t> parent) -> std::uint64_t { return parent ? 0 : 3; });
        // Index 1 went stale: none, skipped.
        driver->child_at = op<std::optional<std::uint64_t>(std::optional<std::uint64_t>, std::uint64_t)>(
            [](std::optional<std::uint64_t>, std::uint64_t index) -> std::optional<std::uint64_t> {
                // Three roots are announced, but the indexes 0, 1 and 2 give 10, none and 12. Two
                // nodes are added, and the gap does not stop the walk before 12.
                return index == 1 ? std::nullopt : std::optional<std::uint64_t>(index + 10);
            });
        configure_native_tree(300, driver);
        posts.run_all();
        EXPECT_EQ(adds, 2);
        EXPECT_EQ(native_tree_host(300, 10), std::optional<NativeHandle>(77));
        // The entries are shared with other tests, and the first holds a reference to the local
        // `adds`, so all are cleared before the lambda ends.
        scripted::yat_xaml_tree_add_node = nullptr;
        scripted::yat_xaml_tree_layout_node = nullptr;
        scripted::yat_xaml_tree_node_host = nullptr;
        forget_native_tree(300);
    });
}

}  // namespace
}  // namespace yat::winui
