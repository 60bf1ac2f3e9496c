#include "yat/pieces/sources/bindings.hpp"

#include "yat/core/nav/navigation.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/spec/text_run.hpp"

namespace yat::pieces {

void bind_text_to_node(TextSource text, NodeId node, TextWriter writer) {
    auto* closure = std::get_if<Bound<std::string>>(&text);
    if (!closure) return;
    std::string seed = read_untracked(text);
    bind_value_seeded(std::move(seed), [source = *closure] { return (*source)(); },
                      [node, writer = std::move(writer)](const std::string& next) { writer(node, next); });
}

void bind_flag_to_node(FlagSource flag, NodeId node, FlagWriter writer, std::optional<bool> applied) {
    auto* closure = std::get_if<Bound<bool>>(&flag);
    if (!closure) return;
    reactive::create_binding_effect([source = *closure] { return (*source)(); },
                                    [node, writer = std::move(writer)](bool next) { writer(node, next); }, applied);
}

namespace {

// Selects on a later turn, so the selection lands after the text and row changes
// that the same turn sends.
void post_selection(const SelectionRequest& request, ScopeKey owner, NodeId field) {
    if (!reactive::scope_is_alive(owner)) return;
    const auto [start, end] = request.range();
    const auto [low, high] = spec::clamp_text_range(start, end, request.text());
    reactive::post_to_main([field, low, high] {
        core::with_tree([&](core::TreeHost& tree) {
            tree.update_props(field, core::BoxedProps::make(core::TextFieldPatch(core::text_field_patch::Selection{low, high})),
                              false);
        });
    });
}

}  // namespace

reactive::NodeKey bind_selection_request(SelectionRequest request, NodeId field) {
    const ScopeKey owner = reactive::current_owner();
    auto shared = std::make_shared<const SelectionRequest>(std::move(request));
    return reactive::create_change_effect([trigger = shared->request] { trigger.track(); },
                                          [shared, owner, field] {
                                              // Inside a drain or batch the field's text may
                                              // still change this turn: read it at the turn's end.
                                              auto select = reactive::defer_to_turn_end(
                                                  [shared, owner, field] { post_selection(*shared, owner, field); });
                                              if (select) select();
                                          });
}

void bind_fraction_to_node(FractionSource fraction, NodeId node) {
    auto* closure = std::get_if<Bound<double>>(&fraction);
    if (!closure) return;
    const double seed = clamp_fraction(read_untracked(fraction));
    bind_value_seeded(seed, [source = *closure] { return clamp_fraction((*source)()); },
                      [node](double value) {
                          core::with_tree([&](core::TreeHost& tree) {
                              tree.update_props(node, core::BoxedProps::make(core::ProgressPatch(core::progress_patch::Value{value})),
                                                false);
                          });
                      });
}

void open_link(const std::string& url) {
    if (url.starts_with('#')) {
        core::navigate(url.substr(1));
        return;
    }
    core::open_url(url);
}

void follow_link(const std::string& url, const LinkHandler& on_link) {
    if (on_link && *on_link) {
        (*on_link)(url);
        return;
    }
    open_link(url);
}

}  // namespace yat::pieces
