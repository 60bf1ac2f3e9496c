/*
 * Registers toolbar items as a source with a toolbar host and keeps that source current until the
 * owning scope ends. A fixed item list is converted once and has just its texts refreshed, while a
 * computed list is converted again whenever something it reads changes. Both paths yield a source
 * key, which updates and the final removal use. Split views install their toolbars through the
 * same entry point, inside a toolbar scope that supplies placement and visibility.
 */
#include <memory>
#include <utility>

#include "yat/base/guarded.hpp"
#include "yat/core/runtime/core_record.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/pieces/sources/bindings.hpp"
#include "yat/pieces/toolbar/toolbar_items.hpp"
#include "yat/reactive/effect.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {

namespace {

using Texts = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct TextSources {
    std::optional<TextSource> label;
    std::optional<TextSource> tooltip;
};

// Returns one pair per source in the same order, so positions line up with the installed items. A
// missing label becomes an empty string, a missing tooltip stays empty as an optional. The reads
// are tracked unless the caller wraps them in untrack.
Texts read_texts(const std::vector<TextSources>& sources) {
    Texts texts;
    texts.reserve(sources.size());
    for (const TextSources& source : sources) {
        std::optional<std::string> tooltip;
        if (source.tooltip) tooltip = read(*source.tooltip);
        texts.emplace_back(source.label ? read(*source.label) : std::string(), std::move(tooltip));
    }
    return texts;
}

std::vector<spec::ToolbarItem> convert_all(std::vector<ToolbarItemSpec> specs, core::ToolbarHost host,
                                           std::uint8_t placement) {
    std::vector<spec::ToolbarItem> items;
    items.reserve(specs.size());
    for (ToolbarItemSpec& spec : specs) items.push_back(convert_toolbar_item(std::move(spec), host, placement));
    return items;
}

std::uint64_t install_fixed(core::ToolbarHost host, std::vector<ToolbarItemSpec> specs, core::ToolbarPredicate sink,
                            std::uint8_t placement) {
    std::vector<TextSources> texts;
    bool computed_texts = false;
    for (const ToolbarItemSpec& spec : specs) {
        // Copied now because the specs are moved into the conversion below. Fixed texts are
        // collected too, since an update sends the whole list: if one of three labels is computed,
        // its change sends all three pairs.
        texts.push_back({spec.label, spec.tooltip});
        computed_texts = computed_texts || (spec.label && is_computed(*spec.label)) ||
                         (spec.tooltip && is_computed(*spec.tooltip));
    }
    const std::uint64_t key =
        core::register_toolbar_source(host, convert_all(std::move(specs), host, placement), std::move(sink));
    if (computed_texts) {
        // Read in a statement of its own, before the lambda below takes `texts` by move.
        Texts seed = reactive::untrack([&] { return read_texts(texts); });
        bind_value_seeded(std::move(seed), [texts = std::move(texts)] { return read_texts(texts); },
                          [key](const Texts& next) { core::set_toolbar_source_labels(key, next); });
    }
    return key;
}

// Registers an empty source first so that the key exists and stays the same; the effect then fills
// it and swaps its items on each rebuild.
std::uint64_t install_computed(core::ToolbarHost host, Bound<std::vector<ToolbarItemSpec>> items,
                               core::ToolbarPredicate sink, std::uint8_t placement) {
    const std::uint64_t key = core::register_toolbar_source(host, {}, std::move(sink));
    const ScopeKey owner = reactive::current_owner();
    auto current = std::make_shared<Guarded<std::optional<ScopeKey>>>();
    const ScopeKey rebuilds = reactive::create_child_scope();
    reactive::with_owner(rebuilds, [&] {
        reactive::create_effect(
            [=] {
                (void)localization::current_locale_signal().get();  // a locale change rebuilds the items
                // Hangs under the installing owner rather than the effect's scope, so the items of
                // one run stay alive until the next run disposes of them explicitly.
                const ScopeKey scope = reactive::create_scope_under(owner);
                std::vector<spec::ToolbarItem> converted =
                    reactive::with_owner(scope, [&] { return convert_all((*items)(), host, placement); });
                // The previous items' effects, handlers and actions go only once the new
                // ones exist.
                std::optional<ScopeKey> previous = std::exchange(*current->write(), scope);
                if (previous) reactive::dispose_scope(*previous);
                reactive::untrack([&] { core::replace_toolbar_source_items(key, std::move(converted)); });
            },
            1);
    });
    return key;
}

}  // namespace

// Takes the visibility predicate and placement from the toolbar scope active at the time of the
// call, so it has to run while that scope is open.
void Toolbar::install(core::ToolbarHost host, ToolbarItems items) {
    core::ToolbarPredicate sink = core::toolbar_scope_visible_when();
    const std::uint8_t placement = core::toolbar_scope_placement();
    const std::uint64_t key = std::holds_alternative<std::vector<ToolbarItemSpec>>(items)
                                  ? install_fixed(host, std::get<0>(std::move(items)), sink, placement)
                                  : install_computed(host, std::get<1>(std::move(items)), sink, placement);
    if (sink) {
        reactive::create_effect(
            [sink] {
                (void)(*sink)();
                reactive::untrack([] { core::schedule_toolbar_rebuild(); });
            },
            1);
    }
    reactive::on_cleanup([key] {
        // Cleanup can run when the core runtime is no longer available, in which case there is no
        // source left to remove.
        if (core::core_runtime_available()) core::remove_toolbar_source(key);
    });
}

void install_split_view_toolbar(NodeId owner, std::uint8_t placement, NodeId window, SplitViewToolbar context) {
    // Must stay alive until the last install below, because Toolbar::install reads the placement
    // from this scope.
    core::ToolbarScopeGuard scope(owner, window, nullptr, placement);
    const core::ToolbarHost target = core::ToolbarHost::scope(owner);
    // The toggle lives on the window toolbar: a host without one leaves it out, and
    // only it, so the split view's own items still show.
    if (context.sidebar_toggle && core::supports(core::Cap::Toolbar) != core::SupportLevel::Unsupported) {
        std::vector<ToolbarItemSpec> toggle;
        toggle.push_back(sidebar_toggle_item(context.navigation));
        Toolbar::install(target, ToolbarItems(std::move(toggle)));
    }
    for (ToolbarItems& toolbar : context.toolbars) Toolbar::install(target, std::move(toolbar));
}

}  // namespace yat::pieces
