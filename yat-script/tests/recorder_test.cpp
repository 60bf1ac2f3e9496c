// The action recorder on the real tree over the fake toolkit: events and routes
// become steps in a real recording file and lines on the real standard error.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include "yat/base/private_files.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/script/executor/step_executor.hpp"
#include "yat/script/record/recorder.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::script {
namespace {

namespace ev = core::ev;
using core::testing::TreeFixture;
using Lines = std::vector<std::string>;

// Standard error goes to a file for the guard's life.
class StderrCapture {
public:
    explicit StderrCapture(const yat::testing::TempDir& dir) : path_(dir.path() / "stderr") {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        file_ = std::fopen(path_.c_str(), "w");
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture() {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        std::fclose(file_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    Lines lines() const {
        std::fflush(stderr);
        std::ifstream in(path_, std::ios::binary);
        Lines lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    std::filesystem::path path_;
    int saved_ = -1;
    FILE* file_ = nullptr;
};

std::optional<std::string> file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The recorded flow as "op id-or-route" entries, read back by yaml-cpp.
Lines flow_of(const std::filesystem::path& path) {
    const YAML::Node flow = YAML::LoadFile(path.string())["flow"];
    Lines entries;
    for (const YAML::Node& step : flow) {
        const std::string op = step.begin()->first.as<std::string>();
        const YAML::Node fields = step.begin()->second;
        const YAML::Node key = fields["route"] ? fields["route"] : fields["id"];
        std::string entry = op + " " + key.as<std::string>();
        if (fields["text"]) entry += " = " + fields["text"].as<std::string>();
        if (fields["index"]) entry += " = " + fields["index"].as<std::string>();
        if (fields["value"]) entry += " = " + fields["value"].as<std::string>();
        entries.push_back(entry);
    }
    return entries;
}

// One page at a time below the root; its path is the route.
std::uint64_t register_pages(std::string& page) {
    return core::register_nav_host(core::NavHost{
        .navigate_to = [&page](const std::string& segment) { page = segment; return true; },
        .go_back = [&page] { return !std::exchange(page, std::string()).empty(); },
        .current_segment = [&page] { return page; },
        .push_segment = [&page](const std::string& segment) { page = segment; return true; },
        .current_path = [&page] { return page.empty() ? Lines{} : Lines{page}; },
        .priority = [] { return std::uint64_t{0}; },
        .is_enabled = [] { return true; },
        .order = 0});
}

// A fresh folder for the recording, with standard error captured into it.
struct Session {
    yat::testing::TempDir dir{"yat-recorder"};
    StderrCapture err{dir};
    std::filesystem::path path = dir.path() / "rec.yaml";
};

class RecorderTest : public TreeFixture {
protected:
    // A control below the main window's root with an element id and, when given,
    // an accessibility label.
    NodeId element(const std::string& id, std::optional<std::string> label, std::string_view kind = "yat.button") {
        const NodeId node = child(tree->main_root(), kind);
        if (!id.empty()) tree->set_element_id(node, id);
        if (label) tree->set_accessibility(node, core::AccessibilityPatch{.label = std::move(label)});
        return node;
    }
    // Runs the body on the test's thread over a fresh tree, in a fresh session.
    template <class Body>
    void in_session(Body body) {
        run([&](auto&) {
            make_tree();
            const Session session;
            body(session);
        });
    }
    void press(NodeId node) { fake->emit(node, ev::Pressed{}); }
    void type(NodeId node, std::string text) { fake->emit(node, ev::TextChanged{std::move(text)}); }
    // A shortcut a person presses, whose handler goes to `route`.
    void press_shortcut_to(std::string route) {
        const NodeId shortcut = element("", std::nullopt);
        core::attach_event_handler(shortcut, [route = std::move(route)](NodeId, core::NativeEvent event) {
            if (std::holds_alternative<ev::Key>(event)) core::navigate(route);
        });
        fake->emit(shortcut, ev::Key{.text = std::nullopt, .key = spec::Key::of_char(U'1')});
    }
    // The window's close, reported by the window manager: its page host goes, and
    // with it the route.
    void close_window(std::uint64_t pages) {
        core::attach_event_handler(tree->main_root(), [pages](NodeId, core::NativeEvent event) {
            if (std::holds_alternative<ev::CloseRequested>(event)) core::unregister_nav_host(pages);
        });
        fake->emit(tree->main_root(), ev::CloseRequested{});
    }
};

TEST_F(RecorderTest, TheFileHoldsAnEmptyScriptAtOnceThenEachTapWhole) {
    in_session([&](const Session& session) {
        const auto& [dir, err, path] = session;
        start_recording(path);
        EXPECT_EQ(file_text(path), "flow: []\n");
        EXPECT_TRUE(err.lines().empty());

        const NodeId save = element("save_button", "Save");
        press(save);
        fake->emit(save, ev::Tap{});  // the toolkit's gesture for the same press
        EXPECT_EQ(file_text(path), "flow:\n- tap:\n    id: save_button # \"Save\"\n    if_present: false\n"
                                   "    modifiers: []\n    repeat: 1\n");
        EXPECT_EQ(YAML::LoadFile(path.string())["flow"][0]["tap"]["repeat"].as<int>(), 1);
        EXPECT_EQ(err.lines(), Lines{"yat record ▸ tap save_button  \"Save\""});
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    });
}

TEST_F(RecorderTest, TypingSelectingAndTappingMergeAsAScriptWould) {
    in_session([&](const Session& session) {
        const auto& [dir, err, path] = session;
        start_recording(path);
        const NodeId title = element("title", "Title", "yat.text_field");
        const NodeId notes = element("notes", "Notes", "yat.text_field");
        const NodeId priority = element("priority", "Priority");
        const NodeId sort = element("sort", "Sort");
        const NodeId save = element("save", "Save");
        const NodeId other = element("other", "Other");
        const NodeId anonymous = element("", "Nameless");

        for (const char* text : {"B", "Bu", "Buy"}) type(title, text);
        type(notes, "n");
        core::post_event(priority, ev::Selected{1});
        core::post_event(priority, ev::Selected{2});
        core::post_event(sort, ev::Selected{0});
        press(save);
        fake->emit(other, ev::Tap{});    // not the last press: a tap of its own
        press(save);
        type(title, "Buy milk");
        fake->emit(save, ev::Tap{});     // after another action: its own tap too
        press(save);
        press(save);                     // two presses, two taps
        press(anonymous);                // no element id: nothing at all
        type(anonymous, "x");
        core::post_event(save, ev::Toggled{true});
        core::post_event(save, ev::ValueCommitted{0.5});
        core::post_event(save, ev::Activated{3});
        core::post_event(save, ev::Submitted{});  // a kind nobody records

        EXPECT_EQ(flow_of(path), (Lines{"input title = Buy", "input notes = n", "select priority = 2",
                                        "select sort = 0", "tap save", "tap other", "tap save",
                                        "input title = Buy milk", "tap save", "tap save", "tap save",
                                        "toggle save = true", "set_value save = 0.5", "activate save = 3"}));
        const Lines lines = err.lines();
        ASSERT_EQ(lines.size(), 17u);
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
                  (Lines{"yat record ▸ input title = \"B\"  \"Title\"", "yat record ▸ input title = \"Bu\"  \"Title\"",
                         "yat record ▸ input title = \"Buy\"  \"Title\""}));
        EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
                  (Lines{"yat record ▸ toggle save = true  \"Save\"", "yat record ▸ set_value save = 0.5  \"Save\"",
                         "yat record ▸ activate save = 3  \"Save\""}));
    });
}

// The program starts as a planner does: its page stack mounted on the first page
// unreported, the window's first size reported (here moving the layout to another
// page), a selection restored in a task of its own; at the end its window closes.
TEST_F(RecorderTest, WhatTheProgramNavigatesByItselfLeavesAnEmptyFlow) {
    in_session([&](const Session& session) {
        const auto& [dir, err, path] = session;
        start_recording(path);
        start_action_log();
        std::string page = "inbox";
        const std::uint64_t pages = register_pages(page);

        core::attach_event_handler(tree->main_root(), [](NodeId, core::NativeEvent event) {
            if (std::holds_alternative<ev::WindowResized>(event)) core::navigate("today");
        });
        fake->emit(tree->main_root(), ev::WindowResized{800, 600});
        core::navigate("lists");
        close_window(pages);

        EXPECT_EQ(core::current_route(), std::nullopt) << "the routes changed, four times";
        EXPECT_EQ(file_text(path), "flow: []\n");
        EXPECT_EQ(err.lines(), Lines{});
    });
}

TEST_F(RecorderTest, ANavigationInTheTapsPassReplacesItOneLaterDoesNot) {
    in_session([&](const Session& session) {
        const auto& [dir, err, path] = session;
        start_recording(path);
        std::string page = "inbox";  // the first page, mounted by the build and not reported yet
        const std::uint64_t pages = register_pages(page);
        const NodeId open = element("open_lists", "Open lists");
        core::attach_event_handler(open, [](NodeId, core::NativeEvent event) {
            if (std::holds_alternative<ev::Pressed>(event)) core::navigate("lists");
        });
        const NodeId later = element("later", "Later");

        press(later);  // the pass it starts reports the first page, which is no step of the person's
        press(open);
        EXPECT_EQ(flow_of(path), (Lines{"tap later", "navigate lists"})) << "one navigate step, in place of the tap";
        EXPECT_EQ(err.lines(), (Lines{"yat record ▸ tap later  \"Later\"", "yat record ▸ tap open_lists  \"Open lists\"",
                                      "yat record ▸ navigate → lists"}));

        press(later);
        core::post_event(later, ev::Submitted{});  // one more dispatch pass
        press_shortcut_to("today");
        press_shortcut_to("inbox");
        const Lines recorded{"tap later", "navigate lists", "tap later", "navigate inbox"};
        EXPECT_EQ(flow_of(path), recorded) << "navigations merge";

        close_window(pages);
        EXPECT_EQ(flow_of(path), recorded) << "the close's route";
        EXPECT_EQ(err.lines().size(), 6u);
    });
}

// After New task the program selects the new row, fills the editor in and puts the
// focus in its title; a toolkit reports each (a list its selection, a field its
// text, as their native controls do), while the handler runs or the tree is held.
TEST_F(RecorderTest, TheProgramsOwnSelectionTextAndFocusAfterNewTaskRecordNothingBeyondTheTap) {
    in_session([&](const Session& session) {
        const auto& [dir, err, path] = session;
        start_recording(path);
        const NodeId new_task = element("new_task", "New task");
        const NodeId items = element("item_list", "Items");
        const NodeId title = element("item_title", "Title", "yat.text_field");
        core::attach_event_handler(new_task, [&](NodeId, core::NativeEvent event) {
            if (!std::holds_alternative<ev::Pressed>(event)) return;
            fake->emit(items, ev::Selected{0});
            core::with_tree([&](core::TreeHost& host) {
                fake->emit(title, ev::TextChanged{""});
                host.focus(title, 1);
            });
            fake->emit(title, ev::FocusChanged{true});
        });

        press(new_task);
        // The editor's title, filled in later by a task of the program's own.
        core::with_tree([&](core::TreeHost&) { fake->emit(title, ev::TextChanged{"Untitled"}); });
        EXPECT_EQ(flow_of(path), Lines{"tap new_task"});
        EXPECT_EQ(err.lines(), Lines{"yat record ▸ tap new_task  \"New task\""});

        type(title, "Pay rent");
        EXPECT_EQ(flow_of(path), (Lines{"tap new_task", "input item_title = Pay rent"})) << "the person's own typing";
    });
}

TEST_F(RecorderTest, TheLogAloneWritesLinesAndNoFile) {
    in_session([&](const Session& session) {
        const auto& [dir, err, path] = session;
        std::string page;
        register_pages(page);
        start_action_log();
        const NodeId title = element("title", "  Buy\n  milk ", "yat.text_field");
        type(title, "x");
        core::navigate("inbox");  // the program's own: no line
        // A route the automation driver asks for stands for a person's.
        EXPECT_TRUE(execute_step(script_protocol::steps::Navigate{.route = "lists"}, 1).ok);
        press_shortcut_to("");
        EXPECT_EQ(err.lines(), (Lines{"yatscript ▸ input title = \"x\"  \"Buy milk\"", "yatscript ▸ navigate → lists",
                                      "yatscript ▸ navigate → /"}));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "only the stderr file";
        EXPECT_FALSE(recording_on());
    });
}

TEST_F(RecorderTest, LabelsAreOneLineInTheLogAndTheFile) {
    in_session([&](const Session& session) {
        const auto& [dir, err, path] = session;
        start_recording(path);
        start_action_log();
        press(element("buy", "  Buy\n  \"milk\" "));
        press(element("evil", "\x1b[2J" "Evil"));
        EXPECT_EQ(err.lines(), (Lines{"yat record ▸ tap buy  \"Buy \"milk\"\"", "yat record ▸ tap evil  \"\\u{1b}[2JEvil\""}));
        const std::string text = *file_text(path);
        EXPECT_NE(text.find("    id: buy # \"Buy milk\"\n"), std::string::npos) << text;
        EXPECT_NE(text.find("    id: evil # \"\\u{1b}[2JEvil\"\n"), std::string::npos) << text;
        EXPECT_EQ(flow_of(path), (Lines{"tap buy", "tap evil"}));
    });
}

TEST_F(RecorderTest, ASecureFieldsTextAndMaskStayOutOfTheLogAndTheFile) {
    in_session([&](const Session& session) {
        const auto& [dir, err, path] = session;
        start_recording(path);
        start_action_log();
        const NodeId user = element("server_user", "User", "yat.text_field");
        const NodeId password = element("server_password", "Password", "yat.text_field");
        const NodeId pin = element("pin", std::nullopt, "yat.text_field");
        tree->set_secure(password, core::TextInputTraits{.secure = true});
        tree->set_secure(pin, core::TextInputTraits{.secure = true});
        const NodeId plain = element("plain", "Plain", "yat.text_field");

        type(user, "ann");
        type(password, "hunter2");
        type(password, core::secure_text_mask);  // typed as it is: still a secret
        type(pin, "1234");
        press(element("connect", "Connect"));
        type(plain, core::secure_text_mask);      // an ordinary field records what was typed

        EXPECT_EQ(err.lines(), (Lines{"yat record ▸ input server_user = \"ann\"  \"User\"",
                                      "yat record ▸ input server_password = <secure text not recorded>  \"Password\"",
                                      "yat record ▸ input server_password = <secure text not recorded>  \"Password\"",
                                      "yat record ▸ input pin = <secure text not recorded>",
                                      "yat record ▸ tap connect  \"Connect\"",
                                      "yat record ▸ input plain = \"********\"  \"Plain\""}));
        EXPECT_EQ(flow_of(path), (Lines{"input server_user = ann", "tap connect", "input plain = ********"}));
        const std::string text = *file_text(path);
        EXPECT_EQ(text.find("hunter2"), std::string::npos);
        EXPECT_EQ(text.find("1234"), std::string::npos);
    });
}

int fail_rename(ReplaceStep step) noexcept { return step == ReplaceStep::Rename ? EIO : 0; }

TEST_F(RecorderTest, AFailedSaveKeepsThePreviousFileAndTheStepsInMemory) {
    in_session([&](const Session& session) {
        const auto& [dir, err, path] = session;
        start_recording(path);
        press(element("a", std::nullopt));
        set_replace_fault_hook(&fail_rename);
        press(element("b", std::nullopt));
        set_replace_fault_hook(nullptr);
        EXPECT_EQ(flow_of(path), Lines{"tap a"}) << "the previous file, whole";
        press(element("c", std::nullopt));
        EXPECT_EQ(flow_of(path), (Lines{"tap a", "tap b", "tap c"}));
        EXPECT_EQ(err.lines().size(), 3u);
    });
}

TEST_F(RecorderTest, AnUnwritableTargetReportsNothingAndTheLogGoesOn) {
    in_session([&](const Session& session) {
        const auto& [dir, err, path] = session;
        const auto elsewhere = dir.write("elsewhere", "kept");
        std::filesystem::create_symlink(elsewhere, dir.path() / "link.yaml");
        std::filesystem::create_directory(dir.path() / "folder.yaml");
        const std::filesystem::path targets[] = {dir.path() / "missing" / "rec.yaml", dir.path() / "link.yaml",
                                                 dir.path() / "folder.yaml"};
        for (const auto& target : targets) start_recording(target);
        press(element("a", std::nullopt));
        EXPECT_EQ(err.lines(), Lines{"yat record ▸ tap a"}) << "no report of the failed writes";
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
        EXPECT_EQ(dir.read("elsewhere"), "kept") << "never written through a link";
        EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.yaml"));
        EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "folder.yaml"));

        // Starting again keeps the steps and only changes the file.
        start_recording(dir.path() / "rec.yaml");
        EXPECT_EQ(flow_of(dir.path() / "rec.yaml"), Lines{"tap a"});
    });
}

}  // namespace
}  // namespace yat::script
