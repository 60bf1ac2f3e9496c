// The backend's system operations through the shim: what each sends, read from
// the shim's call trace, and what each answers to scripted shim answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include <unistd.h>

#include "winui_test_support.hpp"
#include "yat/core/documents/documents.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/share.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/system/system_operations.hpp"

namespace {

using namespace yat::winui;
using yat::core::Cap;
using yat::core::SupportLevel;
using yat::winui::backend::WinuiBackend;
using yat::winui::testing::on_ui_thread;
namespace scripted = yat::xaml::testing::scripted;

// The trace lines of one entry.
std::vector<std::string> calls_of(const std::vector<std::string>& trace, std::string_view entry) {
    // The opening bracket is part of the match, so an entry whose name merely begins with the
    // given one is not counted. The lines keep their call order.
    std::vector<std::string> found;
    for (const std::string& line : trace)
        if (line.starts_with(std::string(entry) + "(")) found.push_back(line);
    return found;
}

// Stands for a shim window in rows whose shim entries are all scripted here.
int window_record_stand_in = 0;
// Just the address is used. The hooks that receive it ignore it, and the trace prints it as #1,
// which is the form the expected lines below contain.
void* const main_window = &window_record_stand_in;

TEST(WinuiSystem, CapabilitiesByCodeAndTheMaterialByBuild) {
    on_ui_thread([] {
        WinuiBackend backend;
        // The codes are written as numbers and cast to Cap, so the row pins the numeric codes
        // themselves and would notice if an enumerator were renumbered.
        const struct {
            int code;
            SupportLevel level;
        } cases[] = {{55, SupportLevel::Unsupported}, {200, SupportLevel::Unsupported}, {104, SupportLevel::Unsupported},
                     {61, SupportLevel::Partial},     {54, SupportLevel::Supported},    {0, SupportLevel::Supported},
                     {91, SupportLevel::Unsupported}, {94, SupportLevel::Partial},      {103, SupportLevel::Supported}};
        for (const auto& c : cases)
            EXPECT_EQ(backend.supports(static_cast<Cap>(c.code)), c.level) << "code " << c.code;
        // The same backend is asked under both answers, so the level has to follow the shim's
        // current answer; one remembered from the first call would fail the second pass.
        for (int32_t newer : {1, 0}) {
            scripted::yat_xaml_os_build_at_least_22621 = [newer] { return newer; };
            EXPECT_EQ(backend.supports(Cap::WindowMaterial),
                      newer ? SupportLevel::Supported : SupportLevel::Unsupported);
        }
        scripted::yat_xaml_os_build_at_least_22621 = nullptr;
    });
}

TEST(WinuiSystem, QueriesFallBackWhenThePlatformAnswersNothingUsable) {
    on_ui_thread([] {
        WinuiBackend backend;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // A scale is used if it is finite and above zero, and otherwise becomes 1. NaN needs care
        // in such a test, because every ordered comparison with it is false: "reject if not above
        // zero" catches it, "reject if zero or below" does not.
        for (auto [shim, expected] : std::initializer_list<std::pair<double, double>>{
                 {0.0, 1.0}, {-2.0, 1.0}, {inf, 1.0}, {nan, 1.0}, {1.25, 1.25}}) {
            scripted::yat_xaml_text_scale = [shim] { return shim; };
            EXPECT_EQ(backend.text_scale(), expected) << "shim " << shim;
        }
        scripted::yat_xaml_text_scale = nullptr;
        // Codes 0, 1 and 2 each have their own kind; 7 is a code without one and falls back to the
        // mouse.
        for (auto [shim, kind] : std::initializer_list<std::pair<int32_t, yat::core::InputKind>>{
                 {0, yat::core::InputKind::Touch}, {2, yat::core::InputKind::Pen}, {1, yat::core::InputKind::Mouse},
                 {7, yat::core::InputKind::Mouse}}) {
            scripted::yat_xaml_probe_pointer_kind = [shim] { return shim; };
            EXPECT_EQ(backend.input_kind(), kind) << "shim " << shim;
        }
        scripted::yat_xaml_probe_pointer_kind = nullptr;
        // Family names, in the platform's order; no text is no families.
        scripted::yat_xaml_font_families = [] {
            // Families are separated by \x1e and the fields of one by \x1f, with the name first.
            // The literals are split because a hex escape takes in every hex digit after it:
            // written together, \x1f and 400, or \x1e and the C of Cantarell, would become one
            // escape.
            return strdup("DejaVu Sans\x1fRegular\x1f" "400\x1f" "0\x1e" "Cantarell\x1f" "Bold\x1f" "700\x1f" "0");
        };
        // Only the first field of each record is kept; the style, weight and last number are
        // dropped. The final record has no separator after it and must still be read.
        EXPECT_EQ(backend.font_families(), (std::vector<std::string>{"DejaVu Sans", "Cantarell"}));
        scripted::yat_xaml_font_families = []() -> char* { return nullptr; };
        EXPECT_TRUE(backend.font_families().empty());
        scripted::yat_xaml_font_families = nullptr;
    });
}

TEST(WinuiSystem, BadgeProgressAndAppearanceSendTheShimsCodes) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        WinuiBackend backend;
        // The backend's badge kinds are not the shim's. Kind 1 goes out as 1 with its count, kind
        // 3 goes out as 2 with its 9 replaced by 0, and kind 0 is passed on as 0. Four calls
        // therefore leave three lines.
        backend.set_badge(1, 5);
        backend.set_badge(3, 9);
        backend.set_badge(2, 4);  // a text badge: nothing
        backend.set_badge(0, 0);
        // State 3 keeps its fraction of 0.5. State 1 carries none, so the 0.7 given with it is
        // sent as 0.
        backend.set_taskbar_progress(3, 0.5);
        backend.set_taskbar_progress(1, 0.7);
        backend.set_appearance(0);
        backend.set_appearance(1);
        backend.set_appearance(2);
    });
    EXPECT_EQ(calls_of(trace, "yat_xaml_set_app_badge"),
              (std::vector<std::string>{"yat_xaml_set_app_badge(1, 5)", "yat_xaml_set_app_badge(2, 0)",
                                        "yat_xaml_set_app_badge(0, 0)"}));
    EXPECT_EQ(calls_of(trace, "yat_xaml_set_app_progress"),
              (std::vector<std::string>{"yat_xaml_set_app_progress(3, 0.5)", "yat_xaml_set_app_progress(1, 0)"}));
    EXPECT_EQ(calls_of(trace, "yat_xaml_set_appearance"),
              (std::vector<std::string>{"yat_xaml_set_appearance(0)", "yat_xaml_set_appearance(1)",
                                        "yat_xaml_set_appearance(2)"}))
        << "the mode passes through: 0 follows the system, 1 light, 2 dark";
}

TEST(WinuiSystem, WindowCommandsAndTheirAbsentValues) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        // These four hooks do nothing, so no shim body touches the window pointer, which is no
        // real window. The calls are still written to the trace, and the trace is what the row
        // checks.
        scripted::yat_xaml_window_set_appearance = [](void*, uint32_t) {};
        scripted::yat_xaml_window_set_content_size = [](void*, int32_t, double, double, int32_t, double, double) {};
        scripted::yat_xaml_window_set_limits = [](void*, double, double, double, double) {};
        scripted::yat_xaml_window_set_buttons = [](void*, int32_t, int32_t) {};
        WinuiBackend backend;
        // NaN marks a value that was not given. Zero could not serve, since the commands also
        // carry plain zeros.
        const double none = std::numeric_limits<double>::quiet_NaN();
        backend.window_command(1, {12, {2, 0, 0, 0}, false});  // no window yet: nothing
        backend.attach_main_window(main_window, 1);
        // The value 2 is expected at the shim as 4294967295, which is -1 as an unsigned 32-bit
        // number. The identical command sent before the window was attached leaves no line, so one
        // line is expected in all.
        backend.window_command(1, {12, {2, 0, 0, 0}, false});
        backend.window_command(1, {5, {}, true});
        // The pair that was not given becomes a 0 flag with two zeros, and the given pair a 1 flag
        // with 640 and 480, so NaN does not reach the shim.
        backend.window_command(1, {2, {none, none, 640, 480}, false});
        // The limits have no flags: the minimum of 300 by 200 is passed as it is, and the maximum
        // that was not given is sent as 0, 0.
        backend.window_command(1, {3, {300, 200, none, none}, false});
        // Reaches the shim as feature 5 switched off: the 0 at the end of the expected line is
        // this command's false.
        backend.window_command(1, {10, {}, false});
        scripted::yat_xaml_window_set_appearance = nullptr;
        scripted::yat_xaml_window_set_content_size = nullptr;
        scripted::yat_xaml_window_set_limits = nullptr;
        scripted::yat_xaml_window_set_buttons = nullptr;
    });
    EXPECT_EQ(calls_of(trace, "yat_xaml_window_set_appearance"),
              (std::vector<std::string>{"yat_xaml_window_set_appearance(#1, 4294967295)"}));
    EXPECT_EQ(calls_of(trace, "yat_xaml_window_set_content_size"),
              (std::vector<std::string>{"yat_xaml_window_set_content_size(#1, 0, 0, 0, 1, 640, 480)"}));
    EXPECT_EQ(calls_of(trace, "yat_xaml_window_set_limits"),
              (std::vector<std::string>{"yat_xaml_window_set_limits(#1, 300, 200, 0, 0)"}));
    // Command 5 sends nothing; the close button is feature 5.
    EXPECT_EQ(calls_of(trace, "yat_xaml_window_set_buttons"),
              (std::vector<std::string>{"yat_xaml_window_set_buttons(#1, 5, 0)"}));
}

// The main window is asked to close as a secondary one is (an automation client
// ends a run so); before it exists there is nothing to ask.
TEST(WinuiSystem, ClosingTheMainWindowAsksTheShim) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        // An empty hook keeps the shim's own close from running on a pointer that is no real
        // window, while the call is still traced.
        scripted::yat_xaml_window_close = [](void*) {};
        WinuiBackend backend;
        backend.close_window(1);
        backend.attach_main_window(main_window, 1);
        backend.close_window(1);
        // A root that names no window (a secondary one closed and forgotten already)
        // leaves the main window open.
        backend.close_window(7);
        scripted::yat_xaml_window_close = nullptr;
    });
    // Three requests leave one line: the first came before the window was attached, and the last
    // named a root that belongs to no window.
    EXPECT_EQ(calls_of(trace, "yat_xaml_window_close"), (std::vector<std::string>{"yat_xaml_window_close(#1)"}));
}

TEST(WinuiSystem, CaptureAnswersTheBytesOrWhyNot) {
    on_ui_thread([] {
        WinuiBackend backend;
        // Without a window the two captures fail differently: capture_window says why in its error
        // text, while capture_in_process answers an empty optional with no reason.
        EXPECT_EQ(backend.capture_window(), std::unexpected(std::string("no window")));
        EXPECT_EQ(backend.capture_in_process(), std::nullopt);
        backend.attach_main_window(main_window, 1);
        // Any result but 0 counts as a failure here, and the number is carried into the error text
        // so that a report shows which code the shim gave.
        scripted::yat_xaml_snapshot_window = [](void*, const char*) { return 5; };
        EXPECT_EQ(backend.capture_window(), std::unexpected(std::string("snapshot failed (rc=5)")));
        std::string written;
        // Plays the shim's part: it writes the file at the path it was given and answers 0. The
        // path is copied out so the file and its folder can be examined after the backend is done
        // with them.
        scripted::yat_xaml_snapshot_window = [&written](void*, const char* path) {
            written = path;
            // The stream is a temporary, closed at the end of this statement, so the bytes are on
            // disk before the hook returns and the backend reads the file.
            std::ofstream(path, std::ios::binary) << "PNG bytes";
            return 0;
        };
        const auto captured = backend.capture_view(7);  // no such secondary window: the main one
        ASSERT_TRUE(captured.has_value()) << captured.error();
        // The content comes back exactly as written. It is no real image, so the backend must hand
        // the bytes on without decoding them.
        EXPECT_EQ(std::string(captured->begin(), captured->end()), "PNG bytes");
        // The process id in the name keeps two processes from writing to the same file.
        EXPECT_TRUE(written.ends_with("/yat-xaml-snap-" + std::to_string(::getpid()) + ".png")) << written;
        // The file is gone once its bytes have been returned, so captures do not pile up. Its
        // folder remains, which is what lets the permissions be read next.
        EXPECT_FALSE(std::filesystem::exists(written));
        // The file's folder is this process's own.
        const auto folder = std::filesystem::status(std::filesystem::path(written).parent_path());
        // Exactly the owner's read, write and search rights and nothing for group or others, so
        // another user cannot open or replace a capture while it lies there.
        EXPECT_EQ(folder.permissions(), std::filesystem::perms::owner_all);
        scripted::yat_xaml_snapshot_window = nullptr;
    });
}

TEST(WinuiSystem, PresentationsCarryTheirTextsAndTheMainWindow) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        // Recorded only: the owner here is no real window.
        scripted::yat_xaml_present_dialog = [](uint64_t, const char*, const char*, const char*, const char*, void*) {};
        scripted::yat_xaml_present_prompt = [](uint64_t, const char*, const char*, const char*, const char*,
                                               const char*, const char*, void*) {};
        scripted::yat_xaml_present_file_open = [](uint64_t, const char*, const char*, int32_t, void*) {};
        scripted::yat_xaml_present_file_save = [](uint64_t, const char*, const char*, const char*, void*) {};
        scripted::yat_xaml_present_folder_open = [](uint64_t, const char*, void*) {};
        WinuiBackend backend;
        backend.attach_main_window(main_window, 1);
        using Spec = yat::spec::PresentSpec;
        // Labels and roles travel as two parallel lists: the labels joined by \x1f, the roles by
        // commas in the same order, giving "0,2,1". The message that was not given becomes an
        // empty string.
        backend.present(1, Spec(Spec::Dialog{"Close?", std::nullopt, {{"Save", 0}, {"Don't Save", 2}, {"Cancel", 1}}}));
        backend.present(2, Spec(Spec::Prompt{"Rename", "New name", "Name", "Groceries", "Rename", "Keep"}));
        // A filter is written as its name, a bar and its extensions joined by commas, and the flag
        // for several files becomes 1. The save dialog after it has no filters and sends an empty
        // string.
        backend.present(3, Spec(Spec::OpenFiles{"Open", {{"Images", {"png", "jpg"}}}, true}));
        backend.present(4, Spec(Spec::SaveFile{"Save", "list.txt", {}}));
        backend.present(5, Spec(Spec::OpenFolder{"Folder"}));
        // The dismissal names just the id, so a folder picker is dismissed through the same dialog
        // entry as any other presentation. It is not scripted, so the shim's own body runs.
        backend.dismiss_presented(5);
        scripted::yat_xaml_present_dialog = nullptr;
        scripted::yat_xaml_present_prompt = nullptr;
        scripted::yat_xaml_present_file_open = nullptr;
        scripted::yat_xaml_present_file_save = nullptr;
        scripted::yat_xaml_present_folder_open = nullptr;
    });
    const std::vector<std::string> expected = {
        "yat_xaml_present_dialog(1, \"Close?\", \"\", \"Save\x1f" "Don't Save\x1f" "Cancel\", \"0,2,1\", #1)",
        "yat_xaml_present_prompt(2, \"Rename\", \"New name\", \"Name\", \"Groceries\", \"Rename\", \"Keep\", #1)",
        "yat_xaml_present_file_open(3, \"Open\", \"Images|png,jpg\", 1, #1)",
        "yat_xaml_present_file_save(4, \"Save\", \"list.txt\", \"\", #1)",
        "yat_xaml_present_folder_open(5, \"Folder\", #1)",
        "yat_xaml_dismiss_dialog(5)",
    };
    // Collects two families of entries into one list, so the comparison also fixes the order
    // between different entries, which calls_of for a single entry could not show.
    std::vector<std::string> sent;
    for (const std::string& line : trace)
        if (line.starts_with("yat_xaml_present_") || line.starts_with("yat_xaml_dismiss_")) sent.push_back(line);
    EXPECT_EQ(sent, expected);
}

TEST(WinuiSystem, JumpListLinesGivenShortcutsFirstThenTheRegisteredOnes) {
    yat::spec::MenuItem registered;
    registered.title = "Inbox";
    // The prefix, including its leading tab, is what marks an item as a shortcut. The rest,
    // "lists/inbox", is the path handed to app_url. The plain item and the separator have no such
    // id and give no line.
    registered.element_id = "\tshortcut:lists/inbox";
    yat::spec::MenuItem other;
    other.title = "Not a shortcut";
    // A tab separates title from link, so the one inside "New\ttask" has to become a space or the
    // line would split in the wrong place. Backslashes are passed through unescaped.
    const std::string lines = jump_list_lines({{"New\ttask", "tavrin://new"}, {"Path", "C:\\dir\\"}},
                                              {{registered}, {other}, {yat::spec::MenuSeparator{}}});
    // Newlines stand between the lines and none follows the last one.
    EXPECT_EQ(lines, "New task\ttavrin://new\nPath\tC:\\dir\\\nInbox\t" + yat::core::app_url("lists/inbox"));
}

// What a share target receives, as "title | link", from the oldest share shown.
std::string shared() {
    // Each call uses up one shown share, so repeated calls walk through them in order until none
    // is left. A title or link the share did not set reads as "-", which keeps it apart from one
    // set to empty text.
    const auto data = yat::platform::win32::testing::play_share_target();
    if (!data) return "nothing shown";
    return yat::platform::from_wide(data->title.value_or(u"-")) + " | " +
           yat::platform::from_wide(data->web_link.value_or(u"-")) + " | handlers " +
           std::to_string(data->handlers_invoked);
}

TEST(WinuiSystem, ShareOffersTheLatestValidLinkOfTheActiveWindow) {
    on_ui_thread([] {
        // Share records outlive a single row, so they are cleared before the first check and again
        // at the end.
        yat::platform::win32::testing::clear_share_records();
        // No active window: nothing is offered.
        EXPECT_FALSE(winui_share_link("https://tavrin.example/list", "List"));
        yat::platform::xaml::testing::Driver window(200, 100);
        // The share is offered for the foreground window, so until this line even a valid link is
        // refused.
        SetForegroundWindow(window.window());
        EXPECT_FALSE(winui_share_link("not a link", "Title"));
        EXPECT_EQ(shared(), "nothing shown");
        // An empty title is the link; a second share leaves only its own handler.
        EXPECT_TRUE(winui_share_link("https://tavrin.example/a", ""));
        EXPECT_TRUE(winui_share_link("https://tavrin.example/b", "B"));
        // Two shares were shown, so two can be played, and both deliver the second link: the
        // handler of the first was taken away when the second was offered. Had it stayed, the
        // count would be 2. The third play finds nothing.
        EXPECT_EQ(shared(), "B | https://tavrin.example/b | handlers 1");
        EXPECT_EQ(shared(), "B | https://tavrin.example/b | handlers 1");
        EXPECT_EQ(shared(), "nothing shown");
        // Played straight away, this share shows the empty title replaced by the link. The earlier
        // share with an empty title could not show it, since the next one took its place before it
        // was played.
        EXPECT_TRUE(winui_share_link("https://tavrin.example/c", ""));
        EXPECT_EQ(shared(), "https://tavrin.example/c | https://tavrin.example/c | handlers 1");
        yat::platform::win32::testing::clear_share_records();
    });
}

}  // namespace
