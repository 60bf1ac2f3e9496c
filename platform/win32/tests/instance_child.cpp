// Helper for the single-instance tests: a later launch or a silent owner, as the
// application's start-up does them with the window layer's calls.
//   send <id> <timeout ms> <directory> <arguments...>: claims the id from
//     <directory>; when another process owns it, hands over the arguments after
//     the first four. Exit 0 when handed over, 1 when the owner did not answer,
//     3 when this process became the owner.
//   own <id>: becomes the owner, prints "ready" and waits to be killed without
//     ever retrieving a message.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/instance.hpp"
#include "yat/platform/win32/windows.hpp"

namespace {

const char16_t* const kClass = u"yat_xaml_instance";

std::u16string mutex_name(std::u16string id) {
    for (char16_t& c : id)
        if (c == u'\\') c = u'_';
    return u"Local\\yat.instance." + id;
}

int did_not_answer() {
    std::fputs("another instance holds the app id but did not answer\n", stderr);
    return 1;
}

int send(const std::u16string& id, UINT timeout_ms) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, mutex_name(id).c_str());
    if (mutex == nullptr || GetLastError() != ERROR_ALREADY_EXISTS) return 3;
    CloseHandle(mutex);
    HWND owner = nullptr;
    for (int attempt = 0; attempt < 50 && owner == nullptr; ++attempt) {
        owner = FindWindowExW(HWND_MESSAGE, nullptr, kClass, id.c_str());
        if (owner == nullptr) Sleep(100);
    }
    if (owner == nullptr) return did_not_answer();
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::u16string payload;
    for (int i = 5; i < count; ++i) {
        if (i > 5) payload.push_back(0);
        payload += argv[i];
    }
    LocalFree(argv);
    AllowSetForegroundWindow(ASFW_ANY);
    COPYDATASTRUCT data{0x59415431, static_cast<DWORD>(payload.size() * 2),
                        payload.empty() ? nullptr : payload.data()};
    DWORD_PTR reply = 0;
    if (SendMessageTimeoutW(owner, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, timeout_ms,
                            &reply) != 0 &&
        reply != 0)
        return 0;
    return did_not_answer();
}

LRESULT silent(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}

int own(const std::u16string& id) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, mutex_name(id).c_str());
    if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) return 3;
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &silent;
    window_class.lpszClassName = kClass;
    RegisterClassExW(&window_class);
    if (CreateWindowExW(0, kClass, id.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr) == nullptr)
        return 4;
    std::puts("ready");
    std::fflush(stdout);
    for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 4 && args[0] == "send") {
        if (::chdir(args[3].c_str()) != 0) return 5;
        return send(yat::platform::to_wide(args[1]), static_cast<UINT>(std::stoul(args[2])));
    }
    if (args.size() == 2 && args[0] == "own") return own(yat::platform::to_wide(args[1]));
    return 2;
}
