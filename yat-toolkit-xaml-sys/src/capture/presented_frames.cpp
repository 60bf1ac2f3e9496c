// Waiting until a window has presented fresh frames before it is captured.
#include <memory>
#include <utility>

#include "capture/capture_steps.hpp"
#include "host/diagnostics.hpp"
#include "host/main_window.hpp"
#include "host/message_loop.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/power.hpp"
#include "yat/platform/xaml/hosting.hpp"

namespace yat::xaml {

namespace {

constexpr DWORD display_on = 1;

// The condition is tested before any pumping, so one that already holds costs nothing. A timeout
// is not reported; a caller that cares has to test the condition again.
template <class Done>
void pump_until(Done&& done, ULONGLONG limit_ms) {
    ULONGLONG start = GetTickCount64();
    while (!done() && GetTickCount64() - start < limit_ms) pump_or_sleep();
}

}  // namespace

// Whole seconds and the remainder are converted apart: 7,000,000 counts at 3 MHz give 20,000,000 +
// 3,333,333 = 23,333,333. A frequency below 1 answers 0 instead of dividing by it.
std::int64_t performance_time_100ns(std::int64_t count, std::int64_t frequency) {
    if (frequency < 1) return 0;
    // count * 10^7 overflows after about a day at 10 MHz; split it at whole seconds.
    return count / frequency * 10'000'000 + count % frequency * 10'000'000 / frequency;
}

// Two filtered peeks step round the posted call, which stays queued for the normal message loop.
bool pump_one_message() {
    MSG message{};
    if (!PeekMessageW(&message, nullptr, 0, WM_APP, PM_REMOVE) &&
        !PeekMessageW(&message, nullptr, WM_POSTED_CALL + 1, 0xFFFFFFFF, PM_REMOVE))
        return false;
    dispatch_ending_on_failure([&message] {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    });
    return true;
}

void pump_or_sleep() {
    if (!pump_one_message()) Sleep(1);
}

std::int64_t pump_until_presented() {
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    std::int64_t start = performance_time_100ns(count.QuadPart, frequency.QuadPart);

    // The first capture of the process waits for 10 frames, up to 4 s; later ones settle for 2
    // frames within 2 s.
    static bool presented_before = false;
    bool first = !std::exchange(presented_before, true);
    // Never withdrawn: the display stays required for the rest of the process.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);

    // Shared with the handler, which holds its own reference to the counter.
    auto frames = std::make_shared<int>(0);
    namespace media = ::xaml::Microsoft::UI::Xaml::Media;
    auto token = media::CompositionTarget::Rendering(
        [frames](const ::xaml::IInspectable&, const ::xaml::IInspectable&) { ++*frames; });
    if (display_state_slot() == display_on) {
        int wanted = first ? 10 : 2;
        pump_until([&] { return *frames >= wanted; }, first ? 4000 : 2000);
    } else {
        INPUT nudge{};
        nudge.type = INPUT_MOUSE;
        nudge.mi.dwFlags = MOUSEEVENTF_MOVE;  // a move of nothing, as a user's hand on the mouse
        SendInput(1, &nudge, sizeof nudge);
        pump_until([] { return display_state_slot() == display_on; }, 5000);
        diagnostic("the display was %s; woke it for the capture",
                   display_state_slot() == display_on ? "off" : "off and did not come back on");
        *frames = 0;
        // Counts from zero again, so frames rendered while the display was off do not count, and
        // asks for 10 even on later captures.
        pump_until([&] { return *frames >= 10; }, 4000);
    }
    // Removes the handler by its token; left in place, it would go on counting after each capture.
    media::CompositionTarget::Rendering(token);
    // Waits for the compositor's next present, so that what XAML has rendered has also reached the
    // screen.
    DwmFlush();
    return start;
}

}  // namespace yat::xaml
