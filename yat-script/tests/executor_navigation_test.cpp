// The route, window and size-class steps over a page-stack host registered with
// the core's navigation and the main window's size class.

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "executor_fixture.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/urls/open_urls.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::script::testing {
namespace {

using core::TreeOp;

// A page stack that shows the pages it knows, one level per route segment.
struct PageStack {
    // The empty page need not be listed here, since navigate_to accepts it without a lookup.
    std::set<std::string> known{};
    // Holds at most one page, because navigate_to replaces the content instead of pushing onto it.
    // Empty means the root.
    std::vector<std::string> pages{};

    // The three callbacks capture `this`, so the PageStack must not move or go away while the host
    // is in use.
    core::NavHost host() {
        return core::NavHost{
            .navigate_to =
                [this](const std::string& page) {
                    // Refuses before anything is changed, so an unknown page leaves the current
                    // one showing. The empty page passes and leads to the root.
                    if (!page.empty() && !known.contains(page)) return false;
                    pages.clear();
                    if (!page.empty()) pages.push_back(page);
                    return true;
                },
            .go_back =
                [this] {
                    // At the root there is nothing to remove; this false is what a compact
                    // `nav_back` reports as "nothing to pop".
                    if (pages.empty()) return false;
                    pages.pop_back();
                    return true;
                },
            .current_path = [this] { return pages; },
        };
    }
};

YAT_LOOP_TEST(ExecutorTest, RoutesReachTheHostAndAreCheckedByteForByte) {
    self.start();
    // No host is registered yet, so the current route is None. Both refusals can be retried, as a
    // host may still appear.
    expect_rows(self, {
        {R"({"op":"assert_route","route":"lists"})", failure_line(R"(expected route \"lists\", current None)", true), {}},
        {R"({"op":"navigate","route":"lists"})", failure_line(R"(no route \"lists\")", true), {}},
    });
    PageStack stack{.known = {"lists", "settings"}};
    core::register_nav_host(stack.host());
    expect_rows(self, {
        {R"({"op":"navigate","route":"lists"})", ok_line, {}},
        {R"({"op":"assert_route","route":"lists"})", ok_line, {}},
        {R"({"op":"assert_route","route":"Lists"})", failure_line(R"(expected route \"Lists\", current Some(\"lists\"))", true),
         {}},
        // Only what follows the first "://" is the route; without one the whole
        // text is, and a refusal names the link as written.
        {R"({"op":"deep_link","url":"tavrin://settings"})", ok_line, {}},
        {R"({"op":"assert_route","route":"settings"})", ok_line, {}},
        {R"({"op":"deep_link","url":"lists"})", ok_line, {}},
        {R"({"op":"assert_route","route":"lists"})", ok_line, {}},
        {R"({"op":"deep_link","url":"tavrin://x"})", failure_line(R"(no route for \"tavrin://x\")", true), {}},
        {R"({"op":"deep_link","url":"tavrin://"})", ok_line, {}},
        {R"({"op":"assert_route","route":""})", ok_line, {}},
    });
}

YAT_LOOP_TEST(ExecutorTest, NavBackPopsThenDependsOnTheWidthClass) {
    self.start();
    PageStack stack{.known = {"lists"}};
    core::register_nav_host(stack.host());
    const NodeId main = self.tree->main_root();
    // The first number is the width class, 0 for compact; the second is the height class. At
    // compact width a back step needs a page to pop.
    core::report_size_class(main, {0, 2});
    expect_rows(self, {
        {R"({"op":"navigate","route":"lists"})", ok_line, {}},
        {R"({"op":"nav_back"})", ok_line, {}},
        {R"({"op":"assert_route","route":""})", ok_line, {}},
        {R"({"op":"nav_back"})", failure_line("nothing to pop", true), {}},
    });
    // Side by side, the parent level is already showing.
    core::report_size_class(main, {1, 2});
    // The stack is as empty as in the refused step above. Only the width class has changed from 0
    // to 1, and that alone turns the reply into ok.
    EXPECT_EQ(self.reply_line(R"({"op":"nav_back"})"), ok_line);
}

YAT_LOOP_TEST(ExecutorTest, NativeBackAsksTheUiAsItStands) {
    self.start();
    bool idle = false;
    std::optional<std::string> native;
    // This answer and the next read locals by reference, so the test changes what the UI reports
    // by assigning to them.
    self.recording->answers.ui_idle = [&](std::uint64_t, std::uint64_t) { return idle; };
    self.recording->answers.native_route = [&] { return native; };
    core::report_size_class(self.tree->main_root(), {0, 2});
    expect_rows(self, {{R"({"op":"nav_back","native":true})", failure_line("ui transitions still settling", true), {}}});
    // The settling check comes first: the native route is not even asked for while transitions
    // run.
    EXPECT_EQ(self.recording->count(TreeOp::native_route), 0u);
    idle = true;
    // Settled now, but the UI reports no native route, so there is nothing to go back from.
    expect_rows(self, {{R"({"op":"nav_back","native":true})", failure_line("nothing to pop", true), {}}});
    native = "back";
    // No nav host is registered in this test, so the ok comes from the native route alone.
    expect_rows(self, {{R"({"op":"nav_back","native":true})", ok_line, {}}});
}

YAT_LOOP_TEST(ExecutorTest, OpenUrlAnswersBeforeAnyHandlerSeesIt) {
    self.start();
    std::vector<std::string> seen;
    core::add_url_handler(std::make_shared<const std::function<bool(const std::string&)>>(
        [&](const std::string& url) {
            seen.push_back(url);
            return true;
        }));
    EXPECT_EQ(self.reply_line(R"({"op":"open_url","url":"tavrin://lists/7"})"), ok_line);
    // The ok reply means the URL was taken in, not that it was handled. The handler runs only when
    // the queue is drained below.
    EXPECT_TRUE(seen.empty());
    core::drain_open_urls();
    EXPECT_EQ(seen, std::vector<std::string>{"tavrin://lists/7"});
    EXPECT_EQ(self.reply_line(R"({"op":"expect_exit","within":3})"), ok_line);
}

YAT_LOOP_TEST(ExecutorTest, SizeClassWordsAreExactAndAutoIgnoresTheHeight) {
    self.start();
    const NodeId main = self.tree->main_root();
    // The window's own class, medium by medium. It is what "auto" has to bring back after the
    // forced sizes below.
    core::report_size_class(main, {1, 1});
    const std::string width_words = "(auto|compact|medium|expanded|large|extra-large)";
    // The words are case-sensitive, so "Compact" is refused. Height has only three words where
    // width has six, and a bad word in either is not retryable. The second step has a valid width,
    // so the check after this table also shows that no half of a refused step is applied.
    expect_rows(self, {
        {R"({"op":"size_class","width":"Compact"})",
         failure_line(R"(size_class: unknown width \"Compact\" )" + width_words, false), {}},
        {R"({"op":"size_class","width":"large","height":"tall"})",
         failure_line(R"(size_class: unknown height \"tall\" (compact|medium|expanded))", false), {}},
    });
    EXPECT_EQ(core::size_class_untracked(main), (core::SizeClass{1, 1})) << "a refused step changes nothing";

    // Classes count up from compact = 0, so large is 3 and extra-large is 4. Without a height the
    // forced class gets height 2, expanded. "auto" returns to {1, 1} and accepts the word "tall"
    // that was refused above, because the height is not looked at.
    const struct {
        const char* step;
        core::SizeClass seen;
    } rows[] = {
        {R"({"op":"size_class","width":"large"})", {3, 2}},
        {R"({"op":"size_class","width":"extra-large","height":"compact"})", {4, 0}},
        {R"({"op":"size_class","width":"auto","height":"tall"})", {1, 1}},
    };
    // Order matters: the "auto" row proves something only because the row before it left an
    // override in force.
    for (const auto& row : rows) {
        EXPECT_EQ(self.reply_line(row.step), ok_line) << row.step;
        EXPECT_EQ(core::size_class_untracked(main), row.seen) << row.step;
    }
}

YAT_LOOP_TEST(ExecutorTest, ResizeDropsTheOverrideAndChecksTheNaturalWidthClass) {
    self.start();
    const NodeId main = self.tree->main_root();
    // The main window is asked for the size (this host only records it).
    std::vector<std::string> asked;
    self.recording->answers.window_command = [&](NodeId window, core::WindowCommand command) {
        // Keeps only frame requests to the main window whose first value is NaN, that is, which
        // carry no position. The requested width and height are values 2 and 3.
        if (window != main || command.code != core::window_command_set_frame || !std::isnan(command.values[0])) return;
        asked.push_back(fmt::format("{}x{}", command.values[2], command.values[3]));
    };
    // `natural` is the class the window reports of itself, and `ok` is whether it fits the
    // requested width. 600 counts as medium (1) while 599.9 is still compact (0); 1200 counts as
    // large (3) and 1199 does not. The last row has the same width and class as the refused one
    // but no height, and it passes.
    const struct {
        const char* step;
        core::SizeClass natural;
        bool ok;
    } rows[] = {
        {R"({"op":"resize","width":600,"height":700})", {1, 1}, true},
        {R"({"op":"resize","width":599.9,"height":700})", {0, 1}, true},
        {R"({"op":"resize","width":1200,"height":700})", {3, 1}, true},
        {R"({"op":"resize","width":1199,"height":700})", {3, 1}, false},
        {R"({"op":"resize","width":1199})", {3, 1}, true},
    };
    for (const auto& row : rows) {
        // Forced compact first: the check must see the window's own class.
        ASSERT_EQ(self.reply_line(R"({"op":"size_class","width":"compact"})"), ok_line);
        // Reported while the override is in force, so it sets the natural class underneath. A
        // check against the forced compact class would fail the 600 and 1200 rows.
        core::report_size_class(main, row.natural);
        const auto reply = self.attempt(row.step);
        EXPECT_EQ(reply.ok, row.ok) << row.step << ": " << reply.error.value_or("");
        // Holds for the refused row too: the override is dropped even when the width check then
        // fails.
        EXPECT_EQ(core::size_class_untracked(main), row.natural) << row.step;
    }
    // The refused 1199x700 is in the list as well, so the window is asked before its class is
    // judged.
    EXPECT_EQ(asked, (std::vector<std::string>{"600x700", "599.9x700", "1200x700", "1199x700"}))
        << "a resize without a height asks for nothing";
    core::report_size_class(main, {3, 0});
    const auto reply = self.attempt(R"({"op":"resize","width":800.5,"height":300})");
    // The width class is what is compared: 800.5 falls in Medium and the window reports Large. The
    // height is printed for information.
    EXPECT_EQ(reply.error, "resize to 800.5x300 wants width Medium, window reports Some(SizeClass { width: Large, "
                           "height: Compact }) (a width within a few points of a breakpoint can fall the other side "
                           "of it once safe-area insets come out — aim for mid-bucket)");
    // The window may still be on its way to the new size, so a later attempt can succeed.
    EXPECT_TRUE(reply.retryable);

    // The window still reports Large, yet the reply is about settling: an unsettled UI is answered
    // before the class is compared.
    self.recording->answers.ui_idle = [](std::uint64_t, std::uint64_t) { return false; };
    EXPECT_EQ(self.reply_line(R"({"op":"resize","width":800,"height":300})"),
              failure_line("ui transitions still settling", true));
}

YAT_LOOP_TEST(ExecutorTest, CloseWindowTakesTheNamedOrMainWindowAndMissesQuietly) {
    self.start();
    std::vector<NodeId> closed;
    // Installed before the first step, so a close sent while no main window exists would show up
    // in the final list.
    self.recording->answers.close_window = [&](NodeId window) { closed.push_back(window); };
    // Each call makes a new child scope of the root, so the two windows do not share an owner.
    const auto owner = [] {
        return reactive::with_owner(reactive::root_scope(), [] { return reactive::create_child_scope(); });
    };
    EXPECT_EQ(self.reply_line(R"({"op":"close_window"})"), ok_line) << "no main window yet";
    const NodeId main = self.tree->main_root();
    const NodeId notes = self.node("yat.window");
    core::register_main_window(main, owner());
    core::register_window(notes, "notes", false, owner(), core::window_host::Native{});
    // An unknown name must not fall back to the main window; only the step without a name does
    // that.
    for (const char* step : {R"({"op":"close_window","window":"nowhere"})", R"({"op":"close_window","window":"notes"})",
                             R"({"op":"close_window"})"})
        EXPECT_EQ(self.reply_line(step), ok_line) << step;
    // Four steps lead to two closes, in step order: neither the step before a main window was
    // registered nor "nowhere" adds an entry.
    EXPECT_EQ(closed, (std::vector<NodeId>{notes, main}));
}

}  // namespace
}  // namespace yat::script::testing
