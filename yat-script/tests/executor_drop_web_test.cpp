// The drop step against real drop targets, and web_eval against a fake
// "yat.webview.eval" operation that answers at once, later, with a failure or never.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "executor_fixture.hpp"
#include "yat/core/automation/element_lookup.hpp"
#include "yat/spec/transfer.hpp"

namespace yat::script::testing {
namespace {

// A drop target's calls, one line each; a drop lists its payload's entries.
spec::DropTarget logging_target(std::vector<std::string> accepted, std::shared_ptr<std::vector<std::string>> log) {
    // The three handlers hold their own shared pointer to the log, so it stays valid for as long
    // as the tree keeps the target.
    spec::DropTarget target;
    target.accepted_types = std::move(accepted);
    target.on_enter = [log](const spec::DragInfo& info) {
        // Offered types are joined with a plus sign, giving for example "enter
        // text/uri-list+text/plain 20,10".
        log->push_back(fmt::format("enter {} {},{}", fmt::join(info.types, "+"), info.x, info.y));
    };
    target.on_leave = [log] { log->push_back("leave"); };
    target.on_drop = [log](const std::vector<spec::TransferItem>& items, double x, double y, std::uint8_t,
                           spec::DropOperation op) {
        std::string line = fmt::format("drop {},{} op{}", x, y, op);
        // Entries are written in payload order and the borders between items are not marked, so a
        // line shows what was delivered but not how it was grouped.
        for (const auto& item : items)
            for (const auto& entry : item.entries)
                line += " [" + entry.mime + " " + std::string(entry.data->begin(), entry.data->end()) + "]";
        log->push_back(line);
    };
    return target;
}

// A drop on an element goes to the nearest target that governs it, which may belong to an
// ancestor. The rows share one tree, and a drag entered in one row is still in progress in the
// next.
YAT_LOOP_TEST(ExecutorTest, DropsReachTheGoverningTarget) {
    self.start();
    auto log = std::make_shared<std::vector<std::string>>();
    const NodeId zone = self.element("yat.stack", "zone", core::Rect{0, 0, 300, 200});
    // The target accepts file lists only. The first row offers plain text as well and is still
    // taken, with both entries delivered, so one matching type is enough; text alone is refused.
    self.tree->set_drop_target(zone, logging_target({"text/uri-list"}, log));
    // A label inside the zone, without a target of its own.
    const NodeId label = self.child(zone, "yat.label");
    self.tree->set_element_id(label, "label");
    // The child gets its frame by hand, as only element() fills this map. The centre of a 40 by 20
    // label is 20,10 in its own coordinates, which is the point the first row expects when the
    // step names none.
    self.frames[label.bits()] = core::Rect{10, 10, 40, 20};
    // Stands outside the zone, so no target governs it.
    self.element("yat.label", "plain");

    const struct {
        const char* step;
        std::string reply;
        std::vector<std::string> calls;
    } cases[] = {
        // The label's point, in the label's coordinates, reaches the zone's target.
        {R"({"op":"drop","id":"label","files":["/tmp/a b.txt","C:\\x.txt"],"text":"hi"})", ok_line,
         {"enter text/uri-list+text/plain 20,10",
          "drop 20,10 op1 [text/uri-list file:///tmp/a%20b.txt\r\nfile:///C:/x.txt\r\n] [text/plain hi]", "leave"}},
        {R"({"op":"drop","id":"zone","files":["/a"],"at":[5,6],"phase":"enter"})", ok_line,
         {"enter text/uri-list 5,6"}},
        {R"({"op":"drop","id":"zone","phase":"leave"})", ok_line, {"leave"}},
        {R"({"op":"drop","id":"zone","phase":"leave"})", ok_line, {}},
        // Nothing offered: a target that takes a type refuses, and no handler runs.
        {R"({"op":"drop","id":"zone"})", failure_line(R"(\"zone\" refused the drop)", false), {}},
        {R"({"op":"drop","id":"zone","text":"t","phase":"enter"})",
         failure_line(R"(\"zone\" refuses this drag)", false), {}},
        {R"({"op":"drop","id":"zone","files":["/a"],"phase":"hover"})",
         failure_line(R"(unknown drop phase \"hover\" (enter, leave or drop))", false), {}},
        // The target is looked for before the phase is judged.
        {R"({"op":"drop","id":"plain","phase":"hover"})", failure_line(R"(\"plain\" has no drop target)", true), {}},
        {R"({"op":"drop","id":"gone"})", failure_line(R"(no element \"gone\")", true), {}},
    };
    for (const auto& c : cases) {
        // Empties the recorded calls but not the drag state, which the enter and leave rows depend
        // on.
        log->clear();
        EXPECT_EQ(self.reply_line(c.step), c.reply) << c.step;
        EXPECT_EQ(*log, c.calls) << c.step;
    }
}

// The fake engine: what it does with the next script, and what it was asked.
struct Engine {
    // Answer and Fail complete during the call itself, Hold keeps the completion for the test to
    // call later, and Silent drops it without a reply.
    enum class Mode { Answer, Fail, Hold, Silent } mode = Mode::Answer;
    // Serves as the result in Answer mode and as the error text in Fail mode.
    std::string answer;
    int evaluations = 0;
    // Filled in Hold mode only. A further held evaluation overwrites it, so a test that needs the
    // earlier completion must move it out first.
    core::PieceCompletion held;
};

// The operation is bound to the kind "test.webview", so nodes of other kinds have no evaluator.
// The lambda shares ownership of the engine, which therefore outlives the test body if the
// registration does.
void register_engine(const std::shared_ptr<Engine>& engine) {
    core::register_piece_operation(
        "test.webview", "yat.webview.eval",
        std::make_shared<const core::PieceOperation::element_type>(
            [engine](NodeId, std::span<const std::string> args, core::PieceCompletion done) {
                // Counted before the mode is looked at, so failed and held evaluations are
                // included.
                ++engine->evaluations;
                EXPECT_EQ(args.size(), 1u);
                switch (engine->mode) {
                    case Engine::Mode::Answer: done(engine->answer); break;
                    case Engine::Mode::Fail: done(std::unexpected(engine->answer)); break;
                    case Engine::Mode::Hold: engine->held = std::move(done); break;
                    case Engine::Mode::Silent: break;
                }
            }));
}

// A web_eval step never reports a result on the attempt that starts it. Repeating the same step
// polls for the outcome, and a finished outcome is used up by the poll that reports it.
YAT_LOOP_TEST(ExecutorTest, WebEvalStartsThenPollsAndComparesTheResult) {
    self.start();
    auto engine = std::make_shared<Engine>();
    register_engine(engine);
    self.element("test.webview", "web");
    self.element("yat.button", "button");
    const std::string awaiting = failure_line(R"(web_eval \"web\": awaiting the engine)", true);

    // A result that is a JSON string is compared by its content, so "ok" in quotes matches ok. Two
    // quoted strings side by side are not one JSON value and are compared as they stand. In s4
    // both conditions would fail and only `contains` is reported, so it is checked first.
    const struct {
        std::string answer;
        const char* step;
        std::string reply;
    } compared[] = {
        {R"("ok")", R"({"op":"web_eval","id":"web","script":"s1","text":"ok"})", ok_line},
        {"42", R"({"op":"web_eval","id":"web","script":"s2","text":"42"})", ok_line},
        {R"("ok" "ok")", R"({"op":"web_eval","id":"web","script":"s3","text":"\"ok\" \"ok\""})", ok_line},
        {R"("abc")", R"({"op":"web_eval","id":"web","script":"s4","contains":"x","text":"zzz"})",
         failure_line(R"(web_eval \"web\": result \"abc\" does not contain \"x\")", true)},
        {R"("abc")", R"({"op":"web_eval","id":"web","script":"s5","contains":"b","text":"zzz"})",
         failure_line(R"(web_eval \"web\": result \"abc\", expected \"zzz\")", true)},
    };
    for (const auto& c : compared) {
        engine->answer = c.answer;
        // The engine answers during the first attempt, which still only starts it.
        EXPECT_EQ(self.reply_line(c.step), awaiting) << c.step;
        // The second attempt finds the stored result and judges it without asking the engine
        // again.
        EXPECT_EQ(self.reply_line(c.step), c.reply) << c.step;
    }
    // Five scripts took two attempts each, but each was evaluated once.
    EXPECT_EQ(engine->evaluations, 5);

    engine->mode = Engine::Mode::Fail;
    engine->answer = "boom";
    const char* failing = R"({"op":"web_eval","id":"web","script":"f"})";
    EXPECT_EQ(self.reply_line(failing), awaiting);
    EXPECT_EQ(self.reply_line(failing), failure_line(R"(web_eval \"web\": boom)", true));
    engine->mode = Engine::Mode::Answer;
    // The poll that reported "boom" also forgot it, so this attempt starts a new evaluation
    // instead of repeating the old error.
    EXPECT_EQ(self.reply_line(failing), awaiting) << "a failure is evaluated anew";
    EXPECT_EQ(self.reply_line(failing), ok_line);
    // Five from the table, one that failed and one that succeeded.
    EXPECT_EQ(engine->evaluations, 7);

    engine->mode = Engine::Mode::Hold;
    const char* held = R"({"op":"web_eval","id":"web","script":"h","text":"done"})";
    EXPECT_EQ(self.reply_line(held), awaiting);
    EXPECT_EQ(self.reply_line(held), awaiting);
    // Completes the evaluation between two attempts, as an asynchronous engine would; the next
    // poll picks the result up.
    engine->held(std::string(R"("done")"));
    EXPECT_EQ(self.reply_line(held), ok_line);

    // An element of the wrong kind is a lasting error, while a missing element may still be
    // mounted, so only the second failure is retryable.
    EXPECT_EQ(self.reply_line(R"({"op":"web_eval","id":"button","script":"x"})"),
              failure_line(R"(web_eval \"button\": not a web view (or no webview piece registered an evaluator))",
                           false));
    EXPECT_EQ(self.reply_line(R"({"op":"web_eval","id":"gone","script":"x"})"),
              failure_line(R"(no element \"gone\")", true));
}

// Polling has a limit, after which the pending evaluation is forgotten and the next attempt starts
// the script afresh.
YAT_LOOP_TEST(ExecutorTest, WebEvalStartsASilentEngineAgainAfterItsLastPoll) {
    self.start();
    auto engine = std::make_shared<Engine>();
    engine->mode = Engine::Mode::Hold;
    register_engine(engine);
    self.element("test.webview", "web");
    const char* step = R"({"op":"web_eval","id":"web","script":"never"})";
    const std::string awaiting = failure_line(R"(web_eval \"web\": awaiting the engine)", true);
    EXPECT_EQ(self.reply_line(step), awaiting);
    // Saved here because the second evaluation will store its own completion in the same field.
    core::PieceCompletion first = std::move(engine->held);
    // With the starting attempt this makes 27 identical replies from a single evaluation, so a
    // client cannot tell from the reply when the entry is dropped.
    for (int poll = 1; poll <= 26; ++poll) EXPECT_EQ(self.reply_line(step), awaiting) << "poll " << poll;
    EXPECT_EQ(engine->evaluations, 1);
    // The 26th poll dropped the entry; a late answer of the first run goes nowhere.
    first(std::string("late"));
    // Had the late answer been kept, this attempt would succeed. It replies as a first attempt
    // does, and the count below rises to two.
    EXPECT_EQ(self.reply_line(step), awaiting);
    EXPECT_EQ(engine->evaluations, 2) << "started again";
    // The step names neither `text` nor `contains`, so completion alone satisfies it, even with a
    // result that is not valid JSON.
    engine->held(std::string("now"));
    EXPECT_EQ(self.reply_line(step), ok_line);
}

}  // namespace
}  // namespace yat::script::testing
