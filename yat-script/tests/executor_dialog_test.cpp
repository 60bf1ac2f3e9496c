// The dialog steps over presentations that tasks await, in both dialog modes.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "executor_fixture.hpp"
#include "yat/core/present/present.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/core/task/task.hpp"
#include "yat/spec/native_registries.hpp"

namespace yat::script::testing {
namespace {

using core::PresentAnswer;
using core::PresentSpec;


// Presents a dialog from a task, as application code does, and keeps its answer.
struct Asked {
    // Stays empty while the presentation waits, so comparing it with an expected answer also fails
    // when the task was never resumed.
    std::optional<PresentAnswer> answer;
};

// The task keeps a reference to `into`, so the Asked must live until the dialog is answered and
// the loop has run the task to its end.
void ask(Asked& into, PresentSpec spec) {
    // The lambda captures nothing and takes everything as parameters. The closure is gone once ask
    // returns, while the coroutine may still be suspended; parameters are kept in the coroutine's
    // own frame, captures would not be.
    auto body = [](Asked& into, PresentSpec spec) -> core::Task<> { into.answer = co_await core::present(std::move(spec)); };
    core::spawn_local(body(into, std::move(spec)));
}

PresentSpec dialog(std::string title) {
    return PresentSpec::Dialog{std::move(title), std::nullopt, {{"OK", 0}, {"Cancel", 1}}};
}

// Two presentations wait at once, and the checks and respond act on the older one until it is
// answered, then on the younger.
YAT_LOOP_TEST(ExecutorTest, PresentedChecksSeeTheOldestWaitingDialog) {
    self.start();
    ASSERT_TRUE(core::set_dialog_mode(core::DialogMode::Scripted));
    // With nothing presented, the two steps that need a dialog fail as retryable, so a client can
    // repeat them until one appears.
    expect_rows(self, {
        {R"({"op":"assert_not_presented"})", ok_line, {}},
        {R"({"op":"assert_presented"})", failure_line("no modal presented", true), {}},
        {R"({"op":"respond","button":0})", failure_line("no modal to respond to", true), {}},
    });
    Asked first, second;
    // U+2068 and U+2069 are invisible isolation marks around the name. They let the rows tell
    // apart the three treatments: escaped in the unanswered message, ignored when titles are
    // compared, and left out of the mismatch message.
    ask(first, dialog("Delete \u2068Groceries\u2069?"));
    ask(second, PresentSpec::Prompt{"Rename", std::nullopt, "", "", "", ""});
    // The order of the rows matters, since each respond removes one presentation: button 1 answers
    // the delete dialog, the next check then sees "Rename", and the text answers that prompt.
    expect_rows(self, {
        // The marks are shown escaped, so the message says what the title holds.
        {R"({"op":"assert_not_presented"})",
         failure_line(R"(unanswered presentation: \"Delete \\u{2068}Groceries\\u{2069}?\")", true), {}},
        {R"({"op":"assert_presented"})", ok_line, {}},
        // Formatting marks around arguments are not part of what a user reads.
        {R"({"op":"assert_presented","title":"Delete Groceries?"})", ok_line, {}},
        {R"({"op":"assert_presented","title":"Rename"})",
         failure_line(R"(modal title \"Delete Groceries?\" != expected \"Rename\")", true), {}},
        {R"({"op":"respond","button":1})", ok_line, {}},
        {R"({"op":"assert_presented","title":"Rename"})", ok_line, {}},
        {R"({"op":"respond","text":"Errands"})", ok_line, {}},
        {R"({"op":"assert_not_presented"})", ok_line, {}},
    });
    // Lets the two tasks continue past their co_await and store what they were given; the
    // comparisons below rely on it.
    loop.run_pending();
    EXPECT_EQ(first.answer, PresentAnswer(PresentAnswer::Button{1}));
    EXPECT_EQ(second.answer, PresentAnswer(PresentAnswer::Text{"Errands"}));
}

// The mode may not change while a presentation is unanswered, but naming the mode already in force
// is accepted even then.
YAT_LOOP_TEST(ExecutorTest, DialogModeHoldsWhileADialogWaits) {
    self.start();
    // Shown natively, so the backend is asked and may not answer at all.
    ASSERT_EQ(self.reply_line(R"({"op":"dialog_mode","mode":"native"})"), ok_line);
    Asked asked;
    ask(asked, dialog("Sign in failed"));
    // The refusal is not retryable, because waiting does not help: a respond step has to come
    // first. The same request succeeds in the last row, once the dialog has been answered.
    expect_rows(self, {
        {R"({"op":"dialog_mode","mode":"scripted"})",
         failure_line("answer pending dialogs with respond before changing dialog_mode", false), {}},
        {R"({"op":"dialog_mode","mode":{"native":null}})", ok_line, {}},
        {R"({"op":"respond"})", ok_line, {}},
        {R"({"op":"dialog_mode","mode":"scripted"})", ok_line, {}},
    });
    // Reads the mode from the core, so the test does not rest on the reply alone.
    EXPECT_EQ(core::dialog_mode(), core::DialogMode::Scripted);
    loop.run_pending();
    // The respond step named no field at all, which counts as a cancellation.
    EXPECT_EQ(asked.answer, PresentAnswer(PresentAnswer::Cancelled{}));
}

// The rows fix the precedence dismiss, text, path, button. Presence counts rather than content: an
// empty text still wins over a path, whereas a dismiss of false decides nothing.
YAT_LOOP_TEST(ExecutorTest, RespondTakesTheFirstFieldThatApplies) {
    self.start();
    // mkdtemp writes the generated name over the X characters, so this must be a writable array,
    // and it is copied into a path only after the call.
    char base_template[] = "/tmp/yat-respond-XXXXXX";
    ASSERT_NE(::mkdtemp(base_template), nullptr);
    const std::filesystem::path base = base_template;
    spec::set_automation_base_dir(base);
    ASSERT_TRUE(core::set_dialog_mode(core::DialogMode::Scripted));
    using Paths = PresentAnswer::Paths;
    // An absolute path is passed on as written, while "in/list.txt" is placed under the automation
    // base folder. Button -1 arrives as the unsigned value 18446744073709551615.
    const struct {
        const char* step;
        PresentAnswer answer;
    } rows[] = {
        {R"({"op":"respond","dismiss":true,"text":"x","path":"/a","button":1})", PresentAnswer::Cancelled{}},
        {R"({"op":"respond","text":"","path":"/a","button":1})", PresentAnswer::Text{""}},
        {R"({"op":"respond","path":"/home/me/list.txt","button":1})", Paths{{"/home/me/list.txt"}}},
        {R"({"op":"respond","path":"in/list.txt"})", Paths{{(base / "in/list.txt").string()}}},
        {R"({"op":"respond","button":-1})", PresentAnswer::Button{static_cast<std::uint64_t>(-1)}},
        {R"({"op":"respond","dismiss":false})", PresentAnswer::Cancelled{}},
    };
    for (const auto& row : rows) {
        Asked asked;
        ask(asked, PresentSpec::OpenFiles{"Import", {}, false});
        EXPECT_EQ(self.reply_line(row.step), ok_line) << row.step;
        // Must run before `asked` leaves scope at the end of the pass, because the task writes
        // into it.
        loop.run_pending();
        EXPECT_EQ(asked.answer, row.answer) << row.step;
    }

    // A relative name may not leave the folder; the dialog keeps waiting.
    Asked asked;
    // One dialog serves both bad paths, since a refused respond does not use it up.
    ask(asked, PresentSpec::OpenFiles{"Import", {}, false});
    // The first path climbs out of the folder, the second has an empty component between its
    // slashes.
    for (const char* path : {"../x", "a//b"}) {
        const auto reply = self.attempt(std::string(R"({"op":"respond","path":")") + path + "\"}");
        EXPECT_EQ(reply.error, std::string("respond: path \"") + path + "\" is not a plain relative name");
        EXPECT_FALSE(reply.retryable) << path;
    }
    EXPECT_EQ(self.reply_line(R"({"op":"assert_presented","title":"Import"})"), ok_line);
    // Ends the waiting presentation, so that the task finishes while `asked` still exists and no
    // dialog is left pending.
    EXPECT_EQ(self.reply_line(R"({"op":"respond","dismiss":true})"), ok_line);
    loop.run_pending();
    // The base folder is set outside the fixture, so it is cleared here before the folder itself
    // is deleted.
    spec::set_automation_base_dir(std::nullopt);
    std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace yat::script::testing
