#include "yat/core/urls/open_urls.hpp"

#include <deque>
#include <mutex>

#include "urls/url_group.hpp"
#include "yat/reactive/posters.hpp"
#include "yat/spec/pending_link.hpp"
#include "yat/spec/transfer.hpp"

namespace yat::core {

namespace {

struct Intake {
    std::mutex mutex;
    std::deque<std::string> queue;
};

Intake& intake() {
    static Intake* instance = new Intake;  // lives for the whole process, posted to from any thread
    return *instance;
}

std::optional<std::string> pop_url() {
    Intake& in = intake();
    std::lock_guard lock(in.mutex);
    if (in.queue.empty()) return std::nullopt;
    std::string url = std::move(in.queue.front());
    in.queue.pop_front();
    return url;
}

}  // namespace

void post_open_url(std::string url) {
    if (url.empty()) return;
    {
        Intake& in = intake();
        std::lock_guard lock(in.mutex);
        in.queue.push_back(std::move(url));
    }
    // Before the poster exists the URL waits for the first drain after start-up.
    if (auto* poster = reactive::MAIN_POSTER.get()) (*poster)(reactive::PostedTask([] { drain_open_urls(); }));
}

void drain_open_urls() {
    while (auto url = pop_url()) {
        const std::vector<UrlHandler> handlers = *url_group().url_handlers.read();
        bool handled = false;
        for (const UrlHandler& handler : handlers)
            if ((*handler)(*url)) {
                handled = true;
                break;
            }
        if (!handled) spec::set_pending_link(std::string(spec::strip_scheme(*url)));
    }
}

void add_url_handler(UrlHandler handler) { url_group().url_handlers.write()->push_back(std::move(handler)); }

}  // namespace yat::core
