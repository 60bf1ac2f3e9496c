// The key state table, key translation and a US keyboard layout.
#include <algorithm>
#include <array>
#include <bitset>
#include <utility>

#include "world.hpp"
#include "yat/platform/win32/faults.hpp"

namespace yat::platform::win32 {

namespace {

// Keeps the per-thread key state table and turns key messages into characters, with a US layout as
// the fallback. Each byte of `ThreadQueue::keys` holds the down state in bit 0x80 and the toggle
// in bit 0x01. Input routing first aligns the table with what the display reports held
// (`follow_held`, `take_held_keys`), then `note_retrieved` applies a key or button message and
// sets aside the text injected with a press. `TranslateMessage` relies on that order: it uses the
// set-aside text if it belongs to the same key, else derives one from the table through `us_text`.
struct OemKey {
    WORD key;
    char16_t plain;
    char16_t shifted;
    BYTE scan;
};
constexpr std::array<OemKey, 11> oem_keys{{{VK_OEM_1, u';', u':', 0x27},
                                            {VK_OEM_PLUS, u'=', u'+', 0x0D},
                                            {VK_OEM_COMMA, u',', u'<', 0x33},
                                            {VK_OEM_MINUS, u'-', u'_', 0x0C},
                                            {VK_OEM_PERIOD, u'.', u'>', 0x34},
                                            {VK_OEM_2, u'/', u'?', 0x35},
                                            {VK_OEM_3, u'`', u'~', 0x29},
                                            {VK_OEM_4, u'[', u'{', 0x1A},
                                            {VK_OEM_5, u'\\', u'|', 0x2B},
                                            {VK_OEM_6, u']', u'}', 0x1B},
                                            {VK_OEM_7, u'\'', u'"', 0x28}}};

// Null when the key is not in the table; otherwise a pointer into the constant array, so it stays
// valid.
const OemKey* oem(UINT key) {
    auto found = std::ranges::find(oem_keys, key, &OemKey::key);
    return found == oem_keys.end() ? nullptr : &*found;
}

// Returns 0 for a key that is not on the numeric pad, which `us_text` takes as "no character".
// Shift plays no part here.
char16_t numpad_char(UINT key) {
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return static_cast<char16_t>(u'0' + (key - VK_NUMPAD0));
    switch (key) {
        case VK_MULTIPLY: return u'*';
        case VK_ADD: return u'+';
        case VK_SUBTRACT: return u'-';
        case VK_DECIMAL: return u'.';
        case VK_DIVIDE: return u'/';
        default: return 0;
    }
}

BYTE scan_code(UINT key) {
    // A letter's index plus 0x10 is its scan code; the NULs fill the codes between the letter
    // rows. A is at index 14, giving 0x1E, and Z at index 28, giving 0x2C, so removing a filler
    // would shift every later letter.
    static constexpr char letters_by_scan[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
    if (key >= 'A' && key <= 'Z') {
        const char* at = std::find(std::begin(letters_by_scan), std::end(letters_by_scan), static_cast<char>(key));
        return static_cast<BYTE>(0x10 + (at - letters_by_scan));
    }
    if (key >= '1' && key <= '9') return static_cast<BYTE>(0x02 + (key - '1'));
    // On the keyboard 0 follows 9, so it can't share the formula above: 9 gives 0x0A and 0 gives
    // 0x0B.
    if (key == '0') return 0x0B;
    if (key >= VK_F1 && key <= VK_F10) return static_cast<BYTE>(0x3B + (key - VK_F1));
    if (const OemKey* o = oem(key)) return o->scan;
    switch (key) {
        case VK_ESCAPE: return 0x01;
        case VK_BACK: return 0x0E;
        case VK_TAB: return 0x0F;
        case VK_RETURN: return 0x1C;
        case VK_CONTROL: return 0x1D;
        case VK_SHIFT: return 0x2A;
        case VK_MENU: return 0x38;
        case VK_SPACE: return 0x39;
        case VK_CAPITAL: return 0x3A;
        case VK_UP: return 0x48;
        case VK_LEFT: return 0x4B;
        case VK_RIGHT: return 0x4D;
        case VK_DOWN: return 0x50;
        case VK_DELETE: return 0x53;
        default: return 0;
    }
}

// What a US keyboard types for the key with these modifiers; empty for none.
std::u16string us_text(UINT key, bool shift, bool caps, bool control) {
    if (key >= 'A' && key <= 'Z') {
        // Control with a letter types a control character whatever Shift and Caps Lock say: Ctrl+C
        // gives 3.
        if (control) return std::u16string(1, static_cast<char16_t>(key - 'A' + 1));
        // Shift and Caps Lock cancel each other out, so both together type a lower-case letter.
        // Caps Lock affects letters only.
        bool upper = shift != caps;
        return std::u16string(1, static_cast<char16_t>(upper ? key : key - 'A' + 'a'));
    }
    if (control) return {};
    if (key >= '0' && key <= '9') {
        // Indexed by the digit's value, hence `)` first: Shift+2 picks index 2, `@`.
        static constexpr char16_t shifted_digits[] = u")!@#$%^&*(";
        return std::u16string(1, shift ? shifted_digits[key - '0'] : static_cast<char16_t>(key));
    }
    if (const OemKey* o = oem(key)) return std::u16string(1, shift ? o->shifted : o->plain);
    if (char16_t c = numpad_char(key)) return std::u16string(1, c);
    switch (key) {
        case VK_SPACE: return u" ";
        case VK_RETURN: return u"\r";
        case VK_BACK: return u"\b";
        case VK_TAB: return u"\t";
        case VK_ESCAPE: return u"\x1B";
        default: return {};
    }
}

// Changes the down bit alone and leaves the toggle, so a state synced from the display never flips
// Caps Lock.
void put(ThreadQueue& queue, WORD key, bool down) {
    BYTE& state = queue.keys[key & 0xFF];
    state = down ? static_cast<BYTE>(state | 0x80) : static_cast<BYTE>(state & ~0x80);
}

void set_down(ThreadQueue& queue, WORD key, bool down) {
    // The toggle flips on each fresh press, not on auto-repeat.
    if (down && (queue.keys[key & 0xFF] & 0x80) == 0) queue.keys[key & 0xFF] ^= 0x01;
    // Must come after the toggle test, which needs the state from before this press.
    put(queue, key, down);
}

}  // namespace

// Runs before the event's own message is built. `own` is left out because its change belongs to
// that message: were it marked down here, `key_message` would flag a first press as a repeat and
// `set_down` would not flip its toggle.
void follow_held(ThreadQueue& queue, const Held& held, WORD own) {
    const std::pair<WORD, bool> keys[] = {{VK_SHIFT, held.shift},     {VK_CONTROL, held.control},
                                          {VK_MENU, held.alt},        {VK_LBUTTON, held.left},
                                          {VK_RBUTTON, held.right},   {VK_MBUTTON, held.middle}};
    for (auto [key, down] : keys)
        if (key != own) put(queue, key, down);
    // One modifier bit for both Windows keys: a held one stays as it is.
    if (own == VK_LWIN || own == VK_RWIN) return;
    if (!held.win) {
        put(queue, VK_LWIN, false);
        put(queue, VK_RWIN, false);
    } else if ((queue.keys[VK_LWIN] & 0x80) == 0 && (queue.keys[VK_RWIN] & 0x80) == 0) {
        // The display does not say which Windows key is held, so the left one stands for it when
        // neither is marked down.
        put(queue, VK_LWIN, true);
    }
}

// Only releases: a key held in `down` but not marked in the table stays unmarked, and toggles
// survive. Index 0 is skipped, as it is no virtual key.
void take_held_keys(ThreadQueue& queue, const std::bitset<256>& down) {
    for (std::size_t key = 1; key < down.size(); ++key)
        if (!down[key]) put(queue, static_cast<WORD>(key), false);
}

void note_retrieved(ThreadQueue& queue, const MSG& msg) {
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            set_down(queue, static_cast<WORD>(msg.wParam), true);
            // Replaces the previous key's text even if none was injected for this press; an empty
            // text sends `TranslateMessage` to the US layout.
            queue.last_key_text = {msg.wParam, {}};
            // Texts are queued in the order presses are routed, so only the front can match. On a
            // mismatch, such as a key message that was not injected, it stays queued for its own
            // press.
            if (!queue.key_texts.empty() && queue.key_texts.front().first == msg.wParam) {
                queue.last_key_text = std::move(queue.key_texts.front());
                queue.key_texts.pop_front();
            }
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP: set_down(queue, static_cast<WORD>(msg.wParam), false); break;
        case WM_LBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        // Pen and touch contact counts as the left button.
        case WM_POINTERDOWN: set_down(queue, VK_LBUTTON, true); break;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
        case WM_POINTERUP: set_down(queue, VK_LBUTTON, false); break;
        case WM_RBUTTONDOWN:
        case WM_NCRBUTTONDOWN: set_down(queue, VK_RBUTTON, true); break;
        case WM_RBUTTONUP:
        case WM_NCRBUTTONUP: set_down(queue, VK_RBUTTON, false); break;
        case WM_MBUTTONDOWN:
        case WM_NCMBUTTONDOWN: set_down(queue, VK_MBUTTON, true); break;
        case WM_MBUTTONUP:
        case WM_NCMBUTTONUP: set_down(queue, VK_MBUTTON, false); break;
        default: break;
    }
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" SHORT GetKeyState(int key) {
    if (take_fault(Call::GetKeyState)) return 0;
    std::unique_lock lock(world().mutex);
    BYTE state = own_queue(lock).keys[static_cast<std::size_t>(key) & 0xFF];
    // Down makes the result negative and the toggle sets bit 0: a state of 0x81 returns 0xFF81,
    // which is -127, and 0x01 returns 1.
    return static_cast<SHORT>(((state & 0x80) != 0 ? 0xFF80 : 0) | (state & 0x01));
}

// Takes no lock on the world itself, and must not: `key_message` calls it while `route_input`
// holds the lock.
extern "C" UINT MapVirtualKeyW(UINT code, UINT map_type) {
    if (take_fault(Call::MapVirtualKeyW)) return 0;
    if (map_type == MAPVK_VK_TO_VSC) return scan_code(code);
    if (map_type != MAPVK_VK_TO_CHAR) return 0;
    // Letters map to their capital, where `us_text` without Shift would give the small one.
    if (code >= 'A' && code <= 'Z') return code;
    std::u16string text = us_text(code, false, false, false);
    return text.empty() ? 0 : text[0];
}

// The key that types a character on the US layout: the low byte the virtual key,
// bit 0 of the high byte Shift; -1 for a character no key types.
extern "C" SHORT VkKeyScanW(WCHAR ch) {
    constexpr SHORT shift = 0x100;
    if (ch >= u'a' && ch <= u'z') return static_cast<SHORT>(ch - u'a' + 'A');
    if (ch >= u'A' && ch <= u'Z') return static_cast<SHORT>(shift | ch);
    // For digits and space the virtual key equals the character code.
    if ((ch >= u'0' && ch <= u'9') || ch == u' ') return static_cast<SHORT>(ch);
    for (const OemKey& key : oem_keys) {
        if (key.plain == ch) return static_cast<SHORT>(key.key);
        // For example `:` gives 0x100 | VK_OEM_1, while `;` gives VK_OEM_1 alone.
        if (key.shifted == ch) return static_cast<SHORT>(shift | key.key);
    }
    return -1;
}

// The characters go ahead of everything queued, so a key's text arrives before
// the next key's press, as the system's posted characters do.
extern "C" BOOL TranslateMessage(const MSG* msg) {
    if (take_fault(Call::TranslateMessage)) return FALSE;
    if (msg == nullptr) return FALSE;
    bool system = msg->message == WM_SYSKEYDOWN;
    if (msg->message != WM_KEYDOWN && !system)
        return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP ? TRUE : FALSE;
    std::unique_lock lock(world().mutex);
    ThreadQueue& queue = own_queue(lock);
    std::u16string text;
    // The key must match too, since the message passed in need not be the last press retrieved.
    if (queue.last_key_text.first == msg->wParam && !queue.last_key_text.second.empty())
        text = queue.last_key_text.second;
    else
        text = us_text(static_cast<UINT>(msg->wParam), (queue.keys[VK_SHIFT] & 0x80) != 0,
                       (queue.keys[VK_CAPITAL] & 0x01) != 0, (queue.keys[VK_CONTROL] & 0x80) != 0);
    UINT message = system ? WM_SYSCHAR : WM_CHAR;
    // Pushed to the front in reverse so they come out in order: for "ab", b goes in first and a
    // lands ahead of it. An empty text posts nothing, yet the call still returns TRUE.
    for (auto unit = text.rbegin(); unit != text.rend(); ++unit)
        queue.posted.push_front(MSG{msg->hwnd, message, *unit, msg->lParam, msg->time, msg->pt});
    return TRUE;
}
