// A window class whose procedure records every message and lets a test answer
// some of them, for the window tests.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "yat/platform/win32/system.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

struct Recorded {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

// The calling thread's record; each test body runs on a fresh thread.
std::vector<Recorded>& recorded();
// Answers a message instead of DefWindowProcW when it gives a value.
using Answer = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;
void set_answer(Answer answer);
// Message numbers recorded since the last call, and the record emptied.
std::vector<UINT> take_messages();

LPCWSTR recording_class();  // registered on first use
LPCWSTR double_click_class();  // the same procedure, with CS_DBLCLKS
// Translates and dispatches every message waiting now.
void pump();
HWND make_window(DWORD style = WS_OVERLAPPEDWINDOW, RECT rect = {100, 100, 900, 700}, HWND parent = nullptr,
                 LPCWSTR window_class = recording_class());
// What the layer tells of each monitor it lists, in its order.
std::vector<MONITORINFO> monitors_told();

}  // namespace yat::platform::win32
