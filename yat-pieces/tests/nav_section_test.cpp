// A section page as a piece: where it is built (in the navigation it is given,
// in the one around it, or in one of its own), its pushed page following `open`
// on that navigation, and a page builder that copies the section at each call.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "widgets_fixture.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/pieces/nav/nav_page_builds.hpp"
#include "yat/pieces/nav/nav_section.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {
namespace {

// Turns an update into a short text so that a run of updates can be compared as a list. Kinds not
// named here become "other", so an unexpected one still shows up as a mismatch.
std::string section_heard(const core::NavPageUpdate& update) {
    namespace upd = core::nav_page_update;
    if (const auto* push = std::get_if<upd::Push>(&update)) return "push " + push->title;
    if (std::holds_alternative<upd::Pop>(update)) return "pop";
    if (const auto* title = std::get_if<upd::SetTitle>(&update)) return "title " + title->title;
    return "other";
}

// A label that notes the navigation around its build.
class SectionContentProbe final : public core::Piece {
public:
    explicit SectionContentProbe(std::vector<std::optional<NodeId>>* seen) : seen_(seen) {}
    // Notes the node of the navigation context that is current at the moment of the build, or
    // nullopt when there is none, so a test can tell which navigation the content was built in.
    NodeId build(const NodeId& parent) override {
        const std::optional<NavContext> context = current_nav_context();
        seen_->push_back(context ? std::optional<NodeId>(context->node) : std::nullopt);
        return core::append_native_child(parent, "yat.label", core::PropsRef(), core::LayoutParams{});
    }

private:
    std::vector<std::optional<NodeId>>* seen_;
};

class NavSectionTest : public testing::WidgetsTest {
public:
    // Has to run before the rest of the fixture is used: it creates the navigation node, the
    // context for it and the rows, whose one entry "detail" has the id that section() gives its
    // sections.
    void begin() {
        start_widgets();
        nav = core::append_native_child(tree->main_root(), "yat.nav", core::PropsRef(), core::LayoutParams{});
        context = NavContext::make(nav);
        std::vector<NavEntry> entries;
        entries.push_back(NavItem("detail", std::string("Detail")).with_content([this] {
            ++detail_builds;
            return std::make_unique<SectionContentProbe>(&detail_seen);
        }));
        rows = make_nav_rows(std::move(entries));
    }
    // Each call makes a new open signal and a new content builder but hands out the same rows.
    // Copies of one returned section share that signal and that builder.
    NavSection section(std::optional<NavContext> in) {
        NavSection out{.id = "detail", .label = "Label", .title = std::string("Closed"),
                       .page_title = std::string("Open"), .rows = rows, .open = reactive::create_signal(false),
                       .context = std::move(in)};
        out.content = std::make_shared<const std::function<core::BoxedPiece()>>(
            [this] { return std::make_unique<SectionContentProbe>(&content_seen); });
        return out;
    }
    // Clears the patches of all nodes, not just this one, so each call returns what was sent since
    // the last clear. A call whose result is dropped serves to forget the updates sent so far.
    std::vector<std::string> heard(NodeId node) {
        std::vector<std::string> out;
        for (const auto& update : sent<core::NavPageUpdate>(node)) out.push_back(section_heard(update));
        widget_patches.clear();
        return out;
    }
    std::size_t pages(NodeId node) { return tree->child_count(node); }

    NodeId nav;
    NavContext context;
    SharedNavRows rows;
    int detail_builds = 0;
    std::vector<std::optional<NodeId>> content_seen;
    std::vector<std::optional<NodeId>> detail_seen;
};

TEST_F(NavSectionTest, TheSectionPageJoinsItsNavigationOrMakesOneAndPushesItsPageThere) {
    run([&](auto& loop) {
        begin();
        enum class Where { given, around, own };
        struct Case {
            const char* name;
            Where where;
        };
        const Case cases[] = {{"its own context", Where::given},
                              {"the context around the build", Where::around},
                              {"no navigation at all", Where::own}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            content_seen.clear();
            detail_seen.clear();
            // Only the first case puts the context in the section. The other two leave it absent,
            // so it must come from around the build or be made by the piece.
            const NavSection described = section(c.where == Where::given ? std::optional(context) : std::nullopt);
            // The build gets a scope of its own, so that disposing of it ends this case's effects
            // before the next case uses the same nav.
            const ScopeKey owner = reactive::create_child_scope();
            const NodeId built = reactive::with_owner(owner, [&] {
                // The context is current only during the build. The push happens later, when open
                // changes, so the page has to reach nav through what the build kept.
                if (c.where == Where::around)
                    return with_nav_context(context, [&] { return build(nav_section_piece(described)); });
                return build(nav_section_piece(described));
            });
            const NodeId target = c.where == Where::own ? built : nav;
            if (c.where == Where::own) {
                EXPECT_EQ(tree->kind(built), "yat.nav") << "a navigation of its own";
                EXPECT_NE(built, nav);
            }
            EXPECT_EQ(content_seen, std::vector<std::optional<NodeId>>{target}) << "built once, inside the navigation";
            heard(target);
            const std::size_t before = pages(target);

            described.open.set(true);
            loop.run_pending();
            EXPECT_EQ(heard(target), (std::vector<std::string>{"push Open", "title Open"}));
            EXPECT_EQ(pages(target), before + 1);
            EXPECT_EQ(detail_seen, std::vector<std::optional<NodeId>>{target}) << "the rows' page under the section's id";

            described.open.set(false);
            loop.run_pending();
            EXPECT_EQ(heard(target), (std::vector<std::string>{"pop", "title Closed"}));
            EXPECT_EQ(pages(target), before);
            reactive::dispose_scope(owner);
            widget_patches.clear();
        }
        EXPECT_EQ(fake->check(*structure), std::vector<std::string>{});
    });
}

TEST_F(NavSectionTest, EachCallOfTheBuilderCopiesTheSectionSharingItsContentAndRows) {
    run([&](auto& loop) {
        begin();
        const NavSection described = section(context);
        const NavContent builder = section_page_builder(described);
        core::BoxedPiece first = (*builder)();
        core::BoxedPiece second = (*builder)();
        ASSERT_TRUE(first && second);
        EXPECT_NE(first.get(), second.get());

        // With two owners, one page can be taken down while the other stays. Both copies hold the
        // same open signal, so the one write below opens both.
        const ScopeKey first_owner = reactive::create_child_scope();
        const ScopeKey second_owner = reactive::create_child_scope();
        reactive::with_owner(first_owner, [&] { return build(std::move(first)); });
        reactive::with_owner(second_owner, [&] { return build(std::move(second)); });
        EXPECT_EQ(content_seen.size(), 2u) << "one content builder, called by each build";

        described.open.set(true);
        loop.run_pending();
        EXPECT_EQ(detail_builds, 2) << "each page pushes its own, from the one rows cell";
        EXPECT_EQ(pages(nav), 2u) << "one pushed page per build";
        EXPECT_EQ(context.back_handlers->read()->size(), 2u);
        heard(nav);

        reactive::dispose_scope(first_owner);
        loop.run_pending();
        // Disposal sends only the pop. Closing through open, as in the test above, also sends the
        // title "Closed".
        EXPECT_EQ(heard(nav), std::vector<std::string>{"pop"}) << "the other page stays";
        EXPECT_EQ(context.back_handlers->read()->size(), 1u);
        // The signal is shared with the other page, so taking one page down must not write false
        // to it; that would close the second page as well.
        EXPECT_TRUE(described.open.get_untracked());
        reactive::dispose_scope(second_owner);
        // No loop run comes before this check: the handler is gone as soon as the scope is
        // disposed of.
        EXPECT_TRUE(context.back_handlers->read()->empty());
    });
}

}  // namespace
}  // namespace yat::pieces
