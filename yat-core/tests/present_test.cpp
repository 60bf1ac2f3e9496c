/*
 * Follows a presentation from the co_await that asks for it to the answer that resumes the task.
 * Scripted dialogs queue until respond names their id, while native ones go to the recording tree
 * host and are answered by respond, by a delivered answer or by a posted event. On every route the
 * task resumes only when the loop runs, so the tests call run_pending before they read the result.
 * A longer flow cancels one task at each of its awaits and counts which futures were destroyed.
 * The remaining tests cover choosing the dialog mode and decoding native result codes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "core_state.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/present/present.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/core/task/task.hpp"
#include "yat/core/task/ui_sleep.hpp"
#include "yat/core/testing/recording_tree_host.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/testing/loop_test.hpp"

namespace yat::core {
namespace {

using testing::RecordingTreeHost;

class PresentTest : public reactive::testing::LoopTest {
protected:
    // Ends the tasks while the tree is still installed, so that whatever their destruction touches
    // can still reach it. Scripted tests install no tree, hence the check.
    void thread_tear_down(reactive::testing::ManualLoop&) override {
        shutdown_main_tasks();
        if (tree_installed()) uninstall_tree();
    }
};

// The reference is taken before the move, as the pointer is null afterwards. The installed tree
// owns the host, so use the reference only until uninstall_tree.
RecordingTreeHost& install_recording_tree() {
    auto host = std::make_unique<RecordingTreeHost>();
    RecordingTreeHost& ref = *host;
    install_tree(std::move(host));
    return ref;
}

// The number beside each label is what a Button answer carries: Button{1} means "Cancel".
PresentSpec dialog(std::string title) {
    return PresentSpec::Dialog{std::move(title), std::nullopt, {{"OK", 0}, {"Cancel", 1}}};
}

// Spawns a task that awaits the presentation and stores its answer.
std::uint64_t await_into(std::optional<PresentAnswer>& out, PresentSpec spec) {
    // The lambda captures nothing on purpose: its closure dies when await_into returns, while the
    // coroutine lives on. The request is moved into the coroutine's own frame, but `out` stays a
    // reference and must outlive the task.
    auto body = [](std::optional<PresentAnswer>& out, PresentSpec spec) -> Task<> {
        out = co_await present(std::move(spec));
    };
    return spawn_local(body(out, std::move(spec)));
}

YAT_LOOP_TEST(PresentTest, ScriptedDialogsAreAnsweredByRespondOldestFirst) {
    ASSERT_TRUE(set_dialog_mode(DialogMode::Scripted));
    std::optional<PresentAnswer> first, second;
    await_into(first, dialog("one"));
    await_into(second, dialog("two"));

    // No loop run is needed first: spawn_local has already carried both tasks to their await, so
    // both requests are queued.
    auto oldest = oldest_pending_dialog();
    ASSERT_TRUE(oldest);
    EXPECT_EQ(oldest->id, 1u);
    EXPECT_EQ(oldest->request, dialog("one"));

    EXPECT_TRUE(respond(1, PresentAnswer::Button{1}));
    EXPECT_FALSE(first) << "the answer reaches the task through its waker";
    loop.run_pending();
    EXPECT_EQ(first, PresentAnswer(PresentAnswer::Button{1}));
    EXPECT_FALSE(respond(1, PresentAnswer::Button{0})) << "answered already";
    EXPECT_EQ(oldest_pending_dialog()->id, 2u);

    EXPECT_TRUE(respond(2, PresentAnswer::Cancelled{}));
    loop.run_pending();
    EXPECT_EQ(second, PresentAnswer(PresentAnswer::Cancelled{}));
    EXPECT_FALSE(oldest_pending_dialog());
    // An id that was never handed out is refused just like one already answered.
    EXPECT_FALSE(respond(77, PresentAnswer::Cancelled{}));
}

YAT_LOOP_TEST(PresentTest, NativeDialogsAreShownAndDismissedByRespond) {
    RecordingTreeHost& tree = install_recording_tree();
    ASSERT_TRUE(set_dialog_mode(DialogMode::Native));
    std::optional<PresentSpec> shown;
    tree.answers.present = [&](std::uint64_t id, PresentSpec spec) {
        EXPECT_EQ(id, 1u);
        shown = std::move(spec);
    };
    std::optional<PresentAnswer> answer;
    await_into(answer, dialog("native"));
    // The host was called during await_into itself, before any run of the loop.
    EXPECT_EQ(shown, dialog("native"));
    EXPECT_EQ(tree.count(TreeOp::present), 1u);

    // Polling again refreshes the waker only: presented once.
    Waker(1).wake();
    loop.run_pending();
    EXPECT_EQ(tree.count(TreeOp::present), 1u);

    // Answering a native dialog from outside also tells the host to take it down, since the user
    // has not closed it.
    EXPECT_TRUE(respond(1, PresentAnswer::Text{"typed"}));
    EXPECT_EQ(tree.count(TreeOp::dismiss_presented), 1u);
    // The native answer that may still come is dropped.
    deliver_presentation_answer(1, PresentAnswer::Button{0});
    loop.run_pending();
    // Both answers arrived before the loop ran, and the first one, from respond, stands.
    EXPECT_EQ(answer, PresentAnswer(PresentAnswer::Text{"typed"}));
}

YAT_LOOP_TEST(PresentTest, TheBackendsAnswerEventReachesTheAwaitingTask) {
    RecordingTreeHost& tree = install_recording_tree();
    ASSERT_TRUE(set_dialog_mode(DialogMode::Native));
    std::optional<PresentAnswer> answer;
    await_into(answer, PresentSpec::OpenFiles{"Open", {{"Text", {"txt"}}}, true});
    // Code 3 carries paths separated by \x1f, so the text yields "/a" and "/b". The escape ends
    // before the slash, which is no hex digit. The closing 1 is the id of the presentation.
    post_event(CoreEvent::untargeted,
               ev::PresentationAnswered{PresentAnswer::from_native(3, 0, "/a\x1f/b"), 1});
    loop.run_pending();
    EXPECT_EQ(answer, PresentAnswer(PresentAnswer::Paths{{"/a", "/b"}}));
    EXPECT_FALSE(respond(1, PresentAnswer::Cancelled{}));
    // The backend answered by itself, so there is nothing on screen to dismiss, unlike after
    // respond.
    EXPECT_EQ(tree.count(TreeOp::dismiss_presented), 0u);
}

YAT_LOOP_TEST(PresentTest, AnAnswerGivenWhilePresentingIsNotLost) {
    RecordingTreeHost& tree = install_recording_tree();
    ASSERT_TRUE(set_dialog_mode(DialogMode::Native));
    // The answer arrives inside the host's present call, while the task is still in its first poll
    // and has not yet been suspended.
    tree.answers.present = [](std::uint64_t id, PresentSpec) {
        deliver_presentation_answer(id, PresentAnswer::Button{0});
    };
    std::optional<PresentAnswer> answer;
    await_into(answer, dialog("instant"));
    loop.run_pending();
    EXPECT_EQ(answer, PresentAnswer(PresentAnswer::Button{0}));
}

YAT_LOOP_TEST(PresentTest, TheModeChangesOnlyWhileNothingIsPending) {
    install_recording_tree();
    ASSERT_TRUE(set_dialog_mode(DialogMode::Native));
    std::optional<PresentAnswer> answer;
    await_into(answer, dialog("pending"));
    auto refused = set_dialog_mode(DialogMode::Scripted);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "answer pending dialogs with respond before changing dialog_mode");
    EXPECT_EQ(dialog_mode(), DialogMode::Native);
    // Setting the mode that is already in force succeeds even with a dialog pending.
    EXPECT_TRUE(set_dialog_mode(DialogMode::Native));
    respond(1, PresentAnswer::Cancelled{});
    // The answer alone frees the mode; the loop has not yet run to hand it to the task.
    EXPECT_TRUE(set_dialog_mode(DialogMode::Scripted));
    EXPECT_EQ(dialog_mode(), DialogMode::Scripted);
}

// Counts the destruction of the future it wraps (moved-from wrappers do not count).
template <class F>
class Counted {
public:
    Counted(F inner, int& dropped) : inner_(std::move(inner)), dropped_(&dropped) {}
    // Awaiting may move the wrapper several times. Each move leaves null behind, so only the last
    // holder adds to the count.
    Counted(Counted&& o) noexcept : inner_(std::move(o.inner_)), dropped_(std::exchange(o.dropped_, nullptr)) {}
    ~Counted() {
        if (dropped_) ++*dropped_;
    }
    auto poll(Context& cx) { return inner_.poll(cx); }

private:
    F inner_;
    int* dropped_;
};

// One task awaiting, in order, a sleep, a child task, a slot completed on another
// thread and a presented dialog; cancelled while awaiting stage `cancel_at`, or
// never (-1).
void run_flow(reactive::testing::ManualLoop& loop, int cancel_at) {
    SCOPED_TRACE(cancel_at);
    ASSERT_TRUE(set_dialog_mode(DialogMode::Scripted));
    int dropped[4] = {};
    std::vector<std::string> trace;
    CompletionSlot<int> child_gate;
    CompletionSlot<std::string> network;
    // Both lambdas are named locals because a coroutine reads captures through its closure, which
    // must still exist each time the task resumes.
    auto child = [&]() -> Task<int> {
        // A closed slot would give -1 + 1 = 0; the 41 sent below gives 42.
        std::optional<int> v = co_await child_gate.wait();
        co_return v.value_or(-1) + 1;
    };
    auto flow = [&]() -> Task<> {
        co_await Counted(ui_sleep(10), dropped[0]);
        trace.push_back("slept");
        const int c = co_await Counted(child(), dropped[1]);
        trace.push_back("child " + std::to_string(c));
        std::optional<std::string> text = co_await Counted(network.wait(), dropped[2]);
        trace.push_back("network " + text.value_or("closed"));
        PresentAnswer answer = co_await Counted(present(dialog("go on?")), dropped[3]);
        trace.push_back(answer == PresentAnswer(PresentAnswer::Button{1}) ? "answered" : "other");
    };
    const std::uint64_t id = spawn_local(flow());
    // Entry i completes awaiter i, which carries the task on to the next await.
    const std::function<void()> advance[4] = {
        [&] { loop.advance(10); },
        [&] {
            child_gate.complete(41);
            loop.run_pending();
        },
        [&] {
            // The copied slot shares its state with the one being awaited. Joining first makes
            // sure the value is in place before the loop runs.
            std::thread([network] { network.complete("hello"); }).join();
            loop.run_pending();
        },
        [&] {
            ASSERT_TRUE(oldest_pending_dialog());
            respond(oldest_pending_dialog()->id, PresentAnswer::Button{1});
            loop.run_pending();
        },
    };
    for (int stage = 0; stage < 4; ++stage) {
        if (stage == cancel_at) {
            cancel_main_task(id);
            // Earlier awaiters went when their await finished, and the current one goes with the
            // cancelled task; later ones were never made. Cancelling at stage 2 gives 1, 1, 1, 0.
            for (int i = 0; i < 4; ++i) EXPECT_EQ(dropped[i], i <= stage ? 1 : 0) << "awaiter " << i;
            // Completed, or closed by the cancelled wait: the producer sees no waiter.
            EXPECT_EQ(child_gate.is_closed(), stage >= 1);
            EXPECT_EQ(network.is_closed(), stage >= 2);
            EXPECT_EQ(trace.size(), static_cast<std::size_t>(stage));
            loop.advance(100);  // nothing left to run
            return;
        }
        advance[stage]();
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"slept", "child 42", "network hello", "answered"}));
    EXPECT_FALSE(main_task_alive(id));
    for (int d : dropped) EXPECT_EQ(d, 1);
}

YAT_LOOP_TEST(PresentTest, OneTaskAwaitsSleepChildSlotAndDialogInOrder) {
    // -1 matches no stage, so that run goes through to the final checks.
    for (int cancel_at : {-1, 0, 1, 2, 3}) run_flow(loop, cancel_at);
}

TEST(DialogMode, ReadFromTheEnvironmentOnFirstUse) {
    struct Case {
        const char* value;  // nullptr: unset
        DialogMode want;
    };
    // Only the exact text "scripted" selects that mode; other case, a leading space, an empty
    // value or no variable gives Native.
    for (Case c : {Case{"scripted", DialogMode::Scripted}, Case{"Scripted", DialogMode::Native},
                   Case{" scripted", DialogMode::Native}, Case{"", DialogMode::Native},
                   Case{nullptr, DialogMode::Native}}) {
        if (c.value)
            setenv("YAT_TEST_DIALOGS", c.value, 1);
        else
            unsetenv("YAT_TEST_DIALOGS");
        DialogMode got{};
        // The mode is kept per thread, so each case needs a new thread to read the variable again.
        yat::testing::on_fresh_thread([&] {
            got = dialog_mode();
            setenv("YAT_TEST_DIALOGS", "scripted", 1);
            EXPECT_EQ(dialog_mode(), got) << "read once per thread";
        });
        EXPECT_EQ(got, c.want) << (c.value ? c.value : "unset");
    }
    unsetenv("YAT_TEST_DIALOGS");
}

TEST(PresentAnswer, FromNativeResultCodes) {
    struct Case {
        std::int32_t code;
        std::uint64_t number;
        const char* text;
        PresentAnswer want;
    };
    // The code picks the kind and with it the field that counts: the number for 1, the text for 2
    // and 3. Other codes, 0 included, read as Cancelled whatever else they carry, and an empty
    // text gives no paths rather than one empty path.
    const Case cases[] = {
        {1, 2, "", PresentAnswer::Button{2}},
        {2, 0, "name", PresentAnswer::Text{"name"}},
        {3, 0, "/a/b\x1f/c", PresentAnswer::Paths{{"/a/b", "/c"}}},
        {3, 0, "/only", PresentAnswer::Paths{{"/only"}}},
        {3, 0, "", PresentAnswer::Paths{}},
        {7, 1, "x", PresentAnswer::Cancelled{}},
        {0, 1, "x", PresentAnswer::Cancelled{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PresentAnswer::from_native(c.code, c.number, c.text), c.want) << c.code << " " << c.text;
}

}  // namespace
}  // namespace yat::core
