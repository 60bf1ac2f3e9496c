// Menu bars, context menus and menus shown below an element or at a point of it.
#include "menus/menu_bar.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "common/element_services.hpp"
#include "host/guard.hpp"
#include "host/main_window.hpp"
#include "host/message_loop.hpp"
#include "menus/command_handler.hpp"
#include "menus/menu_items.hpp"
#include "window/content_layout.hpp"
#include "window/window_records.hpp"
#include "window/window_state.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace prim = ::xaml::Microsoft::UI::Xaml::Controls::Primitives;

namespace {

// Null until the backend sets one. It is read at the moment an action runs, so replacing it also
// redirects the items of menus built earlier.
void (*command_handler)(uint64_t action) = nullptr;

// This name is how `remove_menu_bar` recognises the earlier bar among the root's children, so a
// bar added without it would stay behind the next one.
const char16_t menu_bar_name[] = u"yat_menubar";

// Stops at the first match, since `RemoveAt` shifts the later children and would upset the index.
// One removal is enough as long as `set_menu_bar` takes the old bar out before it appends a new
// one.
void remove_menu_bar(const muxc::Canvas& root) {
    auto children = root.Children();
    for (std::uint32_t i = 0; i < children.Size(); ++i) {
        auto framework = children.GetAt(i).try_as<mux::FrameworkElement>();
        if (framework && framework.Name() == ::xaml::hstring(menu_bar_name)) {
            children.RemoveAt(i);
            return;
        }
    }
}

// Gives a title its first letter, in upper case, that no earlier title took, and records it in
// `taken`. With "File" and then "Format" the first gets F and the second O. Digits, spaces and
// surrogate halves are passed over.
char16_t next_access_key(const std::u16string& title, std::u16string& taken) {
    for (char16_t unit : title) {
        const UChar32 upper = u_toupper(unit);
        if (upper > 0xFFFF || !u_isalpha(upper)) continue;
        const auto key = static_cast<char16_t>(upper);
        if (taken.find(key) != std::u16string::npos) continue;
        taken += key;
        return key;
    }
    // Every letter is in use or the title has none; the caller then sets no access key.
    return 0;
}

}  // namespace

// `secondary` must match what `window` really is: the cast below is unchecked, so a wrong flag
// would read a record of another type.
void relayout_window(ShimWindow* window, bool secondary) {
    if (window == nullptr) return;
    if (!secondary) return relayout_main_window();
    auto* record = static_cast<SecondaryWindow*>(window);
    auto [width, height] = layout_window_content(*record);
    if (const auto resize = secondary_handlers().resize; resize != nullptr) resize(record->context, width, height);
}

void run_command(std::uint64_t action) {
    if (command_handler != nullptr) command_handler(action);
}

// The old bar goes before the text is looked at, so empty text is the way to clear a menu.
// `register_accelerators` and `owner` are passed on to the item builder unchanged.
muxc::MenuBar set_menu_bar(const muxc::Canvas& root, std::string_view text, bool register_accelerators, HWND owner) {
    remove_menu_bar(root);
    if (text.empty()) return nullptr;
    muxc::MenuBar bar;
    bar.Name(menu_bar_name);
    std::u16string taken;
    const std::vector<std::string_view> lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const std::vector<std::string_view> fields = split_fields(lines[i]);
        muxc::MenuBarItem menu;
        // The single line becomes a block of its own; the empty piece after its line feed is
        // skipped by the builder.
        if (fields[0] != "S") {
            build_menu_items(menu.Items(), std::string(lines[i]) + '\n', register_accelerators, owner);
            bar.Items().Append(menu);
            continue;
        }
        const std::u16string title = ::xaml::to_hstring(fields.size() > 6 ? fields[6] : std::string_view()).str();
        menu.Title(title);
        if (const char16_t key = next_access_key(title, taken); key != 0) menu.AccessKey(std::u16string(1, key));
        // The block runs to the end line that closes this submenu; nested ones stay in it.
        std::string block;
        // Starts at 1 for the "S" line already read. For S, A, S, A, E, E the inner "S" raises it
        // to 2, the first "E" lowers it to 1 and stays in the block, and the second reaches 0 and
        // ends it.
        int depth = 1;
        // Advances the outer loop's own index, so that loop resumes after the closing "E". Without
        // a closing line the block runs to the end of the text.
        for (++i; i < lines.size(); ++i) {
            const std::string_view kind = split_fields(lines[i])[0];
            if (kind == "S") ++depth;
            if (kind == "E" && --depth == 0) break;
            block += lines[i];
            block += '\n';
        }
        build_menu_items(menu.Items(), block, register_accelerators, owner);
        bar.Items().Append(menu);
    }
    muxc::Canvas::SetLeft(bar, 0);
    muxc::Canvas::SetTop(bar, 0);
    // Last in the root, so it draws over the content; first in the tab order, as
    // it reads first, above the toolbar.
    bar.TabIndex(0);
    root.Children().Append(bar);
    return bar;
}

namespace body {

void yat_xaml_set_command_handler(void (*handler)(uint64_t action)) { command_handler = handler; }

void yat_xaml_set_app_menu(void* window, const char* text) {
    MainWindow* record = main_window_record();
    // Accepts the main window's handle and no other: the pointer is compared with the current
    // record before anything is read through it.
    if (window == nullptr || record == nullptr || static_cast<void*>(record) != window || !record->root) return;
    // Actions that are running keep their own copy: an action that brings a new
    // application menu clears the table under its own feet.
    accelerators().clear();
    // Building with `true` refills the table just cleared, so the clearing has to come first or
    // the old menu's shortcuts would stay beside the new ones.
    muxc::MenuBar bar = set_menu_bar(record->root, text != nullptr ? text : "", true, record->window);
    record->menu_bar = bar;
    relayout_window(record, false);
}

void yat_xaml_window_set_menu(void* window, const char* text) {
    if (window == nullptr) return;
    SecondaryWindow* record = nullptr;
    // The handle is compared with the listed records and not followed, so one that is no longer
    // listed ends in a plain return.
    for (const auto& [hwnd, candidate] : secondary_windows()) {
        if (static_cast<void*>(candidate) == window) record = candidate;
    }
    if (record == nullptr || !record->root) return;
    // Shortcuts of punctuation keys are shown as text here but not registered.
    muxc::MenuBar bar = set_menu_bar(record->root, text != nullptr ? text : "", false, record->window);
    record->menu_bar = bar;
    relayout_window(record, true);
}

void yat_xaml_set_context_menu(void* element, const char* text) {
    mux::UIElement target = element_of(element);
    if (!target) return;
    if (text == nullptr || *text == '\0') {
        target.ContextFlyout(nullptr);
        return;
    }
    make_hit_testable(element);
    muxc::MenuFlyout flyout;
    build_menu_items(flyout.Items(), text, false);
    // Assigned once it is complete: if a XAML call throws during the build, the element keeps the
    // flyout it had.
    target.ContextFlyout(flyout);
}

void yat_xaml_show_context_menu(void* element, const char* text) {
    auto target = element_of(element).try_as<mux::FrameworkElement>();
    if (!target || text == nullptr || *text == '\0') return;
    muxc::MenuFlyout flyout;
    // No owner is given, so a Close item here depends on finding the window from the item itself.
    build_menu_items(flyout.Items(), text, false);
    prim::FlyoutShowOptions options;
    options.Placement(prim::FlyoutPlacementMode::BottomEdgeAlignedLeft);
    flyout.ShowAt(target, options);
}

// Where a context request asked: at the pointer, or at the element's corner for the context key.
void yat_xaml_show_context_menu_at(void* element, const char* text, double x, double y) {
    auto target = element_of(element).try_as<mux::FrameworkElement>();
    if (!target || text == nullptr || *text == '\0') return;
    muxc::MenuFlyout flyout;
    build_menu_items(flyout.Items(), text, false);
    prim::FlyoutShowOptions options;
    // The point is relative to the target element, not to the window or the screen.
    options.Position(::xaml::Windows::Foundation::Point{static_cast<float>(x), static_cast<float>(y)});
    flyout.ShowAt(target, options);
}

}  // namespace body

}  // namespace yat::xaml
