/*
 * Parses menu text into flyout items and wires each one to what it does when clicked.
 * `build_menu_items` walks the lines with a stack of open submenus and hands ordinary lines to
 * `build_item`, which reads the fields, picks a plain or a check item, and attaches the click
 * handler and the shortcut. Clicks lead either to `run_command` or to a posted WM_CLOSE, whose
 * target window is looked up at click time. The text is needed only during the build, because the
 * handlers capture parsed values and not views into it.
 */
#include "menus/menu_items.hpp"

#include <charconv>
#include <functional>
#include <memory>

#include "host/message_loop.hpp"
#include "host/text.hpp"
#include "menus/command_handler.hpp"
#include "window/window_records.hpp"
#include "yat/platform/xaml/imagery.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace vk = ::xaml::Windows::System;

namespace {

using Action = std::function<void()>;

// The pieces are views into `text`, which must outlive them. There is at least one piece even for
// empty text, which is why callers may read `fields[0]` without a check.
std::vector<std::string_view> split_at(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) break;
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string_view field(const std::vector<std::string_view>& fields, std::size_t index) {
    return index < fields.size() ? fields[index] : std::string_view();
}

// The character a punctuation key shows in a shortcut text; 0 for other keys.
char punctuation_character(std::int64_t key) {
    switch (key) {
        case 0xBA: return ';';
        case 0xBB: return '=';
        case 0xBC: return ',';
        case 0xBD: return '-';
        case 0xBE: return '.';
        case 0xBF: return '/';
        case 0xC0: return '`';
        case 0xDB: return '[';
        case 0xDC: return '\\';
        case 0xDD: return ']';
        case 0xDE: return '\'';
        default: return 0;
    }
}

// Punctuation keys have no keyboard accelerator the platform shows: the item
// shows the text, and only the application menu's shortcut reaches the loop.
void apply_menu_accelerator(const muxc::MenuFlyoutItem& item, std::int64_t key, std::int64_t modifiers,
                            const Action& action, bool register_accelerator) {
    // A line with no key field ends here too, as a missing number reads 0.
    if (key == 0) return;
    if (const char character = punctuation_character(key); character != 0) {
        std::string text;
        // Modifier bits are 1 for Ctrl, 2 for Shift and 4 for Alt: key 0xBC with modifiers 3 shows
        // "Ctrl+Shift+,".
        if (modifiers & 1) text += "Ctrl+";
        if (modifiers & 2) text += "Shift+";
        if (modifiers & 4) text += "Alt+";
        text += character;
        item.KeyboardAcceleratorTextOverride(::xaml::to_hstring(text));
        // A key without modifiers is shown but not registered. The action is empty for disabled
        // and for Close items, so theirs are not registered either. The table gets its own copy of
        // the action.
        if (register_accelerator && modifiers != 0 && action)
            accelerators().push_back({static_cast<int>(key), static_cast<int>(modifiers & 7), action});
        return;
    }
    // Added whatever `register_accelerator` says: the flag concerns just the punctuation keys
    // above.
    mux::Input::KeyboardAccelerator accelerator;
    accelerator.Key(static_cast<vk::VirtualKey>(key));
    auto mask = vk::VirtualKeyModifiers::None;
    if (modifiers & 1) mask = mask | vk::VirtualKeyModifiers::Control;
    // `Menu` is the platform's name for the Alt key.
    if (modifiers & 4) mask = mask | vk::VirtualKeyModifiers::Menu;
    if (modifiers & 2) mask = mask | vk::VirtualKeyModifiers::Shift;
    accelerator.Modifiers(mask);
    item.KeyboardAccelerators().Append(accelerator);
}

void post_close(HWND window) {
    // Posted, not sent, so the click handler finishes before the window starts to close. The null
    // check matters because a message posted to a null window goes to the thread's queue instead.
    if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
}

muxc::MenuFlyoutItem build_item(const std::vector<std::string_view>& fields, bool register_accelerators, HWND owner) {
    const std::string_view kind = field(fields, 0);
    const std::string_view check_field = field(fields, 8);
    // An empty field has to be told apart from "0" before parsing, as both would parse to 0: empty
    // gives a plain item, "0" an unchecked check item.
    const std::int64_t check = check_field.empty() ? -1 : field_integer(check_field);
    // Initialised with nullptr because default construction would create a XAML object. `toggle`
    // stays null for plain items, and the click handler tests that.
    muxc::ToggleMenuFlyoutItem toggle{nullptr};
    muxc::MenuFlyoutItem item{nullptr};
    if (check < 0) {
        item = muxc::MenuFlyoutItem();
    } else {
        toggle = muxc::ToggleMenuFlyoutItem();
        toggle.IsChecked(check != 0);
        item = toggle;
    }
    item.Text(::xaml::to_hstring(field(fields, 6)));

    const std::string_view glyph = field(fields, 7);
    std::uint32_t code = 0;
    // Hexadecimal without a prefix: "E74D" gives that code, while "0xE74D" stops after the 0 and
    // gives no icon. Just the low 16 bits are used, so the glyph is a single UTF-16 unit.
    if (!glyph.empty() && std::from_chars(glyph.data(), glyph.data() + glyph.size(), code, 16).ec == std::errc{} &&
        (code & 0xFFFF) != 0) {
        muxc::FontIcon icon;
        icon.Glyph(::xaml::hstring(std::u16string(1, static_cast<char16_t>(code & 0xFFFF))));
        item.Icon(icon);
    }
    // Nothing but the exact text "0" disables an item; a missing or empty field leaves it enabled.
    const bool enabled = !(fields.size() >= 6 && fields[5] == "0");
    item.IsEnabled(enabled);

    Action action;
    bool close_window = false;
    if (kind == "A") {
        const std::uint64_t id = field_unsigned(field(fields, 1));
        action = [id] { run_command(id); };
    } else {
        const std::int64_t role = fields.size() >= 3 ? field_integer(fields[2]) : -1;
        if (role == 8) {
            action = [] {
                // The main window is looked up when the item is clicked, so no window handle from
                // build time is kept.
                if (MainWindow* main = main_window_record(); main != nullptr) post_close(main->window);
            };
        }
        close_window = role == 11;
    }
    // An item with neither an action nor the Close role gets no click handler at all.
    if (action || close_window) {
        // Shared, so an action that replaces the menu it came from outlives its item.
        auto shared = std::make_shared<const Action>(action);
        item.Click([shared, close_window, toggle, check, owner](const ::xaml::IInspectable& sender, const auto&) {
            // The platform flips a check item when it is clicked; this puts back the state its
            // line gave.
            if (toggle) toggle.IsChecked(check != 0);
            if (!close_window) {
                const std::shared_ptr<const Action> running = shared;  // the item may go while it runs
                if (*running) (*running)();
                return;
            }
            // The window that shows the item comes first. `owner` stands in while the item is in
            // no XAML tree, and if both are null nothing is posted.
            HWND shown_in = nullptr;
            if (auto element = sender.try_as<mux::UIElement>()) shown_in = window_for_element(element);
            post_close(shown_in != nullptr ? shown_in : owner);
        });
    }
    // A disabled item passes an empty action, so its shortcut text still shows but reaches no
    // table.
    apply_menu_accelerator(item, field_integer(field(fields, 3)), field_integer(field(fields, 4)),
                           enabled ? action : Action(), register_accelerators);
    return item;
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) { return split_at(text, '\n'); }
std::vector<std::string_view> split_fields(std::string_view line) { return split_at(line, '\t'); }

std::int64_t field_integer(std::string_view text) {
    std::int64_t value = 0;
    // Just the error code is checked, so trailing characters are ignored: "12x" reads 12. A number
    // too large for the type reads 0.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{}) return 0;
    return value;
}

std::uint64_t field_unsigned(std::string_view text) {
    std::uint64_t value = 0;
    // The unsigned form accepts no minus sign, so "-1" reads 0 instead of wrapping to a huge id.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{}) return 0;
    return value;
}

void build_menu_items(const muxc::MenuFlyoutItemBaseCollection& items, std::string_view text,
                      bool register_accelerators, HWND owner) {
    // The last entry is the collection that receives the next item; the first is the caller's and
    // stays for the whole build.
    std::vector<muxc::MenuFlyoutItemBaseCollection> stack{items};
    for (std::string_view line : split_lines(text)) {
        if (line.empty()) continue;
        const std::vector<std::string_view> fields = split_fields(line);
        const std::string_view kind = fields[0];
        if (kind == "-") {
            stack.back().Append(muxc::MenuFlyoutSeparator());
        } else if (kind == "S") {
            muxc::MenuFlyoutSubItem sub;
            sub.Text(::xaml::to_hstring(field(fields, 6)));
            stack.back().Append(sub);
            // The submenu is already in its parent, and this refers to its live collection, so
            // items appended later still appear in it.
            stack.push_back(sub.Items());
        } else if (kind == "E") {
            // A surplus "E" is ignored, which keeps the stack from running empty.
            if (stack.size() > 1) stack.pop_back();
        } else {
            stack.back().Append(build_item(fields, register_accelerators, owner));
        }
    }
}

HWND window_for_element(const mux::UIElement& element) {
    if (!element) return nullptr;
    const mux::XamlRoot root = element.XamlRoot();
    if (!root) return nullptr;
    // Two elements belong to the same island when they share a XamlRoot, so each window's root
    // canvas is compared by it. Records still without a window or a root are passed over.
    auto holds = [&](const ShimWindow* window) {
        return window != nullptr && window->window != nullptr && window->root && window->root.XamlRoot() == root;
    };
    if (MainWindow* main = main_window_record(); holds(main)) return main->window;
    for (const auto& [hwnd, record] : secondary_windows()) {
        if (holds(record)) return hwnd;
    }
    return nullptr;
}

}  // namespace yat::xaml
