// The fake backend itself: its checker must see drift and calls on released
// views, or every tree test built on it would pass blind.
#include <gtest/gtest.h>

#include "yat/core/run/run.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree/native_props.hpp"

namespace yat::core {
namespace {

using testing::FakeBackend;
using testing::TreeFixture;

class FakeBackendTest : public TreeFixture {};

TEST_F(FakeBackendTest, CheckerSeesDriftAndReleasedViews) {
    run([&](auto&) {
        make_tree();
        NodeId root = tree->main_root();
        NodeId a = child(root, "a");
        NodeId b = child(root, "b");
        EXPECT_TRUE(problems().empty());

        // Swap the native order behind the tree's back.
        fake->remove_view(view_of(root), view_of(a));
        // The tree holds a then b. With a taken out and put back at index 1, the native side holds
        // b then a, which must be reported as a single problem; index 0 below restores the order
        // and the report goes away.
        fake->insert_view(view_of(root), view_of(a), 1);
        auto found = problems();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found[0].find("has native children"), std::string::npos) << found[0];
        fake->remove_view(view_of(root), view_of(a));
        fake->insert_view(view_of(root), view_of(a), 0);
        EXPECT_TRUE(problems().empty());

        tree->remove_node(b);
        // Removing the node does not release its view at once; the view waits in the pending list.
        // The test releases it by hand and then calls set_visible on it, so the one problem found
        // is about that call and not about the removal.
        auto stale = TreeInspector::pending_releases(*structure);
        ASSERT_EQ(stale.size(), 1u);
        fake->release_view(stale[0].second);
        fake->set_visible(stale[0].second, true);
        found = problems();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found[0].find("set_visible on released view"), std::string::npos) << found[0];

        // The bad call was made on purpose, so its record is cleared before the test ends.
        fake->forget_problems();
    });
}

TEST_F(FakeBackendTest, PlatformAnswers) {
    run([&](auto&) {
        make_tree();
        struct Case {
            Cap cap;
            std::uint32_t build;
            SupportLevel expected;
        };
        // WindowMaterial changes its answer between builds 22620 and 22621, so two rows pin both
        // sides of the limit. The cast row passes a bare number, which is answered with
        // Unsupported.
        const Case cases[] = {
            {Cap::Stepper, 22000, SupportLevel::Partial},
            {Cap::Lottie, 22000, SupportLevel::Unsupported},
            {Cap::SearchField, 22000, SupportLevel::Supported},
            {Cap::WindowMaterial, 22620, SupportLevel::Unsupported},
            {Cap::WindowMaterial, 22621, SupportLevel::Supported},
            {static_cast<Cap>(104), 22000, SupportLevel::Unsupported},
        };
        for (const auto& c : cases) {
            fake->os_build = c.build;
            EXPECT_EQ(fake->supports(c.cap), c.expected) << static_cast<int>(c.cap) << " at " << c.build;
        }
        EXPECT_EQ(fake->default_bytes(), std::vector<std::uint8_t>{0});
        EXPECT_GE(fake->main_root_view(), FakeBackend::handle_base) << "handles never pass for node ids";
        fake->answers.prefers_dark = [] { return true; };
        EXPECT_TRUE(tree->prefers_dark()) << "a scripted answer wins";

        EXPECT_EQ(backend_name(), "mock");
        set_backend_name("winui");
        EXPECT_EQ(backend_name(), "mock") << "the first name stays for the process";
    });
}

TEST_F(FakeBackendTest, TheUpdateObserverHearsPatchesTheFakeStillApplies) {
    run([&](auto&) {
        make_tree();
        const NodeId field = child(tree->main_root(), "yat.text_field");
        std::vector<std::string> heard;
        fake->update_observer = [&](NativeHandle view, std::string_view kind, const BoxedProps& patch) {
            EXPECT_EQ(view, view_of(field));
            // The patch is unpacked in two steps: the box must hold a TextFieldPatch, and that
            // variant must hold Enabled. Other updates go unrecorded, so the comparison below
            // covers only enabled changes.
            if (const auto* change = patch.get<TextFieldPatch>())
                if (const auto* enabled = std::get_if<text_field_patch::Enabled>(change))
                    heard.push_back(std::string(kind) + (enabled->enabled ? " enabled" : " disabled"));
        };
        tree->update_props(field, BoxedProps::make(TextFieldPatch(text_field_patch::Enabled{false})), false);
        EXPECT_EQ(heard, std::vector<std::string>{"yat.text_field disabled"});
        EXPECT_EQ(fake->view_at(view_of(field)).enabled, std::optional<bool>(false)) << "the fake applied it too";
    });
}

// A run's checks read where the caret is: the fake follows the tree's focus
// requests and the focus the user moves, and a toolbar takes it only on a search item.
TEST_F(FakeBackendTest, TheFocusFollowsRequestsAndFocusEvents) {
    using Focus = FakeBackend::Focus;
    run([&](auto&) {
        make_tree();
        const NodeId field = child(tree->main_root(), "yat.text_field");
        const NodeId search = child(tree->main_root(), "yat.search_field");
        EXPECT_EQ(fake->focused, std::nullopt);
        tree->focus(field, 0);
        EXPECT_EQ(fake->focused, (Focus{view_of(field), ""}));
        // A search field gets its focus through a property patch instead of tree->focus, and the
        // fake has to follow both routes.
        tree->update_props(search, BoxedProps::make(SearchFieldPatch(search_field_patch::Focus{})), false);
        EXPECT_EQ(fake->focused, (Focus{view_of(search), ""}));

        // Focus pairs a view handle with an item id. Plain views leave the id empty; a toolbar
        // item is named by the handle of its bar plus its own id.
        const NativeHandle bar = fake->main_root_view();
        spec::ToolbarItem button{.id = "b"};
        spec::ToolbarItem find{.id = "yat::search", .kind = {spec::ToolbarItemKind::SearchField{}}};
        fake->set_toolbar_items(bar, {{ToolbarChange::InsertItem{button, 0}}, {ToolbarChange::InsertItem{find, 1}}});
        fake->update_toolbar(bar, {"b", ToolbarUpdate::FocusItem{}});
        EXPECT_EQ(fake->focused, (Focus{view_of(search), ""})) << "a button takes no focus";
        fake->update_toolbar(bar, {"yat::search", ToolbarUpdate::FocusItem{}});
        EXPECT_EQ(fake->focused, (Focus{bar, "yat::search"}));

        // From here focus moves by events. A gain takes it over from whatever held it, here the
        // toolbar item, while a loss clears it only when it comes from the view that holds it:
        // search losing focus leaves field focused, field losing it leaves none.
        fake->emit(field, ev::FocusChanged{true});
        EXPECT_EQ(fake->focused, (Focus{view_of(field), ""}));
        fake->emit(search, ev::FocusChanged{false});
        EXPECT_EQ(fake->focused, (Focus{view_of(field), ""})) << "another view's loss moves nothing";
        fake->emit(field, ev::FocusChanged{false});
        EXPECT_EQ(fake->focused, std::nullopt);
    });
}

}  // namespace
}  // namespace yat::core
