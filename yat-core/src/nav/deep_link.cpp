// Routes from outside the current turn of the UI thread: the deep link applied
// at launch, and the process-wide pending route, which any thread may store.
#include "yat/base/env.hpp"
#include "yat/core/dispatch/person_input.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/spec/pending_link.hpp"

namespace yat::core {

namespace {

// Runs on the thread that stored the route. Before the main poster exists there
// is no UI thread to open it on; the route waits for the launch to read it.
void pending_route_arrived() {
    if (!reactive::main_poster_installed()) return;
    reactive::post_to_main([] {
        // Handed over by another start: a route a person opened there. The one
        // waiting at launch is the start-up's own, taken before this listener hears.
        const PersonInputScope opened_by_a_person;
        if (std::optional<std::string> route = take_pending_route()) open_route(*route);
    });
}

}  // namespace

std::optional<std::string> deep_link() {
    if (std::optional<std::string> link = env_utf8("YAT_DEEPLINK"); link && !link->empty()) return link;
    if (std::optional<std::string> pending = spec::peek_pending_link(); pending && !pending->empty()) return pending;
    return std::nullopt;
}

bool has_deep_link() { return deep_link().has_value(); }

std::optional<std::string> take_pending_route() { return spec::take_pending_link(); }

void watch_pending_route() { spec::set_pending_link_notifier(&pending_route_arrived); }

}  // namespace yat::core
