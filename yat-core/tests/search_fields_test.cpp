// Window search fields and the Find command, over the shell's window registry.
#include <gtest/gtest.h>

#include "core_state.hpp"
#include "shell_fixture.hpp"
#include "yat/core/search/search_fields.hpp"
#include "yat/core/toolbar/toolbar.hpp"

namespace yat::core {
namespace {

class SearchFields : public testing::ShellFixture {
public:
    std::vector<NodeId> focused;  // nodes sent a props update

    // Replaces the host's answer for a props update, so nodes are recorded only from this call on.
    // Entries keep the order of the updates, and a node updated twice appears twice.
    void record_focus() {
        host->answers.update_props = [this](NodeId node, BoxedProps, bool) { focused.push_back(node); };
    }
};

// Registers the field as built inside a toolbar scope owned by `window`.
void register_in(NodeId window, NodeId field) {
    // The scope has to be open while the field registers, since the registration takes its window
    // from it. The pop leaves later registrations without a window from here.
    toolbar_scope_push(field, window, nullptr, 0);
    register_search_field(field);
    toolbar_scope_pop();
}

std::vector<std::pair<NodeId, NodeId>> registry() { return *search_group().search_fields.read(); }

YAT_CORE_TEST(SearchFields, AFieldIsListedOnceAtItsLatestPlace) {
    const NodeId w1 = self.native("one"), w2 = self.native("two");
    const NodeId a{50, 1}, b{51, 1};
    register_in(w1, a);
    register_in(w2, b);
    register_in(w2, a);
    // Registering `a` again drops its old pair {w1, a} and appends {w2, a}, so it now comes after
    // `b`.
    EXPECT_EQ(registry(), (std::vector<std::pair<NodeId, NodeId>>{{w2, b}, {w2, a}}));
    register_search_field(b);
    EXPECT_EQ(registry(), (std::vector<std::pair<NodeId, NodeId>>{{w2, a}, {self.host->main_root_id, b}}))
        << "outside a scope and a window being built: the main window";
    unregister_search_field(a);
    EXPECT_EQ(registry(), (std::vector<std::pair<NodeId, NodeId>>{{self.host->main_root_id, b}}));
}

YAT_CORE_TEST(SearchFields, FindReachesTheFrontmostWindowsField) {
    self.record_focus();
    const NodeId w1 = self.native("one"), w2 = self.native("two");
    const NodeId a{50, 1}, b{51, 1}, newer{52, 1};
    register_in(w1, a);
    register_in(w2, b);
    register_in(w1, newer);
    EXPECT_EQ(active_search_field(), b) << "the latest window registered is frontmost";
    activate_window_search();
    bring_to_front(w1);
    // `a` and `newer` both belong to w1, and `newer` comes later in the list.
    EXPECT_EQ(active_search_field(), newer) << "the latest registration of a window wins";
    activate_window_search();
    EXPECT_EQ(self.focused, (std::vector<NodeId>{b, newer}));

    // w1 stays frontmost while both its fields go. `b` is still registered in w2, yet Find doesn't
    // fall back to it, so the count stays at the two updates made above.
    unregister_search_field(newer);
    unregister_search_field(a);
    activate_window_search();
    EXPECT_EQ(self.focused.size(), 2u) << "a window without a field: Find does nothing";
}

YAT_CORE_TEST(SearchFields, AToolbarSearchItemIsPreferred) {
    self.record_focus();
    const NodeId window = self.native("one");
    register_in(window, NodeId{50, 1});
    spec::ToolbarItem search;
    search.id = "yat::search";
    toolbar_scope_push(NodeId{60, 1}, window, nullptr, 0);  // the window's content is being built
    register_toolbar_source_without_predicate(ToolbarHost::window(window), {search});
    toolbar_scope_pop();
    // Forgets the calls made while the bar was set up, so the count below covers only what Find
    // sends.
    self.host->clear_calls();
    activate_window_search();
    EXPECT_EQ(self.host->count(TreeOp::update_toolbar), 1u);
    EXPECT_TRUE(self.focused.empty()) << "the registry is not used";
}

}  // namespace
}  // namespace yat::core
