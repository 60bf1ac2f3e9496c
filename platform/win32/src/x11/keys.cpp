// Keysyms to virtual-key codes, and the text of a key press by xkbcommon.
#include "x11/keys.hpp"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <utility>

#include "yat/platform/wide_text.hpp"

namespace yat::platform::win32::x11 {

namespace {

// Keysyms that virtual_key_of can't reach by arithmetic. Several may share one code, as both Shift
// keys give VK_SHIFT, so the side is lost. The array's size is spelled out: an entry added without
// raising it does not compile.
constexpr std::array<std::pair<std::uint32_t, WORD>, 46> named_keys{{
    {XKB_KEY_BackSpace, VK_BACK},     {XKB_KEY_Tab, VK_TAB},          {XKB_KEY_ISO_Left_Tab, VK_TAB},
    {XKB_KEY_Return, VK_RETURN},      {XKB_KEY_KP_Enter, VK_RETURN},  {XKB_KEY_Escape, VK_ESCAPE},
    {XKB_KEY_space, VK_SPACE},        {XKB_KEY_Shift_L, VK_SHIFT},    {XKB_KEY_Shift_R, VK_SHIFT},
    {XKB_KEY_Control_L, VK_CONTROL},  {XKB_KEY_Control_R, VK_CONTROL}, {XKB_KEY_Alt_L, VK_MENU},
    {XKB_KEY_Alt_R, VK_MENU},         {XKB_KEY_ISO_Level3_Shift, VK_MENU}, {XKB_KEY_Caps_Lock, VK_CAPITAL},
    {XKB_KEY_Left, VK_LEFT},          {XKB_KEY_Up, VK_UP},            {XKB_KEY_Right, VK_RIGHT},
    {XKB_KEY_Down, VK_DOWN},          {XKB_KEY_Delete, VK_DELETE},    {XKB_KEY_KP_Delete, VK_DELETE},
    {XKB_KEY_Prior, 0x21},            {XKB_KEY_Next, 0x22},           {XKB_KEY_End, 0x23},
    {XKB_KEY_Home, 0x24},             {XKB_KEY_Insert, 0x2D},         {XKB_KEY_Super_L, 0x5B},
    {XKB_KEY_Super_R, 0x5C},          {XKB_KEY_Menu, 0x5D},           {XKB_KEY_KP_Multiply, VK_MULTIPLY},
    {XKB_KEY_KP_Add, VK_ADD},         {XKB_KEY_KP_Subtract, VK_SUBTRACT}, {XKB_KEY_KP_Decimal, VK_DECIMAL},
    {XKB_KEY_KP_Divide, VK_DIVIDE},   {XKB_KEY_semicolon, VK_OEM_1},  {XKB_KEY_equal, VK_OEM_PLUS},
    {XKB_KEY_comma, VK_OEM_COMMA},    {XKB_KEY_minus, VK_OEM_MINUS},  {XKB_KEY_period, VK_OEM_PERIOD},
    {XKB_KEY_slash, VK_OEM_2},        {XKB_KEY_grave, VK_OEM_3},      {XKB_KEY_bracketleft, VK_OEM_4},
    {XKB_KEY_backslash, VK_OEM_5},    {XKB_KEY_bracketright, VK_OEM_6}, {XKB_KEY_apostrophe, VK_OEM_7},
    {XKB_KEY_Num_Lock, 0x90},
}};

}  // namespace

// Ranges are tried first, then the table; 0 means no match, and stroke, key_of and keys_down all
// rely on that.
WORD virtual_key_of(std::uint32_t keysym) {
    // Small letters take the capital's code: XKB_KEY_c is two past XKB_KEY_a and gives 'A' + 2,
    // 'C'.
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) return static_cast<WORD>('A' + (keysym - XKB_KEY_a));
    // Keysyms of capitals and digits equal their ASCII codes, which are the virtual-key codes too,
    // so a cast is enough.
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) return static_cast<WORD>(keysym);
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) return static_cast<WORD>(keysym);
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9) return static_cast<WORD>(VK_NUMPAD0 + (keysym - XKB_KEY_KP_0));
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24) return static_cast<WORD>(VK_F1 + (keysym - XKB_KEY_F1));
    for (auto [sym, key] : named_keys)
        if (sym == keysym) return key;
    return 0;
}

// Each flag is its own bit: a state of 0x0105 is Shift (0x1), Control (0x4) and button 1 (0x100).
// X11 numbers the middle button 2 and the right one 3.
Held held_of(std::uint16_t state) {
    return Held{.shift = (state & XCB_MOD_MASK_SHIFT) != 0,
                .control = (state & XCB_MOD_MASK_CONTROL) != 0,
                .alt = (state & XCB_MOD_MASK_1) != 0,
                .win = (state & XCB_MOD_MASK_4) != 0,
                .left = (state & XCB_BUTTON_MASK_1) != 0,
                .right = (state & XCB_BUTTON_MASK_3) != 0,
                .middle = (state & XCB_BUTTON_MASK_2) != 0};
}

// Owns one reference to each xkbcommon object. Keyboard::open fills the fields in this order and
// may stop after any of them.
struct Keyboard::Parts {
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    // A pointer is still null where open gave up early, hence the checks; what was made is
    // released in reverse order.
    ~Parts() {
        if (state != nullptr) xkb_state_unref(state);
        if (keymap != nullptr) xkb_keymap_unref(keymap);
        if (context != nullptr) xkb_context_unref(context);
    }
};

std::unique_ptr<Keyboard> Keyboard::open(xcb_connection_t* connection) {
    // This has to succeed before the other xkb_x11 calls on the connection; it returns 0 on
    // failure.
    if (xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 0)
        return nullptr;
    // Held by a unique_ptr from the start, so each early return below releases what was already
    // made.
    auto parts = std::make_unique<Parts>();
    parts->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (parts->context == nullptr) return nullptr;
    std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    // xkbcommon answers -1 when it cannot find the core keyboard.
    if (device < 0) return nullptr;
    parts->keymap = xkb_x11_keymap_new_from_device(parts->context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (parts->keymap == nullptr) return nullptr;
    // Starts from the modifiers and group the server's device has now, not from an empty state.
    parts->state = xkb_x11_state_new_from_device(parts->keymap, connection, device);
    if (parts->state == nullptr) return nullptr;
    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<Keyboard> keyboard(new Keyboard());
    keyboard->parts_ = std::move(parts);
    return keyboard;
}

Keyboard::~Keyboard() = default;

// The order matters: set the event's state, read code and text, then apply the key. A state of
// 0x2001 gives modifier mask 0x01 (Shift) and group 1.
std::optional<KeyStroke> Keyboard::stroke(xcb_keycode_t key, bool down, std::uint16_t modifiers) {
    // The event's own modifiers, not only the keys seen so far: a key released
    // while no window of ours had the focus (one just destroyed, say) never
    // comes here, and Shift would stay down. An X11 keymap keeps the core
    // modifiers at its first eight indices; bits 13 and 14 are the group.
    xkb_state_update_mask(parts_->state, modifiers & 0xFFu, 0, 0, 0, 0, (modifiers >> 13) & 0x3u);
    // Only after the update above, since key_of asks the state for the group in effect.
    WORD virtual_key = key_of(key);
    std::u16string text;
    // A release carries empty text.
    if (down) {
        char utf8[16] = {};
        xkb_state_key_get_utf8(parts_->state, key, utf8, sizeof utf8);
        // Control characters are left to TranslateMessage, which knows the system's.
        if (static_cast<unsigned char>(utf8[0]) >= 0x20 && utf8[0] != 0x7F) text = to_wide(utf8);
    }
    // Applied after the text is read, because the event's modifiers are those from before this
    // key.
    xkb_state_update_key(parts_->state, key, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    if (virtual_key == 0) return std::nullopt;
    return KeyStroke{virtual_key, down, std::move(text), held_of(modifiers)};
}

// The code comes from the key's first level, so Shift+1 is the key '1' typing
// "!", as the system reports it.
WORD Keyboard::key_of(xcb_keycode_t key) const {
    const xkb_keysym_t* syms = nullptr;
    // A key may have fewer groups than the keyboard; this gives the one that applies to the key,
    // or XKB_LAYOUT_INVALID if there is none.
    xkb_layout_index_t layout = xkb_state_key_get_layout(parts_->state, key);
    // The symbols belong to the keymap and are not freed here. Of several on the level, the first
    // decides.
    int count = xkb_keymap_key_get_syms_by_level(parts_->keymap, key, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0, &syms);
    return count > 0 ? virtual_key_of(syms[0]) : 0;
}

// One bit per key code, lowest bit first: code 38 is bit 6 of byte 4. Keys sharing a virtual key
// set the same bit, so it is set while either is down.
std::bitset<256> Keyboard::keys_down(const std::uint8_t (&keymap)[32]) const {
    std::bitset<256> down;
    // X11 key codes begin at 8.
    for (int code = 8; code < 256; ++code)
        if ((keymap[code / 8] >> (code % 8)) & 1)
            if (WORD key = key_of(static_cast<xcb_keycode_t>(code)); key != 0) down.set(key & 0xFF);
    return down;
}

}  // namespace yat::platform::win32::x11
