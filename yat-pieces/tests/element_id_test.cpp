// Element ids on decorated pieces, keyed ids that follow a key, and boxed content
// regions.
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "yat/core/piece/descriptor.hpp"
#include "yat/pieces/containers/stack.hpp"
#include "yat/pieces/element_ids.hpp"
#include "yat/pieces/structure/child_region.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/testing/log_capture.hpp"
#include "sized_piece.hpp"

namespace yat::pieces {
namespace {

using testing::LayoutTreeTest;
using testing::Sized;

// Checks which node an element id lands on, how often a bound id is written, and when a content
// region builds and frees its parts. The fixture logs an id write and passes it on to the real
// tree, so a test can compare the number of writes with the id that the node ends up with. Keyed
// ids join this declaration's name and the key with a colon. Signals are set first and take effect
// when the loop runs its pending work.
constexpr core::ElementIdDecl sidebar{"sidebar", "yat-pieces", "0", "", 0, true};

class ElementIdTest : public LayoutTreeTest {
public:
    void start_ids() {
        start_layouts();
        recording->answers.set_element_id = [this](NodeId node, std::string id) {
            // The text is copied into the log before the next line moves it away; the other order
            // would log a moved-from string.
            ids.emplace_back(node, id);
            real->set_element_id(node, std::move(id));
        };
    }
    // Node and text in the order of writing, including a write that would repeat the current id.
    std::vector<std::pair<NodeId, std::string>> ids;
};

TEST_F(ElementIdTest, AnIdLandsOnTheInnerNodeOrItsLivePair) {
    run([&](auto&) {
        start_ids();
        // The padding comes after the id and adds an outer node, so the id belongs to the child
        // and not to the node that mount returns.
        const NodeId outer = mount(
            core::decorate(Sized{10, 10}).element_id(core::ElementId{"title"}).padding_all(4));
        const NodeId inner = children_of(outer)[0];
        EXPECT_EQ(tree->node_element_id(inner), "title");
        EXPECT_EQ(tree->node_element_id(outer), std::nullopt);

        const NodeId pair = VStack().build(tree->main_root());
        // With a pair answered for the node, the id goes to the pair alone and the mounted node
        // stays without one.
        recording->answers.paired_node = [&](NodeId) { return pair; };
        const NodeId paired = mount(core::decorate(Sized{1, 1}).element_id(core::ElementId{"p"}));
        EXPECT_EQ(tree->node_element_id(pair), "p");
        EXPECT_EQ(tree->node_element_id(paired), std::nullopt);
    });
}

TEST_F(ElementIdTest, AKeyedIdIsEscapedSetOncePerTextAndEndsQuietlyWithItsSignal) {
    run([&](auto& loop) {
        start_ids();
        // The signal gets a scope of its own, so it can be disposed while the node and its bound
        // id live on.
        const ScopeKey view = reactive::create_child_scope();
        auto key = reactive::with_owner(view, [] { return reactive::create_signal(std::string("inbox")); });
        const NodeId node = mount(core::decorate(Sized{1, 1}).bound_element_id(sidebar, key));
        key.set("inbox");
        loop.run_pending();
        // A space becomes %20, the slash %2F, and the two UTF-8 bytes of the last letter are
        // escaped one by one as %C3%A4.
        key.set("a b/\xC3\xA4");
        loop.run_pending();
        std::vector<std::string> texts;
        for (const auto& [target, id] : ids) {
            EXPECT_EQ(target, node);
            texts.push_back(id);
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"sidebar:inbox", "sidebar:a%20b%2F%C3%A4"}));
        yat::testing::LogCapture log;
        // This leaves the effect waiting to run. The scope is disposed before the loop gets to it,
        // so the effect meets a dead signal and must keep the old id without logging a failure.
        key.set("next");
        reactive::dispose_scope(view);  // the signal goes before the effect runs again
        loop.run_pending();
        EXPECT_EQ(log.count("disposed"), 0u) << "no failure to contain";
        EXPECT_EQ(tree->node_element_id(node), "sidebar:a%20b%2F%C3%A4");
    });
}

TEST_F(ElementIdTest, AnOptionalKeyLeavesTheIdWhileItAnswersNone) {
    run([&](auto& loop) {
        start_ids();
        auto selection = reactive::create_signal(std::optional<std::string>("inbox"));
        const NodeId node = core::build_decorated(
            core::decorate(Sized{1, 1})
                .bound_element_id(sidebar, core::bound<std::optional<std::string>>([&] { return selection.get(); })),
            tree->main_root());
        selection.set(std::nullopt);  // not a text: nothing
        loop.run_pending();
        // The comparison is with the id set last, not with the last answer, which was none. Coming
        // back to "inbox" therefore writes nothing.
        selection.set(std::string("inbox"));  // the id set last: nothing either
        loop.run_pending();
        selection.set(std::string("today"));
        loop.run_pending();
        // Of the answers inbox, none, inbox and today, only the first and the last are written.
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_EQ(ids[0].second, "sidebar:inbox");
        EXPECT_EQ(ids[1].second, "sidebar:today");
        EXPECT_EQ(tree->node_element_id(node), "sidebar:today");
    });
}

struct RegionRow {
    std::string name;
};

TEST_F(ElementIdTest, AContentRegionShowsItsBuildersPieceAndReleasesBothClosuresUnbuilt) {
    run([&](auto& loop) {
        start_ids();
        auto shown = reactive::create_signal(true);
        int built = 0;
        // Takes the row, an optional callback, the test and the builder. The two closures receive
        // the same kind of record, here with an empty callback.
        auto region = content_region(
            RegionRow{"inbox"}, std::optional<std::function<void()>>(),
            [&](const RegionContent<RegionRow, std::function<void()>>& record) {
                EXPECT_FALSE(record.callback.has_value());
                return shown.get();
            },
            [&](const RegionContent<RegionRow, std::function<void()>>& record) {
                ++built;
                EXPECT_EQ(record.content.name, "inbox");
                return core::box_piece(core::decorate(Sized{10, 10}));
            });
        const NodeId node = build(std::move(region));
        EXPECT_EQ(tree->kind(node), "yat.layout");
        EXPECT_EQ(children_of(node).size(), 1u);
        // The test answers true again, so the child already built stays.
        shown.set(true);
        loop.run_pending();
        EXPECT_EQ(built, 1) << "rebuilt only when the test flips";
        shown.set(false);
        loop.run_pending();
        // The child goes when the test turns false, while the region's own node remains.
        EXPECT_EQ(children_of(node).size(), 0u);

        auto callback = std::make_shared<int>(0);
        // A weak pointer sees the release without keeping the object alive.
        std::weak_ptr<int> probe = callback;
        auto test_probe = std::make_shared<int>(0);
        std::weak_ptr<int> test_alive = test_probe;
        {
            // Both shared pointers are moved in, so the region is their only owner; a copy kept
            // outside would hold the probes alive. The enclosing block ends the region's life
            // before anything builds it, and that alone must free the callback and the test
            // closure.
            auto unbuilt = content_region(
                RegionRow{"x"}, std::optional<std::shared_ptr<int>>(std::move(callback)),
                [test_probe = std::move(test_probe)](const auto&) { return true; },
                [](const auto&) { return core::box_piece(core::decorate(Sized{1, 1})); });
        }
        EXPECT_TRUE(probe.expired()) << "the record and its callback";
        EXPECT_TRUE(test_alive.expired()) << "the test closure";
    });
}

}  // namespace
}  // namespace yat::pieces
