// What windows carry: the application's menu bar, context menus and toolbars,
// sent to the shim as item lines. The bar is changed item by item (removed and
// inserted by id) and laid out once per batch; an update changes one shown item
// in place, never by building the bar again.
#include <algorithm>
#include <limits>
#include <utility>

#include "window_rows.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/winui/items/item_lines.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui::backend {

void WindowRows::set_menu_bar(WinuiBackend& b, const std::vector<MenuEntry>& entries) {
    if (b.window_ == nullptr) return;
    const std::vector<MenuEntry> bar = core::compose_menu_bar(core::MenuBarStyle::Style3, entries);
    std::string lines;
    write_menu_lines(bar, lines);
    b.menu_lines_ = std::move(lines);
    const ShimText text = to_c_string(b.menu_lines_);
    yat_xaml_set_app_menu(b.window_, text.c_str());
    // Secondary windows show the same bar; a sheet never carries one.
    for (const WinuiBackend::SecondaryWindow& entry : b.windows_)
        if (!entry.without_menu && entry.window != b.window_) yat_xaml_window_set_menu(entry.window, text.c_str());
}

void WindowRows::set_context_menu(NativeHandle view, const std::vector<MenuEntry>& entries) {
    std::string lines;
    write_menu_lines(entries, lines);
    const ShimText text = to_c_string(lines);
    yat_xaml_set_context_menu(shim_element(view), text.c_str());
}

namespace {

// The shim counts in 32 bits: a larger index or position goes as the largest.
std::int32_t shim_index(std::uint64_t value) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

// Ids reach the shim the way the item lines wrote them, or a lookup would miss.
ShimText item_id(const std::string& id) { return to_c_string(clean_field(id)); }

struct ToolbarUpdateSender {
    void* window;
    const char* id;

    void operator()(const spec::ToolbarUpdate::FocusItem&) const { yat_xaml_toolbar_focus_item(window, id); }
    void operator()(const spec::ToolbarUpdate::SetText& change) const {
        const ShimText text = to_c_string(change.text);
        yat_xaml_toolbar_set_search_text(window, id, text.c_str());
    }
    void operator()(const spec::ToolbarUpdate::SetChecked& change) const {
        yat_xaml_toolbar_set_checked(window, id, change.checked ? 1 : 0);
    }
    void operator()(const spec::ToolbarUpdate::SetSelected& change) const {
        // The shim keeps a 32-bit index: a larger one selects past every segment.
        yat_xaml_toolbar_set_state(window, id, shim_index(change.index));
    }
    void operator()(const spec::ToolbarUpdate::SetEnabled& change) const {
        yat_xaml_toolbar_set_enabled(window, id, change.enabled ? 1 : 0);
    }
    void operator()(const spec::ToolbarUpdate::SetSuggestions& change) const {
        std::string joined;
        for (std::size_t i = 0; i < change.suggestions.size(); ++i) {
            if (i != 0) joined += '\x1F';
            joined += change.suggestions[i];
        }
        const ShimText text = to_c_string(joined);
        yat_xaml_toolbar_set_suggestions(window, id, text.c_str());
    }
    void operator()(const spec::ToolbarUpdate::SetLabel& change) const {
        const ShimText label = to_c_string(change.label);
        const std::optional<ShimText> tooltip =
            change.tooltip ? std::optional<ShimText>(to_c_string(*change.tooltip)) : std::nullopt;
        // No tooltip of its own: the shim shows the label.
        yat_xaml_toolbar_set_label(window, id, label.c_str(), tooltip ? tooltip->c_str() : nullptr);
    }
    void operator()(const spec::ToolbarUpdate::SetPlaceholder& change) const {
        const ShimText text = to_c_string(change.placeholder);
        yat_xaml_toolbar_set_placeholder(window, id, text.c_str());
    }
};

}  // namespace

bool WindowRows::set_toolbar_items(WinuiBackend& b, NativeHandle root, const std::vector<ToolbarChange>& changes) {
    bool secondary = false;
    void* window = window_for(b, root, &secondary);
    if (window == nullptr) return false;
    const std::int32_t secondary_flag = secondary ? 1 : 0;
    for (const ToolbarChange& change : changes) {
        if (const auto* removal = std::get_if<ToolbarChange::RemoveItem>(&change.value)) {
            const ShimText id = item_id(removal->id);
            yat_xaml_toolbar_remove(window, id.c_str());
        } else {
            const auto& insertion = std::get<ToolbarChange::InsertItem>(change.value);
            const ShimText line = to_c_string(write_toolbar_lines({insertion.item}));
            yat_xaml_toolbar_insert(window, secondary_flag, shim_index(insertion.position),
                                    line.c_str());
        }
    }
    // One layout for the whole batch, also for an empty one.
    yat_xaml_toolbar_update_visibility(window, secondary_flag);
    return true;
}

void WindowRows::update_toolbar(WinuiBackend& b, NativeHandle root, const ToolbarUpdate& update) {
    void* window = window_for(b, root);
    if (window == nullptr) return;
    const ShimText id = item_id(update.id);
    std::visit(ToolbarUpdateSender{window, id.c_str()}, update.change);
}

}  // namespace yat::winui::backend
