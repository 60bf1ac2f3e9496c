// What every step shares (lookup, quoting, reply fields, ops still to come) and the
// catalogue, wait, memory and scroll steps.

#include <gtest/gtest.h>

#include "executor_fixture.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/core/element_id/element_id.hpp"
#include "yat/script/executor/step_executor.hpp"

namespace yat::script::testing {
namespace {

namespace sp = yat::script_protocol;

// Checks response fields that the executor itself leaves at their defaults, whatever the step and
// however it ends.
YAT_LOOP_TEST(ExecutorTest, EveryReplyLeavesEvidenceMotionAndStallToOthers) {
    self.start();
    self.element("yat.button", "button");
    self.element("yat.button", "flat", core::Rect{0, 0, 0, 0});
    // Success is not asserted, so steps that fail, such as the tap on "gone", can stand beside
    // steps that succeed.
    const char* steps[] = {
        R"({"op":"tap","id":"button"})",        R"({"op":"tap","id":"gone"})",
        R"({"op":"tap","id":"flat"})",          R"({"op":"pointer","kind":"pen"})",
        R"({"op":"id_mounted"})",               R"({"op":"wait_idle"})",
        R"({"op":"memory_watch","interval_ms":0})", R"({"op":"undo"})",
        R"({"op":"pause","secs":2})",           R"({"op":"memory_usage"})",
    };
    for (const char* step : steps) {
        // Works on the response rather than its encoded line, so the fields are checked directly.
        const sp::Response reply = self.attempt(step);
        EXPECT_TRUE(reply.id_evidence.empty()) << step;
        EXPECT_FALSE(reply.fast_animations.has_value()) << step;
        EXPECT_FALSE(reply.main_thread_stalled) << step;
        EXPECT_FALSE(reply.fast_retry) << step;
    }
}

YAT_LOOP_TEST(ExecutorTest, MissingElementsAreNamedInQuotedForm) {
    self.start();
    // After JSON decoding the id is row:a"b\c. The message quotes it again, which brings back the
    // same escapes; without them the end of the id would be unclear in the error.
    const sp::Response reply = self.attempt(R"({"op":"submit","id":"row:a\"b\\c"})");
    EXPECT_EQ(reply.error, R"(no element "row:a\"b\\c")");
    EXPECT_TRUE(reply.retryable);
}

YAT_LOOP_TEST(ExecutorTest, TestListingAndPauseAnswerAtOnce) {
    self.start();
    EXPECT_EQ(self.reply_line(R"({"op":"tests"})"),
              R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"data":[]})");
    EXPECT_EQ(self.reply_line(R"({"op":"pause","secs":2})"), ok_line);
}

// A keyed id counts under the part before its colon, so "row:2" and "row:1" are listed once as
// "row". The result is ordered by name: "title" was mounted first but comes last.
YAT_LOOP_TEST(ExecutorTest, ListsMountedIdsByStaticName) {
    self.start();
    EXPECT_EQ(self.reply_line(R"({"op":"id_mounted"})"),
              R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"data":[]})");
    self.element("yat.label", "title");
    self.element("yat.label", "row:2");
    self.element("yat.label", "row:1");
    EXPECT_EQ(self.reply_line(R"({"op":"id_mounted"})"),
              R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"data":["row","title"]})");
}

// Needs no tree, since the reply is built directly from a catalogue result passed in as a value.
TEST(CatalogueReply, ACatalogueThatFailedToBuildFailsForGoodWithItsText) {
    // Both entries declare "save" in the same library and version, but they differ in place and in
    // whether the id is keyed.
    const core::ElementIdDecl clashing[] = {
        {.id = "save", .library = "one", .version = "1", .file = "a.cpp", .line = 1, .keyed = false},
        {.id = "save", .library = "one", .version = "1", .file = "b.cpp", .line = 2, .keyed = true},
    };
    const auto failed = core::build_element_id_catalog(clashing);
    ASSERT_FALSE(failed.has_value());
    // The builder's message is passed on word for word. It is not retryable, as the declarations
    // would be the same on the next attempt.
    const sp::Response reply = catalogue_reply(std::unexpected(failed.error()));
    EXPECT_EQ(reply.error, failed.error());
    EXPECT_FALSE(reply.retryable);

    // Takes only the first declaration, which removes the clash. In the reply its file and line
    // become "a.cpp:1", its id the family and its library the package.
    const auto built = core::build_element_id_catalog(std::span(clashing, 1));
    ASSERT_TRUE(built.has_value());
    const sp::Response listed = catalogue_reply(std::span<const core::ElementIdEntry>(*built));
    EXPECT_EQ(sp::encode_response(listed),
              R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"data":{"declarations":[)"
              R"({"family":"save","keyed":false,"locations":["a.cpp:1"],"package":"one","version":"1"}],)"
              R"("schema_version":1}})");
}

// A wait step makes one check and replies; repeating it is left to the client, which is why an
// unmet condition is retryable.
YAT_LOOP_TEST(ExecutorTest, WaitsAnswerAtOnce) {
    self.start();
    self.element("yat.label", "shown");
    // Mounted but without height, so it is found and yet does not count as visible.
    self.element("yat.label", "unlaid", core::Rect{0, 0, 100, 0});
    EXPECT_EQ(self.reply_line(R"({"op":"wait_for","id":"shown","timeout_secs":9})"), ok_line);
    EXPECT_EQ(self.reply_line(R"({"op":"wait_for","id":"unlaid"})"),
              failure_line(R"(\"unlaid\" has no visible frame)", true));
    EXPECT_EQ(self.reply_line(R"({"op":"wait_for","id":"gone"})"), failure_line(R"(no element \"gone\")", true));
    EXPECT_EQ(self.reply_line(R"({"op":"wait_idle"})"), ok_line);
    // From here on the fake backend reports transitions in progress, which turns the same
    // wait_idle step from success into a retryable failure.
    self.fake->idle = false;
    EXPECT_EQ(self.reply_line(R"({"op":"wait_idle"})"), failure_line("ui transitions still settling", true));
    // The step runs straight through the executor with no connection behind it, and a repeat would
    // not change that, so the failure is final.
    EXPECT_EQ(self.reply_line(R"({"op":"memory_watch","interval_ms":100})"),
              failure_line("memory_watch requires a transport connection", false));
    const sp::Response usage = self.attempt(R"({"op":"memory_usage"})");
    ASSERT_TRUE(usage.data.has_value());
    // The amount varies from run to run, so only the presence of the key is checked. std::get
    // throws if the data is not an object.
    EXPECT_TRUE(std::get<json::Object>(usage.data->data).contains("bytes"));
}

// Offsets are cut to whole numbers, which loses nothing for the rows below because they use whole
// coordinates.
std::string target_text(const core::ScrollTarget& target) {
    return std::visit(Overloaded{
                          [](const core::scroll::Top&) { return std::string("Top"); },
                          [](const core::scroll::Bottom&) { return std::string("Bottom"); },
                          [](const core::scroll::Leading&) { return std::string("Leading"); },
                          [](const core::scroll::Trailing&) { return std::string("Trailing"); },
                          [](const core::scroll::Offset& at) {
                              return "Offset(" + std::to_string(static_cast<int>(at.x)) + "," +
                                     std::to_string(static_cast<int>(at.y)) + ")";
                          },
                          [](const core::scroll::Element& element) { return "Element(" + element.id + ")"; },
                      },
                      target);
}

// The host's scrolling is scripted: the rows show the target each step asks for
// and what it makes of a refusal.
YAT_LOOP_TEST(ExecutorTest, ScrollsToEdgesOffsetsAndReveals) {
    self.start();
    self.element("yat.scroll", "pane");
    std::vector<std::string> asked;
    // The scripted host's reply, captured by reference, so every row can choose acceptance or
    // refusal without installing new handlers.
    bool accepts = true;
    self.recording->answers.scroll_to = [&](NodeId, core::ScrollTarget target, bool animated) {
        // Recorded before the reply is given, so a refused request shows up in the list too. No
        // expected entry carries the " animated" suffix, hence a row would fail if its step asked
        // for animation.
        asked.push_back(target_text(target) + (animated ? " animated" : ""));
        return accepts;
    };
    self.recording->answers.scroll_reveal = [&](NodeId, bool animated) {
        asked.push_back(std::string("reveal") + (animated ? " animated" : ""));
        return accepts;
    };
    struct Row {
        const char* step;
        bool accepts;
        std::string reply;
        std::vector<std::string> asked;
    };
    // An edge wins over coordinates, a missing coordinate counts as 0, and a step with neither
    // reveals the element itself. Edge names are case-sensitive, and an unknown one is refused
    // before the host is asked. The element is looked up earlier still: "gone" with the bad edge
    // "Top" reports the missing element.
    const Row rows[] = {
        {R"({"op":"scroll_to","id":"pane","edge":"top"})", true, ok_line, {"Top"}},
        {R"({"op":"scroll_to","id":"pane","edge":"bottom","x":10})", true, ok_line, {"Bottom"}},
        {R"({"op":"scroll_to","id":"pane","edge":"leading"})", true, ok_line, {"Leading"}},
        {R"({"op":"scroll_to","id":"pane","edge":"trailing"})", true, ok_line, {"Trailing"}},
        {R"({"op":"scroll_to","id":"pane","y":200})", true, ok_line, {"Offset(0,200)"}},
        {R"({"op":"scroll_to","id":"pane","x":5,"y":7})", true, ok_line, {"Offset(5,7)"}},
        {R"({"op":"scroll_to","id":"pane"})", true, ok_line, {"reveal"}},
        {R"({"op":"scroll_to","id":"pane","edge":"Top"})", true,
         failure_line(R"(scroll_to: unknown edge \"Top\" (top|bottom|leading|trailing))", false), {}},
        {R"({"op":"scroll_to","id":"gone","edge":"Top"})", true, failure_line(R"(no element \"gone\")", true), {}},
        {R"({"op":"scroll_to","id":"pane"})", false,
         failure_line(R"(scroll_to: \"pane\" has no enclosing scroll)", true), {"reveal"}},
        {R"({"op":"scroll_to","id":"pane","edge":"leading"})", false,
         failure_line(R"(scroll_to: \"pane\" does not support this scroll target)", true), {"Leading"}},
    };
    for (const Row& row : rows) {
        // Cleared for each row, so an empty expected list proves that the host was not asked at
        // all.
        asked.clear();
        accepts = row.accepts;
        EXPECT_EQ(self.reply_line(row.step), row.reply) << row.step;
        EXPECT_EQ(asked, row.asked) << row.step;
    }
}

}  // namespace
}  // namespace yat::script::testing
