// One process per application id runs the UI. The first to claim the id holds
// a named mutex and a message-only window named after the id; a later start
// finds that window, hands over its arguments with WM_COPYDATA and, once the
// owner has answered, ends. The owner raises its main window and gives the
// arguments to the forwarded-launch handler.
//
// The trap: the owner answers only while its UI thread retrieves messages, so
// a sender waits at most five seconds (SMTO_ABORTIFHUNG) and then runs on as a
// second, independent instance rather than hang.
#include <cstdio>
#include <string>

#include "host/guard.hpp"
#include "window/window_records.hpp"
#include "window/window_style.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/instance.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::xaml {

namespace {

// "YAT1" read as a 32-bit number: a hand-over from another build is not ours.
constexpr ULONG_PTR hand_over_tag = 0x59415431;
constexpr const char16_t* instance_class = u"yat_xaml_instance";
constexpr int find_attempts = 50;
constexpr DWORD find_pause_ms = 100;
constexpr UINT answer_timeout_ms = 5000;

using ForwardedLaunchFn = void (*)(const uint8_t* bytes, int32_t length);
ForwardedLaunchFn forwarded_launch_handler = nullptr;
// Kept for the life of the process: the mutex is the claim, the window the listener.
HANDLE instance_mutex = nullptr;
HWND instance_window = nullptr;

void report_no_answer() { std::fputs("yat-toolkit-winui: another instance holds the app id but did not answer\n", stderr); }

// The payload split at every U+0000, each piece as UTF-8, joined by one 0 byte.
std::string forwarded_text(const COPYDATASTRUCT& data) {
    if (data.lpData == nullptr || data.cbData < 2) return {};
    const auto* units = static_cast<const char16_t*>(data.lpData);
    const std::u16string_view payload(units, data.cbData / 2);
    std::string text;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = payload.find(u'\0', start);
        text += platform::from_wide(payload.substr(start, end == std::u16string_view::npos ? end : end - start));
        if (end == std::u16string_view::npos) break;
        text.push_back('\0');
        start = end + 1;
    }
    return text;
}

void raise_main_window() {
    MainWindow* record = main_window_record();
    if (record == nullptr || record->window == nullptr) return;
    if (IsIconic(record->window)) ShowWindow(record->window, SW_RESTORE);
    SetForegroundWindow(record->window);
}

LRESULT instance_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_COPYDATA) return DefWindowProcW(window, message, wparam, lparam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (data == nullptr || data->dwData != hand_over_tag) return 0;
    const std::string text = forwarded_text(*data);
    raise_main_window();
    if (forwarded_launch_handler != nullptr)
        forwarded_launch_handler(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    return 1;
}

// The arguments after the program name, one U+0000 between two of them.
std::u16string hand_over_payload() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::u16string payload;
    for (int index = 1; arguments != nullptr && index < count; ++index) {
        if (index > 1) payload.push_back(u'\0');
        payload += arguments[index];
    }
    if (arguments != nullptr) LocalFree(arguments);
    return payload;
}

// 0 when the owner took the arguments; 1 when this process is to run on.
int32_t hand_over_to_owner(const std::u16string& id) {
    HWND owner = nullptr;
    for (int attempt = 0; attempt < find_attempts && owner == nullptr; ++attempt) {
        owner = FindWindowExW(HWND_MESSAGE, nullptr, instance_class, id.c_str());
        if (owner == nullptr) Sleep(find_pause_ms);
    }
    if (owner == nullptr) {
        report_no_answer();
        return 1;
    }
    std::u16string payload = hand_over_payload();
    COPYDATASTRUCT data{hand_over_tag, static_cast<DWORD>(payload.size() * 2),
                        payload.empty() ? nullptr : payload.data()};
    AllowSetForegroundWindow(ASFW_ANY);
    DWORD_PTR reply = 0;
    if (SendMessageTimeoutW(owner, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                            answer_timeout_ms, &reply) != 0 &&
        reply != 0)
        return 0;
    report_no_answer();
    return 1;
}

void become_owner(HANDLE mutex, const std::u16string& id) {
    instance_mutex = mutex;
    UINT length = 0;
    if (GetCurrentPackageFullName(&length, nullptr) == APPMODEL_ERROR_NO_PACKAGE)
        SetCurrentProcessExplicitAppUserModelID(id.c_str());
    register_window_class(instance_class, &instance_window_procedure);
    instance_window =
        CreateWindowExW(0, instance_class, id.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

}  // namespace

namespace body {

void yat_xaml_set_forwarded_launch_handler(void (*handler)(const uint8_t* bytes, int32_t length)) {
    forwarded_launch_handler = handler;
}

int32_t yat_xaml_claim_single_instance(const char* app_id) {
    const std::u16string id = platform::to_wide(app_id == nullptr ? "" : app_id);
    if (id.empty()) return 1;
    // The window keeps the id as given; only the mutex name cannot hold a backslash.
    std::u16string mutex_name = u"Local\\yat.instance.";
    for (char16_t unit : id) mutex_name.push_back(unit == u'\\' ? u'_' : unit);
    HANDLE mutex = CreateMutexW(nullptr, TRUE, mutex_name.c_str());
    if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return hand_over_to_owner(id);
    }
    become_owner(mutex, id);
    return 1;
}

}  // namespace body

}  // namespace yat::xaml
