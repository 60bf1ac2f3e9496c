/*
 * Writes a window's role as properties on the window, and turns requests about its state into
 * client messages sent to the root, where a window manager listens. The constructor looks up the
 * atoms once and the other methods reuse them. Properties and messages are only queued: nothing
 * here flushes, so a caller that needs them to leave at once does it. `running` and `maximised_by`
 * read the server and wait for its answer.
 */
#include "x11/window_manager.hpp"

#include <array>
#include <cstdlib>

namespace yat::platform::win32::x11 {

namespace {

// WM_NORMAL_HINTS flags and fields.
constexpr std::uint32_t program_position = 1u << 2;  // PPosition
constexpr std::uint32_t min_size = 1u << 4;          // PMinSize
constexpr std::uint32_t max_size = 1u << 5;          // PMaxSize
constexpr std::uint32_t window_gravity = 1u << 9;    // PWinGravity
constexpr std::uint32_t static_gravity = 10;
constexpr std::uint32_t input_hint = 1u << 0;  // WM_HINTS' InputHint
constexpr std::uint32_t iconic_state = 3;
constexpr std::uint32_t from_application = 1;  // an EWMH request's source indication

// The Motif hints most window managers read for a frame's parts.
namespace motif {
// Two bit sets share these numbers: `resize` to `close` belong in the functions word, `border` to
// `maximize_button` in the decorations word. Bit 1 is `resize` in the first and `border` in the
// second, so a constant in the wrong word compiles and asks for something else.
constexpr std::uint32_t functions_given = 1u << 0;
constexpr std::uint32_t decorations_given = 1u << 1;
constexpr std::uint32_t resize = 1u << 1;
constexpr std::uint32_t move = 1u << 2;
constexpr std::uint32_t minimize = 1u << 3;
constexpr std::uint32_t maximize = 1u << 4;
constexpr std::uint32_t close = 1u << 5;
constexpr std::uint32_t border = 1u << 1;
constexpr std::uint32_t resize_handles = 1u << 2;
constexpr std::uint32_t title = 1u << 3;
constexpr std::uint32_t menu = 1u << 4;
constexpr std::uint32_t minimize_button = 1u << 5;
constexpr std::uint32_t maximize_button = 1u << 6;
}  // namespace motif

// A negative coordinate keeps its bits, -10 going out as 0xFFFFFFF6, which the reader takes as
// signed again.
std::uint32_t word(int value) { return static_cast<std::uint32_t>(value); }

// The window a property names, when it holds one.
xcb_window_t window_named(xcb_connection_t* c, xcb_window_t on, xcb_atom_t property) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, on, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t named = 0;
    // A missing property answers with format 0, and one of another type with no value bytes, so
    // both checks come before the read. A failed request gives no reply and ends as 0 too; its
    // error is dropped here, not left among the events.
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        named = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return named;
}

}  // namespace

xcb_atom_t intern(xcb_connection_t* c, std::string_view name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    xcb_atom_t atom = reply != nullptr ? reply->atom : 0;
    std::free(reply);
    return atom;
}

// Each atom waits for its own reply, so construction costs a round trip per name.
WindowManager::WindowManager(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection),
      root_(root),
      supporting_wm_check_(intern(connection, "_NET_SUPPORTING_WM_CHECK")),
      active_window_(intern(connection, "_NET_ACTIVE_WINDOW")),
      change_state_(intern(connection, "WM_CHANGE_STATE")),
      state_(intern(connection, "_NET_WM_STATE")),
      maximized_vert_(intern(connection, "_NET_WM_STATE_MAXIMIZED_VERT")),
      maximized_horz_(intern(connection, "_NET_WM_STATE_MAXIMIZED_HORZ")),
      fullscreen_(intern(connection, "_NET_WM_STATE_FULLSCREEN")),
      window_type_(intern(connection, "_NET_WM_WINDOW_TYPE")),
      type_dialog_(intern(connection, "_NET_WM_WINDOW_TYPE_DIALOG")),
      type_normal_(intern(connection, "_NET_WM_WINDOW_TYPE_NORMAL")),
      motif_hints_(intern(connection, "_MOTIF_WM_HINTS")) {}

bool WindowManager::running() {
    // A window manager that ended leaves the root's property behind, naming a
    // window that is gone (or someone else's): the check window must name itself.
    xcb_window_t check = window_named(connection_, root_, supporting_wm_check_);
    // The test for 0 is needed: without a check window the second lookup also fails and gives 0,
    // and 0 == 0 would report a window manager on a bare server.
    return check != 0 && window_named(connection_, check, supporting_wm_check_) == check;
}

void WindowManager::describe(xcb_window_t window, const WindowRole& role) {
    // Only the input flag is set, so the zeros after the second word are not read as a state, icon
    // or group.
    const std::uint32_t hints[9] = {input_hint, 1, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);

    // Positions asked of the window manager are the client's own (static
    // gravity), as the layer places client areas; a frame goes around them.
    std::array<std::uint32_t, 18> sizes{};
    // The first word says which of the others count. A positioned window with both limits sends
    // 512 + 4 + 16 + 32 = 564; fields without a flag stay 0 and are ignored.
    sizes[0] = window_gravity;
    sizes[17] = static_gravity;
    if (role.positioned) {
        sizes[0] |= program_position;
        sizes[1] = word(role.x);
        sizes[2] = word(role.y);
    }
    // A limit goes only as a pair: a minimum of 300 x 0 sends none at all.
    if (role.min_width > 0 && role.min_height > 0) {
        sizes[0] |= min_size;
        sizes[5] = word(role.min_width);
        sizes[6] = word(role.min_height);
    }
    if (role.max_width > 0 && role.max_height > 0) {
        sizes[0] |= max_size;
        sizes[7] = word(role.max_width);
        sizes[8] = word(role.max_height);
    }
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, static_cast<std::uint32_t>(sizes.size()), sizes.data());

    // A window may be described again after its role changed, so a former owner's property has to
    // be deleted, not just left unwritten.
    if (role.owner != 0)
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32,
                            1, &role.owner);
    else
        xcb_delete_property(connection_, window, XCB_ATOM_WM_TRANSIENT_FOR);
    const xcb_atom_t type = role.owner != 0 ? type_dialog_ : type_normal_;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, window_type_, XCB_ATOM_ATOM, 32, 1, &type);

    // A titled, closable window of fixed size ends with functions 4 + 32 = 36 and decorations 2 +
    // 8 + 16 = 26. With no part asked for, decorations stay 0 but are still flagged as given,
    // which asks for no frame.
    std::uint32_t functions = motif::move;
    std::uint32_t decorations = 0;
    if (role.titled) decorations |= motif::border | motif::title | motif::menu;
    if (role.resizable) {
        functions |= motif::resize;
        decorations |= motif::border | motif::resize_handles;
    }
    if (role.minimizable) {
        functions |= motif::minimize;
        decorations |= motif::minimize_button;
    }
    if (role.maximizable) {
        functions |= motif::maximize;
        decorations |= motif::maximize_button;
    }
    if (role.closable) functions |= motif::close;
    const std::uint32_t motif_hints[5] = {motif::functions_given | motif::decorations_given, functions, decorations, 0,
                                          0};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, motif_hints_, motif_hints_, 32, 5, motif_hints);
}

// The event names the window concerned but goes to the root, with the masks that reach a window
// manager. The sequence number returned lets the caller tell notices that came before the request
// from later ones.
unsigned int WindowManager::send_to_root(xcb_window_t window, xcb_atom_t type, const std::uint32_t (&data)[5]) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (int i = 0; i < 5; ++i) event.data.data32[i] = data[i];
    return xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                          reinterpret_cast<const char*>(&event))
        .sequence;
}

void WindowManager::ask_to_activate(xcb_window_t window, xcb_timestamp_t time) {
    send_to_root(window, active_window_, {from_application, time, 0, 0, 0});
}

unsigned int WindowManager::ask_to_iconify(xcb_window_t window) {
    return send_to_root(window, change_state_, {iconic_state, 0, 0, 0, 0});
}

// The first word is 1 to add the state and 0 to remove it. Both directions travel in one message,
// so they change together.
unsigned int WindowManager::ask_to_maximise(xcb_window_t window, bool maximised) {
    return send_to_root(window, state_, {maximised ? 1u : 0u, maximized_vert_, maximized_horz_, from_application, 0});
}

unsigned int WindowManager::ask_full_screen(xcb_window_t window, bool full_screen) {
    return send_to_root(window, state_, {full_screen ? 1u : 0u, fullscreen_, 0, from_application, 0});
}

// No value means nothing was learnt: another property changed, or the read failed. A deleted state
// property does give an answer, false, as its reply holds no atoms.
std::optional<bool> WindowManager::maximised_by(const xcb_property_notify_event_t& change) {
    if (change.atom != state_ || state_ == 0) return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, change.window, state_, XCB_ATOM_ATOM, 0, 32), nullptr);
    if (reply == nullptr) return std::nullopt;
    bool vertical = false, horizontal = false;
    if (reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        for (int i = 0, n = xcb_get_property_value_length(reply) / 4; i < n; ++i) {
            vertical = vertical || atoms[i] == maximized_vert_;
            horizontal = horizontal || atoms[i] == maximized_horz_;
        }
    }
    std::free(reply);
    // Maximised in one direction alone counts as not maximised.
    return vertical && horizontal;
}

}  // namespace yat::platform::win32::x11
