// Pages pushed while a flag holds: one page per opening, what the navigation node
// hears, the route host's answers, native pops counted down, titles, and the
// clean-up with the owner with and without the navigation node.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "yat/core/nav/nav_registry.hpp"
#include "yat/pieces/nav/bound_page.hpp"
#include "yat/pieces/nav/nav_section.hpp"
#include "yat/reactive/scope.hpp"
#include "widgets_fixture.hpp"

namespace yat::pieces {
namespace {

namespace upd = core::nav_page_update;

// Turns an update into a short text so that a test can compare a whole sequence at once. Kinds the
// tests do not expect become "other", so a stray update breaks the comparison instead of
// vanishing.
std::string said_to_nav(const core::NavPageUpdate& update) {
    if (const auto* push = std::get_if<upd::Push>(&update)) return "push " + push->title;
    if (std::holds_alternative<upd::Pop>(update)) return "pop";
    if (const auto* title = std::get_if<upd::SetTitle>(&update)) return "title " + title->title;
    return "other";
}

class BoundPageTest : public testing::WidgetsTest {
public:
    // Must run first in a test: the nav node needs the started tree, and the context is made from
    // that node. The single row entry has the same id, "detail", as the section built by
    // section().
    void begin() {
        start_widgets();
        nav = core::append_native_child(tree->main_root(), "yat.nav", core::PropsRef(), core::LayoutParams{});
        context = NavContext::make(nav);
        open = reactive::create_signal(false);
        std::vector<NavEntry> entries;
        entries.push_back(NavItem("detail", std::string("Detail")).with_content([] { return empty_content(); }));
        rows = make_nav_rows(std::move(entries));
    }
    static core::BoxedPiece empty_content() {
        struct Leaf final : core::Piece {
            NodeId build(const NodeId& parent) override {
                return core::append_native_child(parent, "yat.label", core::PropsRef(), core::LayoutParams{});
            }
        };
        return std::make_unique<Leaf>();
    }
    // Reads and then empties the record, so each call reports what was sent since the last one. It
    // clears the patches of every widget, not just those of the nav node.
    std::vector<std::string> heard() {
        std::vector<std::string> out;
        for (const auto& update : sent<core::NavPageUpdate>(nav)) out.push_back(said_to_nav(update));
        widget_patches.clear();
        return out;
    }
    // Pages are built as children of the nav node, and the tests add no other children to it, so
    // the child count is the number of pages.
    std::size_t page_count() { return tree->child_count(nav); }
    // The closed title and the page title differ, so a title update shows which state it belongs
    // to.
    NavSection section() {
        return NavSection{.id = "detail",
                          .label = "Label",
                          .title = std::string("Closed"),
                          .page_title = std::string("Open"),
                          .rows = rows,
                          .open = open};
    }

    NodeId nav;
    NavContext context;
    reactive::Signal<bool> open;
    SharedNavRows rows;
};

TEST_F(BoundPageTest, OnePagePerOpeningWithItsTitleAndBackHandler) {
    run([&](auto& loop) {
        begin();
        pushed_section_page_setup(section(), context);
        EXPECT_EQ(heard(), std::vector<std::string>{}) << "the title has not changed since the set-up";
        open.set(true);
        loop.run_pending();
        // Repeats the value while the page is up. A second push here would show up in the list
        // below and as a second child.
        open.set(true);
        loop.run_pending();
        EXPECT_EQ(heard(), (std::vector<std::string>{"push Open", "title Open"}));
        EXPECT_EQ(page_count(), 1u);
        EXPECT_EQ(context.back_handlers->read()->size(), 1u);
        // Closing undoes the opening in full: the nav node hears a pop and gets the closed title
        // back, and the page's node and its back handler are gone.
        open.set(false);
        loop.run_pending();
        EXPECT_EQ(heard(), (std::vector<std::string>{"pop", "title Closed"}));
        EXPECT_EQ(page_count(), 0u);
        EXPECT_TRUE(context.back_handlers->read()->empty());
        EXPECT_EQ(fake->check(*structure), std::vector<std::string>{});
    });
}

TEST_F(BoundPageTest, TheHostClosesOnBackAndTheEmptySegmentOnly) {
    run([&](auto& loop) {
        begin();
        pushed_section_page_setup(section(), context);
        // The list starts with the newest host, so the front one is the host the set-up just
        // registered.
        const auto host = core::nav_hosts_newest_first().front();
        EXPECT_FALSE(host->go_back()) << "closed: an outer host may take the step";
        EXPECT_FALSE(host->navigate_to(""));
        open.set(true);
        loop.run_pending();
        // While the page is open the host still refuses a named segment, both as a target and as a
        // push. Only the empty segment, which means no page, is accepted further down.
        EXPECT_FALSE(host->navigate_to("x"));
        EXPECT_FALSE(host->push_segment("x"));
        EXPECT_EQ(host->current_segment(), "");
        // The step is answered at once with true, but the page comes down when the loop drains the
        // effect on the flag.
        EXPECT_TRUE(host->go_back());
        loop.run_pending();
        EXPECT_FALSE(open.get_untracked());
        open.set(true);
        loop.run_pending();
        EXPECT_TRUE(host->navigate_to(""));
        loop.run_pending();
        EXPECT_FALSE(open.get_untracked());
        EXPECT_EQ(page_count(), 0u);
    });
}

TEST_F(BoundPageTest, APageTheViewPoppedItselfIsNotPoppedAgain) {
    run([&](auto& loop) {
        begin();
        pushed_section_page_setup(section(), context);
        open.set(true);
        loop.run_pending();
        // Called for its side effect: it drops the push and title messages of the opening.
        heard();
        // The handler is copied out of the list before the call, because calling it closes the
        // page and that empties the list. The argument true says that the view has already popped
        // the page, so a pop sent from here would take away one page too many.
        NavBackHandler last = context.back_handlers->read()->back();
        (*last)(true);
        loop.run_pending();
        EXPECT_EQ(heard(), (std::vector<std::string>{"title Closed"}));
        EXPECT_EQ(page_count(), 0u);
        // Opens again to show that the native pop was used up: this page is closed with false, and
        // its pop is sent as usual.
        open.set(true);
        loop.run_pending();
        (*context.back_handlers->read()->back())(false);
        loop.run_pending();
        EXPECT_EQ(heard(), (std::vector<std::string>{"push Open", "title Open", "pop", "title Closed"}));
    });
}

TEST_F(BoundPageTest, TheNavPieceTakesItsPageDownWithItsOwner) {
    run([&](auto& loop) {
        begin();
        auto presented = reactive::create_signal(false);
        struct Case {
            const char* name;
            bool popped_natively;
            bool node_gone;
            std::vector<std::string> heard;
        };
        const Case cases[] = {
            {"presented", false, false, {"pop"}},
            {"already popped by the view", true, false, {}},
            {"node gone", false, true, {}},
        };
        for (const Case& c : cases) {
            // Each case works on a nav node and context of its own, since the last case removes
            // its node.
            nav = core::append_native_child(tree->main_root(), "yat.nav", core::PropsRef(), core::LayoutParams{});
            context = NavContext::make(nav);
            // The signal is shared by the cases and still true from the one before; the new piece
            // has to start closed for the next set to open it.
            presented.set(false);
            const ScopeKey owner = reactive::create_child_scope();
            std::shared_ptr<Guarded<std::uint64_t>> pending;
            reactive::with_owner(owner, [&] {
                // The set-up returns the shared count of native pops that have not yet been
                // matched by a pop from this side. The test keeps it to play the part of the view.
                pending = nav_piece_setup(
                    NavPieceDescription{"detail", std::nullopt, std::string("Piece"), std::nullopt,
                                        reactive::make_binding_cell(presented), rows},
                    context);
            });
            presented.set(true);
            loop.run_pending();
            EXPECT_EQ(heard(), std::vector<std::string>{"push Piece"}) << c.name;
            EXPECT_EQ(page_count(), 1u) << c.name;
            // Stands for one page the view took down itself. The clean-up then counts 1 down to 0
            // instead of sending a pop, which the last check of this case confirms.
            if (c.popped_natively) *pending->write() = 1;
            // The node goes before its owner, so the clean-up must notice that there is nobody
            // left to send a pop to.
            if (c.node_gone) tree->remove_node(nav);
            reactive::dispose_scope(owner);
            EXPECT_EQ(heard(), c.heard) << c.name;
            if (!c.node_gone) {
                EXPECT_EQ(page_count(), 0u) << c.name;
            }
            if (c.popped_natively) {
                EXPECT_EQ(*pending->read(), 0u) << c.name;
            }
        }
        EXPECT_EQ(fake->check(*structure), std::vector<std::string>{});
    });
}

}  // namespace
}  // namespace yat::pieces
