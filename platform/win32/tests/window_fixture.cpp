/*
 * Supplies window classes whose shared procedure records each message and then lets the test's
 * answer reply before DefWindowProcW does. Record and answer are thread-local, so a test must set
 * its answer and read its record on the thread that owns the window. Posted messages reach the
 * record only through pump, sent ones directly.
 */
#include "window_fixture.hpp"

#include <mutex>

#include "yat/platform/win32/input.hpp"

namespace yat::platform::win32 {

namespace {
thread_local std::vector<Recorded> record;
thread_local Answer answer;

LRESULT recording_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Recorded before the answer runs, so answered messages are in the record too, ahead of those
    // that handling them causes. Growing the vector can move its elements: copy an entry before
    // causing further messages.
    record.push_back({window, message, wparam, lparam});
    // An optional holding 0 is a reply; only an empty one goes on to the default.
    if (answer)
        if (std::optional<LRESULT> given = answer(window, message, wparam, lparam)) return *given;
    return DefWindowProcW(window, message, wparam, lparam);
}
}  // namespace

std::vector<Recorded>& recorded() { return record; }
void set_answer(Answer a) { answer = std::move(a); }

std::vector<UINT> take_messages() {
    std::vector<UINT> messages;
    for (const Recorded& r : record) messages.push_back(r.message);
    record.clear();
    return messages;
}

LPCWSTR recording_class() {
    static std::once_flag once;
    // Tests call this from many threads, but a class name can be registered only once in the
    // process.
    std::call_once(once, [] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = &recording_procedure;
        c.lpszClassName = u"yat_test_recording";
        RegisterClassExW(&c);
    });
    return u"yat_test_recording";
}

LPCWSTR double_click_class() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.style = CS_DBLCLKS;
        c.lpfnWndProc = &recording_procedure;
        c.lpszClassName = u"yat_test_double_clicks";
        RegisterClassExW(&c);
    });
    return u"yat_test_double_clicks";
}

void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

HWND make_window(DWORD style, RECT rect, HWND parent, LPCWSTR window_class) {
    // The rect gives edges, the call wants a size: the default {100, 100, 900, 700} makes a window
    // of 800 by 600.
    return CreateWindowExW(0, window_class, u"test", style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
}

std::vector<MONITORINFO> monitors_told() {
    std::vector<HMONITOR> handles;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, RECT*, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&handles));
    std::vector<MONITORINFO> told;
    for (HMONITOR m : handles) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        // A monitor that gives no information is left out, so the result can be shorter than the
        // list of handles.
        if (GetMonitorInfoW(m, &info)) told.push_back(info);
    }
    return told;
}

}  // namespace yat::platform::win32
