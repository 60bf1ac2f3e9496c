// Queries, captures, windows and frames over the real tree and the fake backend;
// the core's fixed sequences on the tree and the conformance capture lists.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "core_state.hpp"
#include "yat/core/conformance/capture.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/frame/frames.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/tree_sequences.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::core {
namespace {

using testing::FakeBackend;
using testing::TreeFixture;

// Checks the core against a real node tree whose platform side is a scripted fake. Tests with a
// fixture put their body inside run, which hands them the event loop, and build the tree first
// where they need one. Queries travel from the tree to the fake, whose answers a test replaces
// with lambdas, and commands are read back from the arguments and counts the fake recorded. Frames
// travel the other way: a test fires a time into the fake, and the pending request carries it to
// the callbacks of a node. The two plain tests at the end of the frames part need neither loop nor
// tree.
class TreeQueriesTest : public TreeFixture {};

// Options not set here keep their defaults. The title is taken by value so that it can be moved
// into the result.
WindowOptions window_options(std::string title, double width, double height) {
    WindowOptions options;
    options.title = std::move(title);
    options.width = width;
    options.height = height;
    return options;
}

TEST_F(TreeQueriesTest, ParentsDisplayedStateAndCheckpoints) {
    run([&](auto&) {
        make_tree();
        const NodeId root = tree->main_root();
        EXPECT_EQ(tree->parent(root), std::nullopt) << "a window root has no parent";
        const NodeId outer = child(root, "yat.container");
        // The false sets this node apart from its neighbours: it adds nothing to the displayed
        // state summed up below, though it is still the parent of the label.
        const NodeId middle = child(outer, "yat.layout", false);
        const NodeId inner = child(middle, "yat.label");
        EXPECT_EQ(tree->parent(inner), middle);

        const NativeHandle outer_view = view_of(outer);
        // The fake answers by view, so each reporting node contributes a known amount. Bounds come
        // from the outer view alone, which forces the query to look past the inner node to find
        // them.
        fake->answers.displayed_properties = [&](NativeHandle view) {
            DisplayedState s;
            s.opacity = 0.5;
            s.translation = view == outer_view ? Point{5, 5} : Point{10, 0};
            s.background = view == outer_view ? "outer" : "inner";
            if (view == outer_view) s.bounds = Rect{1, 2, 3, 4};
            return s;
        };
        // Opacities multiply and translations add along the path to the root. The label, the
        // container and the window root report 0.5 each, giving 0.125, and their offsets (10, 0),
        // (5, 5) and (10, 0) add up to (25, 5).
        const auto shown = tree->displayed_state(inner);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->opacity, 0.25 * 0.5) << "the window root reports too";
        EXPECT_EQ(shown->translation, (Point{25, 5}));
        EXPECT_EQ(shown->background, "inner") << "the node's own background only";
        EXPECT_EQ(shown->bounds, (Rect{1, 2, 3, 4})) << "the nearest reported bounds";
        // Removing the container takes its descendants with it, so the ids held here go stale.
        // Queries on stale ids answer with nullopt or zero instead of failing.
        tree->remove_node(outer);
        EXPECT_EQ(tree->displayed_state(inner), std::nullopt);
        EXPECT_EQ(tree->child_count(outer), 0u);
        EXPECT_EQ(tree->kind(outer), std::nullopt);

        EXPECT_TRUE(tree->capture_checkpoint(std::nullopt));
        EXPECT_TRUE(tree->capture_checkpoint(root));
        // A second window is opened just to be destroyed, so that the error case does not disturb
        // the main root used afterwards.
        const auto window = tree->open_window(window_options("Second", 300, 200), 0);
        EXPECT_TRUE(tree->capture_checkpoint(window.root));
        tree->destroy_window_root(window.root);
        EXPECT_EQ(tree->capture_checkpoint(window.root), std::unexpected(std::string("window is gone")));

        // Both capture calls are served by this one answer, and its success bytes or error text
        // must reach the caller unchanged.
        fake->answers.capture_window = [] { return CaptureResult(std::vector<std::uint8_t>{0x89, 'P'}); };
        EXPECT_EQ(tree->capture_window(root), CaptureResult(std::vector<std::uint8_t>{0x89, 'P'}));
        fake->answers.capture_window = [] { return CaptureResult(std::unexpected(std::string("no window"))); };
        EXPECT_EQ(tree->capture_window_alt(root), CaptureResult(std::unexpected(std::string("no window"))));

        tree->set_system_back_enabled(true);
        tree->set_system_back_enabled(false);
        EXPECT_EQ(fake->args_of(BackendOp::set_system_back_enabled), (std::vector<std::string>{"true", "false"}));
    });
}

TEST_F(TreeQueriesTest, WindowsOpenKeepFailAndStayListed) {
    run([&](auto&) {
        make_tree();
        // The baseline is taken once for both cases. That works because the failed opening comes
        // first and leaves no node behind, whereas the kept one leaves its root in the tree.
        const std::size_t nodes = tree->all_nodes().size();
        struct Case {
            NativeWindowOpening::Kind native;
            OpenWindowOutcome::Kind outcome;
            std::size_t new_nodes;
        };
        for (auto [native, outcome, new_nodes] :
             {Case{NativeWindowOpening::Kind::Failed, OpenWindowOutcome::Kind::Failed, 0},
              Case{NativeWindowOpening::Kind::Kept, OpenWindowOutcome::Kind::Kept, 1}}) {
            // The kind is captured by copy because the answer is stored in the fake and called
            // later, from inside open_window.
            fake->answers.open_window = [native](const WindowOptions&, NodeId, bool) {
                return NativeWindowOpening{native, 0};
            };
            const auto answer = tree->open_window(window_options("W", 100, 100), 0);
            EXPECT_EQ(answer.kind, outcome);
            EXPECT_EQ(tree->all_nodes().size(), nodes + new_nodes);
            EXPECT_EQ(TreeInspector::window_roots(*as_tree(*tree)).size(), 1u) << "no entry";
        }
        // Clearing the override brings back the fake's own answer, under which the windows opened
        // below do get listed.
        fake->answers.open_window = nullptr;

        const NodeId main = tree->main_root();
        // The list and the tree part ways here: the root node is gone, yet its id stays as the
        // single entry. Code that walks the window roots can therefore meet an id the tree no
        // longer contains.
        tree->destroy_window_root(main);
        EXPECT_EQ(TreeInspector::window_roots(*as_tree(*tree)), std::vector<NodeId>{main}) << "a sole entry stays";
        EXPECT_FALSE(tree->contains(main));

        const auto second = tree->open_window(window_options("W", 100, 100), 0);
        const auto third = tree->open_window(window_options("W", 100, 100), 0);
        // The main entry is still counted, so two openings make three. Adding a root that is
        // already listed must not make a fourth.
        tree->add_window_root(second.root, 5, 5);
        EXPECT_EQ(TreeInspector::window_roots(*as_tree(*tree)).size(), 3u) << "listed once";
        // With other entries present, destroying a root does drop its entry, and the rest keep
        // their order.
        tree->destroy_window_root(second.root);
        EXPECT_EQ(TreeInspector::window_roots(*as_tree(*tree)), (std::vector<NodeId>{main, third.root}));

        // Earlier openings also recorded calls, so the log is emptied before the count. The root
        // must outlive the request, since close_window does not remove it from the tree.
        fake->clear_calls();
        tree->close_window(third.root);
        EXPECT_TRUE(tree->contains(third.root)) << "closing only asks the platform";
        EXPECT_EQ(fake->count(BackendOp::close_window), 1u);

        struct Progress {
            std::uint8_t state;
            double fraction;
            std::string sent;
        };
        // State 1 sends 0 whatever fraction it is given, here 0.7. States 2 and 4 pass the
        // fraction on as it is, even 1.4, so no clamping to 1 takes place at this level.
        for (const auto& p : {Progress{1, 0.7, "1, 0"}, Progress{2, 1.4, "2, 1.4"}, Progress{4, 0.25, "4, 0.25"}}) {
            fake->clear_calls();
            tree->set_taskbar_progress(p.state, p.fraction);
            EXPECT_EQ(fake->args_of(BackendOp::set_taskbar_progress), std::vector<std::string>{p.sent});
        }
    });
}

TEST_F(TreeQueriesTest, CoreSequencesOnTheTree) {
    run([&](auto& loop) {
        make_tree();
        const NodeId box = child(tree->main_root(), "yat.container");
        // Before a layout pass there is no geometry: the content bottom reads as zero and the
        // window size as absent. The relayout then makes the 800 by 600 size available.
        EXPECT_EQ(content_bottom(box), 0.0);
        EXPECT_EQ(main_window_size(), std::nullopt) << "before the first pass";
        relayout();
        EXPECT_EQ(main_window_size(), (Size{800, 600}));

        // Typing into a text field updates its props; into a plain node it posts the
        // synthesized text.
        const NodeId field = child(tree->main_root(), "yat.text_field");
        set_node_text(field, "typed");
        EXPECT_EQ(tree->automation_snapshot(field)->text, "typed");
        std::vector<std::string> heard;
        const NodeId plain = child(tree->main_root(), "yat.label");
        // Events of other types are ignored. Name and data are joined with a colon, so the
        // expected string is the event name yat:synthesized-text followed by the text hi.
        attach_event_handler(plain, [&](NodeId, NativeEvent event) {
            if (auto* custom = std::get_if<ev::Custom>(&event)) heard.push_back(custom->name + ":" + custom->data);
        });
        set_node_text(plain, "hi");
        // The event is posted, not delivered within set_node_text, so the loop has to run before
        // the list is checked.
        loop.run_pending();
        EXPECT_EQ(heard, std::vector<std::string>{"yat:synthesized-text:hi"});

        // Cover and search bodies as the backend receives them.
        std::vector<std::string> patches;
        // The patch arrives type-erased, and asking it for the wrong type yields null, which is
        // how the two bodies are told apart. In the recorded text, 0 means that an appearance was
        // present, not what its value was.
        fake->answers.update_native = [&](NativeHandle, std::string_view kind, const BoxedProps& patch,
                                          std::optional<Transition>) {
            if (const auto* cover = patch.get<CoverPatch>()) {
                if (const auto* show = std::get_if<cover_patch::Show>(cover))
                    patches.push_back(fmt::format("{} show {}", kind, show->appearance ? "0" : "none"));
                else if (std::holds_alternative<cover_patch::Hide>(*cover))
                    patches.push_back(fmt::format("{} hide", kind));
            } else if (patch.get<SearchFieldPatch>()) {
                patches.push_back(fmt::format("{} focus", kind));
            }
        };
        const NodeId cover = child(tree->main_root(), "yat.cover");
        // The first call passes an appearance and also runs the layout, which the dirty flag
        // confirms. The plain show that follows passes none, hence the two different show lines in
        // the expected list.
        show_cover_and_layout(cover, true);
        EXPECT_FALSE(TreeInspector::layout_dirty(*as_tree(*tree))) << "shown and laid out at once";
        show_cover(cover);
        dismiss_cover(cover);
        focus_search_node(child(tree->main_root(), "yat.split"));
        EXPECT_EQ(patches, (std::vector<std::string>{"yat.cover show 0", "yat.cover show none", "yat.cover hide",
                                                     "yat.split focus"}));

        // The probe needs the tree for itself. Called while with_tree already holds it, the probe
        // answers nullopt instead of waiting or entering twice.
        EXPECT_TRUE(probe_image_support());
        with_tree([&](TreeHost&) { EXPECT_EQ(probe_image_support(), std::nullopt) << "held: not available"; });
    });
}

TEST_F(TreeQueriesTest, FindByElementIdPrefersTheActiveWindow) {
    run([&](auto&) {
        make_tree();
        const NodeId in_main = child(tree->main_root(), "yat.label");
        const auto second = tree->open_window(window_options("Second", 300, 200), 0);
        const NodeId in_second = child(second.root, "yat.label");
        // Just one node carries this id, and it lies outside the main window. It must still be
        // found, so the search does not end at the window it prefers.
        tree->set_element_id(in_second, "only-second");
        EXPECT_EQ(tree->find_by_element_id("only-second"), in_second) << "no active window: the main window's scope";

        tree->set_element_id(in_main, "both");
        tree->set_element_id(in_second, "both");
        EXPECT_EQ(tree->find_by_element_id("both"), in_main);
        // The ids stay as they are and only this record is added. It makes the second window the
        // active one, which turns the answer from the main window's node to the other.
        add_window_record(second.root, reactive::root_scope(), std::nullopt, window_host::Native{}, false);
        EXPECT_EQ(tree->find_by_element_id("both"), in_second) << "the active window's match wins";
        EXPECT_EQ(tree->find_by_element_id("Both"), std::nullopt) << "byte for byte";
    });
}

// Measures to whatever it is given room for, and far more when unconstrained.
class Greedy final : public Layout {
public:
    // Echoing the proposal makes the resulting frame show exactly what limit the popover was
    // given. A dimension left unconstrained would stand out as 5000.
    Size measure(LayoutChildren&, std::span<const NodeId>, Proposal p) const override {
        return {p.width.value_or(5000), p.height.value_or(5000)};
    }
    void place(LayoutChildren&, std::span<const NodeId>, Rect) const override {}
};

TEST_F(TreeQueriesTest, PopoverSizesFollowTheirWindow) {
    run([&](auto&) {
        make_tree();
        // The platform has to accept the popover for show_popover to succeed, which the assertion
        // in the loop relies on.
        fake->answers.show_popover = [](NativeHandle, NativeHandle, double, double, std::uint64_t) { return true; };
        struct Case {
            double window_width, window_height, width, height;
        };
        // The expected size is the window less 24 in each direction, with the width capped at 320
        // and neither side below 1. So 300 by 200 gives 276 by 176, 1000 by 700 gives 320 by 676,
        // and 10 by 10 would be negative and becomes 1 by 1.
        for (auto c : {Case{300, 200, 276, 176}, Case{1000, 700, 320, 676}, Case{10, 10, 1, 1}}) {
            tree->set_main_window_size(c.window_width, c.window_height);
            const NodeId anchor = child(tree->main_root(), "yat.button");
            // The content is created without a parent; show_popover is what ties it to the anchor
            // and brings it into the layout.
            const NodeId content =
                tree->create_node("yat.container", PropsRef(), std::make_shared<Greedy>(), LayoutParams{}, true, false, ScopeKey{});
            ASSERT_TRUE(tree->show_popover(anchor, content));
            tree->layout_if_needed();
            EXPECT_EQ(tree->frame(content), (Rect{0, 0, c.width, c.height})) << c.window_width << " x " << c.window_height;
            // Anchor and content are made anew for each size. Removing the anchor and laying out
            // again keeps one case's popover from affecting the next.
            tree->remove_node(anchor);
            tree->layout_if_needed();
        }
    });
}

// ---- Frames ------------------------------------------------------------------------------

class FramesTest : public TreeFixture {
public:
    // Set by set_up_frames, so it names no node before that call.
    NodeId leaf;
    // One line for each recorder call, in the order the calls happened.
    std::vector<std::string> runs;

    void set_up_frames() {
        make_tree();
        leaf = child(tree->main_root(), "yat.canvas");
        // Requests from the frame code enter the tree through with_tree, and the tree passes them
        // to the backend. The backend's tick supplies one time, while the frame callback takes a
        // target time as well, so nullopt fills that place. The callback is moved along the way,
        // not copied.
        install_frame_requester(std::make_shared<const FrameRequester>([](NodeId node, FrameRequestCallback tick) {
            return with_tree([&](TreeHost& t) {
                return t.request_frame(node, [tick = std::move(tick)](double time) mutable { tick(std::nullopt, time); });
            });
        }));
    }
    // Builds a callback that logs the frame and returns true once it is finished. With a count of
    // 2 it returns false, then true; with 1 it is done after its first run. The countdown lives
    // inside the callback, hence the mutable lambda.
    NodeFrameCallback recorder(std::string name, int frames_until_done) {
        return [this, name, left = frames_until_done](const FrameInfo& info) mutable {
            // Nanoseconds are padded to nine digits so that the text reads as a decimal fraction:
            // a quarter of a second appears as 0.250000000.
            runs.push_back(fmt::format("{} {}.{:09} +{}.{:09}", name, info.timestamp.seconds, info.timestamp.nanoseconds,
                                       info.delta.seconds, info.delta.nanoseconds));
            return --left <= 0;
        };
    }
};

TEST_F(FramesTest, TicksRunCallbacksInIdOrderInOneBatchUntilTheyFinish) {
    run([&](auto& loop) {
        set_up_frames();
        auto counter = reactive::create_signal(0);
        int effect_runs = 0;
        reactive::create_effect([&] {
            (void)counter.get();
            ++effect_runs;
        });
        add_node_frame_callback(leaf, [&, inner = recorder("a", 2)](const FrameInfo& info) mutable {
            // Reading untracked avoids registering a dependency. Both callbacks write the signal,
            // so without batching the effect would run twice in one tick.
            counter.set(counter.get_untracked() + 1);
            return inner(info);
        });
        add_node_frame_callback(leaf, [&, inner = recorder("b", 1)](const FrameInfo& info) mutable {
            counter.set(counter.get_untracked() + 1);
            return inner(info);
        });
        EXPECT_EQ(fake->pending_frames(), 1u) << "one request per node";
        // Creating the effect already ran it once, and that run must not count towards the tick.
        effect_runs = 0;
        fake->fire_frames(1.0);
        EXPECT_EQ(effect_runs, 1) << "effects run once, after both callbacks";
        // The second callback finished in the first tick, so just the first one runs here, with a
        // delta of 1.25 - 1.0. It then finishes too, leaving no request for the tick at 2.0 to
        // serve.
        fake->fire_frames(1.25);
        fake->fire_frames(2.0);
        EXPECT_EQ(runs, (std::vector<std::string>{"a 1.000000000 +0.000000000", "b 1.000000000 +0.000000000",
                                                  "a 1.250000000 +0.250000000"}));
        EXPECT_EQ(fake->pending_frames(), 0u) << "the last finished callback ended the chain";
        loop.run_pending();
    });
}

TEST_F(FramesTest, StaleTokensBadTimesAndSuspension) {
    run([&](auto&) {
        set_up_frames();
        // A count of 100 keeps the callback unfinished throughout the test, so a missing request
        // can only come from the action being tested.
        add_node_frame_callback(leaf, recorder("a", 100));
        // Neither token belongs to the outstanding request. Such a tick must leave that request
        // alone as well as run nothing, or the chain would break or double.
        frame_tick(leaf, 0, std::nullopt, 1.0);
        frame_tick(leaf, 99, std::nullopt, 1.0);
        EXPECT_TRUE(runs.empty()) << "ticks of other requests run nothing";
        EXPECT_EQ(fake->pending_frames(), 1u) << "the newer request stays";

        // These times have no valid timestamp: not a number, negative, infinite, and 2^64 seconds,
        // which is just past the unsigned 64-bit range. The tick is skipped but a new request is
        // made.
        for (double bad : {std::nan(""), -1.0, double(INFINITY), 18446744073709551616.0}) {
            fake->fire_frames(bad);
            EXPECT_TRUE(runs.empty()) << bad;
            EXPECT_EQ(fake->pending_frames(), 1u) << "the chain goes on after " << bad;
        }
        // The first valid tick has delta zero, so the bad ones left no timestamp behind. Going
        // back from 3 to 2 is held at 3, which keeps timestamps from decreasing and the delta from
        // turning negative.
        fake->fire_frames(3.0);
        fake->fire_frames(2.0);
        EXPECT_EQ(runs, (std::vector<std::string>{"a 3.000000000 +0.000000000", "a 3.000000000 +0.000000000"}))
            << "an earlier time repeats the last timestamp";

        set_frames_suspended(true);
        EXPECT_EQ(fake->pending_frames(), 0u) << "suspending withdraws the request";
        set_frames_suspended(false);
        EXPECT_EQ(fake->pending_frames(), 1u);
        // Had the old timestamp survived the suspension, this delta would be 2 seconds. Dropping
        // it spares callbacks a jump covering the pause.
        fake->fire_frames(5.0);
        EXPECT_EQ(runs.back(), "a 5.000000000 +0.000000000") << "a restart begins at delta zero";

        forget_node_frames(leaf);
        EXPECT_EQ(fake->pending_frames(), 0u);
    });
}

TEST(FrameDurations, RoundToTheNearestNanosecondWithCarry) {
    struct Case {
        double seconds;
        std::optional<FrameDuration> duration;
    };
    // 0.9999999999 s is 999999999.9 ns, which rounds to a full second and carries; the 0.4 ns in
    // 2.0000000004 rounds away. The last two cases mark the upper edge: 2^64 does not fit, while
    // 2^64 - 2048, the next double below it, does.
    for (const auto& c : {Case{1.5, FrameDuration{1, 500'000'000}}, Case{0.9999999999, FrameDuration{1, 0}},
                          Case{2.0000000004, FrameDuration{2, 0}}, Case{0.0, FrameDuration{0, 0}},
                          Case{-0.5, std::nullopt}, Case{std::nan(""), std::nullopt}, Case{double(INFINITY), std::nullopt},
                          Case{18446744073709551616.0, std::nullopt},
                          Case{18446744073709549568.0, FrameDuration{18446744073709549568ull, 0}}})
        EXPECT_EQ(frame_duration(c.seconds), c.duration) << c.seconds;
}

TEST_F(FramesTest, RequestIdsStartAtOneAndCancelledOnesNeverFire) {
    run([&](auto&) {
        std::vector<std::string> fired;
        const auto first = register_frame_request([&](std::optional<double>, double t) { fired.push_back(fmt::format("1@{}", t)); });
        // A missing target would be logged as -1, so the expected text also proves that 2.5 was
        // passed through.
        const auto second = register_frame_request([&](std::optional<double> target, double t) {
            fired.push_back(fmt::format("2@{} for {}", t, target.value_or(-1)));
        });
        EXPECT_EQ(std::pair(first, second), std::pair(std::uint64_t{1}, std::uint64_t{2}));
        cancel_frame_request(first);
        fire_frame_request(first, std::nullopt, 1.0);
        fire_frame_request(second, 2.5, 2.0);
        // A request is used up when it fires. This repeat with the same id must add nothing to the
        // list.
        fire_frame_request(second, 2.5, 3.0);
        EXPECT_EQ(fired, std::vector<std::string>{"2@2 for 2.5"});
    });
}

TEST(FrameEntries, SelectedByNodeTakenInIdOrder) {
    const NodeId a{1, 1}, b{2, 1};
    FrameState state;
    // The generation doubles as a mark by which the checks below recognise an entry after it has
    // left the map.
    auto entry = [](NodeId node, bool active, std::uint64_t generation) {
        FrameCallbackEntry e;
        e.node = node;
        e.active = active;
        e.generation = generation;
        e.callback = std::make_shared<Guarded<NodeFrameCallback>>([](const FrameInfo&) { return false; });
        return e;
    };
    state.callbacks.emplace(1, entry(a, true, 4));
    state.callbacks.emplace(2, entry(b, true, 4));
    state.callbacks.emplace(3, entry(a, false, 4));
    state.callbacks.emplace(5, entry(a, true, 6));

    // Selection by node includes the inactive entry 3. The ids are sorted first so that the check
    // does not depend on the order in which they are returned.
    auto ids = frame_entries_for_node(state, a);
    std::ranges::sort(ids);
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 3, 5}));

    auto armed = armed_frame_entries(state, a);
    std::ranges::sort(armed, {}, &ArmedFrameEntry::id);
    ASSERT_EQ(armed.size(), 2u) << "inactive callbacks are not armed";
    EXPECT_EQ(std::pair(armed[1].id, armed[1].generation), std::pair(std::uint64_t{5}, std::uint64_t{6}));
    // Comparing the pointers shows that the armed entry refers to the same guarded callback as the
    // map, so state kept inside the callback carries over between ticks.
    EXPECT_EQ(armed[0].callback, state.callbacks.at(1).callback) << "shared, not copied";

    // Taking removes entries from the state. Id 5 comes first with generation 6, 9 is unknown, and
    // 1 follows with generation 4, which leaves entries 2 and 3 in the map.
    const auto taken = take_frame_entries(state, {5, 9, 1});
    ASSERT_EQ(taken.size(), 2u) << "an unknown id is skipped";
    EXPECT_EQ(std::pair(taken[0].generation, taken[1].generation), std::pair(std::uint64_t{6}, std::uint64_t{4}))
        << "in id-list order";
    EXPECT_EQ(state.callbacks.size(), 2u);
}

// ---- Conformance capture ------------------------------------------------------------------

TEST_F(TreeQueriesTest, CaptureListsAndRegisteredTests) {
    run([&](auto&) {
        make_tree();
        EXPECT_FALSE(capture_url("https://example.org/a")) << "capture off: the caller opens it";
        set_conformance_capture(true);
        // With capture on, the URL goes to the list. The item is accepted too but does not appear
        // among the opened URLs.
        open_url("https://example.org/b");
        EXPECT_TRUE(capture_item("item"));
        EXPECT_EQ(opened_urls(), std::vector<std::string>{"https://example.org/b"});
        set_conformance_capture(true);
        EXPECT_EQ(opened_urls(), std::vector<std::string>{}) << "turning it on again empties it";
        EXPECT_EQ(second_capture_snapshot(), std::vector<std::string>{});
        set_conformance_capture(false);
        EXPECT_FALSE(capture_url("x"));

        // Entries hold pointers to these descriptions, and the registrations are not undone here,
        // so the objects need static storage to outlive the test.
        static const ConformanceTestDescription a{"a"}, b{"b"};
        register_conformance_test({&a});
        register_conformance_test({&b});
        std::vector<ConformanceTestEntry> tests{{&b}};
        // Merging keeps what the list already holds and appends registered tests that are absent
        // from it, compared by description address. Starting from b, it adds a and does not repeat
        // b.
        merge_conformance_tests(tests);
        ASSERT_EQ(tests.size(), 2u);
        EXPECT_EQ(std::pair(tests[0].description, tests[1].description), std::pair(&b, &a));

        TestCaseState state;
        state.name = "case";
        set_test_case(state);
        EXPECT_EQ(current_test_case()->name, "case");
        // The current case is stored outside the test body, so it stays set until nullopt clears
        // it.
        set_test_case(std::nullopt);
        EXPECT_EQ(current_test_case(), std::nullopt);
    });
}

}  // namespace
}  // namespace yat::core
