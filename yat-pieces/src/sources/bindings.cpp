#include "yat/pieces/sources/bindings.hpp"

#include "yat/core/core_ops.hpp"
#include "yat/core/native_props.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/with_tree.hpp"

namespace yat::pieces {

void bind_text_to_node(TextSource text, NodeId node, TextWriter writer) {
    auto* closure = std::get_if<Bound<std::string>>(&text);
    if (!closure) return;
    std::string seed = read_untracked(text);
    bind_value_seeded(std::move(seed), [source = *closure] { return (*source)(); },
                      [node, writer = std::move(writer)](const std::string& next) { writer(node, next); });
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
