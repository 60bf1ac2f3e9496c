// Scenarios of the main window's taskbar button and the jump list, read from
// the shell stand-in's records.
#include <string>

#include "shim_child.hpp"
#include "yat/platform/win32/shell.hpp"
#include "yat/platform/wide_text.hpp"

namespace shim_child {

namespace {

namespace win32 = yat::platform::win32;

std::string narrow(const std::u16string& text) { return yat::platform::from_wide(text); }

// Pixels of the overlay lighter than the red disc: the drawn digits.
int light_pixels(const win32::IconPixels& icon) {
    int light = 0;
    for (std::uint32_t argb : icon.pixels)
        if (((argb >> 8) & 0xFF) > 0x80) ++light;  // green: 0x2B on the disc, high in white
    return light;
}

void say_button() {
    const win32::TaskbarButton b = win32::taskbar_button();
    say("overlay %d '%s' %dx%d %s progress %d %llu/%llu", b.overlay, narrow(b.overlay_description).c_str(),
        b.overlay_icon.width, b.overlay_icon.height,
        light_pixels(b.overlay_icon) > 0 ? "with text" : "plain", static_cast<int>(b.progress_state),
        static_cast<unsigned long long>(b.progress_completed), static_cast<unsigned long long>(b.progress_total));
}

int taskbar() {
    register_modules();
    open_main_window();
    for (auto [kind, count] : {std::pair{1, 5u}, {1, 150u}, {2, 0u}, {1, 0u}}) {
        yat_xaml_set_app_badge(kind, count);
        say_button();
    }
    for (auto [state, value] : {std::pair{3, 0.4}, {3, 1.7}, {1, 0.5}, {9, 0.5}}) {
        yat_xaml_set_app_progress(state, value);
        say_button();
    }
    return 0;
}

void say_jump_list() {
    const win32::JumpList list = win32::jump_list();
    say("app '%s' tasks %zu", narrow(list.app_id).c_str(), list.tasks.size());
    for (const win32::JumpTask& task : list.tasks)
        say("task '%s' args [%s] icon index %d", narrow(task.title).c_str(), narrow(task.arguments).c_str(),
            task.icon_index);
}

int jump_list() {
    register_modules();
    yat_xaml_set_jump_list("org.tavrin", "Inbox\ttavrin://inbox\nNo URL\t\n\tno title\nOdd\ttavrin://a\"b\\\n");
    say_jump_list();
    yat_xaml_set_jump_list("org.tavrin", "Today\ttavrin://today");
    say_jump_list();
    yat_xaml_set_jump_list("org.tavrin", "No URL\nAlso none\t");
    say_jump_list();
    return 0;
}

}  // namespace

void add_taskbar_scenarios() {
    auto& s = scenarios();
    s["taskbar"] = taskbar;
    s["jump-list"] = jump_list;
}

}  // namespace shim_child
