/*
 * Turns declared toolbar items into the form the core shows and wires them up in both directions.
 * Starting values are read untracked and placed in the item; afterwards bindings send each change
 * to the shown item as an update addressed by host and item id. User events travel the other way,
 * through registered handlers that write the item's binding or run its action. The conversion
 * registers handlers and bindings as it goes, so it should run under the scope that is to own
 * them.
 */
#include <algorithm>
#include <utility>

#include "yat/base/overloaded.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/localization/translate.hpp"
#include "yat/pieces/sources/bindings.hpp"
#include "yat/pieces/toolbar/toolbar_items.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::pieces {

namespace {

using Update = spec::ToolbarUpdate;
using CoreKind = spec::ToolbarItemKind;

// Keeps one property of a declared item current: each change of the value is
// sent as an in-place update of the item.
template <class T, class Source, class MakeChange>
void keep_item_current(core::ToolbarHost host, std::string id, std::optional<T> seed, Source source,
                       MakeChange make_change) {
    // The writer keeps its own copy of the id, since it runs long after the conversion has
    // returned.
    auto writer = [host, id = std::move(id), make_change](const T& value) {
        core::update_toolbar_item(host, Update{id, make_change(value)});
    };
    // A seed is the value the converted item already shows. Without one the binding starts from
    // its source alone.
    if (seed)
        bind_value_seeded(std::move(*seed), std::move(source), std::move(writer));
    else
        bind_value(std::move(source), std::move(writer));
}

core::ToolbarHandler toolbar_handler(std::function<void(const core::ToolbarEvent&)> handler) {
    return std::make_shared<const std::function<void(const core::ToolbarEvent&)>>(std::move(handler));
}

// An absent action gives id 0 and registers nothing.
spec::MenuActionId owned_action(const MenuAction& action) {
    if (!action) return 0;
    return core::register_owned_menu_action([action] { (*action)(); });
}

}  // namespace

ToolbarItemSpec ToolbarItemSpec::make(std::string id, ToolbarItemKind kind) {
    ToolbarItemSpec spec;
    spec.id = std::move(id);
    spec.kind = std::move(kind);
    return spec;
}

ToolbarItemSpec ToolbarItemSpec::button(std::string id, std::string label) {
    ToolbarItemSpec spec = make(std::move(id), ToolbarItemKind{ToolbarItemKind::Button{}});
    spec.label = TextSource(std::move(label));
    return spec;
}

ToolbarItemSpec sidebar_toggle_item(NodeId navigation) {
    // The label is translated when the item is made and stored as plain text, so a later locale
    // change needs a newly made item.
    return ToolbarItemSpec::button("yat::sidebar_toggle", localization::translate("yat_toggle_sidebar"))
        .symbol(20)
        .with_action([navigation] { (void)core::bind_sidebar_toggle(navigation); });
}

// Consumes the spec. Texts are read untracked, so an effect that converts items does not rerun for
// each label; following text changes is left to the code that installs the items.
spec::ToolbarItem convert_toolbar_item(ToolbarItemSpec spec, core::ToolbarHost host, std::uint8_t scope_placement) {
    spec::ToolbarItem item;
    item.id = spec.id;
    item.label = spec.label ? read_untracked(*spec.label) : std::string();
    if (spec.tooltip) item.tooltip = read_untracked(*spec.tooltip);
    // Copied so that the handlers below can hold the action after the spec is gone.
    const MenuAction action = spec.action;
    const std::string& id = spec.id;
    std::visit(
        Overloaded{
            [&](ToolbarItemKind::Button&) {
                item.kind = CoreKind{CoreKind::PlainButton{}};
                item.action = owned_action(action);
            },
            [&](ToolbarItemKind::Segmented& segmented) {
                const auto cell = segmented.selected;
                const std::uint64_t count = segmented.options.size();
                const std::uint64_t current = reactive::binding_value_untracked(cell);
                // Without options there is no last index to clamp to.
                const std::uint64_t clamped = count == 0 ? 0 : std::min(current, count - 1);
                item.action = core::register_toolbar_handler(toolbar_handler([cell, action](const core::ToolbarEvent& e) {
                    // A negative index must be dropped before the cast below, which would turn -1
                    // into a huge unsigned index.
                    if (e.kind != core::ToolbarEvent::segment_selected || e.index < 0) return;
                    // Written before the action runs, so the action already sees the new
                    // selection.
                    reactive::binding_write(cell, static_cast<std::uint64_t>(e.index));
                    if (action) (*action)();
                }));
                keep_item_current<std::uint64_t>(host, id, clamped, [cell] { return reactive::binding_value(cell); },
                                                 [](std::uint64_t index) { return Update::SetSelected{index}; });
                CoreKind::Segmented segments;
                segments.selected = clamped;
                for (ToolbarOption& option : segmented.options)
                    segments.segments.push_back({read_untracked(option.title), std::move(option.image)});
                item.kind = CoreKind{std::move(segments)};
            },
            [&](ToolbarItemKind::Toggle& toggle) {
                const auto cell = toggle.checked;
                const bool checked = reactive::binding_value_untracked(cell);
                item.action = core::register_toolbar_handler(toolbar_handler([cell, action](const core::ToolbarEvent& e) {
                    if (e.kind != core::ToolbarEvent::toggle_changed) return;
                    reactive::binding_write(cell, e.toggled);
                    if (action) (*action)();
                }));
                keep_item_current<bool>(host, id, checked, [cell] { return reactive::binding_value(cell); },
                                        [](bool on) { return Update::SetChecked{on}; });
                item.kind = CoreKind{CoreKind::ToggleButton{checked}};
            },
            [&](ToolbarItemKind::ActionToggle& toggle) {
                const auto state = toggle.state;
                const bool checked = reactive::untrack(*state);
                item.action = core::register_toolbar_handler(
                    toolbar_handler([state, action, host, id](const core::ToolbarEvent& e) {
                        if (e.kind != core::ToolbarEvent::toggle_changed) return;
                        // The state is a function that cannot be written, so just the action can
                        // change it, and it runs when the toggle and the state differ. If the
                        // state is false and a click reports true, the action runs; if it leaves
                        // the state false, the update below switches the toggle back off.
                        if (action && e.toggled != reactive::untrack(*state)) (*action)();
                        // The native toggle shows what the action made of the state.
                        const bool now = reactive::untrack(*state);
                        core::update_toolbar_item(host, Update{id, Update::SetChecked{now}});
                    }));
                keep_item_current<bool>(host, id, checked, [state] { return (*state)(); },
                                        [](bool on) { return Update::SetChecked{on}; });
                item.kind = CoreKind{CoreKind::ToggleButton{checked}};
            },
            [&](ToolbarItemKind::Menu& menu) {
                item.kind = CoreKind{CoreKind::MenuButton{menu_items_into_entries(std::move(menu.items))}};
                item.action = owned_action(action);
            },
            [&](ToolbarItemKind::TextLabel&) { item.kind = CoreKind{CoreKind::TextLabel{}}; },
            [&](ToolbarItemKind::Separator&) { item.kind = CoreKind{CoreKind::BarSeparator{}}; },
        },
        spec.kind.value);
    // A plain bool cannot change, so it needs no binding.
    if (const bool* fixed = std::get_if<bool>(&spec.enabled)) {
        item.enabled = *fixed;
    } else {
        item.enabled = read_untracked(spec.enabled);
        // Passes no seed, as the starting value is already in the item. The source takes a copy of
        // `enabled` because `spec` ends with this call.
        keep_item_current<bool>(host, id, std::nullopt, [enabled = spec.enabled] { return read(enabled); },
                                [](bool on) { return Update::SetEnabled{on}; });
    }
    item.image = std::move(spec.image);
    item.attr_a = spec.flag;
    item.display = spec.display;
    item.scope_placement = scope_placement;
    item.placement = spec.placement;
    return item;
}

}  // namespace yat::pieces
