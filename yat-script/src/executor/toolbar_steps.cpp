// The toolbar step: clicks, toggles, selects a segment of, or types into one item
// of the current window's toolbar, delivering what the native item would. Every
// check comes before the first event, so a failure leaves the bar untouched. A
// missing item is retryable; anything wrong with a found one is final.

#include <fmt/core.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/search/search_fields.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/script/matching/text_matching.hpp"

namespace yat::script::executor {

namespace {

using Kind = spec::ToolbarItemKind;

// Sets only the kind. The caller then fills the field that belongs to that kind: `index` for a
// segment, `toggled` for a toggle, `text` for typing and submitting.
core::ToolbarEvent toolbar_event(std::uint8_t kind) {
    core::ToolbarEvent event;
    event.kind = kind;
    return event;
}

// The order of the checks decides which failure is reported: a disabled segmented item is reported
// as disabled, not as lacking an index. A segmented item is finished in its own block. For the
// rest, text outranks `on`, and an item given neither is clicked.
sp::Response on_item(const spec::ToolbarItem& item, const sp::steps::Toolbar& step,
                     const std::optional<std::string>& text) {
    const std::string name = debug_quoted(step.item);
    if (!item.enabled) return final_failure(fmt::format("toolbar: {} is disabled", name));
    if (item.action == 0) return final_failure(fmt::format("toolbar: {} has no command", name));
    const bool toggle = std::holds_alternative<Kind::ToggleButton>(item.kind.value);
    if (toggle && !step.on && !text)
        return final_failure(fmt::format("toolbar: {} is a toggle — say `on: true` or `on: false`", name));
    // The item's action is its native key while it is on a bar; the core resolves it.
    const std::uint64_t key = item.action;
    if (const auto* segmented = std::get_if<Kind::Segmented>(&item.kind.value)) {
        if (!step.index) return final_failure(fmt::format("toolbar: {} is segmented — say `index: <n>`", name));
        // Indexes count from zero: with 3 segments, 2 is the last one accepted and 3 fails here,
        // before any event is built.
        if (*step.index >= segmented->segments.size())
            return final_failure(fmt::format("toolbar: {} has {} segments, asked for {}", name,
                                             segmented->segments.size(), *step.index));
        core::ToolbarEvent selection = toolbar_event(core::ToolbarEvent::segment_selected);
        selection.index = static_cast<std::int64_t>(*step.index);
        core::on_toolbar_item_event(key, std::move(selection));
        reactive::drain_effects();
        return sp::Response::success();
    }
    if (!text && step.submit)
        return final_failure(fmt::format("toolbar: submitting {} needs `text:` (or `key:`)", name));
    if (!text) {
        // Tests whether `on` was given, not its value: `on: false` also enters this branch and
        // sends `toggled = false`. The event carries the wanted state, not a flip of the present
        // one.
        if (step.on) {
            core::ToolbarEvent change = toolbar_event(core::ToolbarEvent::toggle_changed);
            change.toggled = *step.on;
            core::on_toolbar_item_event(key, std::move(change));
        } else {
            // Toggles without `on` were turned away above, so this is a plain click, run through
            // the same action key as a menu command.
            core::perform_menu_action(key);
        }
    } else {
        core::ToolbarEvent typed = toolbar_event(core::ToolbarEvent::search_text_changed);
        typed.text = *text;
        core::automation_toolbar_event(key, std::move(typed));
        if (step.submit) {
            // Effects of the typing run before the submission is sent, so whatever handles the
            // query finds the state that the new text produced.
            reactive::drain_effects();
            core::ToolbarEvent submitted = toolbar_event(core::ToolbarEvent::query_submitted);
            submitted.text = *text;
            core::on_toolbar_item_event(key, std::move(submitted));
        }
    }
    reactive::drain_effects();
    return sp::Response::success();
}

}  // namespace

// An empty result means that no field here goes by this id, which lets `input` fall back to its
// own lookup error. A disabled field is a real answer, a final failure, and not an empty result.
std::optional<sp::Response> type_into_toolbar_field(std::string_view id, const std::string& text) {
    const std::vector<spec::ToolbarItem> items = core::all_toolbar_items();
    // An item that matches but is not a search field does not count; control then goes on to the
    // check for the window's own search field.
    if (const spec::ToolbarItem* item = find_item_by_text(items, id);
        item && std::holds_alternative<Kind::SearchField>(item->kind.value)) {
        if (!item->enabled) return final_failure(fmt::format("input {}: the field is disabled", debug_quoted(id)));
        core::ToolbarEvent typed = toolbar_event(core::ToolbarEvent::search_text_changed);
        typed.text = text;
        core::automation_toolbar_event(item->action, std::move(typed));
        reactive::drain_effects();
        return sp::Response::success();
    }
    if (id == "yat::search") {
        if (const std::optional<NodeId> field = core::active_search_field()) {
            core::post_event(*field, core::ev::SearchChanged{text});
            reactive::drain_effects();
            return sp::Response::success();
        }
    }
    return std::nullopt;
}

sp::Response toolbar(const sp::steps::Toolbar& step) {
    // Stays empty when the step has neither key nor text, and that is what later selects a click
    // over typing. An empty string still counts as text and is sent.
    std::optional<std::string> text = step.key ? std::optional(localized_input_text(*step.key, step.args)) : step.text;
    const std::vector<spec::ToolbarItem> items = core::all_toolbar_items();
    // Items on the bar come first, so one that matches `yat::search` is used before the navigation
    // surface's field.
    if (const spec::ToolbarItem* item = find_item_by_text(items, step.item)) return on_item(*item, step, text);

    // Where the window's search field rides the navigation surface, it stands in
    // for a toolbar search item.
    if (step.item == "yat::search" && core::active_search_field()) {
        if (!text)
            return final_failure("toolbar: yat::search rides the navigation surface here, which takes text (or key) only");
        // No toolbar item matched above, so this call types into the active search field and
        // drains the effects before the submission below. The field is looked up again for
        // submitting because those effects may have changed which one is active.
        const std::optional<sp::Response> typed = type_into_toolbar_field(step.item, *text);
        if (step.submit)
            if (const std::optional<NodeId> field = core::active_search_field())
                core::post_event(*field, core::ev::SearchSubmitted{*text});
        reactive::drain_effects();
        return *typed;
    }
    return retryable(fmt::format("toolbar: no item {}", debug_quoted(step.item)));
}

}  // namespace yat::script::executor
