// What passes through the tree to the platform: appearance and badge, drag and
// drop, context-menu providers; and how every operation of these groups treats a
// key that is no longer live.
#include <set>

#include <gtest/gtest.h>

#include "yat/core/tree/piece_menu_hand_over.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::core {
namespace {

using testing::TreeFixture;

class TreeServicesTest : public TreeFixture {};

// The single item's title carries both the given title and the x it was asked with, so a test can
// tell which provider answered and that the position got through: `menu_of("builder")` asked at x
// = 2 gives "builder at 2". The y is ignored.
ContextMenuProvider menu_of(std::string title) {
    return std::make_shared<const std::function<std::vector<MenuEntry>(double, double)>>(
        [title](double x, double) {
            spec::MenuItem item;
            item.title = fmt::format("{} at {}", title, x);
            return std::vector<MenuEntry>{MenuEntry{item}};
        });
}

// Runs the provider and reads the first item. The provider must not be null; an empty menu throws
// from `at(0)`.
std::string first_title(const ContextMenuProvider& provider, double x = 1.0) {
    auto entries = (*provider)(x, 0.0);
    return std::get<spec::MenuItem>(entries.at(0).value).title;
}

TEST_F(TreeServicesTest, AppearanceModesAndBadges) {
    run([&](auto&) {
        make_tree();
        struct Case {
            Appearance appearance;
            std::uint8_t mode;
        };
        for (auto [appearance, mode] : {Case{Appearance::Dark, 2}, Case{Appearance::Light, 1},
                                        Case{Appearance::System, 0}}) {
            tree->set_appearance(appearance);
            EXPECT_EQ(fake->appearance_mode, mode) << static_cast<int>(appearance);
        }
        tree->set_badge(std::uint32_t{7});
        EXPECT_EQ(fake->badge, (std::pair<std::uint8_t, std::uint32_t>{1, 7}));
        tree->set_badge(std::string("new"));
        EXPECT_EQ(fake->badge, (std::pair<std::uint8_t, std::uint32_t>{1, 7})) << "a text badge changes nothing";
        tree->set_badge(std::monostate{});
        EXPECT_EQ(fake->badge, std::nullopt);
        // Two calls for three badges: the text badge is dropped before the backend, and clearing
        // sends the pair 0, 0.
        EXPECT_EQ(fake->args_of(BackendOp::set_badge), (std::vector<std::string>{"1, 7", "0, 0"}));

        // Written straight into the fake after the tree was made, so the right answers below show
        // that the tree asks the backend and doesn't hold an older value.
        fake->dark = true;
        EXPECT_TRUE(tree->prefers_dark());
        EXPECT_EQ(tree->semantic_color(4), (Color{0.2, 4.0 / 255.0, 0.2, 1.0})) << "asked with the current theme";
        fake->reduced_motion = true;
        EXPECT_TRUE(tree->reduce_motion());
    });
}

TEST_F(TreeServicesTest, ContextMenuBuildersAndProviders) {
    run([&](auto&) {
        yat::testing::LogCapture log(LogLevel::warn);
        make_tree();
        NodeId root = tree->main_root();
        // `outer` and `middle` have no views, so the nearest native view below `outer` is that of
        // `grandchild`, two levels down.
        NodeId outer = child(root, "layout", false);
        NodeId middle = child(outer, "layout", false);
        NodeId grandchild = child(middle, "leaf");

        tree->context_menu_fn(outer, menu_of("builder"));
        EXPECT_EQ(first_title(tree->context_menu_provider_for(grandchild), 2.0), "builder at 2")
            << "recorded for the topmost native view below";
        EXPECT_EQ(first_title(tree->context_menu_provider_for(outer)), "builder at 1");

        tree->set_context_menu_provider(root, menu_of("root"));
        NodeId plain = child(root, "plain");
        EXPECT_EQ(first_title(tree->context_menu_provider_for(plain)), "root at 1") << "found on an ancestor";
        tree->set_context_menu_provider(grandchild, menu_of("provider"));
        EXPECT_EQ(first_title(tree->context_menu_provider_for(grandchild)), "provider at 1")
            << "a provider beats a builder on the same node";
        EXPECT_TRUE(fake->view_at(view_of(grandchild)).context_menu_provider) << "the native view keeps it";

        // Without a view or children there is nothing to carry the builder, so the lookup goes on
        // to the root's provider.
        NodeId bare = child(root, "layout", false);
        tree->context_menu_fn(bare, menu_of("dropped"));
        EXPECT_EQ(first_title(tree->context_menu_provider_for(bare)), "root at 1") << "nothing recorded";
        EXPECT_EQ(log.lines(), std::vector<std::string>{
                                   "WARN  yat_core::tree: context_menu_fn on a subtree with no native view "
                                   "\xE2\x80\x94 menu dropped"});
    });
}

// A toolkit that reports context requests gets the native view of a piece menu
// with the piece's own node, where the in-window menu listens.
thread_local std::vector<std::pair<NativeHandle, NodeId>> handed_over;

TEST_F(TreeServicesTest, PieceMenusHandTheirNativeViewToTheToolkit) {
    run([&](auto&) {
        yat::testing::LogCapture log(LogLevel::off);
        make_tree();
        // The hook below captures nothing, so it reports through this thread-wide list, which
        // outlives a single run and has to be emptied first.
        handed_over.clear();
        NodeId outer = child(tree->main_root(), "layout", false);
        NodeId leaf = child(outer, "leaf");
        tree->context_menu_fn(outer, menu_of("before"));
        EXPECT_TRUE(handed_over.empty()) << "no toolkit asked";
        set_piece_menu_hand_over([](NativeHandle view, NodeId node) { handed_over.emplace_back(view, node); });
        // The two halves of the reported pair differ: the view is the leaf's, the node is `outer`,
        // which has no view.
        tree->context_menu_fn(outer, menu_of("piece"));
        tree->context_menu_fn(child(tree->main_root(), "layout", false), menu_of("no view"));
        // Taken out before the assertions, because a failing `ASSERT_EQ` leaves the lambda at once
        // and the hook would stay set for later tests.
        set_piece_menu_hand_over(nullptr);
        // Three menus, one report: the first came before the hook, the last had no view below it.
        ASSERT_EQ(handed_over.size(), 1u);
        EXPECT_EQ(handed_over[0], std::pair(view_of(leaf), outer));
    });
}

TEST_F(TreeServicesTest, DragAndDropReachNativeViews) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        NodeId box = child(root, "box");
        // `bare` is given the same calls as `box`, so a count of 1 shows that its call stopped in
        // the tree.
        NodeId bare = child(root, "layout", false);
        DropTargetConfig config;
        config.accepted_types = {"text/plain"};
        tree->set_drop_target(box, config);
        tree->set_drop_target(bare, config);
        ASSERT_TRUE(fake->view_at(view_of(box)).drop_target);
        EXPECT_EQ(fake->view_at(view_of(box)).drop_target->accepted_types, config.accepted_types);
        EXPECT_EQ(fake->count(BackendOp::set_drop_target), 1u);

        auto payload = std::make_shared<const std::function<std::vector<spec::TransferItem>()>>();
        tree->set_drag_source(box, payload);
        tree->set_drag_source(bare, payload);
        EXPECT_EQ(fake->view_at(view_of(box)).drag_source, payload);
        EXPECT_EQ(fake->count(BackendOp::set_drag_source), 1u);
        // One reference is the local, the other the box's view; a third would mean that `bare` had
        // kept the payload.
        EXPECT_EQ(payload.use_count(), 2) << "the provider of a node without a view is released";
    });
}

// Every operation of the structure, event, disabled-state and transfer groups
// with a key that is no longer live: no backend call, no failure, the empty answer;
// attaching fails.
template <class T>
T sweep_arg(NodeId stale) {
    // Each node argument becomes the dead key, alone or as a list of one. Other parameters get
    // `T{}`, so their types must be default-constructible; a provider, for instance, arrives null.
    if constexpr (std::is_same_v<T, NodeId>) return stale;
    else if constexpr (std::is_same_v<T, std::vector<NodeId>>) return {stale};
    else return T{};
}

TEST_F(TreeServicesTest, StaleKeysAreAbsent) {
    // The operations under test. One added to these groups has to be listed here, or the sweep
    // passes over it silently.
    static const std::set<TreeOp> ours = {
        TreeOp::append_child, TreeOp::reparent, TreeOp::filter_live_nodes, TreeOp::insert_child,
        TreeOp::set_children, TreeOp::remove_node, TreeOp::contains, TreeOp::add_event_handler,
        TreeOp::event_handlers, TreeOp::native_view_below, TreeOp::wrapper_chain, TreeOp::gesture_target,
        TreeOp::route_input_to, TreeOp::pair_nodes, TreeOp::paired_node, TreeOp::enable_gesture,
        TreeOp::set_disabled, TreeOp::is_disabled, TreeOp::set_drag_source, TreeOp::set_drop_target,
        TreeOp::context_menu_fn, TreeOp::set_context_menu_provider, TreeOp::context_menu_provider_for,
    };
    static const std::set<TreeOp> attaching = {TreeOp::append_child, TreeOp::insert_child};
    run([&](auto&) {
        yat::testing::LogCapture log(LogLevel::off);
        make_tree();
        NodeId stale = child(tree->main_root(), "gone");
        tree->remove_node(stale);
        std::size_t swept = 0;
        // Runs once for each operation of the table. The generic lambda is compiled for all of
        // them, also those skipped at run time, which is why the checks branch on the return type
        // with `if constexpr`.
        auto sweep = [&](TreeOp op, auto call) {
            if (!ours.contains(op)) return;
            SCOPED_TRACE(tree_op_name(op));
            ++swept;
            fake->clear_calls();
            if (attaching.contains(op)) {
                // Returns before the call count: for attaching just the panic is checked.
                EXPECT_THROW(call(), Panic);
                return;
            }
            using R = decltype(call());
            if constexpr (std::is_void_v<R>) {
                call();
            } else {
                R answer = call();
                if constexpr (std::is_same_v<R, NodeId>) {
                    EXPECT_EQ(answer, stale) << "paired_node answers the node";
                } else if constexpr (std::is_same_v<R, ContextMenuProvider>) {
                    EXPECT_EQ(answer, nullptr);
                } else if constexpr (std::is_same_v<R, bool> || std::is_same_v<R, std::optional<NodeId>> ||
                                     std::is_same_v<R, std::vector<NodeId>> ||
                                     std::is_same_v<R, std::vector<EventHandler>>) {
                    // That is false, no value or an empty list. Other return types fall through
                    // with the call count as their only check.
                    EXPECT_TRUE(answer == R{});
                }
            }
            EXPECT_EQ(fake->calls().size(), 0u) << fake->log_text();
        };
#define YAT_SWEEP_ARG_(type, name) sweep_arg<type>(stale)
// Each entry of the table becomes one `sweep` whose lambda calls the operation of that name.
// `YAT_TREE_MAP` turns the parameter list into arguments; the other columns are unused.
#define YAT_TREE_OP(index, group, result, name, params, default_) \
    sweep(TreeOp::name, [&] { return tree->name(YAT_TREE_MAP(YAT_SWEEP_ARG_, params)); });
#include "yat/core/tree/tree_host_ops.def"
#undef YAT_TREE_OP
#undef YAT_SWEEP_ARG_
        // Guards the list itself: an operation named in `ours` but absent from the table would
        // leave the count short.
        EXPECT_EQ(swept, ours.size());
        EXPECT_EQ(TreeInspector::children(*structure, tree->main_root()), std::vector<NodeId>{})
            << "no stale entry";
    });
}

}  // namespace
}  // namespace yat::core
