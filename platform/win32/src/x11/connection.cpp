// The presenter's connection to the display: opened on the first call when
// DISPLAY names one that takes our pixels, then read by the input thread, which
// hands every event on until the display goes and then tells that it went. A
// display named that does not answer ends the process as failed, as X programs
// do: run on unseen, it would keep its single-instance claim and take every
// later start, which hands over to it and shows nothing.
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "x11/clipboard.hpp"
#include "x11/keys.hpp"
#include "x11/monitors.hpp"
#include "x11/presenter.hpp"
#include "x11/upload.hpp"
#include "x11/window_manager.hpp"
#include "yat/base/env.hpp"
#include "yat/base/log.hpp"
#include "yat/base/run_status.hpp"
#include "yat/platform/shared_clipboard.hpp"
#include "yat/platform/win32/presentation.hpp"

namespace yat::platform::win32 {

namespace {

constexpr std::string_view kDisplayLog = "yat_platform::display";

// Leaked on purpose, as its input thread lives until the process ends.
std::atomic<Presenter*> the_presenter{nullptr};

using x11::intern;

// Pixels go out as the 32-bit little-endian words the layer keeps them in.
bool takes_our_pixels(const xcb_setup_t* setup, const xcb_screen_t* screen) {
    if (screen->root_depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
        if (f.data->depth == 24) return f.data->bits_per_pixel == 32;
    return false;
}

struct LostHandler {
    std::mutex mutex;
    std::function<void()> lost;
};
LostHandler& lost_handler() {
    static LostHandler* const instance = new LostHandler();
    return *instance;
}

void run_input(Presenter* p, std::unique_ptr<x11::Keyboard> keyboard) {
    while (xcb_generic_event_t* event = xcb_wait_for_event(p->connection)) {
        // Every event come so far is handled before what they changed is read:
        // a storm of changes costs one read.
        do {
            handle(*p, keyboard.get(), *event);
            std::free(event);
        } while ((event = xcb_poll_for_event(p->connection)) != nullptr);
        p->monitors->settle();
    }
    install_shared_clipboard(nullptr);
    p->clipboard->display_gone();
    std::function<void()> lost;
    {
        std::lock_guard lock(lost_handler().mutex);
        lost = lost_handler().lost;
    }
    if (lost)
        lost();
    else
        YAT_LOG(warn, kDisplayLog, "the display went away: windows are no longer shown");
}

// What the first call made of DISPLAY.
enum class Reached { shown, headless, unreachable };

Reached connect(const std::string& name) {
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(name.c_str(), &screen_number);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return Reached::unreachable;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0 || !takes_our_pixels(setup, screens.data)) {
        xcb_disconnect(c);
        YAT_LOG(warn, kDisplayLog, "the display {} has no 24-bit screen in 32-bit pixels: running without one", name);
        return Reached::headless;
    }
    auto* p = new Presenter();
    p->connection = c;
    p->screen = screens.data;
    p->protocols = intern(c, "WM_PROTOCOLS");
    p->delete_window = intern(c, "WM_DELETE_WINDOW");
    p->net_wm_name = intern(c, "_NET_WM_NAME");
    p->net_wm_pid = intern(c, "_NET_WM_PID");
    p->net_wm_icon = intern(c, "_NET_WM_ICON");
    p->utf8_string = intern(c, "UTF8_STRING");
    std::array<char, 256> host{};
    if (gethostname(host.data(), host.size() - 1) == 0) p->host = host.data();
    p->gc = xcb_generate_id(c);
    // A copy within a window tells what it could not copy (GraphicsExpose), or that it copied all (NoExpose).
    const std::uint32_t exposures = 1;
    xcb_create_gc(c, p->gc, p->screen->root, XCB_GC_GRAPHICS_EXPOSURES, &exposures);
    p->upload = std::make_unique<x11::Upload>(c, p->gc);
    p->clipboard = std::make_unique<x11::ClipboardSelection>(c, *p->screen);
    p->window_manager = std::make_unique<x11::WindowManager>(c, p->screen->root);
    p->monitors = std::make_unique<x11::Monitors>(c, *p->screen, *p->window_manager);
    // Read before the input thread starts: libxcb spun for good in that thread's
    // wait for the map while the window's thread waited for a reply of its own,
    // when the display ended meanwhile, and the display's end was never told.
    std::unique_ptr<x11::Keyboard> keyboard = x11::Keyboard::open(c);
    if (!keyboard) YAT_LOG(warn, kDisplayLog, "the display has no keyboard map: keys are not passed on");
    std::thread(run_input, p, std::move(keyboard)).detach();
    // Text copied here reaches other programs, and theirs pastes here, while the display is open.
    install_shared_clipboard(p->clipboard.get());
    the_presenter.store(p, std::memory_order_release);
    return Reached::shown;
}

}  // namespace

Presenter* presenter() { return the_presenter.load(std::memory_order_acquire); }

void wait_until_taken(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

void on_display_lost(std::function<void()> lost) {
    std::lock_guard lock(lost_handler().mutex);
    lost_handler().lost = std::move(lost);
}

bool display_open() {
    static std::once_flag opened;
    static std::string unreachable;  // the name DISPLAY gave, when it does not answer
    std::call_once(opened, [] {
        std::optional<std::string> name = yat::env_utf8("DISPLAY");
        if (name && !name->empty() && connect(*name) == Reached::unreachable) unreachable = *name;
    });
    // Ended outside the once: an exit handler that opens a window asks again,
    // and finds the process already ending, headless.
    static std::atomic_flag ending;
    if (!unreachable.empty() && !ending.test_and_set()) {
        YAT_LOG(error, kDisplayLog, "cannot reach the display {}: no window can show, so the program ends", unreachable);
        yat::note_run_failed();
        std::exit(EXIT_FAILURE);
    }
    return presenter() != nullptr;
}

std::uint64_t display_resource_reads() {
    Presenter* p = presenter();
    return p == nullptr ? 0 : p->monitors->resource_reads();
}

void display_sync() {
    if (Presenter* p = presenter()) wait_until_taken(p->connection);
}

}  // namespace yat::platform::win32
