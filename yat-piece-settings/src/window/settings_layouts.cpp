#include "yat/piece_settings/settings_window.hpp"

#include "yat/piece_settings/page_pieces.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/piece_settings/about_page.hpp"
#include "yat/piece_settings/element_ids.hpp"
#include "yat/pieces/decorators/sidebar_symbols.hpp"
#include "yat/pieces/nav/nav_stack.hpp"
#include "yat/pieces/nav/split_view.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::piece_settings {

namespace {

// A done item that closes the window of that id while it is open.
pieces::ToolbarItems done_item(std::string item_id, std::string window_id) {
    auto done = pieces::ToolbarItemSpec::button(std::move(item_id), std::string());
    done.label = pieces::localized(localization::LocalizedText("yat_settings_done"));
    done = std::move(done).with_action([window_id = std::move(window_id)] {
        if (auto window = core::window_node(window_id)) core::close_window(*window);
    });
    return std::vector<pieces::ToolbarItemSpec>{std::move(done)};
}

}  // namespace

core::BoxedPiece settings_split_view(const State& state) {
    const auto groups = visible_groups(state->groups);
    if (groups.empty()) return pieces::empty_piece();
    if (groups.size() == 1) return settings_group_page(state, *groups.front(), true);
    if (state->selected_group.get_untracked().empty()) state->selected_group.set(groups.front()->id);

    pieces::NavSplitView view;
    view.title = state->title;
    view.selection = reactive::make_binding_cell(state->selected_group);
    view.gate_width = 300.0;
    for (const SettingsGroup* group : groups) {
        pieces::NavItem item(group->id, group->title);
        if (const auto* image = std::get_if<std::string>(&group->symbol)) item.symbol = *image;
        // Asked again at each build: a group gone meanwhile shows an empty page.
        item = std::move(item).with_content([state, id = group->id]() -> core::BoxedPiece {
            if (const SettingsGroup* now = state->find_available_group(id)) return settings_group_page(state, *now, true);
            return detail::stack_piece({}, 0, core::StackAxis::vertical, core::StackAlignment::start);
        });
        view = std::move(view).item(std::move(item));
    }
    auto decorated = core::decorate(std::move(view).boxed())
                         .element_id(core::static_element_id(declared_element_id("prefs_nav")));
    return core::box_piece(pieces::add_sidebar_symbols_wrapper(std::move(decorated), joined_sidebar_symbols(groups)));
}

core::BoxedPiece settings_root_page(const State& state, bool with_done) {
    // Its own window starts at the root every time it is built.
    if (with_done) state->page_stack.set(PageStack{});
    pieces::NavStack<SettingsRoute> stack(state->page_stack, settings_root_list(state));
    stack.title = state->title;
    stack = std::move(stack).with_destination(
        [state](const SettingsRoute& route) { return page_for_path_entry(state, route.page); });
    if (with_done) stack.toolbars.push_back(done_item("settings_done", "yat.preferences"));
    return core::box_piece(core::decorate(detail::box(std::move(stack)))
                               .element_id(core::static_element_id(declared_element_id("settings_stack"))));
}

core::BoxedPiece settings_about_content(const AboutContent& content) {
    if (!content.framed) return settings_about_page(content.state);
    // The window's own stack: it ends with the window. Its pages see a state whose
    // page stack is this one, so the rows on them (the licences, a named page)
    // push here and never onto the settings window's stack.
    auto about_stack = reactive::create_signal(std::vector<SettingsRoute>{});
    auto own = std::make_shared<SettingsState>(*content.state);
    own->page_stack = about_stack;
    pieces::NavStack<SettingsRoute> stack(about_stack, settings_about_page(own));
    stack.title = pieces::localized(content.title);
    stack = std::move(stack).with_destination(
        [own](const SettingsRoute& route) { return page_for_path_entry(own, route.page); });
    stack.toolbars.push_back(done_item("about_done", "yat.about"));
    return detail::box(std::move(stack));
}

}  // namespace yat::piece_settings
