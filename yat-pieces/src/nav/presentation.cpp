/*
 * Chooses how a split view shows its pages, from backend support, a policy, an override and the
 * size class, then moves a live view to that mode. Modes 0 and 1 work with one open page and a
 * stack of back actions, while 2 and 3 keep a page for each row. nav_decide_mode builds on
 * nav_computed_mode, and nav_apply_presentation reworks the pages, gate, selection and back
 * actions shared through NavSelection. The new mode is stored before anything else, because
 * select_row reads it from there.
 */
#include <utility>

#include "split_view_internal.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/reactive/runtime.hpp"

namespace yat::pieces {

namespace {

using core::SupportLevel;

// Used for width and height when there is no size class; it must stay apart from the widths 0 and
// 1 that are compared below.
constexpr std::uint8_t nav_no_size_class = 255;

}  // namespace

NavCapabilities NavCapabilities::ask() {
    return NavCapabilities{core::supports(core::Cap::NavSplit), core::supports(core::Cap::NavTabs),
                           core::supports(core::Cap::NavTabsAdaptive), core::supports(core::Cap::NavRepresent),
                           core::supports(core::Cap::NavContentList)};
}

// An override from 0 to 3 wins over the policy, and asking for tabs where they are unsupported
// falls back to side_by_side; a larger value leaves the choice to the policy. Split must be fully
// Supported, while Partial is enough for tabs and represent.
std::uint8_t nav_computed_mode(const NavCapabilities& caps, std::uint8_t policy, std::uint8_t override_mode,
                               std::optional<core::SizeClass> size_class) {
    const bool split = caps.split == SupportLevel::Supported;
    const bool tabs = caps.tabs != SupportLevel::Unsupported;
    const bool represent = caps.represent != SupportLevel::Unsupported;
    const std::uint8_t width = size_class ? size_class->width : nav_no_size_class;
    const std::uint8_t height = size_class ? size_class->height : nav_no_size_class;
    const std::uint8_t effective = (policy == 0 && !tabs) ? 2 : policy;
    const std::uint8_t side_by_side = split ? 0 : 1;
    switch (override_mode) {
        case 0: return side_by_side;
        case 1: return 1;
        case 2: return tabs ? 2 : side_by_side;
        case 3: return tabs ? 3 : side_by_side;
        default: break;
    }
    if (effective == 1) return 2;
    if (effective == 0) {
        const std::uint8_t base = caps.tabs_adaptive == SupportLevel::Unsupported ? 1 : 2;
        if (!represent) return split ? 0 : base;
        if (!split) return base;
        // With policy 0 and full support, no size class gives 0, width 0 gives base 2, width 1
        // gives 3 and width 2 gives 0.
        if (height == nav_no_size_class) return 0;
        if (width == 0) return base;
        if (width == 1) return 3;
        return 0;
    }
    if (!split) return 1;
    return (width == 0 && height != nav_no_size_class && represent) ? 1 : 0;
}

NavModeDecision nav_decide_mode(const NavCapabilities& caps, std::uint8_t policy, std::uint8_t override_mode,
                                std::optional<core::SizeClass> size_class) {
    const std::uint8_t m = nav_computed_mode(caps, policy, override_mode, size_class);
    const bool tabs = caps.tabs != SupportLevel::Unsupported;
    const std::uint8_t effective = (policy == 0 && !tabs) ? 2 : policy;
    const bool automatic = override_mode > 3;
    NavModeDecision decision{m, m, !automatic};
    // Style and mode can part only under Partial represent. With full split and tabs, policy 2 and
    // width 0 give mode 1 but style 0.
    if (caps.represent != SupportLevel::Partial) return decision;
    if (caps.tabs_adaptive != SupportLevel::Unsupported && automatic && tabs && effective != 2) {
        decision.style = 2;
        decision.forced = false;
    } else if (automatic && caps.split == SupportLevel::Supported) {
        decision.style = effective == 1 ? m : 0;
        decision.forced = false;
    }
    decision.mode = (decision.style == 2 && !decision.forced) ? 2 : m;
    return decision;
}

void nav_apply_presentation(const NavPresentation& presentation, std::uint8_t mode) {
    const NavSelection& state = *presentation.selection;
    const std::uint8_t old = std::exchange(*state.mode->write(), mode);
    *state.context.flag->write() = mode == 0;
    presentation.mode_signal.set(mode);

    const std::optional<std::string> current = *state.selected->read();
    if (old > 1 && mode <= 1) {
        // Dropped pages are gathered first and disposed once the borrow of the list has ended,
        // since disposal can run cleanup code.
        std::vector<NavPageRecord> dropped;
        {
            auto pages = state.pages->write();
            std::vector<NavPageRecord> kept;
            for (NavPageRecord& record : *pages)
                (current && record.row_id == *current ? kept : dropped).push_back(std::move(record));
            *pages = std::move(kept);
        }
        for (const NavPageRecord& record : dropped) nav_drop_page(state, record);
        nav_clear_back_actions(state);
        if (current) nav_push_back_action(state, nav_clear_selection_action(state.selection));
        nav_relayout();
    } else if (old <= 1 && mode > 1) {
        // Selecting each row in turn builds its page; the last call returns to the row the binding
        // holds. The ids are copied so no borrow is held while select_row runs.
        const std::vector<std::string> ids = *state.row_ids->read();
        for (const std::string& id : ids) select_row(state, id);
        select_row(state, reactive::binding_value_untracked(state.selection));
    }
    if (mode == 1 && !state.gate_configured) return;

    if (reactive::binding_value_untracked(state.selection).empty()) {
        std::optional<std::string> first;
        {
            auto ids = state.row_ids->read();
            if (!ids->empty()) first = ids->front();
        }
        if (first) reactive::binding_write(state.selection, std::move(*first));
    }
    // Read again, because the steps above may have changed the selected row since current was
    // taken.
    const std::optional<std::string> key = *state.selected->read();
    if (state.gate_configured && key && nav_row_index(state, *key) && state.on_select) state.on_select(*key);
    if (!state.gate_enabled || !state.unlock) return;

    if (mode == 1) {
        if (!key || !nav_row_index(state, *key) || !nav_is_gated(state, *key)) return;
        if (!*state.gate_shown->read()) nav_set_gate_shown(state, true);
        nav_clear_back_actions(state);
        nav_push_back_action(state, nav_clear_selection_action(state.selection));
        // Unlocked leaves the actions as clear, lock, so going back locks first. Locked closes the
        // page with false, which keeps the clear action just pushed.
        if (reactive::binding_value_untracked(*state.unlock))
            nav_push_back_action(state, nav_lock_action(*state.unlock));
        else
            nav_close_last_page(state, false);
    } else if (mode == 0) {
        *state.gate_shown->write() = false;
        if (!state.pages->read()->empty()) {
            nav_clear_back_actions(state);
            nav_push_back_action(state, nav_clear_selection_action(state.selection));
        } else if (key) {
            *state.selected->write() = std::nullopt;
            // The selected row is emptied first, as select_row returns at once for a row that is
            // already selected.
            select_row(state, *key);
        }
    }
}

}  // namespace yat::pieces
