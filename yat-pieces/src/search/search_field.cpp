#include "yat/pieces/search/search_field.hpp"

#include <utility>

#include "yat/core/search/search_fields.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {

namespace {

using Query = std::shared_ptr<Guarded<std::string>>;
using Suggestions = std::vector<std::string>;

Suggestions suggestions_for(const SuggestionSource& source, const std::string& query) {
    return source ? (*source)(query) : Suggestions{};
}

// The handler of both forms, run under the owner current now: typing enters the
// query cell before the binding is written, so the text effect does not send it
// back; a submission writes nothing.
core::ToolbarHandler search_handler(Query query, reactive::BindingCell<std::string> text, SubmitHandler on_submit) {
    const ScopeKey owner = reactive::current_owner();
    return std::make_shared<const std::function<void(const core::ToolbarEvent&)>>(
        [owner, query = std::move(query), text, on_submit = std::move(on_submit)](const core::ToolbarEvent& event) {
            if (!reactive::scope_is_alive(owner)) return;
            reactive::with_owner(owner, [&] {
                if (event.kind == core::ToolbarEvent::search_text_changed) {
                    *query->write() = event.text;
                    reactive::binding_of(text)->set(event.text);
                } else if (event.kind == core::ToolbarEvent::query_submitted) {
                    if (on_submit) (*on_submit)(event.text);
                }
            });
        });
}

void send_field_patch(NodeId node, core::SearchFieldPatch patch) {
    core::with_tree([&](core::TreeHost& tree) { tree.update_props(node, core::BoxedProps::make(std::move(patch)), false); });
}

// Where the text effect sends what the application wrote.
struct TextTarget {
    bool toolbar = true;
    core::ToolbarHost host;
    NodeId field;
};

void send_query(const TextTarget& target, const std::string& text) {
    if (target.toolbar)
        core::update_toolbar_item(target.host, spec::ToolbarUpdate{search_item_id, spec::ToolbarUpdate::SetText{text}});
    else
        send_field_patch(target.field, core::search_field_patch::Text{text});
}

void send_suggestions(const TextTarget& target, const Suggestions& list) {
    if (target.toolbar)
        core::update_toolbar_item(target.host,
                                  spec::ToolbarUpdate{search_item_id, spec::ToolbarUpdate::SetSuggestions{list}});
    else
        send_field_patch(target.field, core::search_field_patch::Suggestions{list});
}

void create_text_effect(reactive::BindingCell<std::string> text, Query query, std::string seen, TextTarget target) {
    auto last = std::make_shared<std::string>(std::move(seen));
    reactive::create_effect(
        [text, query, last, target] {
            std::string next = reactive::binding_value(text);
            if (next == *last) return;
            reactive::untrack([&] {
                {
                    auto shown = query->write();
                    if (*shown == next) return;  // typed in the field: already shown there
                    *shown = next;
                }
                send_query(target, next);
            });
            *last = std::move(next);
        },
        reactive::binding_priority);
}

void create_suggestion_effect(reactive::BindingCell<std::string> text, SuggestionSource source, Suggestions seen,
                              TextTarget target) {
    auto last = std::make_shared<Suggestions>(std::move(seen));
    reactive::create_effect(
        [text, source, last, target] {
            Suggestions next = (*source)(reactive::binding_value(text));
            if (next == *last) return;
            reactive::untrack([&] { send_suggestions(target, next); });
            *last = std::move(next);
        },
        reactive::binding_priority);
}

// The toolbar field of a searchable piece.
struct ToolbarFieldState {
    SearchItemContext context;
    core::ToolbarHandler handler;
    bool handler_registered = true;
    Query query;
    bool enabled = true;
    std::uint64_t toolbar = 0;
    reactive::BindingCell<std::string> text;
    SuggestionSource suggestions;

    // One item with the current texts and fresh suggestions.
    std::vector<spec::ToolbarItem> items() {
        // Emptying the bar released the handler with the item: the item comes back with it.
        if (!handler_registered) {
            context.handler = core::register_toolbar_handler(handler);
            handler_registered = true;
        }
        const std::string shown = *query->read();
        return {build_search_item(context, shown, suggestions_for(suggestions, reactive::binding_of(text)->get_untracked()))};
    }
    void replace(bool show) {
        if (show) {
            core::replace_toolbar_source_items(toolbar, items());
        } else {
            core::replace_toolbar_source_items(toolbar, {});
            handler_registered = false;
        }
    }
};

SearchPlacement resolve_placement(SearchPlacement asked) {
    using core::Cap;
    using core::SupportLevel;
    switch (asked) {
        case SearchPlacement::Inline:
            return SearchPlacement::Inline;
        case SearchPlacement::Automatic:
            if (core::supports(Cap::Toolbar) == SupportLevel::Unsupported) return SearchPlacement::Inline;
            [[fallthrough]];
        case SearchPlacement::Toolbar:
            break;
    }
    return core::supports(Cap::ToolbarSearch) == SupportLevel::Unsupported ? SearchPlacement::Inline
                                                                          : SearchPlacement::Toolbar;
}

}  // namespace

spec::ToolbarItem build_search_item(const SearchItemContext& context, std::string query, Suggestions suggestions) {
    spec::ToolbarItem item;
    item.id = search_item_id;
    std::string prompt = *context.prompt->read();
    item.label = prompt;
    item.kind.value = spec::ToolbarItemKind::SearchField{std::move(query), std::move(prompt), std::move(suggestions)};
    item.action = context.handler;
    item.enabled = true;
    item.scope_placement = context.scope_placement;
    item.placement = 4;
    return item;
}

void install_search_field(SearchField field) {
    const core::ToolbarHost host = core::toolbar_scope_host();
    const core::ToolbarPredicate sink = core::toolbar_scope_visible_when();
    const std::uint8_t placement = core::toolbar_scope_placement();

    auto state = std::make_shared<ToolbarFieldState>();
    state->text = field.text;
    state->suggestions = field.suggestions;
    const std::string query = reactive::binding_of(field.text)->get_untracked();
    std::string prompt_now = field.prompt ? read_untracked(*field.prompt) : std::string();
    Suggestions suggestions_now =
        field.suggestions ? reactive::untrack([&] { return (*field.suggestions)(query); }) : Suggestions{};
    state->query = std::make_shared<Guarded<std::string>>(query);
    state->handler = search_handler(state->query, field.text, field.on_submit);
    state->context = SearchItemContext{std::make_shared<Guarded<std::string>>(prompt_now),
                                       core::register_toolbar_handler(state->handler), placement};
    state->enabled = field.enabled ? read_untracked(*field.enabled) : true;

    std::vector<spec::ToolbarItem> items;
    if (state->enabled) items.push_back(build_search_item(state->context, query, suggestions_now));
    state->toolbar = sink ? core::register_toolbar_source(host, std::move(items), sink)
                          : core::register_toolbar_source_without_predicate(host, std::move(items));

    if (field.enabled && is_computed(*field.enabled)) {
        auto last = std::make_shared<bool>(state->enabled);
        reactive::create_effect(
            [state, last, enabled = *field.enabled] {
                const bool next = read(enabled);
                if (next == *last) return;
                reactive::untrack([&] {
                    state->enabled = next;
                    state->replace(next);
                });
                *last = next;
            },
            reactive::binding_priority);
    }
    if (field.prompt && is_computed(*field.prompt)) {
        auto last = std::make_shared<std::string>(prompt_now);
        reactive::create_effect(
            [state, last, prompt = *field.prompt] {
                std::string next = read(prompt);
                if (next == *last) return;
                reactive::untrack([&] {
                    *state->context.prompt->write() = next;
                    if (state->enabled) state->replace(true);
                });
                *last = std::move(next);
            },
            reactive::binding_priority);
    }
    if (sink) {
        reactive::create_effect([sink] {
            (void)(*sink)();
            reactive::untrack([] { core::schedule_toolbar_rebuild(); });
        });
    }
    reactive::on_cleanup([toolbar = state->toolbar] { core::remove_toolbar_source(toolbar); });
    create_text_effect(field.text, state->query, query, TextTarget{true, host, NodeId{}});
    if (field.suggestions)
        create_suggestion_effect(field.text, field.suggestions, std::move(suggestions_now), TextTarget{true, host, NodeId{}});
}

SidebarSearchSnapshot snapshot_sidebar_search(const SidebarSearch& search) {
    SidebarSearchSnapshot snapshot;
    snapshot.text = reactive::binding_of(search.text)->get_untracked();
    snapshot.prompt = search.prompt ? read_untracked(*search.prompt) : std::string();
    for (const TextSource& title : search.scopes) snapshot.scope_titles.push_back(read_untracked(title));
    if (search.suggestions)
        snapshot.suggestions = reactive::untrack([&] { return (*search.suggestions)(snapshot.text); });
    if (search.scope) snapshot.scope = reactive::binding_of(*search.scope)->get_untracked();
    snapshot.flags = search.flags;
    snapshot.placement = resolve_placement(search.placement);
    return snapshot;
}

void install_sidebar_search(const SidebarSearch& search, NodeId split_view, core::ToolbarHost host,
                            const SidebarSearchSnapshot& snapshot) {
    auto query = std::make_shared<Guarded<std::string>>(snapshot.text);
    const bool in_toolbar = snapshot.placement == SearchPlacement::Toolbar;
    if (in_toolbar) {
        SearchItemContext context{std::make_shared<Guarded<std::string>>(snapshot.prompt),
                                  core::register_toolbar_handler(search_handler(query, search.text, search.on_submit)),
                                  3};
        const std::uint64_t toolbar = core::register_toolbar_source_without_predicate(
            host, {build_search_item(context, snapshot.text, snapshot.suggestions)});
        if (search.prompt && is_computed(*search.prompt)) {
            auto last = std::make_shared<std::string>(snapshot.prompt);
            reactive::create_effect(
                [context, toolbar, query, last, prompt = *search.prompt, suggestions = snapshot.suggestions] {
                    std::string next = read(prompt);
                    if (next == *last) return;
                    reactive::untrack([&] {
                        *context.prompt->write() = next;
                        const std::string shown = *query->read();
                        core::replace_toolbar_source_items(toolbar, {build_search_item(context, shown, suggestions)});
                    });
                    *last = std::move(next);
                },
                reactive::binding_priority);
        }
        reactive::on_cleanup([toolbar] { core::remove_toolbar_source(toolbar); });
    } else {
        core::register_search_field(split_view);
        reactive::on_cleanup([split_view] { core::unregister_search_field(split_view); });
    }
    const TextTarget target{in_toolbar, host, split_view};
    create_text_effect(search.text, query, snapshot.text, target);
    if (search.scope) {
        auto last = std::make_shared<std::uint64_t>(snapshot.scope);
        reactive::create_effect(
            [scope = *search.scope, last, split_view] {
                const std::uint64_t next = reactive::binding_value(scope);
                if (next == *last) return;
                reactive::untrack([&] { send_field_patch(split_view, core::search_field_patch::Scope{next}); });
                *last = next;
            },
            reactive::binding_priority);
    }
    if (search.suggestions) create_suggestion_effect(search.text, search.suggestions, snapshot.suggestions, target);
}

}  // namespace yat::pieces
