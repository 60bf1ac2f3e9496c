// The test driver: a host window with an island, input through the window
// layer's injection, a manual clock, and the tree written out.
#include "yat/platform/xaml/driver.hpp"

#include <cmath>

#include "hosting/island.hpp"
#include "layout/layout.hpp"
#include "model/properties.hpp"
#include "render/render.hpp"
#include "text/text_box.hpp"
#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::xaml::testing {

using namespace ::xaml;
using namespace ::xaml::impl;
namespace muxc = mux::Controls;

namespace {
LRESULT host_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}
// An island point to the screen pixel it is painted at.
POINT to_screen(HWND island, double x, double y) {
    NodePtr shown = island_of_window(island);
    const double scale = shown ? island_data(*shown).scale : 1.0;
    // Rounded down, not toward zero, so a point just outside the left or top edge stays outside.
    // At scale 1.5, (10.5, 3) gives pixel (15, 4), and -0.5 gives -1 rather than 0.
    POINT p{static_cast<LONG>(std::floor(x * scale)), static_cast<LONG>(std::floor(y * scale))};
    ClientToScreen(island, &p);
    return p;
}
}  // namespace

// Members are destroyed in reverse order, so the clock is there before the source and root are
// made and until both are gone.
struct Driver::State {
    win32::ManualClock clock;
    HWND window = nullptr;
    mux::Hosting::DesktopWindowXamlSource source;
    muxc::Canvas root;
    std::uint64_t timer_wakeups = 0;
};

Driver::Driver(int client_width, int client_height) : state_(std::make_unique<State>()) {
    RECT r{0, 0, client_width, client_height};
    // The size asked for is the client area's; this grows the rectangle by the frame and title,
    // which CreateWindowExW counts in.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    state_->window =
        CreateWindowExW(0, window_class(u"yat_xaml_test_host", &host_procedure), u"xaml test", WS_OVERLAPPEDWINDOW, 100,
                        100, r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    // Needs the host at its final size: the island's window is created as large as the host's
    // client area is now.
    state_->source.Initialize(::xaml::Microsoft::UI::GetWindowIdFromWindow(state_->window));
    ShowWindow(state_->window, SW_SHOWNORMAL);
    state_->root.HorizontalAlignment(mux::HorizontalAlignment::Stretch);
    state_->root.VerticalAlignment(mux::VerticalAlignment::Stretch);
    state_->source.Content(state_->root);
    // island_window() is null before Initialize, so focus can be given only after it.
    SetFocus(island_window());
    pump();
}

Driver::~Driver() {
    // A test may have closed the window already. Destroying the host takes the island's child
    // window with it, while the source itself goes later, with the state.
    if (IsWindow(state_->window)) DestroyWindow(state_->window);
}

HWND Driver::window() const { return state_->window; }
HWND Driver::island_window() const { return island_data(*state_->source.node()).window; }
const mux::Hosting::DesktopWindowXamlSource& Driver::source() const { return state_->source; }
const muxc::Canvas& Driver::root() const { return state_->root; }

// Qualified in full, as the member's own name hides the free function here and in the next method.
std::uint64_t Driver::frame_ticks() const { return ::xaml::impl::frame_ticks(*state_->source.node()); }
std::uint64_t Driver::frames_drawn() const { return ::xaml::impl::frames_drawn(*state_->source.node()); }
std::uint64_t Driver::timer_wakeups() const { return state_->timer_wakeups; }

// Runs until the thread's queue is empty, on the calling thread. Keys are offered to the island
// first, and those it takes are neither translated nor dispatched.
void Driver::pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Counts timer messages for the whole thread: an island's frame timer and DispatcherTimers
        // alike.
        if (msg.message == WM_TIMER) ++state_->timer_wakeups;
        if (ContentPreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Driver::advance(std::uint64_t ms) {
    pump();
    // One millisecond at a time, so that work due at different moments runs with the clock at its
    // own moment. Over 50 ms a 16 ms timer can come at 16, 32 and 48; in a single jump those three
    // would fall due together.
    for (std::uint64_t i = 0; i < ms; ++i) {
        state_->clock.advance(1);
        pump();
    }
}

std::size_t text_box_history_bytes(const mux::UIElement& box) {
    return ::xaml::impl::text_box_history_bytes(self(box));
}
std::size_t text_box_glyph_room(const mux::UIElement& box) { return ::xaml::impl::text_box_glyph_room(self(box)); }
LayoutRuns layout_runs() { return {::xaml::impl::measures_run(), ::xaml::impl::arranges_run()}; }

::xaml::Windows::Foundation::Point centre_of(const mux::UIElement& element) {
    // Uses the last layout, so a change just made must be pumped first. An element at (20, 10)
    // sized 100 by 40 gives (70, 30), in island points as to_screen takes them.
    Node& n = self(element);
    auto [x, y] = origin_of(n);
    return {static_cast<float>(x + n.layout.w / 2), static_cast<float>(y + n.layout.h / 2)};
}

void Driver::move_to(double x, double y) {
    win32::inject(win32::PointerMove{to_screen(island_window(), x, y)});
    pump();
}

void Driver::drag(double from_x, double from_y, double to_x, double to_y) {
    // Both ends are turned into pixels before any input goes in, so a layout the press sets off
    // cannot shift the target. The pointer makes one move between them, with no points on the way.
    POINT from = to_screen(island_window(), from_x, from_y), to = to_screen(island_window(), to_x, to_y);
    win32::inject(win32::PointerMove{from});
    win32::inject(win32::PointerPress{from, true});
    win32::inject(win32::PointerMove{to});
    win32::inject(win32::PointerPress{to, false});
    pump();
}

// Leaves the button down until release_at. Meanwhile, an island with a pressed target keeps its
// frames coming, so advance() can play out a hold.
void Driver::press_at(double x, double y) {
    POINT at = to_screen(island_window(), x, y);
    win32::inject(win32::PointerMove{at});
    win32::inject(win32::PointerPress{at, true});
    pump();
}

void Driver::release_at(double x, double y) {
    POINT at = to_screen(island_window(), x, y);
    win32::inject(win32::PointerMove{at});
    win32::inject(win32::PointerPress{at, false});
    pump();
}

// `delta` is in wheel units, 120 to a notch, and must fit a signed 16-bit value, as the island's
// procedure reads it from half a word.
void Driver::wheel(const mux::UIElement& element, int delta, bool horizontal) {
    auto c = centre_of(element);
    POINT at = to_screen(island_window(), c.X, c.Y);
    win32::inject(win32::PointerMove{at});
    win32::inject(win32::WheelTurn{at, delta, horizontal});
    pump();
}

void Driver::click_at(double x, double y) {
    POINT at = to_screen(island_window(), x, y);
    win32::inject(win32::PointerMove{at});
    win32::inject(win32::PointerPress{at, true});
    // Injected before the pump, so the release is already waiting when the press is handled;
    // island_procedure then runs a frame at once to show the pressed look.
    win32::inject(win32::PointerPress{at, false});
    pump();
}

void Driver::click(const mux::UIElement& element) {
    // Input goes in by position, so whatever lies on top at the element's centre gets the click.
    auto c = centre_of(element);
    click_at(c.X, c.Y);
}

void Driver::double_click(const mux::UIElement& element) {
    click(element);
    // Well short of the usual 500 ms double-click time. The second click works out the centre
    // again, in case the first moved the element.
    advance(50);
    click(element);
}

void Driver::right_click(const mux::UIElement& element) {
    auto c = centre_of(element);
    POINT at = to_screen(island_window(), c.X, c.Y);
    win32::inject(win32::PointerMove{at});
    win32::inject(win32::PointerPress{at, true, win32::MouseButton::right});
    win32::inject(win32::PointerPress{at, false, win32::MouseButton::right});
    pump();
}

// The key stays down until key_up, so a modifier can be held around a press() of another key.
void Driver::key_down(WORD key) {
    win32::inject(win32::KeyStroke{key, true});
    pump();
}
void Driver::key_up(WORD key) {
    win32::inject(win32::KeyStroke{key, false});
    pump();
}
void Driver::press(WORD key) {
    key_down(key);
    key_up(key);
}

void Driver::type(std::u16string_view text) {
    for (char16_t c : text) {
        // Virtual keys for letters have the codes of the capitals: u'b' gives 1 + 65 = 66, the B
        // key. The character as typed travels as the stroke's text.
        WORD key = (c >= u'a' && c <= u'z') ? static_cast<WORD>(c - u'a' + 'A') : static_cast<WORD>(c);
        win32::inject(win32::KeyStroke{key, true, std::u16string(1, c)});
        win32::inject(win32::KeyStroke{key, false});
        pump();
    }
}

namespace {
std::string number(double v) {
    char buffer[32];
    // Six significant digits without trailing zeros: 12.50 is written 12.5, and 100 stays 100.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}
// Parents come before their children, two spaces deeper at each level. Layout positions are
// relative to the parent, so they are summed on the way down: a child at (5, 5) in a parent at
// (10, 20) is written as 15,25.
void dump(const NodePtr& n, int depth, double ox, double oy, std::string& out) {
    double x = ox + n->layout.x, y = oy + n->layout.y;
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + n->cls->name;
    if (const Value* held = n->local.find(&P_FrameworkElement_Name))
        out += " \"" + ::xaml::to_string(std::get<hstring>(*held).str()) + "\"";
    out += " " + number(x) + "," + number(y) + " " + number(n->layout.w) + "x" + number(n->layout.h) + "\n";
    for (auto& c : n->children) dump(c, depth + 1, x, y, out);
}
}  // namespace

std::string Driver::dump_tree() const {
    std::string out;
    // Starts at the driver's canvas, so only what lies below it is written.
    dump(state_->root.node(), 0, 0, 0, out);
    return out;
}

// Takes the window as it was last painted; it does not pump, so changes still waiting for a frame
// are not in the picture.
std::vector<std::uint8_t> Driver::render_png() const {
    auto shot = win32::capture_window(state_->window);
    if (!shot) throw hresult_error(E_FAIL, u"the window is gone");
    gfx::Surface client(shot->width, shot->height - shot->client_top);
    // Rows above the client area are skipped whole: with client_top 31 and width 400, that is
    // 12,400 pixels. Only the top is cut, the width stays the captured one.
    auto first = shot->pixels.begin() + static_cast<std::ptrdiff_t>(shot->client_top) * shot->width;
    std::copy(first, shot->pixels.end(), client.pixels().begin());
    auto png = gfx::encode_png(client);
    if (!png) throw hresult_error(E_FAIL, u"the picture could not be encoded");
    return std::move(*png);
}

}  // namespace yat::platform::xaml::testing
