/*
 * Plays a person and a pager at an X11 display for tests: it reads window state and pictures over
 * one XCB connection and sends input back through XTEST. Readers wait for the server's reply and
 * mostly turn a null one, such as for a window that has gone, into an empty result. Pointer and
 * key actions narrow down to fake(), while window requests and client messages go out directly;
 * both kinds end in taken(). That wait covers the X server only: what a window manager or the
 * program does in answer comes later, so a caller has to poll for it.
 */
#include "yat/platform/testing/x11_user.hpp"

#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "x11_reply.hpp"

namespace yat::platform::testing {

// The null second argument drops the screen number named in the display string; root_ is always
// the first screen's root.
X11User::X11User(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) {
        // xcb_connect gives a connection object even when it fails, and it must still be released.
        // The destructor does not run for a constructor that throws, so it happens here.
        xcb_disconnect(connection_);
        throw std::runtime_error("no display " + display + " for the test");
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

X11User::~X11User() { xcb_disconnect(connection_); }

// Takes two round trips, the size first because the image request needs it. A window that goes or
// shrinks in between makes the image request fail, which gives the same empty shot as an unmapped
// one.
Shot X11User::shot(xcb_window_t window) {
    Shot out;
    auto geometry = reply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!geometry) return out;
    auto image = reply(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
        nullptr));
    // An unmapped window has no image; the caller sees an empty shot and looks again.
    if (!image) return out;
    out.width = geometry->width;
    out.height = geometry->height;
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    // The data is read as one 32-bit word a pixel with no padding between rows, so a 3 by 2 window
    // gives 6 words, the top row first.
    out.pixels.assign(data, data + static_cast<std::size_t>(out.width) * out.height);
    // The top byte carries no colour and may hold anything; clearing it lets pixels be compared as
    // plain 0xRRGGBB.
    for (auto& p : out.pixels) p &= 0xFFFFFF;
    return out;
}

// Translates the window's own corner into root coordinates, so the answer holds however deeply a
// window manager has nested the window in frames. Geometry would give the place within the parent
// only.
Point X11User::origin(xcb_window_t window) {
    auto at = reply(xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0),
                                                    nullptr));
    if (!at) throw std::runtime_error("the window is gone");
    return {at->dst_x, at->dst_y};
}

std::optional<std::pair<int, int>> X11User::size(xcb_window_t window) {
    auto geometry = reply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!geometry) return std::nullopt;
    return std::pair<int, int>{geometry->width, geometry->height};
}

// Viewable means mapped with every ancestor mapped too, so a mapped window inside a hidden frame
// counts as not shown. A window that has gone gives false.
bool X11User::viewable(xcb_window_t window) {
    auto attributes =
        reply(xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Gives the raw bytes whatever the property's type. The length is asked for in 4-byte units, so
// 1024 reads at most 4096 bytes and a longer value is cut there.
std::optional<std::string> X11User::property(xcb_window_t window, std::string_view name) {
    auto value = reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, atom(name), XCB_ATOM_ANY, 0, 1024), nullptr));
    // A property that is not set still gets a reply, with type None; a null reply means the
    // request itself failed. An empty property that is set comes back as an empty string, not as
    // nullopt.
    if (!value || value->type == XCB_ATOM_NONE) return std::nullopt;
    return std::string(static_cast<const char*>(xcb_get_property_value(value.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(value.get())));
}

std::vector<std::uint32_t> X11User::words(xcb_window_t window, std::string_view name) {
    // As many words as an icon property of every size windows ask for holds,
    // 256 px the largest, with room to spare.
    auto value = reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, atom(name), XCB_ATOM_ANY, 0, 1u << 18), nullptr));
    // Only format 32 holds words: an absent property has format 0 and text has 8, so both give an
    // empty list.
    if (!value || value->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(value.get()));
    // The value length is in bytes whatever the format, hence the division by 4.
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(value.get()) / 4);
}

// The property is a run of images, each a width, a height and then width times height pixels. The
// words 2, 1, p, q, 1, 1, r give a 2 by 1 image and a 1 by 1 image.
std::vector<X11User::IconImage> X11User::icon_images(xcb_window_t window) {
    const std::vector<std::uint32_t> all = words(window, "_NET_WM_ICON");
    std::vector<IconImage> images;
    for (std::size_t at = 0; at + 2 <= all.size();) {
        IconImage image{static_cast<int>(all[at]), static_cast<int>(all[at + 1]), {}};
        const std::size_t count = std::size_t{all[at]} * all[at + 1];
        at += 2;
        // A header promising more pixels than remain spoils the whole property: the images already
        // read are dropped too. Comparing with what is left, after at has passed the header, keeps
        // the iterators below within the list.
        if (count > all.size() - at) return {};
        image.pixels.assign(all.begin() + static_cast<std::ptrdiff_t>(at),
                            all.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
        images.push_back(std::move(image));
    }
    return images;
}

namespace {

// The program windows among a top-level window and what it holds, a window
// manager's frame holding one a level or two down; the topmost last. A frame
// may name itself (icewm's "Frame" and "Container", without a class): a named
// window without a class is the program's only when it holds none that is.
void collect_program_windows(X11User& user, xcb_window_t window, int depth, std::vector<xcb_window_t>& out) {
    // A class settles it and nothing below is searched. At depth 0 the window is taken as it is,
    // even without a name or class, so callers must still check what they get.
    if (user.property(window, "WM_CLASS") || depth == 0) {
        out.push_back(window);
        return;
    }
    const bool named = user.property(window, "WM_NAME").has_value();
    auto tree = reply(xcb_query_tree_reply(user.connection(), xcb_query_tree(user.connection(), window), nullptr));
    // The window may vanish between the requests; a name read before that still counts.
    if (!tree) {
        if (named) out.push_back(window);
        return;
    }
    // Gathered apart from out, because the test below must see only what this window holds, not
    // the siblings found earlier.
    std::vector<xcb_window_t> within;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        collect_program_windows(user, children[i], depth - 1, within);
    // Unnamed windows taken at depth 0 do not count against a named parent. A named window holding
    // only such parts is reported itself, in their place.
    if (named && std::ranges::none_of(within, [&](xcb_window_t w) {
            return user.property(w, "WM_CLASS") || user.property(w, "WM_NAME");
        })) {
        out.push_back(window);
        return;
    }
    out.insert(out.end(), within.begin(), within.end());
}

}  // namespace

// Searches top-level windows and two levels below: with a frame at depth 2 and a container at 1,
// the client is reached at 0. The answer may be a window that is not viewable, so callers who need
// it shown check that as well.
std::optional<xcb_window_t> X11User::window_titled(std::string_view title) {
    auto tree = reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return std::nullopt;
    const xcb_window_t* top = xcb_query_tree_children(tree.get());
    std::vector<xcb_window_t> children;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        collect_program_windows(*this, top[i], 2, children);
    std::optional<xcb_window_t> found;
    // Children come bottom first: the last shown one is the one on top.
    for (xcb_window_t child : children) {
        // The title as a window manager shows it: the UTF-8 one, else the Latin-1 one.
        std::optional<std::string> shown = property(child, "_NET_WM_NAME");
        if (!shown) shown = property(child, "WM_NAME");
        // A later match replaces the one found unless that would trade a viewable window for a
        // hidden one. Shown A then hidden B gives A; hidden A then hidden B gives B.
        if (shown == title && (!found || !viewable(*found) || viewable(child))) found = child;
    }
    return found;
}

// The root names a check window, which must name itself in the same property. A value left on the
// root by a manager that ended fails the second read, as its window is gone.
bool X11User::window_manager_running() {
    std::vector<std::uint32_t> check = words(root_, "_NET_SUPPORTING_WM_CHECK");
    if (check.empty() || check[0] == 0) return false;
    std::vector<std::uint32_t> itself = words(check[0], "_NET_SUPPORTING_WM_CHECK");
    return !itself.empty() && itself[0] == check[0];
}

std::vector<xcb_window_t> X11User::stacking() { return words(root_, "_NET_CLIENT_LIST_STACKING"); }

// 0 stands both for no active window and for a property that is not set.
xcb_window_t X11User::active_window() {
    std::vector<std::uint32_t> active = words(root_, "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active[0];
}

// The first word is the state: 1 is normal and 3 iconic. 0 is withdrawn, and is also the answer
// when no window manager has set the property.
std::uint32_t X11User::wm_state(xcb_window_t window) {
    std::vector<std::uint32_t> state = words(window, "WM_STATE");
    return state.empty() ? 0 : state[0];
}

// The title is set before the map request so that a window manager finds it when it takes the
// window. With a manager running, the map is redirected to it, and the window may not be viewable
// yet on return.
xcb_window_t X11User::open_window(std::string_view title, Point at, int width, int height) {
    xcb_window_t window = xcb_generate_id(connection_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const std::uint32_t values[] = {screen->white_pixel};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, static_cast<std::int16_t>(at.x),
                      static_cast<std::int16_t>(at.y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, values);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    xcb_map_window(connection_, window);
    taken();
    return window;
}

void X11User::ask_to_iconify(xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_CHANGE_STATE");
    event.data.data32[0] = 3;  // IconicState
    // Sent to the root with the substructure masks, which is where a window manager listens; the
    // window itself is named inside the event.
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    taken();
}

void X11User::ask_to_maximise(xcb_window_t window, bool maximised) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("_NET_WM_STATE");
    event.data.data32[0] = maximised ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    event.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    event.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    event.data.data32[3] = 2;  // a pager's or the person's doing, not the program's
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    taken();
}

// Lists direct children of the root, bottom first. Under a window manager that reparents, these
// are its frames rather than the programs' windows.
std::vector<xcb_window_t> X11User::shown_windows() {
    std::vector<xcb_window_t> out;
    auto tree = reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return out;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (viewable(children[i])) out.push_back(children[i]);
    return out;
}

// The point is relative to the window: with its corner at 100, 50 on the screen, 60, 120 moves the
// pointer to 160, 170. Throws through origin() when the window has gone.
void X11User::move_to(xcb_window_t window, Point at) {
    Point origin_at = origin(window);
    move_on_screen({origin_at.x + at.x, origin_at.y + at.y});
}

void X11User::click(xcb_window_t window, Point at, std::uint8_t number) {
    move_to(window, at);
    button(number, true);
    button(number, false);
}

// The second press does not move the pointer again, so both land on the same spot with no pause
// but the round trips.
void X11User::double_click(xcb_window_t window, Point at) {
    click(window, at);
    button(1, true);
    button(1, false);
}

void X11User::wheel(xcb_window_t window, Point at, int notches) {
    move_to(window, at);
    // X has no wheel event: button 4 is a notch up and 5 a notch down. So 3 presses button 5 three
    // times, -2 presses button 4 twice, and 0 only moves the pointer.
    const std::uint8_t number = notches > 0 ? 5 : 4;
    for (int i = 0; i < std::abs(notches); ++i) {
        button(number, true);
        button(number, false);
    }
}

void X11User::press(xcb_keysym_t keysym, std::initializer_list<xcb_keysym_t> modifiers) {
    for (xcb_keysym_t m : modifiers) key(keycode(m), true);
    xcb_keycode_t code = keycode(keysym);
    key(code, true);
    key(code, false);
    // Released in reverse, the way a hand lets go, so the first modifier pressed is held longest.
    for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m) key(keycode(*m), false);
}

// Each byte is used as a keysym, which works because Latin-1 characters have their own code as
// keysym, 'A' being 0x41. Multi-byte UTF-8 is not decoded. Shift goes down and up around each
// character that needs it.
void X11User::type(std::string_view text) {
    const xcb_keycode_t shift = keycode(keys::shift);
    for (char c : text) {
        Stroke stroke = stroke_for(static_cast<unsigned char>(c));
        if (stroke.shifted) key(shift, true);
        key(stroke.code, true);
        key(stroke.code, false);
        if (stroke.shifted) key(shift, false);
    }
}

void X11User::move_on_screen(Point at) { fake(XCB_MOTION_NOTIFY, 0, at); }
void X11User::button(std::uint8_t number, bool down) { fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, number, {}); }
void X11User::key(xcb_keycode_t code, bool down) { fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, {}); }

// For keys pressed by themselves. A keysym found only in the shifted column is refused, since its
// bare key code would produce a different character.
xcb_keycode_t X11User::keycode(xcb_keysym_t keysym) {
    Stroke stroke = stroke_for(keysym);
    if (stroke.shifted) throw std::runtime_error("the key needs Shift: type it instead");
    return stroke.code;
}

// Searches the server's current keyboard mapping, a table with per_key keysyms for each key code.
// With a lowest code of 8 and 7 keysyms a key, 'a' at index 210 is row 30, column 0: code 38,
// unshifted. 'A' at index 211 gives the same code with Shift. Later columns are not searched, so a
// character reached by another modifier throws.
X11User::Stroke X11User::stroke_for(xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto map = reply(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr));
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int per_key = map->keysyms_per_keycode;
    // The unshifted column first, so a letter is its plain key.
    for (int column = 0; column < std::min(per_key, 2); ++column)
        for (int k = 0; k < count; ++k)
            if (syms[k * per_key + column] == keysym)
                return {static_cast<xcb_keycode_t>(setup->min_keycode + k), column == 1};
    throw std::runtime_error("no key for keysym " + std::to_string(keysym));
}

void X11User::focus(xcb_window_t window) {
    // The window must be viewable or the server refuses the request. If it later stops being so,
    // the focus falls back to whatever window the pointer is in.
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    taken();
}

void X11User::resize(xcb_window_t window, int width, int height) {
    // The values must stand in the order of their mask bits, width before height. A window manager
    // may intercept the request for a top-level window and grant another size.
    const std::uint32_t size[] = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    taken();
}

void X11User::move(xcb_window_t window, Point at) {
    // A negative coordinate survives the cast, since the server reads the low 16 bits as signed:
    // -5 arrives as -5.
    const std::uint32_t place[] = {static_cast<std::uint32_t>(at.x), static_cast<std::uint32_t>(at.y)};
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    taken();
}

// Asks as a title bar's close button does. The event goes to the window's own client, not to the
// root, and the program may ask the person first or stay open.
void X11User::ask_to_close(xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    taken();
}

void X11User::fake(std::uint8_t type, std::uint8_t detail, Point at) {
    // Only motion uses the point and the root; detail 0 then makes the point absolute. For keys
    // and buttons detail is the key code or button number. The time is a delay here, and
    // XCB_CURRENT_TIME, being 0, means at once.
    xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root_ : XCB_NONE,
                        static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y), 0);
    taken();
}

// A round trip, not just a flush: the server has acted on every request when the
// call returns. A program that ends right after a flush (the shell tool) was seen
// to lose its last resize.
void X11User::taken() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

// The 0 makes the server create a name it does not know yet, so None comes back only when the
// request fails.
xcb_atom_t X11User::atom(std::string_view name) {
    auto r = reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace yat::platform::testing
