// The core's per-thread registries: menu actions and launcher shortcuts, incoming
// URLs and the small look-ups.
#include <gtest/gtest.h>

#include "core_state.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/automation/element_lookup.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/dispatch_handoffs.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/menu/menu_registry.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/urls/open_urls.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/spec/pending_link.hpp"

namespace yat::core {
namespace {

using testing::CoreTest;

class MenuRegistry : public CoreTest {};
class Lookups : public CoreTest {};

// The handler keeps a reference to the counter, so the counter must live as long as the handler
// may be called.
MenuActionHandler counting(int& calls) { return std::make_shared<const std::function<void()>>([&] { ++calls; }); }

// ---- Menu actions ---------------------------------------------------------------------------

YAT_CORE_TEST(MenuRegistry, HandlersAreReplacedMovedAndRemoved) {
    int a = 0, b = 0;
    // Inserting answers the handler that was there before, which is null for a new id.
    EXPECT_EQ(insert_menu_action(1, counting(a)), nullptr);
    MenuActionHandler old = insert_menu_action(1, counting(b));
    ASSERT_TRUE(old);
    (*old)();
    EXPECT_EQ(a, 1) << "the replaced handler comes back";

    insert_menu_action(2, counting(a));
    move_menu_action(7, 2);
    ASSERT_TRUE(menu_action_handler(2)) << "moving from an id without a handler leaves the target alone";
    // Unlike the move from 7, this one has a source: id 1 is left empty and id 2 now holds the
    // handler that counts in b.
    move_menu_action(1, 2);
    EXPECT_EQ(menu_action_handler(1), nullptr);
    (*menu_action_handler(2))();
    EXPECT_EQ(b, 1) << "the moved handler replaced the target's";

    // An empty list removes nothing; it does not mean all.
    unregister_menu_actions({});
    EXPECT_TRUE(menu_action_handler(2));
    insert_menu_action(3, counting(a));
    remove_menu_action(2);
    remove_menu_action(3);
    // Nothing was ever stored under 9, and removing it changes nothing.
    remove_menu_action(9);
    EXPECT_TRUE(menu_group().menu_actions.read()->empty());

    store_menu_bar({spec::MenuEntry{spec::MenuSeparator{}}});
    store_menu_bar_actions({4, 5});
    EXPECT_EQ(menu_group().menu_bar.read()->size(), 1u);
    EXPECT_EQ(*menu_group().menu_bar_actions.read(), (std::vector<std::uint64_t>{4, 5}));
}

YAT_CORE_TEST(MenuRegistry, HandlersMayChangeTheTableTheyCameFrom) {
    const MenuActionId id = next_action_id();
    // The closure reads its captured id again after removing its own table entry. The shared
    // pointer from the look-up has to keep it alive until the call ends, as the table no longer
    // does.
    insert_menu_action(id, std::make_shared<const std::function<void()>>([id] {
                           remove_menu_action(id);
                           // A second change during the same call, this time storing a null
                           // handler under a neighbouring id.
                           insert_menu_action(id + 1, nullptr);
                       }));
    (*menu_action_handler(id))();
    EXPECT_EQ(menu_action_handler(id), nullptr);
}

// ---- Small registries and look-ups ----------------------------------------------------------

YAT_CORE_TEST(Lookups, WindowNodesPieceOperationsAndImageReleases) {
    const NodeId node{5, 1}, w1{1, 1}, w2{2, 1};
    register_window_node(node, w1);
    // A node belongs to one window at a time, so this replaces the pair with w1 instead of adding
    // a second one. Pairs are stored window first.
    register_window_node(node, w2);
    EXPECT_EQ(*window_node_group().node_pairs.read(), (std::vector<std::pair<NodeId, NodeId>>{{w2, node}}));
    EXPECT_EQ(window_node(w2), node);
    EXPECT_EQ(window_node(w1), std::nullopt);

    EXPECT_EQ(piece_operation("yat.list", "scroll"), nullptr);
    // The registered function is empty, which is enough here: the test checks only that the entry
    // is found and never calls it.
    register_piece_operation("yat.list", "scroll",
                             std::make_shared<const PieceOperation::element_type>());
    EXPECT_NE(piece_operation("yat.list", "scroll"), nullptr);
    EXPECT_EQ(piece_operation("yat.list", "Scroll"), nullptr) << "names compare exactly";

    queue_image_release(7);
    queue_image_release(8);
    std::vector<std::uint64_t> released;
    self.host->answers.release_image = [&](std::uint64_t image) { released.push_back(image); };
    // with_tree holds the tree during the callback, so the release inside it cannot reach the
    // host. Both images must go back into the queue, still in order, for the second attempt to
    // release 7 before 8.
    with_tree([](TreeHost&) { handoff::release_deferred_images(); });
    EXPECT_TRUE(released.empty()) << "the tree is busy: queued again";
    handoff::release_deferred_images();
    EXPECT_EQ(released, (std::vector<std::uint64_t>{7, 8}));
    EXPECT_TRUE(take_image_releases().empty());
}

YAT_CORE_TEST(Lookups, NodeLabelsAndElements) {
    const NodeId field{4, 1}, plain{6, 1};
    AccessibilityRecord labelled;
    // Present but empty, which is not the same as having no label; node_label has to treat both as
    // unnamed.
    labelled.label = "";
    self.host->answers.spec_snapshot = [&](NodeId n) -> std::optional<AccessibilityRecord> {
        AccessibilityRecord record = labelled;
        if (n == field) record.label = "Password";
        return record;
    };
    // Every node reports this text, so the results below differ only through the label and the
    // secure mark.
    self.host->answers.automation_snapshot = [&](NodeId) {
        AutomationSnapshot snapshot;
        snapshot.text = "hunter2";
        return std::optional(snapshot);
    };
    EXPECT_EQ(node_label(field), "Password");
    EXPECT_EQ(node_label(plain), "hunter2") << "an empty label falls back to the text";
    // The mark shuts off the fallback to the text, leaving a node with an empty label no name at
    // all.
    mark_secure_entry(plain, true);
    EXPECT_EQ(node_label(plain), std::nullopt) << "a secure field's text is never its name";
    with_tree([&](TreeHost&) { EXPECT_EQ(node_label(field), std::nullopt) << "busy: none, no failure"; });

    self.host->answers.find_by_element_id = [&](const std::string& id) {
        return id == "save" ? std::optional(field) : std::nullopt;
    };
    // Only the first text is known to the host as an element id; the extra one does not spoil the
    // match.
    const std::vector<std::string> texts{"save", "extra"};
    EXPECT_EQ(find_element(texts), field);
    // Without any text there is nothing to look up, which counts as a caller's error and panics
    // instead of answering "not found".
    EXPECT_THROW(find_element({}), Panic);
}

}  // namespace
}  // namespace yat::core
