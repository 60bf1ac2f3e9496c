// A person at a display, from the shell: acts on the top-level window with the
// given title through XTEST and takes its pictures, for looking into what an
// x11 scenario sees.
//
//     yat_x11_person :99 Tavrin click 60 120 / type "Buy milk" / key Return ctrl
//     yat_x11_person :99 Tavrin shot out.ppm / wheel 600 400 3 / resize 480 700
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "yat/platform/testing/x11_look.hpp"
#include "yat/testing/hang_guard.hpp"

namespace t = yat::platform::testing;

namespace {

xcb_keysym_t keysym_named(const std::string& name) {
    static const std::vector<std::pair<std::string, xcb_keysym_t>> named{
        {"Return", t::keys::enter},   {"Escape", t::keys::escape}, {"Tab", t::keys::tab},
        {"BackSpace", t::keys::backspace}, {"Up", t::keys::up},    {"Down", t::keys::down},
        {"Left", t::keys::left},      {"Right", t::keys::right},   {"space", t::keys::space},
        {"ctrl", t::keys::control},   {"shift", t::keys::shift},   {"alt", t::keys::alt},
        {"Next", t::keys::page_down}, {"Prior", t::keys::page_up},
        {"Home", t::keys::home},      {"End", t::keys::end}};
    for (const auto& [n, sym] : named)
        if (n == name) return sym;
    return static_cast<xcb_keysym_t>(static_cast<unsigned char>(name[0]));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s DISPLAY TITLE shot|click|rclick|dclick|wheel|type|key|resize|close ...\n", argv[0]);
        return 2;
    }
    t::X11User user(argv[1]);
    // A program just started maps its window a moment after it names it: an
    // unmapped window has no picture and takes no input, so wait for it to show.
    std::optional<xcb_window_t> window;
    const bool shown = yat::testing::poll_until(
        [&] {
            window = user.window_titled(argv[2]);
            return window && user.viewable(*window);
        },
        std::chrono::seconds(30));
    if (!shown) {
        std::fprintf(stderr, window ? "the window titled %s is not shown\n" : "no window titled %s\n", argv[2]);
        return 1;
    }
    const std::string verb = argv[3];
    std::vector<std::string> a(argv + 4, argv + argc);
    auto n = [&](std::size_t i) { return std::atoi(a.at(i).c_str()); };
    if (verb == "shot") t::write_ppm(user.shot(*window), a.at(0));
    else if (verb == "click") user.click(*window, {n(0), n(1)});
    else if (verb == "rclick") user.click(*window, {n(0), n(1)}, 3);
    else if (verb == "dclick") user.double_click(*window, {n(0), n(1)});
    else if (verb == "move") user.move_to(*window, {n(0), n(1)});
    else if (verb == "wheel") user.wheel(*window, {n(0), n(1)}, n(2));
    else if (verb == "type") user.type(a.at(0));
    else if (verb == "resize") user.resize(*window, n(0), n(1));
    else if (verb == "close") user.ask_to_close(*window);
    else if (verb == "key") {
        const xcb_keysym_t key = keysym_named(a.at(0));
        if (a.size() == 1) user.press(key);
        else if (a.size() == 2) user.press(key, {keysym_named(a[1])});
        else user.press(key, {keysym_named(a[1]), keysym_named(a[2])});
    } else if (verb == "size") {
        auto size = user.size(*window);
        std::printf("%d %d\n", size->first, size->second);
    } else {
        std::fprintf(stderr, "unknown verb %s\n", verb.c_str());
        return 2;
    }
    return 0;
}
