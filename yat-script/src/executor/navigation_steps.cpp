// Routes: going to one, following a link, going back, checking where the
// application is, and handing it a URL.
#include <cstdint>
#include <optional>
#include <string>

#include <fmt/core.h>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/urls/open_urls.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/script/messages/text_forms.hpp"
#include "yat/spec/transfer.hpp"

namespace yat::script::executor {

namespace {

constexpr std::uint8_t compact_width = 0;

// The previous step's effects settle before the route is offered, and the
// host's reaction to it settles before the reply.
bool offer_route(const std::string& route) {
    reactive::drain_effects();
    if (!core::navigate(route)) return false;
    reactive::drain_effects();
    return true;
}

}  // namespace

sp::Response deep_link(const sp::steps::DeepLink& step) {
    // Only the route after the scheme counts; the reply names the whole link,
    // which is what the script wrote.
    if (offer_route(std::string(spec::strip_scheme(step.url)))) return sp::Response::success();
    return retryable(fmt::format("no route for {}", debug_quoted(step.url)));
}

sp::Response open_url(const sp::steps::OpenUrl& step) {
    // Handled on a later turn, as a URL the system delivers; nothing waits for it.
    core::post_open_url(step.url);
    return sp::Response::success();
}

sp::Response navigate(const sp::steps::Navigate& step) {
    if (offer_route(step.route)) return sp::Response::success();
    return retryable(fmt::format("no route {}", debug_quoted(step.route)));
}

sp::Response nav_back(const sp::steps::NavBack& step) {
    if (step.native) {
        // Asked as the UI stands: draining first could start the very
        // transition the question is about.
        if (!core::with_tree([](core::TreeHost& tree) { return tree.ui_idle(0, 0); }))
            return retryable("ui transitions still settling");
        if (core::with_tree([](core::TreeHost& tree) { return tree.native_route(); }))
            return sp::Response::success();
    } else if (core::navigate_back()) {
        reactive::drain_effects();
        return sp::Response::success();
    }
    // A wide window shows the parent level beside the detail: with nothing
    // to pop there is nothing left to go back to, and that is no failure. A
    // class not determined yet proves nothing.
    const std::optional<core::SizeClass> size_class = core::current_size_class();
    if (size_class && size_class->width != compact_width && size_class->width != undetermined_size_class)
        return sp::Response::success();
    return retryable("nothing to pop");
}

sp::Response assert_route(const sp::steps::AssertRoute& step) {
    const std::optional<std::string> current = core::current_route();
    if (current == step.route) return sp::Response::success();
    return retryable(fmt::format("expected route {}, current {}", debug_quoted(step.route),
                                 optional_quoted(current ? std::optional<std::string_view>(*current) : std::nullopt)));
}

}  // namespace yat::script::executor
