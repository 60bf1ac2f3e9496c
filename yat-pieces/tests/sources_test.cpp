// Value sources and bindings over the real tree: fixed and computed sources, seeded
// and unseeded first runs, compare-before-write, localized texts following the
// locale, disposed owners, fraction clamping, tracked and untracked reads, links,
// and the tree-call order of a binding's write.
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "pieces_fixture.hpp"
#include "yat/core/deferred/deferred.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/sources/bindings.hpp"
#include "yat/pieces/structure/switch.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/testing/env_guard.hpp"

namespace yat::pieces {
namespace {

using testing::PiecesTest;
using Texts = std::vector<std::string>;

class SourcesTest : public PiecesTest {};

NodeId plain_node(NodeId parent) {
    return core::append_native_child(parent, "yat.progress", core::PropsRef(), core::LayoutParams{});
}

TEST_F(SourcesTest, FixedTextsBindNothingAndComputedOnesWriteOnlyChanges) {
    run([&](auto& loop) {
        start();
        auto word = reactive::create_signal(std::string("one"));
        std::vector<std::string> written;
        const TextWriter writer = [&](NodeId, const std::string& text) { written.push_back(text); };
        const NodeId node = plain_node(tree->main_root());

        bind_text_to_node(TextSource("fixed"), node, writer);
        int runs = 0;
        bind_text_to_node(computed([&] {
                              ++runs;
                              return word.get();
                          }),
                          node, writer);
        EXPECT_EQ(runs, 2) << "once to seed, once for the effect's first run";
        EXPECT_TRUE(written.empty()) << "the seeded first run writes nothing";

        word.set("one");  // a write always notifies; the text is the same
        loop.run_pending();
        EXPECT_EQ(runs, 3);
        EXPECT_TRUE(written.empty());
        word.set("two");
        loop.run_pending();
        EXPECT_EQ(written, std::vector<std::string>{"two"});
    });
}

TEST_F(SourcesTest, ABindingOfARemovedNodeStillRecordsWhatItWrote) {
    run([&](auto& loop) {
        start();
        auto word = reactive::create_signal(std::string("a"));
        const NodeId node = build(std::make_unique<Label>(computed([&] { return word.get(); })));
        core::with_tree([&](core::TreeHost& t) { t.remove_node(node); });
        word.set("b");
        loop.run_pending();
        word.set("b");
        loop.run_pending();
        EXPECT_EQ(patches_of<core::LabelPatch>(node).size(), 1u) << "the second run compared with the recorded text";
    });
}

TEST_F(SourcesTest, SeededBindingsWriteOnlyAChangeMadeAfterTheSeedUnseededOnesWriteAtOnce) {
    run([&](auto&) {
        start();
        auto value = reactive::create_signal(1);
        std::vector<int> seeded, changed_after_seed, unseeded;
        bind_value_seeded(1, [&] { return value.get(); }, [&](int v) { seeded.push_back(v); });
        bind_value_seeded(0, [&] { return value.get(); }, [&](int v) { changed_after_seed.push_back(v); });
        bind_value([&] { return value.get(); }, [&](int v) { unseeded.push_back(v); });
        EXPECT_TRUE(seeded.empty());
        EXPECT_EQ(changed_after_seed, std::vector<int>{1});
        EXPECT_EQ(unseeded, std::vector<int>{1}) << "written although it equals the node's props";
    });
}

TEST_F(SourcesTest, ReadSubscribesTheRunningEffectAndReadUntrackedDoesNot) {
    run([&](auto& loop) {
        start();
        auto a = reactive::create_signal(0);
        auto b = reactive::create_signal(0);
        const ValueSource<int> tracked = computed([&] { return a.get(); });
        const ValueSource<int> untracked = computed([&] { return b.get(); });
        int runs = 0;
        reactive::create_effect([&] {
            ++runs;
            (void)read(tracked);
            (void)read_untracked(untracked);
        });
        b.set(1);
        loop.run_pending();
        EXPECT_EQ(runs, 1);
        a.set(1);
        loop.run_pending();
        EXPECT_EQ(runs, 2);
    });
}

TEST_F(SourcesTest, FractionsAreClampedBeforeTheComparison) {
    struct Case {
        double in;
        double out;
    };
    const Case cases[] = {{1.7, 1.0},  {-0.2, 0.0}, {0.25, 0.25}, {std::nan(""), 0.0},
                          {std::numeric_limits<double>::infinity(), 1.0}, {-std::numeric_limits<double>::infinity(), 0.0}};
    for (const Case& c : cases) EXPECT_EQ(clamp_fraction(c.in), c.out) << c.in;

    run([&](auto& loop) {
        start();
        auto value = reactive::create_signal(0.5);
        const NodeId node = plain_node(tree->main_root());
        bind_fraction_to_node(computed([&] { return value.get(); }), node);
        bind_fraction_to_node(FractionSource(0.3), node);
        value.set(1.7);
        loop.run_pending();
        value.set(2.0);  // clamps to the value written last
        loop.run_pending();
        value.set(-0.2);
        loop.run_pending();
        std::vector<double> written;
        for (const auto& patch : patches_of<core::ProgressPatch>(node))
            written.push_back(std::get<core::progress_patch::Value>(patch).value);
        EXPECT_EQ(written, (std::vector<double>{1.0, 0.0}));
    });
}

TEST_F(SourcesTest, FlagBindingsApplyOnceThenOnlyChanges) {
    run([&](auto& loop) {
        start();
        const NodeId node = plain_node(tree->main_root());
        auto on = reactive::create_signal(true);
        std::vector<std::string> applied;
        auto writer = [&](const char* name) {
            return [&applied, name](NodeId, bool flag) { applied.push_back(fmt::format("{} {}", name, flag)); };
        };
        bind_flag_to_node(FlagSource(false), node, writer("fixed"));
        bind_flag_to_node(computed([] { return true; }), node, writer("constant closure"));
        bind_flag_to_node(computed([=] { return on.get(); }), node, writer("toggle"));
        bind_flag_to_node(computed([=] { return on.get(); }), node, writer("seeded"), true);
        EXPECT_EQ(applied, (Texts{"constant closure true", "toggle true"})) << "unseeded bindings apply at creation";

        on.set(true);  // notifies, unchanged
        loop.run_pending();
        EXPECT_EQ(applied.size(), 2u);
        on.set(false);
        loop.run_pending();
        EXPECT_EQ(applied, (Texts{"constant closure true", "toggle true", "toggle false", "seeded false"}));
    });
}

class SelectionRequests : public SourcesTest {
public:
    std::vector<std::pair<std::uint64_t, std::uint64_t>> selections(NodeId field) const {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
        for (const auto& patch : patches_of<core::TextFieldPatch>(field))
            if (const auto* s = std::get_if<core::text_field_patch::Selection>(&patch)) out.emplace_back(s->start, s->end);
        return out;
    }
};

TEST_F(SelectionRequests, RangesAreClampedToTheTextAndOrdered) {
    run([&](auto& loop) {
        start();
        struct Case {
            std::uint64_t start, end;
            const char* text;
            std::pair<std::uint64_t, std::uint64_t> expected;
        };
        const std::vector<Case> cases = {
            {9, 2, "hello", {2, 5}},
            {1, 3, "hello", {1, 3}},
            {0, 99, "héllo", {0, 5}},  // characters, not bytes
            {4, 4, "", {0, 0}},
        };
        for (const Case& c : cases) {
            const NodeId field = plain_node(tree->main_root());
            auto request = reactive::create_trigger();
            bind_selection_request({request, [&] { return std::pair{c.start, c.end}; }, [&] { return std::string(c.text); }},
                                   field);
            request.notify();
            loop.run_pending();
            EXPECT_EQ(selections(field), (std::vector{c.expected})) << c.start << ".." << c.end << " of " << c.text;
        }
    });
}

TEST_F(SelectionRequests, SeveralNotificationsGiveOneSelectionATurnLater) {
    run([&](auto& loop) {
        start();
        const NodeId field = plain_node(tree->main_root());
        auto request = reactive::create_trigger();
        auto text = reactive::create_signal(std::string("abc"));
        request.notify();  // pending before the field is built: not acted on
        loop.run_pending();
        const ScopeKey owner = reactive::create_child_scope();
        reactive::with_owner(owner, [&] {
            bind_selection_request({request, [] { return std::pair<std::uint64_t, std::uint64_t>{0, 10}; },
                                    [=] { return text.get(); }},
                                   field);
        });
        loop.run_pending();
        EXPECT_TRUE(selections(field).empty());

        // From a handler, as a field's owner asks: the text it sets in the same turn counts.
        core::attach_event_handler(field, [=](NodeId, core::NativeEvent) {
            request.notify();
            text.set("abcdef");
            request.notify();
        });
        core::post_event(field, core::ev::Pressed{});
        EXPECT_TRUE(selections(field).empty()) << "nothing in the notifying turn";
        loop.run_pending();
        EXPECT_EQ(selections(field), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 6}}));

        reactive::dispose_scope(owner);
        request.notify();
        loop.run_pending();
        EXPECT_EQ(selections(field).size(), 1u) << "a disposed field selects nothing";
    });
}

constexpr localization::CatalogLocale greeting_texts[] = {
    {"en", "greeting = Hello\n"}, {"fr", "greeting = Bonjour\n"}, {"es", "greeting = Hello\n"}};
constexpr localization::Catalog greeting_catalog{"yat_pieces_sources_test", "en", greeting_texts};

TEST_F(SourcesTest, ALocalizedLabelFollowsTheLocaleWithoutARebuild) {
    yat::testing::EnvGuard locale_env{"YAT_LOCALE", std::nullopt};
    run([&](auto& loop) {
        start();
        localization::set_locale("en");
        const NodeId node =
            build(std::make_unique<Label>(localized(localization::LocalizedText::in_catalog(greeting_catalog, "greeting"))));
        EXPECT_EQ(label_props.at(node.bits()).text, "Hello");
        localization::set_locale("es");  // the same text: no patch
        loop.run_pending();
        EXPECT_TRUE(patches_of<core::LabelPatch>(node).empty());
        localization::set_locale("fr");
        loop.run_pending();
        const auto sent = patches_of<core::LabelPatch>(node);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(std::get<core::label_patch::Text>(sent[0]).text, "Bonjour");
        EXPECT_EQ(label_props.size(), 1u) << "no second label was built";
    });
}

TEST_F(SourcesTest, ADisposedScopeSilencesBindingsAndHandlers) {
    run([&](auto& loop) {
        start();
        auto word = reactive::create_signal(std::string("a"));
        int closure_runs = 0;
        std::vector<std::string> followed;
        const ScopeKey view = reactive::create_child_scope();
        const NodeId node = reactive::with_owner(view, [&] {
            Label label(computed([&] {
                ++closure_runs;
                return word.get();
            }));
            label.on_link = std::make_shared<const std::function<void(const std::string&)>>(
                [&](const std::string& url) { followed.push_back(url); });
            return build(std::make_unique<Label>(std::move(label)));
        });
        fake->emit(node, core::ev::LinkActivated{"https://a"});
        loop.run_pending();
        EXPECT_EQ(followed, std::vector<std::string>{"https://a"});

        reactive::dispose_scope(view);
        const int runs_before = closure_runs;
        word.set("b");
        fake->emit(node, core::ev::LinkActivated{"https://b"});
        loop.run_pending();
        EXPECT_EQ(closure_runs, runs_before);
        EXPECT_TRUE(patches_of<core::LabelPatch>(node).empty());
        EXPECT_EQ(followed, std::vector<std::string>{"https://a"});
    });
}

TEST_F(SourcesTest, LinksToARouteNavigateAndOthersOpen) {
    run([&](auto&) {
        start();
        open_link("#r");
        open_link("https://example.org/#r");
        open_link("#");
        EXPECT_EQ(navigated, (std::vector<std::string>{"r", ""}));
        EXPECT_EQ(fake->opened_urls, std::vector<std::string>{"https://example.org/#r"});
    });
}

// A binding's write queues an event: it is dispatched inside the write's access,
// before the binding records the value, and what the handler reads does not
// subscribe the binding.
TEST_F(SourcesTest, AnEventQueuedByABindingsWriteIsDispatchedBeforeTheValueIsRecorded) {
    run([&](auto& loop) {
        start();
        auto source = reactive::create_signal(1);
        auto other = reactive::create_signal(0);
        std::vector<std::string> order;
        const NodeId node = plain_node(tree->main_root());
        core::attach_event_handler(node, [&](NodeId, core::NativeEvent) {
            (void)other.get();
            order.push_back("handler");
        });
        int source_runs = 0;
        bind_value(
            [&] {
                ++source_runs;
                return source.get();
            },
            [&](int) {
                fake->during_next(core::BackendOp::update_native,
                                  [&] { fake->emit(node, core::ev::Tap{}); });
                core::with_tree([&](core::TreeHost& t) {
                    t.update_props(node, core::BoxedProps::make(core::ProgressPatch(core::progress_patch::Value{0.5})),
                                   false);
                    order.push_back("write");
                });
                order.push_back("written");
            });
        EXPECT_EQ(order, (std::vector<std::string>{"write", "handler", "written"}));
        other.set(1);
        loop.run_pending();
        EXPECT_EQ(source_runs, 1) << "the handler's read subscribed the writer";
    });
}

TEST_F(SourcesTest, ClearingANodeRemovesItsChildrenOneAccessAndFlushAtATime) {
    run([&](auto&) {
        start();
        const NodeId parent = core::append_layout_child(tree->main_root(), nullptr, core::LayoutParams{}, false);
        for (int i = 0; i < 3; ++i) plain_node(parent);
        std::vector<std::string> order;
        recording->before(core::TreeOp::remove_node, [&] {
            order.push_back("remove");
            core::defer_callback([&] { order.push_back("flush"); });
        });
        detail::clear_switch_node(parent);
        EXPECT_EQ(order, (std::vector<std::string>{"remove", "flush", "remove", "flush", "remove", "flush"}));
        EXPECT_EQ(tree->child_count(parent), 0u);

        // A node that no longer exists counts no children: nothing is removed.
        core::with_tree([&](core::TreeHost& t) { t.remove_node(parent); });
        order.clear();
        recording->clear_calls();
        detail::clear_switch_node(parent);
        EXPECT_TRUE(order.empty());
        EXPECT_EQ(recording->ops(), std::vector<core::TreeOp>{core::TreeOp::child_count});
    });
}

TEST_F(SourcesTest, WithoutATreeTheFirstNodeOperationFails) {
    run([&](auto&) {
        try {
            Label(TextSource("x")).build(NodeId{1, 1});
            ADD_FAILURE() << "built without a tree";
        } catch (const Panic& failure) {
            EXPECT_STREQ(failure.what(), "yat: no tree installed on this thread");
        }
    });
}

}  // namespace
}  // namespace yat::pieces
