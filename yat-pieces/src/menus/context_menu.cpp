/*
 * Gives a node a context menu along two paths: as a function handed to the tree, and as a popup
 * that opens when a custom event with coordinates reaches the node. Both paths call the same
 * wrapped provider, which keeps the latest request's scope in one shared cell and disposes of the
 * one before it. On the popup path the event handler parses the event's data, stores the entries
 * and the anchor in a shared record, then sets the signals that have the child region build a
 * cover. The cover's content reads that record, so the record must be filled before the signals
 * change.
 */
#include "yat/pieces/menus/context_menu.hpp"

#include <array>
#include <charconv>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "yat/base/guarded.hpp"
#include "yat/core/dispatch/event_handler.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/nav/cover.hpp"
#include "yat/pieces/structure/child_region.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/spec/color.hpp"

namespace yat::pieces {

namespace {

using ScopeCell = std::shared_ptr<Guarded<std::optional<ScopeKey>>>;

// Empties the cell first, so a second call finds nothing to dispose of. The write guard ends with
// the first statement and is no longer held while the scope's cleanups run.
void dispose_kept_scope(const ScopeCell& cell) {
    std::optional<ScopeKey> kept = std::exchange(*cell->write(), std::nullopt);
    if (kept) reactive::dispose_scope(*kept);
}

// The request's four numbers, or none when the data is not four numbers.
std::optional<std::array<double, 4>> parse_request(std::string_view data) {
    std::array<double, 4> values{};
    const char* at = data.data();
    const char* end = data.data() + data.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            if (at == end || *at != ',') return std::nullopt;
            ++at;
        }
        // A number must start right at `at`, because from_chars skips no blanks: "12,8,112,58"
        // parses, while "12, 8,112,58" fails at its second number. "12,8" fails at the missing
        // comma, and "1,2,3,4,5" leaves ",5" over for the check after the loop.
        auto [next, error] = std::from_chars(at, end, values[i]);
        if (error != std::errc()) return std::nullopt;
        at = next;
    }
    if (at != end) return std::nullopt;
    return values;
}

struct MenuRecord {
    std::vector<MenuEntry> entries;
    core::Point anchor;
};

using Presented = reactive::Signal<std::optional<std::string>>;

// The popup's layer: a cover over the window, so the panel is kept inside the
// window's size; the backdrop is clear, the menu's own backdrop takes the taps.
core::BoxedPiece present_menu(Presented presented, std::shared_ptr<Guarded<MenuRecord>> record) {
    auto cover = std::make_unique<Cover>();
    cover->presented = presented;
    // Full-window, which it is anyway: only such a cover gets the Escape key on
    // every backend, and Escape closes a menu as a click elsewhere does.
    cover->full_screen = true;
    cover->backdrop = std::make_shared<const std::function<std::optional<spec::Color>(const std::string&)>>(
        [](const std::string&) -> std::optional<spec::Color> { return spec::Color::rgba(0.0, 0.0, 0.0, 0.0); });
    cover->content = std::make_shared<const std::function<core::BoxedPiece(const std::string&)>>(
        [presented, record](const std::string&) -> core::BoxedPiece {
            // Copied, not moved out, so the record still holds the menu if the content is built
            // again.
            MenuRecord copy = *record->read();
            return std::make_unique<MenuPopup>(std::move(copy.entries), copy.anchor, presented);
        });
    return cover;
}

}  // namespace

// Writes the form parse_request reads, so the two must change together: (10, 20, 110, 220) gives
// "10,20,110,220".
std::string context_menu_event_data(double x, double y, double window_x, double window_y) {
    return fmt::format("{},{},{},{}", x, y, window_x, window_y);
}

core::ContextMenuProvider menu_items_provider(std::function<std::vector<MenuItemSpec>(double x, double y)> items) {
    return std::make_shared<const std::function<std::vector<MenuEntry>(double, double)>>(
        [items = std::move(items)](double x, double y) { return menu_items_into_entries(items(x, y)); });
}

void attach_context_menu(NodeId wrapper, NodeId node, core::ContextMenuProvider menu) {
    const ScopeKey owner = reactive::current_owner();
    ScopeCell cell = std::make_shared<Guarded<std::optional<ScopeKey>>>();
    reactive::on_cleanup(owner, [cell] { dispose_kept_scope(cell); });
    // Each request's scope hangs under the piece's owner, so it ends with the piece
    // at the latest, whatever scope the request arrives under.
    auto function = std::make_shared<const std::function<std::vector<MenuEntry>(double, double)>>(
        [cell, owner, menu = std::move(menu)](double x, double y) -> std::vector<MenuEntry> {
            // Ends the previous request's scope before its successor exists, so the cell has at
            // most one to keep.
            dispose_kept_scope(cell);
            // The function can be held longer than the piece lives. It then returns no entries,
            // which the popup's handler takes as nothing to show.
            if (!reactive::scope_is_alive(owner)) return {};
            const ScopeKey scope = reactive::create_scope_under(owner);
            std::vector<MenuEntry> entries = reactive::with_owner(scope, [&] { return (*menu)(x, y); });
            *cell->write() = scope;
            return entries;
        });
    core::with_tree([&](core::TreeHost& tree) { tree.context_menu_fn(node, function); });
    (void)context_menu_overlay(wrapper, node, function);
}

NodeId context_menu_overlay(NodeId parent, NodeId node, core::ContextMenuProvider provider) {
    auto shown = reactive::create_signal(false);
    Presented presented = reactive::create_signal(std::optional<std::string>());
    auto record = std::make_shared<Guarded<MenuRecord>>();
    core::attach_event_handler(node, [provider, record, shown, presented](NodeId, core::NativeEvent event) {
        const auto* custom = std::get_if<core::ev::Custom>(&event);
        if (!custom || custom->name != context_menu_event_name) return;
        const auto request = parse_request(custom->data);
        if (!request) return;
        // The first pair goes to the provider and the second becomes the panel's anchor:
        // "10,20,110,220" asks for the menu at (10, 20) and opens it at (110, 220).
        std::vector<MenuEntry> entries = (*provider)((*request)[0], (*request)[1]);
        if (entries.empty()) return;
        {
            // The inner block releases the record before the signals are set, since setting them
            // can build the popup, which reads the record.
            auto kept = record->write();
            kept->entries = std::move(entries);
            kept->anchor = core::Point{(*request)[2], (*request)[3]};
        }
        // Nothing here sets this back to false: the region keeps its cover after the first
        // request, and `presented` alone opens and closes the menu.
        shown.set(true);
        presented.set(std::string("menu"));
    });
    ChildRegion region = ChildRegion::make([shown] { return shown.get(); },
                                           [presented, record] { return present_menu(presented, record); });
    return region.build(parent);
}

}  // namespace yat::pieces
