/*
 * Injects pointer, wheel and key events, pumps the thread's queue, and checks which window
 * received which message with which parameters. A test usually shows a window, may install an
 * answer that steers or observes the window procedure, injects, pumps, and then filters the record
 * with of_kind. Injected events wait until the queue is read, so the capture, hit-test answers and
 * key state in force at that moment decide what they become. The record keeps growing until
 * take_messages empties it, which is why tests call that between steps. Answers often refer to a
 * test's locals, so they have to be removed before those go away.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <thread>

#include "window_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

// The recorded messages of one kind, as (window, wparam, lparam).
std::vector<Recorded> of_kind(UINT message) {
    // Copies the matches in the order they were received, so the result stays usable after the
    // record is emptied.
    std::vector<Recorded> found;
    for (const Recorded& r : recorded())
        if (r.message == message) found.push_back(r);
    return found;
}

// The casts to SHORT keep the sign: a low word of 0xFFFF is x = -1, a point left of the window's
// origin, and not 65535.
POINT lparam_point(LPARAM l) { return POINT{static_cast<SHORT>(l & 0xFFFF), static_cast<SHORT>((l >> 16) & 0xFFFF)}; }

// A shown top-level popup at (100, 100, 500, 400) with a child over its left half.
struct TwoWindows {
    // The members are initialised in this order, and child needs parent to exist already.
    HWND parent = make_window(WS_POPUP, {100, 100, 500, 400});
    HWND child = make_window(WS_CHILD | WS_VISIBLE, {0, 0, 200, 300}, parent);
    TwoWindows() {
        ShowWindow(parent, SW_SHOWNORMAL);
        // Drops what creating and showing the windows recorded, so a test counts only the messages
        // it causes itself.
        take_messages();
    }
    ~TwoWindows() {
        // The answer goes first, because destroying the windows still sends them messages and the
        // answer may refer to the test's locals. Destroying the parent takes the child with it.
        set_answer(nullptr);
        DestroyWindow(parent);
    }
};

TEST(Win32Input, PointersGoToTheChildUnderThePointUnlessItIsTransparent) {
    on_fresh_thread([] {
        TwoWindows w;
        ASSERT_TRUE(inject(PointerPress{{150, 120}}));
        pump();
        auto downs = of_kind(WM_LBUTTONDOWN);
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].window, w.child);
        // The child's client area starts at (100, 100) on the screen, so (150, 120) becomes (50,
        // 20).
        EXPECT_EQ(lparam_point(downs[0].lparam).x, 50);
        EXPECT_EQ(lparam_point(downs[0].lparam).y, 20);
        EXPECT_EQ(downs[0].wparam & MK_LBUTTON, MK_LBUTTON) << "a press carries its own button";
        take_messages();
        // HTTRANSPARENT makes the hit test pass over the child to the window beneath it on the
        // same thread, here the parent.
        set_answer([&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (h == w.child && m == WM_NCHITTEST) return HTTRANSPARENT;
            return std::nullopt;
        });
        inject(PointerPress{{150, 120}, false});
        pump();
        auto ups = of_kind(WM_LBUTTONUP);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ(ups[0].window, w.parent);
        // Still 50, because child and parent share their top-left corner; only the window tells
        // the two cases apart.
        EXPECT_EQ(lparam_point(ups[0].lparam).x, 50);
        EXPECT_EQ(ups[0].wparam & MK_LBUTTON, 0u) << "a release has its button up";
    });
}

TEST(Win32Input, EventsAreRoutedWhenRetrievedSoACaptureTakenOnPressHoldsTheMoves) {
    on_fresh_thread([] {
        TwoWindows w;
        // The capture is taken while the press is being handled, when the move and the wheel turn
        // are already waiting. If events were given their window at injection, the move would go
        // to the parent.
        set_answer([&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_LBUTTONDOWN) SetCapture(h);
            return std::nullopt;
        });
        inject(PointerPress{{150, 120}});
        inject(PointerMove{{450, 390}});  // over the parent, but the child holds the capture
        inject(WheelTurn{{450, 390}, -120});
        pump();
        auto moves = of_kind(WM_MOUSEMOVE);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].window, w.child);
        // 450 - 100 = 350, beyond the child's width of 200: captured moves keep the child's
        // coordinates even outside it.
        EXPECT_EQ(lparam_point(moves[0].lparam).x, 350);
        EXPECT_EQ(moves[0].wparam & MK_LBUTTON, MK_LBUTTON);
        auto wheels = of_kind(WM_MOUSEWHEEL);
        ASSERT_EQ(wheels.size(), 1u);
        // The wheel's distance is the signed high word of wparam, so it needs the cast to come out
        // negative.
        EXPECT_EQ(static_cast<SHORT>(wheels[0].wparam >> 16), -120);
        ReleaseCapture();
        take_messages();
        // The same point again, now without a capture, goes by what lies under it and reaches the
        // parent.
        inject(PointerMove{{450, 390}});
        pump();
        ASSERT_EQ(of_kind(WM_MOUSEMOVE).size(), 1u);
        EXPECT_EQ(of_kind(WM_MOUSEMOVE)[0].window, w.parent);
    });
}

// Asks for a WM_MOUSELEAVE when the pointer leaves the window; with TME_CANCEL added to the flags
// it withdraws that request.
bool track_leave(HWND window, DWORD flags = TME_LEAVE) {
    TRACKMOUSEEVENT track{.dwFlags = flags, .hwndTrack = window};
    return TrackMouseEvent(&track) != FALSE;
}

TEST(Win32Input, ATrackedWindowHearsOnceThatThePointerLeftIt) {
    on_fresh_thread([] {
        TwoWindows w;
        HWND other = make_window(WS_POPUP, {600, 100, 700, 200});
        ShowWindow(other, SW_SHOWNORMAL);
        struct Case {
            const char* name;
            Input leaving;  // after the pointer is on the child and the child tracks it
            bool cancelled;
            bool told;
        };
        // A PointerLeave names a top-level window: it ends the child's tracking when it names the
        // child's parent, and not when it names other. A pen's move does not count as the mouse
        // leaving.
        const Case cases[] = {
            {"a move within the window", PointerMove{{160, 130}}, false, false},
            {"a move onto the parent", PointerMove{{450, 390}}, false, true},
            {"a move onto the window's own frame", PointerMove{{160, 130}}, false, true},
            {"a move off every window", PointerMove{{50, 50}}, false, true},
            {"the display's pointer leaving the top-level window", PointerLeave{w.parent}, false, true},
            {"the display's pointer leaving another window", PointerLeave{other}, false, false},
            {"a leave after tracking was cancelled", PointerLeave{w.parent}, true, false},
            {"a pen moving off the window", PointerMove{{450, 390}, PointerDevice::pen}, false, false},
        };
        for (const Case& c : cases) {
            // Brings the pointer back onto the child, since the case before may have left it
            // elsewhere and tracking has to start with the pointer on the window.
            inject(PointerMove{{150, 120}});
            pump();
            // The case is recognised by its name: one containing "frame" makes the child answer
            // HTCAPTION. There the pointer stays over the child at (160, 130) but is off its
            // client area, which counts as leaving. Renaming a case can therefore change what it
            // tests.
            bool frame = std::string_view(c.name).find("frame") != std::string_view::npos;
            set_answer([&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                if (frame && h == w.child && m == WM_NCHITTEST) return HTCAPTION;
                return std::nullopt;
            });
            ASSERT_TRUE(track_leave(w.child)) << c.name;
            if (c.cancelled) track_leave(w.child, TME_LEAVE | TME_CANCEL);
            take_messages();
            inject(c.leaving);
            inject(c.leaving);  // told once: tracking ends with the leave
            pump();
            auto leaves = of_kind(WM_MOUSELEAVE);
            ASSERT_EQ(leaves.size(), c.told ? 1u : 0u) << c.name;
            if (c.told) {
                EXPECT_EQ(leaves[0].window, w.child) << c.name;
                // With no move recorded, moved is the end iterator and the comparison below still
                // holds. Both kinds of move are searched for, because a move onto the frame
                // arrives as WM_NCMOUSEMOVE.
                auto moved = std::ranges::find_if(recorded(), [](const Recorded& r) {
                    return r.message == WM_MOUSEMOVE || r.message == WM_NCMOUSEMOVE;
                });
                auto left = std::ranges::find_if(recorded(), [](const Recorded& r) { return r.message == WM_MOUSELEAVE; });
                EXPECT_LT(left - recorded().begin(), moved - recorded().begin()) << c.name << ": before what the move brings";
            }
        }
        // The last case sends no leave, so the child's tracking is still on and is withdrawn here.
        track_leave(w.child, TME_LEAVE | TME_CANCEL);
        set_answer(nullptr);
        DestroyWindow(other);
    });
}

TEST(Win32Input, PenAndTouchComeAsPointerMessages) {
    on_fresh_thread([] {
        TwoWindows w;
        inject(PointerPress{{300, 200}, true, MouseButton::left, PointerDevice::pen, 7});
        inject(PointerPress{{300, 200}, false, MouseButton::left, PointerDevice::pen, 7});
        pump();
        auto downs = of_kind(WM_POINTERDOWN);
        ASSERT_EQ(downs.size(), 1u);
        // The child covers x from 100 up to but not including 300, so the point at 300 is the
        // first one past it and belongs to the parent.
        EXPECT_EQ(downs[0].window, w.parent);
        // A pointer message carries the pointer's id in the low word of wparam and its flags in
        // the high word.
        EXPECT_EQ(downs[0].wparam & 0xFFFF, 7u);
        EXPECT_NE((downs[0].wparam >> 16) & POINTER_MESSAGE_FLAG_INCONTACT, 0u);
        EXPECT_EQ(lparam_point(downs[0].lparam).x, 300);  // screen coordinates
        EXPECT_EQ(of_kind(WM_POINTERUP).size(), 1u);
    });
}

TEST(Win32Input, FrameDragsMoveAndSizeAndCaptionButtonsActOnRelease) {
    on_fresh_thread([] {
        HWND window = make_window(WS_OVERLAPPEDWINDOW, {100, 100, 900, 700});
        ShowWindow(window, SW_SHOWNORMAL);
        // 15 px below the window's top edge. The drag goes 50 right and 20 down, so the left edge
        // moves from 100 to 150, the top from 100 to 120 and the right from 900 to 950.
        inject(PointerPress{{400, 115}});  // the caption
        inject(PointerMove{{450, 135}});
        inject(PointerPress{{450, 135}, false});
        pump();
        RECT rect;
        GetWindowRect(window, &rect);
        EXPECT_EQ(rect.left, 150);
        EXPECT_EQ(rect.top, 120);
        EXPECT_EQ(rect.right, 950);
        // Pressing 2 px inside the edge and letting go 98 px outside it is a drag of 100 px, which
        // widens the window from 800 to 900 while its left edge stays. All three events use the
        // rect read before the pump, because nothing moves until then.
        inject(PointerPress{{rect.right - 2, 400}});  // the right edge
        inject(PointerMove{{rect.right + 98, 400}});
        inject(PointerPress{{rect.right + 98, 400}, false});
        pump();
        GetWindowRect(window, &rect);
        EXPECT_EQ(rect.right - rect.left, 900);
        EXPECT_EQ(rect.left, 150);
        take_messages();
        inject(PointerPress{{rect.right - 20, 130}});  // the close button
        inject(PointerPress{{rect.right - 20, 130}, false});
        pump();
        auto commands = of_kind(WM_SYSCOMMAND);
        ASSERT_EQ(commands.size(), 1u);
        // The system uses the low four bits of WM_SYSCOMMAND's wparam itself, so they are masked
        // off before comparing.
        EXPECT_EQ(commands[0].wparam & 0xFFF0, SC_CLOSE);
        // The close command has already destroyed the window, so this test has no DestroyWindow of
        // its own.
        EXPECT_FALSE(IsWindow(window));
    });
}

TEST(Win32Input, KeysFollowTheKeyStateTableAndTranslateToText) {
    on_fresh_thread([] {
        HWND window = make_window(WS_OVERLAPPEDWINDOW);
        ShowWindow(window, SW_SHOWNORMAL);
        // Filled in while each key press is being handled, because by the end of the pump shift is
        // up again and GetKeyState would no longer show it.
        std::vector<std::pair<WPARAM, bool>> shift_when_pressed;
        set_answer([&](HWND, UINT m, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_KEYDOWN) shift_when_pressed.emplace_back(wparam, GetKeyState(VK_SHIFT) < 0);
            return std::nullopt;
        });
        struct Case {
            const char* name;
            std::vector<KeyStroke> keys;
            std::u16string typed;
        };
        // The key table carries over from case to case, so each case lets go of its modifiers, and
        // caps lock is pressed a second time to switch it off. The same VK_OEM_2 key gives ? with
        // shift down and / after its release. Control with C gives the control character 3, the
        // letter's place in the alphabet. Text supplied with a stroke replaces what the key itself
        // would type.
        const std::vector<Case> cases{
            {"a letter", {{'A'}, {'A', false}}, u"a"},
            {"shift and a letter", {{VK_SHIFT}, {'A'}, {'A', false}, {VK_SHIFT, false}}, u"A"},
            {"shifted digit and punctuation", {{VK_SHIFT}, {'1'}, {VK_OEM_2}, {VK_SHIFT, false}, {VK_OEM_2}}, u"!?/"},
            {"caps lock", {{VK_CAPITAL}, {VK_CAPITAL, false}, {'B'}, {VK_CAPITAL}, {VK_CAPITAL, false}, {'B'}}, u"Bb"},
            {"control and a letter", {{VK_CONTROL}, {'C'}, {VK_CONTROL, false}}, u"\x03"},
            {"keys without text", {{VK_LEFT}, {VK_F1}}, u""},
            {"an input method's text", {{'E', true, u"é"}}, u"é"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            take_messages();
            for (const KeyStroke& k : c.keys) ASSERT_TRUE(inject(k));
            pump();
            std::u16string typed;
            for (const Recorded& r : of_kind(WM_CHAR)) typed.push_back(static_cast<char16_t>(r.wparam));
            EXPECT_EQ(typed, c.typed);
        }
        std::pair<WPARAM, bool> shifted_a{'A', true};
        EXPECT_NE(std::ranges::find(shift_when_pressed, shifted_a), shift_when_pressed.end());
        // Zero means neither down nor toggled. The cases press shift twice and caps lock twice, so
        // an even number of presses leaves no toggle behind.
        EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
        EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
        // Alt makes system keys.
        take_messages();
        inject(KeyStroke{VK_MENU});
        inject(KeyStroke{'F'});
        inject(KeyStroke{VK_MENU, false});
        pump();
        // Two, because Alt's own press is a system key as well as the F pressed under it.
        EXPECT_EQ(of_kind(WM_SYSKEYDOWN).size(), 2u);
        ASSERT_EQ(of_kind(WM_SYSCHAR).size(), 1u);
        EXPECT_EQ(of_kind(WM_SYSCHAR)[0].wparam, u'f');
        set_answer(nullptr);
        DestroyWindow(window);
    });
}

TEST(Win32Input, MapVirtualKeyAnswersAUsLayout) {
    struct Case {
        UINT key;
        UINT character;
        UINT scan;
    };
    // Letters map to their capital whatever the shift state, and keys that type nothing map to
    // character 0. The keypad 5 is expected to have a character but no scan code.
    const Case cases[]{{'A', 'A', 0x1E}, {'Z', 'Z', 0x2C}, {'1', '1', 0x02},         {'0', '0', 0x0B},
                       {VK_OEM_1, ';', 0x27}, {VK_OEM_7, '\'', 0x28}, {VK_SPACE, ' ', 0x39}, {VK_RETURN, '\r', 0x1C},
                       {VK_NUMPAD0 + 5, '5', 0}, {VK_LEFT, 0, 0x4B},     {VK_F1, 0, 0x3B}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(MapVirtualKeyW(c.key, MAPVK_VK_TO_CHAR), c.character);
        EXPECT_EQ(MapVirtualKeyW(c.key, MAPVK_VK_TO_VSC), c.scan);
    }
}

TEST(Win32Input, VkKeyScanFindsTheKeyAndShiftThatTypeACharacter) {
    // The low byte is the key and 0x100 says shift is needed, so Q is 0x100 | 'Q' while a is the
    // bare key 'A'. A result of -1 means no key is reported for the character, which here includes
    // the tab.
    const std::pair<WCHAR, SHORT> cases[]{{u'a', 'A'},          {u'Q', 0x100 | 'Q'}, {u'7', '7'},
                                          {u' ', VK_SPACE},     {u',', VK_OEM_COMMA}, {u'?', 0x100 | VK_OEM_2},
                                          {u'\u00e9', -1}, {u'\t', -1}};
    for (auto [character, expected] : cases) EXPECT_EQ(VkKeyScanW(character), expected) << int(character);
}

TEST(Win32Input, SecondPressesSoonAndNearAreDoubleClicksOnlyForClassesThatAskForThem) {
    struct Case {
        const char* name;
        bool double_clicks;  // the class has CS_DBLCLKS
        DWORD wait_ms;
        LONG dx;
        MouseButton first;
        UINT second_message;
        UINT third_message;  // right after the second, where it was
    };
    // The limits are inclusive: 500 ms and 2 px still make a double-click, 501 ms or 3 px do not.
    // A second press that fails starts a new sequence, so the third one becomes the double-click:
    // in "too late" the messages are WM_LBUTTONDOWN, then WM_LBUTTONDBLCLK. After a real
    // double-click the third press is a plain one.
    const Case cases[] = {
        {"soon and near", true, 500, 2, MouseButton::left, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN},
        {"right button", true, 0, 0, MouseButton::right, WM_RBUTTONDBLCLK, WM_RBUTTONDOWN},
        {"too late", true, 501, 0, MouseButton::left, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK},
        {"too far", true, 0, 3, MouseButton::left, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK},
        {"another button first", true, 0, 0, MouseButton::middle, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK},
        {"class without double-clicks", false, 0, 0, MouseButton::left, WM_LBUTTONDOWN, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        // A thread for each case keeps the last press of one from counting as the first press of
        // the next.
        on_fresh_thread([&] {
            // Made before the presses so that the whole sequence runs under it; the cases at 500
            // and 501 ms differ by a single millisecond, too little for real waiting to tell apart
            // reliably.
            ManualClock clock;
            HWND window = make_window(WS_POPUP, {100, 100, 500, 400}, nullptr,
                                      c.double_clicks ? double_click_class() : recording_class());
            ShowWindow(window, SW_SHOWNORMAL);
            inject(PointerPress{{150, 150}, true, c.first});
            inject(PointerPress{{150, 150}, false, c.first});
            // The first click has to be retrieved before the wait, so that the wait falls between
            // the two presses.
            pump();
            Sleep(c.wait_ms);
            // Only the middle-button case changes buttons; the others press the same one again.
            MouseButton second = c.first == MouseButton::middle ? MouseButton::left : c.first;
            inject(PointerPress{{150 + c.dx, 150}, true, second});
            inject(PointerPress{{150 + c.dx, 150}, false, second});
            // A double-click ends a sequence; any other press may start one.
            inject(PointerPress{{150 + c.dx, 150}, true, second});
            // Empties the record of the first click only. The three events just injected have not
            // been retrieved yet, so the pump below still delivers them.
            take_messages();
            pump();
            std::vector<UINT> presses;
            // Hit tests and releases are left out; whatever else arrives must be exactly the two
            // presses, so a stray message fails the comparison.
            for (const Recorded& r : recorded())
                if (r.message != WM_NCHITTEST && r.message != WM_LBUTTONUP && r.message != WM_RBUTTONUP)
                    presses.push_back(r.message);
            EXPECT_EQ(presses, (std::vector<UINT>{c.second_message, c.third_message})) << c.name;
            DestroyWindow(window);
        });
    }
}

TEST(Win32Input, NothingTakesInputWithoutAWindow) {
    on_fresh_thread([] {
        HWND window = make_window(WS_POPUP, {0, 0, 10, 10});  // never shown
        // The point lies inside the window's rectangle, so it is refused because the window is not
        // shown, not because it misses.
        EXPECT_FALSE(inject(PointerMove{{5, 5}}));
        EXPECT_FALSE(inject(KeyStroke{'A'}));
        DestroyWindow(window);
    });
}

TEST(Win32Input, AnotherThreadsInjectionWaitsForTheWindowsThread) {
    on_fresh_thread([] {
        HWND window = make_window(WS_OVERLAPPEDWINDOW);
        ShowWindow(window, SW_SHOWNORMAL);
        // Joined before the queue is read, so the key is already waiting and GetMessageW has
        // something to return instead of blocking.
        std::thread([] { EXPECT_TRUE(inject(KeyStroke{'Q'})); }).join();
        MSG msg;
        // Reads the message directly, without dispatching it, to see the window and parameters it
        // was queued with.
        ASSERT_EQ(GetMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN), TRUE);
        EXPECT_EQ(msg.hwnd, window);
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>('Q'));
        // Bits 16 to 23 of a key message's lParam hold the scan code.
        EXPECT_EQ((msg.lParam >> 16) & 0xFF, 0x10);
        DestroyWindow(window);
    });
}

}  // namespace
}  // namespace yat::platform::win32
