// The planner's start-up: the database choice, the AppSpec and menus, the real
// root over the fake backend (workspace or failure view, Retry), and the `tavrin`
// program itself as a child process.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tavrin/app.hpp"
#include "tavrin/catalog.hpp"
#include "tavrin/store/planner_store.hpp"
#include "tree_queries.hpp"
#include "yat/base/clock.hpp"
#include "yat/core/run/run.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/localization/translate.hpp"
#include "yat/pieces/menus/app_menu.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/base/unique_fd.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/hang_guard.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/testing/temp_dir.hpp"

namespace tavrin {
namespace {

using yat::core::testing::FakeBackend;
using yat::testing::EnvGuard;

// Each test has a temporary folder of its own. The tests that set YAT_DATA_DIR to it make
// planner_file the path the planner opens.
class AppTest : public yat::core::testing::CoreTest {
public:
    AppTest() { install_host = false; }
    yat::testing::TempDir data;

    void install_catalog() { yat::localization::install_app_catalog(app_base_locale, app_catalog_locales()); }
    std::filesystem::path planner_file() const { return data.path() / planner_database_file; }
};

// Each case creates a task and then checks whether the database file appeared. Where a file is
// expected, a second open has to find that one task in it, so the file is shown to be used and not
// merely created.
YAT_CORE_TEST(AppTest, WalkthroughExactlyOneOpensAnInMemoryPlanner) {
    EnvGuard data_dir("YAT_DATA_DIR", self.data.path().string());
    self.install_catalog();
    // The flag tells whether the file is used. Values such as "01" and "1 " would pass as 1 if the
    // variable were read as a number or trimmed, so they show that the text is compared whole.
    const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
        {"1", false}, {"01", true}, {"1 ", true}, {"true", true}, {"0", true}, {std::nullopt, true}};
    for (const auto& [value, uses_file] : cases) {
        // The folder is emptied for each case. A file left by the case before would satisfy the
        // exists check for "1" and add its own document to the count of the reopened planner.
        std::filesystem::remove_all(self.data.path());
        std::filesystem::create_directories(self.data.path());
        EnvGuard walkthrough("TAVRIN_WALKTHROUGH", value);
        const std::string label = value.value_or("(unset)");
        {
            // This scene ends with its block, before the planner is opened again below, so the
            // second scene has to load the task from the file.
            auto scene = open_app_state();
            ASSERT_TRUE(scene) << label << ": " << scene.error().display();
            EXPECT_TRUE(scene->documents.get_untracked().empty()) << label;
            EXPECT_EQ(scene->view.get_untracked(), "inbox") << label;
            ASSERT_TRUE(scene->create_item(Kind::Task, "kept?", "")) << label;
        }
        EXPECT_EQ(std::filesystem::exists(self.planner_file()), uses_file) << label;
        if (uses_file) {
            auto reopened = open_app_state();
            ASSERT_TRUE(reopened) << label;
            EXPECT_EQ(reopened->documents.get_untracked().size(), 1u) << label;
        }
    }
}

// A planner that holds the database file keeps a second one off it, also when the
// second was started past the single-instance hand-over; once it is gone, the file
// opens.
YAT_CORE_TEST(AppTest, ADatabaseHeldByAnotherPlannerStaysClosed) {
    EnvGuard data_dir("YAT_DATA_DIR", self.data.path().string());
    EnvGuard walkthrough("TAVRIN_WALKTHROUGH", std::nullopt);
    // Adding to a path with += appends to its text without a separator, so this is the database's
    // name with ".lock" at its end, a file beside the database and not one inside it.
    std::filesystem::path lock_path = self.planner_file();
    lock_path += ".lock";
    // Another process's claim: an open file of its own, so this process's claim
    // meets it as another process's would.
    yat::UniqueFd other(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(other);
    // The lock belongs to the open file behind this descriptor, not to the process, which is why a
    // claim made through another open in the same process conflicts with it.
    ASSERT_EQ(::flock(other.get(), LOCK_EX), 0);
    // The capture has to be in place before the open, since the warning it counts is logged during
    // that call.
    yat::testing::LogCapture log(yat::LogLevel::warn);
    const auto refused = open_app_state();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display(), "Driver: planner.database_in_use");
    EXPECT_EQ(log.count("is open in another instance"), 1u);
    // The refusal comes before the database is touched: not even an empty file is left behind.
    EXPECT_FALSE(std::filesystem::exists(self.planner_file()));
    // Assigning an empty descriptor closes the old one, and closing the last descriptor of an open
    // file drops its lock. The next open can then take the claim.
    other = yat::UniqueFd();
    auto opened = open_app_state();
    ASSERT_TRUE(opened) << opened.error().display();
    // Held by this process now: another process takes no lock on the file, neither
    // a claim of its own nor a shared one beside this planner's.
    for (const auto& [name, lock] : {std::pair{"exclusive", LOCK_EX}, std::pair{"shared", LOCK_SH}}) {
        const pid_t child = ::fork();
        if (child == 0) {
            // The child opens the lock file itself. A descriptor inherited through fork shares the
            // parent's open file and with it the parent's lock, so locking through that one would
            // succeed and prove nothing.
            const int fd = ::open(lock_path.c_str(), O_RDWR | O_CLOEXEC);
            // The child reports by exit code: 2 if the file did not open, 1 if it got the lock, 0
            // if it was refused. LOCK_NB makes the refusal immediate; without it the child would
            // wait for the parent's lock while the parent waits for the child. _exit skips the
            // exit handlers and stream buffers copied from the test process.
            if (fd < 0) ::_exit(2);
            ::_exit(::flock(fd, lock | LOCK_NB) == 0 ? 1 : 0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit code, so that case is ruled out before WEXITSTATUS
        // is read.
        const std::string outcome = !WIFEXITED(status)        ? "no exit"
                                    : WEXITSTATUS(status) == 0 ? "refused"
                                    : WEXITSTATUS(status) == 1 ? "taken"
                                                               : "lock file not opened";
        EXPECT_EQ(outcome, "refused") << "another process's " << name << " lock on the database the planner holds";
    }
}

YAT_CORE_TEST(AppTest, AnUnusableDatabaseIsAnError) {
    EnvGuard data_dir("YAT_DATA_DIR", self.data.path().string());
    EnvGuard walkthrough("TAVRIN_WALKTHROUGH", std::nullopt);
    // A directory where the file should be: root ignores permission bits, not this.
    std::filesystem::create_directories(self.planner_file());
    EXPECT_FALSE(open_app_state());
}

YAT_CORE_TEST(AppTest, SpecValuesAndTitle) {
    self.install_catalog();
    const yat::spec::AppSpec spec = app_spec();
    EXPECT_EQ(spec.version, "1.0.2");
    EXPECT_EQ(spec.default_size, (yat::spec::WindowSize{1220, 800}));
    EXPECT_EQ(spec.min_size, (yat::spec::WindowSize{320, 400}));
    ASSERT_TRUE(spec.localization);
    EXPECT_EQ(spec.localization->base_locale, "en");
    ASSERT_EQ(spec.localization->catalogs.size(), 1u);
    EXPECT_EQ(spec.localization->catalogs[0].locale, "en");
    EXPECT_EQ(spec.localization->catalogs[0].fluent, app_catalog_text());
    ASSERT_TRUE(spec.title_message);
    EXPECT_EQ(spec.title_message(), "Tavrin");
    EXPECT_EQ(app_title_text(), "Tavrin");
}

YAT_CORE_TEST(AppTest, MenusItemByItemAndTheirActions) {
    EnvGuard walkthrough("TAVRIN_WALKTHROUGH", "1");
    self.install_catalog();
    auto scene = open_app_state();
    ASSERT_TRUE(scene);
    std::vector<yat::pieces::MenuItemSpec> bar = app_menus(*scene);
    using yat::pieces::MenuRole;
    using yat::pieces::read;
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(read(bar[0].title), "File");
    EXPECT_EQ(read(bar[1].title), "Edit");
    // The parts of a menu item that are compared. The action is left out; the two actions of the
    // File menu are run at the end of the test instead.
    struct Item {
        std::string title;
        std::optional<yat::pieces::KeyEquivalent> key;
        std::optional<MenuRole> role;
    };
    auto items_of = [](const yat::pieces::MenuItemSpec& menu) {
        std::vector<Item> out;
        for (const auto& item : *menu.children) out.push_back({read(item.title), item.key_equivalent, item.role});
        return out;
    };
    using Key = yat::pieces::KeyEquivalent;
    // Items with a role carry no title or key of their own here, hence the empty texts. The two
    // new-item shortcuts share the letter n and differ in Shift alone.
    const std::vector<Item> file = {{"New task", Key{.key = "n", .command = true}, std::nullopt},
                                    {"New note", Key{.key = "n", .command = true, .shift = true}, std::nullopt},
                                    {"", std::nullopt, MenuRole::Close}};
    const std::vector<Item> edit = {{"Find", Key{.key = "f", .command = true}, std::nullopt},
                                    {"", std::nullopt, MenuRole::Cut},
                                    {"", std::nullopt, MenuRole::Copy},
                                    {"", std::nullopt, MenuRole::Paste},
                                    {"", std::nullopt, MenuRole::SelectAll}};
    for (auto [menu, expected] : {std::pair{&bar[0], &file}, std::pair{&bar[1], &edit}}) {
        const auto items = items_of(*menu);
        // The sizes are asserted first because the loop uses one index for both lists and would
        // run past the end of a shorter expected list.
        ASSERT_EQ(items.size(), expected->size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].title, (*expected)[i].title) << i;
            EXPECT_EQ(items[i].key, (*expected)[i].key) << i;
            EXPECT_EQ(items[i].role, (*expected)[i].role) << i;
        }
    }
    // Ctrl+N and Ctrl+Shift+N: a task and a note where the user looks.
    scene->view.set("notes");
    (*(*bar[0].children)[0].action)();
    ASSERT_TRUE(scene->selected.get_untracked());
    EXPECT_EQ(scene->documents.get_untracked().at(*scene->selected.get_untracked()).kind, Kind::Task);
    // New task was run from the notes view and switched to the inbox, so the new task is selected
    // in a view that lists it.
    EXPECT_EQ(scene->view.get_untracked(), "inbox");
    // The task action moved the view, so it is set to notes again. New note then has to leave it
    // there.
    scene->view.set("notes");
    (*(*bar[0].children)[1].action)();
    EXPECT_EQ(scene->documents.get_untracked().at(*scene->selected.get_untracked()).kind, Kind::Note);
    EXPECT_EQ(scene->view.get_untracked(), "notes");
}

using testing::find_id;
using testing::shown_texts;

// A directory stands at the database's path, so the root starts as the failure view. Two retries
// fail and build that view again; once the directory is removed, the third retry opens the file,
// and the menu bar and the sync loop appear with it.
TEST_F(AppTest, TheFailureViewRetriesUntilTheDatabaseOpens) {
    run([&](auto& loop) {
        EnvGuard data_dir("YAT_DATA_DIR", data.path().string());
        EnvGuard walkthrough("TAVRIN_WALKTHROUGH", std::nullopt);
        std::filesystem::create_directories(planner_file());
        install_catalog();
        auto fake_box = std::make_unique<FakeBackend>();
        // The backend is moved into run further down. This pointer is kept to emit events and
        // count calls, and it is used only inside the message loop, while run is still going.
        FakeBackend* fake = fake_box.get();
        fake->message_loop = [&] {
            auto retry = find_id("retry_storage");
            ASSERT_TRUE(retry);
            EXPECT_EQ(shown_texts(), (std::vector<std::string>{"Couldn\u2019t open or update the planner database.",
                                                                 "Retry"}));
            // The stack of label and button sits 24 inside its padding on every edge.
            yat::core::with_tree([&](yat::core::TreeHost& tree) {
                // The button's parent is the stack and the stack's parent is the padding, so the
                // walk goes up two levels from the one id that is known.
                const auto stack = tree.parent(*retry);
                ASSERT_TRUE(stack);
                const auto padding = tree.parent(*stack);
                ASSERT_TRUE(padding);
                const auto inner = tree.frame(*stack);
                const auto outer = tree.frame(*padding);
                ASSERT_TRUE(inner && outer);
                EXPECT_EQ(inner->x, 24.0);
                EXPECT_EQ(inner->y, 24.0);
                // With the inner frame at 24, a difference of 48 leaves 24 for the right edge as
                // well, and likewise for the bottom.
                EXPECT_EQ(outer->width - inner->width, 48.0);
                EXPECT_EQ(outer->height - inner->height, 48.0);
            });
            EXPECT_EQ(fake->count(yat::core::BackendOp::set_menu_bar), 0u);
            EXPECT_EQ(loop.delayed(), 0u) << "no sync loop waits for its tick";
            // Still unusable: the view is built again.
            for (int press = 0; press < 2; ++press) {
                fake->emit(*retry, yat::core::ev::Pressed{});
                fake->emit(*retry, yat::core::ev::Tap{});
                loop.run_pending();
                // A failed retry builds the view anew, so the button is looked up again after the
                // pending work has run; the next press must go to the new node.
                retry = find_id("retry_storage");
                ASSERT_TRUE(retry) << press;
            }
            std::filesystem::remove_all(planner_file());
            // Forgets the calls recorded so far, so the menu bar count below covers the successful
            // retry alone.
            fake->clear_calls();
            fake->emit(*retry, yat::core::ev::Pressed{});
            fake->emit(*retry, yat::core::ev::Tap{});
            loop.run_pending();
            EXPECT_FALSE(find_id("retry_storage"));
            EXPECT_EQ(fake->count(yat::core::BackendOp::set_menu_bar), 1u);
            // The failed attempts must not leave a loop of their own behind; one that did would
            // raise this number above 1.
            EXPECT_EQ(loop.delayed(), 1u) << "one sync loop waits for its tick";
            EXPECT_TRUE(std::filesystem::is_regular_file(planner_file()));
            yat::core::quit_app();
        };
        yat::spec::AppSpec spec = app_spec();
        spec.title = app_title_text();
        yat::core::run(std::move(fake_box), std::move(spec), [] { return build_root(); });
        yat::pieces::withdraw_app_menu(yat::pieces::app_menu_slot());
    });
}

// Whether any of the database's files holds `text` (the write-ahead log holds
// new rows until a checkpoint).
bool database_files_hold(const std::filesystem::path& folder, std::string_view text) {
    // A file that is missing reads as no bytes, so polling may begin before the program has
    // created its database. SQLite keeps text as plain bytes, which is why a short title can be
    // found without opening the file as a database.
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream file(folder / (std::string(planner_database_file) + suffix), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.find(text) != std::string::npos) return true;
    }
    return false;
}

// Warnings of the run, leaving out the placeholders of piece kinds whose native
// views the toolkit does not build yet.
std::vector<std::string> unexpected_warnings(const std::string& log) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        // A last line without a newline ends at the end of the text. For "a\nb", of size 3, the
        // lines are 0 to 1 and 2 to 3; start then becomes 4 and the loop stops.
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        // Only lines that begin with WARN are looked at, so a message logged at another level is
        // not reported here.
        if (line.starts_with("WARN") && line.find("no renderer for piece kind") == std::string::npos)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The first start captures a task by script, the second runs while the first is still up and has
// to end by itself with 0, and then SIGTERM ends the first. The database is opened only after
// that.
TEST(TavrinProgram, RunsHeadlessTakesASecondStartAndEndsOnSigterm) {
    yat::testing::TempDir data;
    const std::string program = yat::testing::test_binary_dir() + "/../tavrin";
    // An id of this test's own, so two test runs on one machine do not meet.
    const std::vector<std::string> environment{
        "YAT_DATA_DIR=" + data.path().string(), "HOME=" + data.path().string(),
        "YAT_APP_ID=test.tavrin.program." + std::to_string(::getpid())};
    // The script goes into a copy of the environment, so only the first start types and presses.
    // The second shares the data folder and the application id, which is what makes the two meet.
    std::vector<std::string> first_environment = environment;
    first_environment.push_back("YAT_AUTODRIVE=quick_capture:text:Milk;capture:press");
    yat::testing::StartedChild first(program, {}, first_environment, (data.path() / "first.log").string());

    // The captured task reaches the file; nothing else tells when.
    yat::testing::wait_until("the captured task in the file", [&] { return database_files_hold(data.path(), "Milk"); });

    // This call returns when the second program has ended. Exit code 0 without the "did not
    // answer" message means that the first one took the hand-over.
    const auto second = yat::testing::run_child(program, {"--from-second"}, environment);
    EXPECT_EQ(second.exit_code, 0) << second.stderr_text;
    EXPECT_EQ(second.stderr_text.find("did not answer"), std::string::npos) << second.stderr_text;

    first.signal(SIGTERM);
    const auto result = first.wait();
    // An unhandled SIGTERM would kill the process without an exit code, so 0 shows that the
    // program caught the signal and shut down in order.
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    EXPECT_NE(result.stderr_text.find("running headless"), std::string::npos) << result.stderr_text;
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the lines in question.
    EXPECT_EQ(unexpected_warnings(result.stderr_text), std::vector<std::string>{}) << result.stderr_text;

    // The first program has been waited for, so the file is opened as it was left at shutdown and
    // not beside a running planner.
    auto database = Database::open([&] {
        yat::persistence::StoreOptions options;
        options.path = data.path() / planner_database_file;
        return options;
    }());
    ASSERT_TRUE(database);
    auto store = PlannerStore::open(*database, data.path() / "config");
    ASSERT_TRUE(store) << store.error().display();
    // Closing a database may move rows from the write-ahead log into the main file. Both are
    // searched, so the task counts wherever it ended up.
    EXPECT_TRUE(database_files_hold(data.path(), "Milk"));
}

// The first argument of a trace line, as "#12".
std::string first_handle(const std::string& line) {
    // For "f(#12, 3)" the bracket is at 1 and the comma at 5, which gives the three characters
    // "#12". A line without a bracket, or without a comma or closing bracket after it, gives an
    // empty string.
    const std::size_t open = line.find('(');
    const std::size_t end = line.find_first_of(",)", open);
    return open == std::string::npos || end == std::string::npos ? std::string() : line.substr(open + 1, end - open - 1);
}

// The planner over the shim in a child of its own, with data, home and
// application id of its own, so two runs can share the machine.
yat::testing::ChildResult run_planner_child(const std::string& child, const std::string& app_id) {
    // The folder lasts until the child has ended and is removed on return, so callers can judge
    // the run only by its exit code and output.
    yat::testing::TempDir data;
    return yat::testing::run_child(yat::testing::test_binary_dir() + "/" + child, {},
                                   {"YAT_DATA_DIR=" + data.path().string(), "HOME=" + data.path().string(),
                                    "YAT_APP_ID=" + app_id + "." + std::to_string(::getpid())});
}

TEST(TavrinProgram, TheInboxIsBuiltThroughTheShimAtStartUp) {
    const auto result = run_planner_child("tavrin_planner_on_shim_child", "test.tavrin.shim");
    ASSERT_EQ(result.exit_code, 0) << result.stderr_text;
    std::vector<std::string> trace;
    // Cuts the output into lines, also taking a last line that has no newline. The order of the
    // lines is the order of the shim calls, and the checks below rely on it.
    for (std::size_t start = 0, end = 0; start < result.stdout_text.size(); start = end + 1) {
        end = result.stdout_text.find('\n', start);
        if (end == std::string::npos) end = result.stdout_text.size();
        trace.push_back(result.stdout_text.substr(start, end - start));
    }
    auto line_starting = [&](std::string_view prefix) {
        return std::find_if(trace.begin(), trace.end(), [&](const std::string& line) { return line.starts_with(prefix); });
    };
    const auto window = line_starting("yat_xaml_window_new(");
    ASSERT_NE(window, trace.end());
    // The sizes are the default and the minimum size of the AppSpec. The text stops after them, so
    // the remaining arguments are left open.
    EXPECT_TRUE(window->starts_with("yat_xaml_window_new(\"Tavrin\", 1220, 800, 320, 400, ")) << *window;
    // Positions in the trace are compared. A claim that never happened would give the end of the
    // trace, which is not before the window, so this fails in that case too.
    EXPECT_LT(line_starting("yat_xaml_claim_single_instance("), window) << "the claim comes before any window";
    EXPECT_NE(line_starting("yat_xaml_nav_set_title("), trace.end());

    // The Inbox's title label: the line after its creation names its handle, and it is attached.
    const auto title = line_starting("yat_xaml_label_new(\"Inbox\"");
    ASSERT_NE(title, trace.end()) << result.stdout_text;
    // Keeps the next step from reading past the trace when the creation is its last line.
    ASSERT_NE(title + 1, trace.end());
    const std::string label = first_handle(*(title + 1));
    EXPECT_NE(std::find_if(title, trace.end(),
                           [&](const std::string& line) {
                               // The handle is searched with a separator on both sides. "#12"
                               // therefore does not match "#123", and it has to stand after the
                               // first argument. The search starts at the title's creation, so
                               // earlier insertions do not count.
                               return line.starts_with("yat_xaml_insert_child(") &&
                                      line.find(", " + label + ", ") != std::string::npos;
                           }),
              trace.end())
        << label;
    EXPECT_LT(title, line_starting("yat_xaml_window_show(")) << "launched before the window shows";
    EXPECT_NE(line_starting("yat_xaml_run("), trace.end());
}

// The window as the running planner leaves it on the stand-in: the menu bar
// composed with the standard menus, the new-item buttons and the search field.
TEST(TavrinProgram, TheWindowShowsItsMenuBarAndToolbarItems) {
    const auto result = run_planner_child("tavrin_planner_toolbar_child", "test.tavrin.toolbar");
    ASSERT_EQ(result.exit_code, 0) << result.stderr_text;
    // The whole output is compared, so an additional menu or button, or another order, fails as
    // well as a missing one.
    EXPECT_EQ(result.stdout_text,
              "menu File\nmenu Edit\nmenu View\nmenu Help\n"
              "primary New task\nprimary New note\nprimary search\n");
}

}  // namespace
}  // namespace tavrin
