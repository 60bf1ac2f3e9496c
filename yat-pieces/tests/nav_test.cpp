// The navigation state: the back counter's zero crossings, container counts that
// end with their owner, toolbar gates and page size reports.
#include <gtest/gtest.h>

#include "widgets_fixture.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/pieces/nav/nav_state.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {
namespace {

using testing::WidgetsTest;

// Steps navigation contexts made over the main root and checks what comes out: patches sent to the
// node, counts kept per nesting depth, and layout requests. A NavContextFrame puts a context in
// force for a block, while a container count hangs on the reactive scope that owned the note, so
// the two can end at different times. Toolbar gates need no context and are called directly on
// signals. The tests start the widgets first, because the contexts are made on the tree that this
// sets up.
TEST_F(WidgetsTest, TheBackCounterTellsItsNodeOnlyWhenItCrossesZero) {
    run([&](auto&) {
        start_widgets();
        struct Row {
            std::uint64_t from;
            bool up;
            std::uint64_t to;
            std::vector<bool> sent;
        };
        // A step down from 0 stays at 0 instead of wrapping the unsigned count, and sends nothing.
        // Going 0 to 1 sends true and 1 to 0 sends false; 2 to 1 and 1 to 2 leave back available
        // as it was, so they are silent.
        const Row rows[] = {{0, true, 1, {true}}, {2, false, 1, {}}, {1, false, 0, {false}}, {0, false, 0, {}}, {1, true, 2, {}}};
        for (const Row& row : rows) {
            NavContext context = NavContext::make(tree->main_root());
            *context.back_count->write() = row.from;
            // Cleared after the start value is written and just before the step, so that only what
            // the step itself sends is compared.
            widget_patches.clear();
            nav_counter_step(context.back_counter(), row.up);
            std::vector<bool> sent;
            for (const auto& update : this->sent<core::NavPageUpdate>(tree->main_root()))
                sent.push_back(std::get<core::nav_page_update::BackAvailable>(update).available);
            EXPECT_EQ(*context.back_count->read(), row.to) << "from " << row.from << " up " << row.up;
            EXPECT_EQ(sent, row.sent) << "from " << row.from << " up " << row.up;
        }
    });
}

TEST_F(WidgetsTest, AContainerCountsAtItsDepthUntilItsOwnerEnds) {
    run([&](auto&) {
        start_widgets();
        const ScopeKey outer = reactive::create_child_scope();
        // No frame is in force here, so this container counts at depth 0.
        reactive::with_owner(outer, [] { note_nav_container(); });
        // Declared outside the block because the scope must outlive the frame: its count at depth
        // 1 still stands once the frame is gone.
        ScopeKey inner;
        {
            NavContextFrame frame(NavContext::make(tree->main_root()));
            EXPECT_EQ(nav_depth(), 1u);
            EXPECT_EQ(current_nav_context()->node, tree->main_root());
            inner = reactive::create_child_scope();
            reactive::with_owner(inner, [] { note_nav_container(); });
        }
        EXPECT_FALSE(current_nav_context());
        {
            NavContextFrame absent(std::nullopt);
            EXPECT_FALSE(current_nav_context());
        }
        EXPECT_EQ(nav_container_count(0), 1u);
        EXPECT_EQ(nav_container_count(1), 1u);
        // The count drops at the depth where the note was made, although no frame is in force by
        // now.
        reactive::dispose_scope(inner);
        EXPECT_EQ(nav_container_count(1), 0u);
        reactive::dispose_scope(outer);
        reactive::dispose_scope(outer);  // a second end lowers nothing
        EXPECT_EQ(nav_container_count(0), 0u);
    });
}

TEST_F(WidgetsTest, APageToolbarGateAnswersByVisibleThenModeThenHidden) {
    run([&](auto&) {
        start_widgets();
        struct Row {
            std::optional<bool> visible;
            std::optional<std::uint8_t> mode;
            std::optional<bool> hidden;
            bool expected;
        };
        // A given visible wins over the rest: true together with hidden true still answers true.
        // Without it, mode 1 leaves the answer to hidden, inverted. With nothing given the gate
        // answers true.
        const Row rows[] = {
            {{}, {}, {}, true},          {false, 0, false, false}, {true, 0, true, true},
            {{}, 1, true, false},        {{}, 1, false, true},     {true, {}, {}, true},
        };
        for (const Row& row : rows) {
            std::optional<reactive::Signal<bool>> visible;
            std::optional<reactive::Signal<std::uint8_t>> mode;
            std::optional<reactive::BindingCell<bool>> hidden;
            if (row.visible) visible = reactive::create_signal(*row.visible);
            if (row.mode) mode = reactive::create_signal(*row.mode);
            if (row.hidden) hidden = reactive::make_binding_cell(reactive::create_signal(*row.hidden));
            EXPECT_EQ((*page_toolbar_gate(visible, mode, hidden))(), row.expected)
                << "visible " << row.visible.value_or(2) << " mode " << int(row.mode.value_or(9)) << " hidden "
                << row.hidden.value_or(2);
        }
        // A disposed `visible` counts as false.
        const ScopeKey scope = reactive::create_child_scope();
        // The signal starts true and belongs to the scope, so the false read after disposal can be
        // neither its last value nor the true that an absent visible gives.
        auto gone = reactive::with_owner(scope, [] { return reactive::create_signal(true); });
        reactive::dispose_scope(scope);
        EXPECT_FALSE((*page_toolbar_gate(gone, std::nullopt, std::nullopt))());
    });
}

TEST_F(WidgetsTest, APageRelaysOutOnlyWhenItsReportedSizeMoved) {
    run([&](auto&) {
        start_widgets();
        NavContext context = NavContext::make(tree->main_root());
        const NodeId page = nav_page_node(tree->main_root(), core::BoxedProps::make(std::string("Inbox")),
                                          context.page_sizes);
        EXPECT_EQ(tree->kind(page), "yat.nav_page");
        auto relayouts = [&] { return recording->count(core::TreeOp::mark_needs_layout); };
        // Taken after the page is built, so layout requests made while building it do not count.
        const auto before = relayouts();
        fake->emit(page, core::ev::Resized{{300, 200}});
        EXPECT_EQ(relayouts(), before + 1);
        EXPECT_EQ(context.page_sizes->read()->at(page), (core::Size{300, 200}));
        // A repeated size must stay silent, or layout and the size reports it causes could keep
        // setting each other off.
        fake->emit(page, core::ev::Resized{{300, 200}});
        EXPECT_EQ(relayouts(), before + 1);
        // A change of height alone is enough.
        fake->emit(page, core::ev::Resized{{300, 210}});
        EXPECT_EQ(relayouts(), before + 2);
        fake->emit(page, core::ev::Tap{});
        EXPECT_EQ(relayouts(), before + 2);
    });
}

}  // namespace
}  // namespace yat::pieces
