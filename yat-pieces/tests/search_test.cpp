// The search field: typing writes the binding without echo, application writes
// reach the field once, submissions, enabling and prompts of the toolbar field,
// the sidebar field's placement and its scope and suggestions.
#include <gtest/gtest.h>

#include "widgets_fixture.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/pieces/leaves/button.hpp"
#include "yat/pieces/search/search_field.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {
namespace {

// A binding that records what is written to it.
class RecordingBinding final : public reactive::ValueBinding<std::string> {
public:
    explicit RecordingBinding(reactive::Signal<std::string> signal) : signal_(signal) {}
    std::string get() const override { return signal_.get(); }
    std::string get_untracked() const override { return signal_.get_untracked(); }
    bool set(std::string value) const override {
        writes.push_back(value);
        signal_.set(std::move(value));
        return true;
    }
    mutable std::vector<std::string> writes;

private:
    reactive::Signal<std::string> signal_;
};

class SearchTest : public testing::WidgetsTest {
public:
    void start_search() {
        start_widgets();
        query = reactive::create_signal(std::string());
        binding = std::make_shared<RecordingBinding>(query);
        cell = reactive::create_signal(std::shared_ptr<reactive::ValueBinding<std::string>>(binding));
    }
    std::optional<spec::ToolbarItem> search_item() {
        for (const auto& item : core::all_toolbar_items())
            if (item.id == search_item_id) return item;
        return std::nullopt;
    }
    void user(std::uint8_t kind, std::string text) {
        core::on_toolbar_item_event(search_item()->action, core::ToolbarEvent{kind, std::move(text)});
    }
    std::vector<std::string> texts_sent() const {
        std::vector<std::string> out;
        for (const auto& call : fake->toolbar_calls)
            if (call.update)
                if (const auto* set = std::get_if<spec::ToolbarUpdate::SetText>(&call.update->change))
                    out.push_back(set->text);
        return out;
    }
    std::string prompt_shown() {
        auto item = search_item();
        return item ? std::get<spec::ToolbarItemKind::SearchField>(item->kind.value).placeholder : "(none)";
    }
    reactive::Signal<std::string> query;
    std::shared_ptr<RecordingBinding> binding;
    reactive::BindingCell<std::string> cell;
};

TEST_F(SearchTest, TypingWritesTheBindingOncePerChangeAndIsNotEchoed) {
    run([&](auto& loop) {
        start_search();
        std::vector<std::string> submitted;
        SearchField field{.text = cell};
        field.on_submit = std::make_shared<const std::function<void(const std::string&)>>(
            [&](const std::string& text) { submitted.push_back(text); });
        install_search_field(std::move(field));
        ASSERT_TRUE(search_item());
        for (const char* typed : {"a", "ab", "abc"}) {
            user(core::ToolbarEvent::search_text_changed, typed);
            loop.run_pending();
        }
        EXPECT_EQ(binding->writes, (std::vector<std::string>{"a", "ab", "abc"}));
        EXPECT_TRUE(texts_sent().empty());

        user(core::ToolbarEvent::query_submitted, "abc");
        EXPECT_EQ(submitted, std::vector<std::string>{"abc"});
        EXPECT_EQ(binding->writes.size(), 3u);

        query.set("abc");  // what the field shows already
        loop.run_pending();
        EXPECT_TRUE(texts_sent().empty());
        query.set("");
        loop.run_pending();
        EXPECT_EQ(texts_sent(), std::vector<std::string>{""});
    });
}

TEST_F(SearchTest, ADisabledFieldLeavesTheBarAndComesBackWithTheCurrentTexts) {
    run([&](auto& loop) {
        start_search();
        auto enabled = reactive::create_signal(true);
        auto prompt = reactive::create_signal(std::string("Search"));
        SearchField field{.text = cell};
        field.enabled = computed([&] { return enabled.get(); });
        field.prompt = computed([&] { return prompt.get(); });
        install_search_field(std::move(field));
        EXPECT_EQ(prompt_shown(), "Search");
        enabled.set(false);
        loop.run_pending();
        EXPECT_FALSE(search_item());
        prompt.set("Find");  // not shown while disabled
        loop.run_pending();
        EXPECT_FALSE(search_item());
        query.set("milk");
        loop.run_pending();
        enabled.set(true);
        loop.run_pending();
        ASSERT_TRUE(search_item());
        EXPECT_EQ(prompt_shown(), "Find");
        EXPECT_EQ(std::get<spec::ToolbarItemKind::SearchField>(search_item()->kind.value).text, "milk");
        // The item that came back still reaches the handler.
        user(core::ToolbarEvent::search_text_changed, "milk2");
        EXPECT_EQ(binding->writes.back(), "milk2");
    });
}

TEST_F(SearchTest, ASearchablePieceAddsTheFieldOnceItIsBuilt) {
    run([&](auto&) {
        start_search();
        const NodeId node = core::build_decorated(
            core::PieceDescriptor(Button(TextSource(std::string("Go")))).searchable(SearchField{.text = cell}),
            tree->main_root());
        EXPECT_EQ(tree->kind(node), "yat.button");
        ASSERT_TRUE(search_item());
        EXPECT_EQ(search_item()->placement, 4);
    });
}

TEST_F(SearchTest, AStaticallyDisabledFieldDeclaresAnEmptyBar) {
    run([&](auto&) {
        start_search();
        SearchField field{.text = cell};
        field.enabled = FlagSource(false);
        install_search_field(std::move(field));
        EXPECT_FALSE(search_item());
    });
}

TEST_F(SearchTest, TheSidebarFieldsPlacementAsksOnlyWhatItNeeds) {
    run([&](auto&) {
        start_search();
        struct Row {
            SearchPlacement asked;
            bool toolbar;
            bool toolbar_search;
            SearchPlacement resolved;
            std::vector<core::Cap> questions;
        };
        using P = SearchPlacement;
        using core::Cap;
        const Row rows[] = {
            {P::Automatic, false, true, P::Inline, {Cap::Toolbar}},
            {P::Automatic, true, true, P::Toolbar, {Cap::Toolbar, Cap::ToolbarSearch}},
            {P::Automatic, true, false, P::Inline, {Cap::Toolbar, Cap::ToolbarSearch}},
            {P::Toolbar, false, false, P::Inline, {Cap::ToolbarSearch}},
            {P::Toolbar, false, true, P::Toolbar, {Cap::ToolbarSearch}},
            {P::Inline, true, true, P::Inline, {}},
        };
        for (const Row& row : rows) {
            std::vector<Cap> questions;
            recording->answers.supports = [&](Cap cap) {
                questions.push_back(cap);
                const bool yes = cap == Cap::Toolbar ? row.toolbar : row.toolbar_search;
                return yes ? core::SupportLevel::Supported : core::SupportLevel::Unsupported;
            };
            SidebarSearch search{.text = cell, .placement = row.asked};
            EXPECT_EQ(snapshot_sidebar_search(search).placement, row.resolved) << int(row.asked);
            EXPECT_EQ(questions, row.questions) << int(row.asked);
        }
    });
}

TEST_F(SearchTest, TheSidebarFieldSendsScopeAlsoInTheToolbarAndOnlyChangedSuggestions) {
    run([&](auto& loop) {
        start_search();
        recording->answers.supports = [](core::Cap) { return core::SupportLevel::Supported; };
        auto scope = reactive::create_signal(std::uint64_t{0});
        auto words = reactive::create_signal(std::vector<std::string>{"milk"});
        for (SearchPlacement placement : {SearchPlacement::Toolbar, SearchPlacement::Inline}) {
            SidebarSearch search{.text = cell, .placement = placement};
            search.scope = reactive::make_binding_cell(scope);
            search.suggestions = std::make_shared<const std::function<std::vector<std::string>(const std::string&)>>(
                [&](const std::string&) { return words.get(); });
            const NodeId split = tree->main_root();
            widget_patches.clear();
            const ScopeKey field_scope = reactive::create_child_scope();
            reactive::with_owner(field_scope, [&] {
                install_sidebar_search(search, split, core::toolbar_scope_host(), snapshot_sidebar_search(search));
            });
            scope.set(scope.get_untracked() + 1);
            words.set({"milk"});
            loop.run_pending();
            const auto patches = sent<core::SearchFieldPatch>(split);
            ASSERT_EQ(patches.size(), 1u) << int(placement);
            EXPECT_EQ(std::get<core::search_field_patch::Scope>(patches[0]).scope, scope.get_untracked());
            if (placement == SearchPlacement::Inline) {
                words.set({"milk", "mint"});
                loop.run_pending();
                query.set("mi");
                loop.run_pending();
                const auto after = sent<core::SearchFieldPatch>(split);
                ASSERT_EQ(after.size(), 3u);
                EXPECT_EQ(std::get<core::search_field_patch::Suggestions>(after[1]).suggestions,
                          (std::vector<std::string>{"milk", "mint"}));
                EXPECT_EQ(std::get<core::search_field_patch::Text>(after[2]).text, "mi");
            }
            reactive::dispose_scope(field_scope);
        }
    });
}

}  // namespace
}  // namespace yat::pieces
