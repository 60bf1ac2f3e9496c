// Single instance across real processes: the helper program is a later launch
// (or a silent owner) and this process the owner, over real locks and sockets in
// a private folder of each test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <thread>

#include "yat/platform/win32/instance.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/testing/child_process.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/testing/temp_dir.hpp"

// POSIX asks the program to declare this itself.
extern char** environ;

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

// Must match the class name the helper program searches for; with another spelling a later launch
// would poll in vain and exit 1.
const char16_t* const kClass = u"yat_xaml_instance";

// What the latest hand-over delivered. The count grows with each one, so a test can tell a fresh
// delivery from values left by the one before.
struct Handed {
    ULONG_PTR tag = 0;
    std::u16string payload;
    std::optional<std::string> directory;
    int count = 0;
};
// Thread-local because the window procedure runs on the thread that created the window, and the
// test body reads the result on that same thread. The thread started by launch_while_pumping would
// see its own empty copy.
thread_local Handed handed;

LRESULT owner_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        handed.tag = data->dwData;
        // cbData counts bytes while the payload is UTF-16: the arguments "a", "" and "b" arrive as
        // 8 bytes and become 4 units, separators included.
        handed.payload.assign(static_cast<const char16_t*>(data->lpData), data->cbData / 2);
        // Has to be read while the message is being handled; afterwards the sender's directory is
        // gone.
        handed.directory = sent_message_directory();
        ++handed.count;
        // A non-zero reply is the acknowledgement. The helper treats zero like a time-out and
        // exits 1.
        return 1;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A folder inside `base` whose path is at least `length` bytes long, made of
// names of at most 200 bytes.
std::string folder_of_length(const std::filesystem::path& base, std::size_t length) {
    // Each round adds a separator and a name. From a base of 40 bytes to a length of 300, the
    // first name has 200 bytes (241 in total) and the second 58, which gives exactly 300. When a
    // single byte is missing, the name still needs one character, so the path ends one byte over.
    // A length of 0 returns the base itself.
    std::filesystem::path folder = base;
    while (folder.native().size() < length)
        folder /= std::string(std::min<std::size_t>(200, std::max<std::size_t>(1, length - folder.native().size() - 1)), 'd');
    std::filesystem::create_directories(folder);
    return folder.string();
}

// Each test's own instance folder (at least `runtime_length` bytes long) and owner window.
struct Owner {
    // The order of these members matters: the folder is made inside runtime, and env publishes the
    // folder, so each must be initialized after the one it uses.
    yat::testing::TempDir runtime{"yat-win32-instance"};
    std::string folder;
    yat::testing::EnvGuard env;
    std::u16string id;
    HANDLE mutex = nullptr;
    HWND window = nullptr;

    // With make false the id stays unclaimed, so that another process can own it first; the test
    // then calls claim() itself.
    explicit Owner(std::u16string app_id, bool make = true, std::size_t runtime_length = 0)
        : folder(folder_of_length(runtime.path(), runtime_length)),
          env("XDG_RUNTIME_DIR", folder),
          id(std::move(app_id)) {
        handed = {};
        // A window class is registered once per process, while an Owner is made for every test and
        // length, hence the static.
        static const ATOM registered = [] {
            WNDCLASSEXW c{};
            c.cbSize = sizeof c;
            c.lpfnWndProc = &owner_procedure;
            c.lpszClassName = kClass;
            return RegisterClassExW(&c);
        }();
        (void)registered;
        if (make) claim();
    }
    // Takes the lock first and then makes the window, whose title is the id, since the helper
    // looks it up by class and title. The window belongs to the calling thread, which must also be
    // the one that retrieves messages. The id goes into the lock's name unchanged, whereas the
    // helper turns backslashes into underscores, so an id used here must not contain any.
    void claim() {
        // CreateMutexW returns a handle even when the name exists already; only the last error
        // tells the two cases apart, so an older value must not linger.
        SetLastError(0);
        mutex = CreateMutexW(nullptr, TRUE, (u"Local\\yat.instance." + id).c_str());
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        window = CreateWindowExW(0, kClass, id.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    // Must run on the thread that made the window, as DestroyWindow refuses any other. A test that
    // closes the lock early sets mutex to null to prevent a second close.
    ~Owner() {
        if (window != nullptr) DestroyWindow(window);
        if (mutex != nullptr) CloseHandle(mutex);
    }
    // Gives the child the same runtime folder as this process, without which the two would not
    // meet.
    std::vector<std::string> env_of_child() const { return {"XDG_RUNTIME_DIR=" + folder}; }
};

std::string child() { return yat::testing::test_binary_dir() + "/yat_platform_win32_instance_child"; }

// Runs a later launch on another thread while this one retrieves messages; the
// launch's end wakes the loop.
yat::testing::ChildResult launch_while_pumping(const Owner& owner, std::vector<std::string> arguments) {
    HWND window = owner.window;
    auto result = std::async(std::launch::async, [&] {
        auto r = yat::testing::run_child(child(), arguments, owner.env_of_child());
        // Posted after the child has exited, so the loop cannot stop before the hand-over is
        // finished or given up.
        PostMessageW(window, WM_APP, 0, 0);
        return r;
    });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message != WM_APP) DispatchMessageW(&msg);
    // Waits for the thread to finish, which keeps the locals it captured by reference alive long
    // enough.
    return result.get();
}

TEST(Win32Instance, ALaterLaunchHandsOverItsExactArgumentsAndDirectory) {
    on_fresh_thread([] {
        Owner owner(u"com.example.app");
        yat::testing::TempDir elsewhere("yat-launch-dir");
        auto result = launch_while_pumping(owner, {"send", "com.example.app", "5000", elsewhere.str(), "a", "", "b"});
        EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
        EXPECT_EQ(handed.count, 1);
        EXPECT_EQ(handed.tag, 0x59415431u);
        // The length is spelled out because the text holds zeros: "a", a separator, the empty
        // argument, a separator, "b" make 4 units.
        EXPECT_EQ(handed.payload, std::u16string(u"a\0\0b", 4));
        // The child's working directory comes back with symbolic links resolved, so the expected
        // path is resolved too.
        EXPECT_EQ(handed.directory, std::filesystem::canonical(elsewhere.path()).string());
        EXPECT_FALSE(sent_message_directory());
        // No arguments: nothing but the tag.
        result = launch_while_pumping(owner, {"send", "com.example.app", "5000", elsewhere.str()});
        EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
        EXPECT_EQ(handed.count, 2);
        EXPECT_TRUE(handed.payload.empty());
        // Arguments the command line must quote come through exactly.
        result = launch_while_pumping(
            owner, {"send", "com.example.app", "5000", elsewhere.str(), "x y", "q\"uote", "tail\\", "\\\"", "ü\t"});
        EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
        // 22 units: 3 + 6 + 5 + 2 + 2 for the arguments and 4 separators.
        EXPECT_EQ(handed.payload, std::u16string(u"x y\0q\"uote\0tail\\\0\\\"\0ü\t", 22));
    });
}

// The hand-over socket lives in the runtime folder whatever that folder's length:
// past what a socket address holds, up to the longest path the system takes, a
// later launch still reaches the owner.
TEST(Win32Instance, ALaterLaunchReachesTheOwnerWhateverTheFolderLength) {
    // On Linux a socket address holds 108 bytes of path, so 100 and 108 sit around that limit once
    // the socket's own name is added. PATH_MAX less 256 leaves room for the names below the
    // folder.
    for (const std::size_t length : {std::size_t{0}, std::size_t{60}, std::size_t{100}, std::size_t{108},
                                     std::size_t{300}, std::size_t{2000}, std::size_t{PATH_MAX - 256}}) {
        on_fresh_thread([length] {
            Owner owner(u"com.example.deep", true, length);
            // Stops this length before launch_while_pumping, which would hang without a window.
            ASSERT_NE(owner.window, nullptr) << length;
            auto result = launch_while_pumping(owner, {"send", "com.example.deep", "5000", owner.runtime.str(), "a"});
            EXPECT_EQ(result.exit_code, 0) << length << ": " << result.stderr_text;
            EXPECT_EQ(handed.count, 1) << length;
            EXPECT_EQ(handed.payload, u"a") << length;
        });
    }
}

TEST(Win32Instance, AnOwnerThatRetrievesNothingLeavesTheLaunchIndependent) {
    on_fresh_thread([] {
        Owner owner(u"com.example.silent");
        // The owner's thread does not retrieve messages for the whole 5000 ms.
        auto result = yat::testing::run_child(
            child(), {"send", "com.example.silent", "5000", owner.runtime.str(), "x"}, owner.env_of_child());
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.stderr_text.find("did not answer"), std::string::npos);
        // The withdrawn hand-over never runs later.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        EXPECT_EQ(handed.count, 0);
    });
}

TEST(Win32Instance, AnOwnerKilledLeavesASocketTheNextOwnerReplaces) {
    on_fresh_thread([] {
        // Only the folder and the environment are set up here; the helper process must get the
        // lock first.
        Owner owner(u"com.example.killed", false);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = child();
        std::string env = "XDG_RUNTIME_DIR=" + owner.runtime.str();
        char* argv[] = {program.data(), const_cast<char*>("own"), const_cast<char*>("com.example.killed"), nullptr};
        char* envp[] = {env.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // This process has closed its write end, so a child that dies early ends the read with too
        // few bytes instead of blocking it. The sixth byte stays zero and terminates the text.
        char ready[6] = {};
        ASSERT_EQ(::read(out[0], ready, 5), 5);
        ::close(out[0]);
        EXPECT_STREQ(ready, "ready");
        ::kill(pid, SIGKILL);
        // Reaping the child makes sure that it is gone, and its lock with it, before claim()
        // expects the name to be free.
        int status = 0;
        ::waitpid(pid, &status, 0);
        // SIGKILL leaves the process no chance to remove its socket, so the file must still be
        // there for the next owner to replace.
        bool stale_socket = false;
        for (const auto& entry : std::filesystem::directory_iterator(owner.runtime.path() / "yat"))
            stale_socket = stale_socket || entry.is_socket();
        EXPECT_TRUE(stale_socket);
        owner.claim();  // the lock went with the killed process
        auto result = launch_while_pumping(owner, {"send", "com.example.killed", "5000", owner.runtime.str(), "z"});
        EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
        EXPECT_EQ(handed.payload, u"z");
    });
}

TEST(Win32Instance, AnIdLikeAPathStaysInsideTheInstanceFolder) {
    on_fresh_thread([] {
        Owner owner(u"../x");
        auto result = launch_while_pumping(owner, {"send", "../x", "5000", owner.runtime.str(), "y"});
        EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
        EXPECT_EQ(handed.payload, u"y");
        // An id used as a plain file name under yat would resolve to x beside it and show up as a
        // second entry.
        std::vector<std::string> top;
        for (const auto& entry : std::filesystem::directory_iterator(owner.runtime.path()))
            top.push_back(entry.path().filename().string());
        EXPECT_EQ(top, std::vector<std::string>{"yat"});
    });
}

TEST(Win32Instance, MutexesAndMessageOnlyWindowsWithinOneProcess) {
    on_fresh_thread([] {
        Owner owner(u"com.example.local");
        SetLastError(0);
        // Creating an existing name still yields a handle, which needs its own close and does not
        // end the owner's claim.
        HANDLE second = CreateMutexW(nullptr, TRUE, u"Local\\yat.instance.com.example.local");
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        CloseHandle(second);
        // In its own process the window itself is found, not a proxy.
        EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, kClass, u"com.example.local"), owner.window);
        EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, kClass, u"com.example.other"), nullptr);
        // The last handle to the name goes here, so the next creation must count as the first.
        CloseHandle(owner.mutex);
        owner.mutex = nullptr;
        SetLastError(0);
        HANDLE again = CreateMutexW(nullptr, TRUE, u"Local\\yat.instance.com.example.local");
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        CloseHandle(again);
    });
}

TEST(Win32CommandLine, SplitsAsTheSystemDoes) {
    struct Case {
        const char16_t* line;
        std::vector<std::u16string> arguments;
    };
    const std::vector<Case> cases{
        {u"prog \"abc\" d e", {u"prog", u"abc", u"d", u"e"}},
        {u"prog a\\\\\\b d\"e f\"g h", {u"prog", u"a\\\\\\b", u"de fg", u"h"}},
        {u"prog a\\\\\\\"b c d", {u"prog", u"a\\\"b", u"c", u"d"}},
        {u"prog a\\\\\\\\\"b c\" d e", {u"prog", u"a\\\\b c", u"d", u"e"}},
        {u"prog a\"b\"\" c d", {u"prog", u"ab\" c d"}},
        {u"\"C:\\a b\\prog.exe\" \"\" x", {u"C:\\a b\\prog.exe", u"", u"x"}},
        {u"prog   ", {u"prog"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.arguments.size() << " arguments");
        int count = 0;
        LPWSTR* argv = CommandLineToArgvW(c.line, &count);
        ASSERT_NE(argv, nullptr);
        // Copies the strings, as LocalFree releases them together with the array.
        std::vector<std::u16string> got(argv, argv + count);
        EXPECT_EQ(got, c.arguments);
        EXPECT_EQ(argv[count], nullptr);
        LocalFree(argv);
    }
}

// Quoting and splitting must be exact inverses: the arguments joined into one command line have to
// come apart as GoogleTest received them.
TEST(Win32CommandLine, TheProcessCommandLineSplitsBackIntoItsArguments) {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    ASSERT_NE(argv, nullptr);
    std::vector<std::string> got;
    for (int i = 0; i < count; ++i) got.push_back(from_wide(argv[i]));
    LocalFree(argv);
    std::vector<std::string> expected = ::testing::internal::GetArgvs();
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace yat::platform::win32
