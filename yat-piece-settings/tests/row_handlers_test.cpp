// The row handlers on real nodes: page-stack pushes, actions, links with their
// confirmation and the copy button.
#include "yat/piece_settings/row_handlers.hpp"

#include <gtest/gtest.h>

#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/platform/clipboard.hpp"
#include "yat/reactive/inspect.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::piece_settings {
namespace {

using core::testing::TreeFixture;

// Attaches a handler to a bare stack node and emits events at it, so the handlers are tested
// without the row that would carry them. Effects are checked after the loop has drained, on the
// signal, a counter, the fake's opened URLs or the clipboard.
class RowHandlersTest : public TreeFixture {
public:
    // A node that hears `handler`.
    NodeId row_with(core::HandlerBody handler) {
        const NodeId node = child(tree->main_root(), "yat.stack");
        core::attach_event_handler(node, std::move(handler));
        return node;
    }
    void tap(NodeId node) { fake->emit(node, core::ev::Tap{}); }
};

// The about page is pushed as nullopt and a group as its id, oldest first.
YAT_LOOP_TEST(RowHandlersTest, AboutAndGroupRowsPushOntoThePageStack) {
    self.make_tree();
    const auto stack = reactive::create_signal(PageStack{});
    const NodeId about = self.row_with(about_row_handler(stack));
    const NodeId group = self.row_with(group_row_handler(stack, "general"));
    self.tap(about);
    // A second tap pushes a second entry: equal pages are not merged.
    self.tap(about);
    self.tap(group);
    // A double tap pushes nothing, so "general" is expected once.
    self.fake->emit(group, core::ev::DoubleTap{});
    loop.run_pending();
    EXPECT_EQ(stack.get_untracked(), (PageStack{std::nullopt, std::nullopt, "general"}));

    // A stack disposed under the handler: the push records its site and nothing else.
    const auto page_scope = reactive::create_child_scope();
    // Created under `page_scope`, so the signal goes with it, while the row below is built outside
    // and keeps its handler.
    const auto gone = reactive::with_owner(page_scope, [] { return reactive::create_signal(PageStack{}); });
    const NodeId stale = self.row_with(about_row_handler(gone));
    reactive::dispose_scope(page_scope);
    // The counter belongs to the whole runtime, so only its difference counts.
    const auto before = reactive::inspect::runtime().disposed_writes;
    self.tap(stale);
    loop.run_pending();
    EXPECT_EQ(reactive::inspect::runtime().disposed_writes, before + 1);
}

YAT_LOOP_TEST(RowHandlersTest, ActionRunsOnATapOnly) {
    self.make_tree();
    int runs = 0;
    const NodeId node =
        self.row_with(action_row_handler(std::make_shared<const std::function<void()>>([&] { ++runs; })));
    // Sent first and expected to do nothing; the single run comes from the tap.
    self.fake->emit(node, core::ev::LongPress{});
    self.tap(node);
    loop.run_pending();
    EXPECT_EQ(runs, 1);
}

YAT_LOOP_TEST(RowHandlersTest, LinksOpenWhenEnabledAndConfirmed) {
    self.make_tree();
    auto answer = [](bool value) {
        return std::make_shared<const std::function<bool()>>([value] { return value; });
    };
    struct Case {
        const char* name;
        std::optional<BoolSource> enabled;
        std::optional<kind::LinkConfirmation> confirmation;
        bool opens;
    };
    // A callback decides alone: the flag beside it is set to the opposite answer to show that it
    // is ignored. The flag counts only when the callback is null, and a missing enabled source
    // means enabled.
    const std::vector<Case> cases = {
        {"plain", std::nullopt, std::nullopt, true},
        {"disabled", BoolSource(false), std::nullopt, false},
        {"enabled", BoolSource(true), std::nullopt, true},
        {"callback says no", std::nullopt, kind::LinkConfirmation{answer(false), true}, false},
        {"callback says yes", std::nullopt, kind::LinkConfirmation{answer(true), false}, true},
        {"no callback, open flag off", std::nullopt, kind::LinkConfirmation{nullptr, false}, false},
        {"no callback, open flag on", std::nullopt, kind::LinkConfirmation{nullptr, true}, true},
    };
    for (const auto& c : cases) {
        self.fake->opened_urls.clear();
        // Each case taps a new node, so rows left from earlier cases stay quiet. The whole list is
        // compared, so opening the link twice would fail too.
        self.tap(self.row_with(link_row_handler("https://example.org/a", c.enabled, c.confirmation)));
        loop.run_pending();
        EXPECT_EQ(self.fake->opened_urls,
                  c.opens ? std::vector<std::string>{"https://example.org/a"} : std::vector<std::string>{})
            << c.name;
    }
}

YAT_LOOP_TEST(RowHandlersTest, CopyPutsTheCurrentTextOnTheClipboard) {
    self.make_tree();
    const auto text = reactive::create_signal(std::string("old"));
    const NodeId node = self.row_with(copy_row_handler(pieces::computed([text] { return text.get(); })));
    // Changed after the handler was made and before the tap, so the handler must read the text
    // when tapped and not keep "old".
    text.set("Hé");
    self.tap(node);
    loop.run_pending();
    // CF_UNICODETEXT is little-endian UTF-16 with a terminator: H is 48 00, é is E9 00, then 00
    // 00, six bytes in all.
    EXPECT_EQ(platform::clipboard_block(CF_UNICODETEXT),
              (std::vector<std::uint8_t>{'H', 0, 0xE9, 0, 0, 0}));
}

}  // namespace
}  // namespace yat::piece_settings
