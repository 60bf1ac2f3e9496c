/*
 * Answers which window is active or in the foreground by calling replaceable functions, and
 * reports none where no function is set.
 */
#include "yat/platform/window_query.hpp"

#include <mutex>
#include <utility>

namespace yat::platform {

namespace {
std::mutex query_mutex;
WindowQuery& current_query() {
    static auto* query = new WindowQuery();  // leaked: detached threads may ask while the process ends
    return *query;
}
}  // namespace

WindowQuery set_window_query(WindowQuery query) {
    std::lock_guard lock(query_mutex);
    // The previous query is returned so that a caller can put it back.
    return std::exchange(current_query(), std::move(query));
}

std::optional<WindowHandle> active_window() {
    std::function<std::optional<WindowHandle>()> ask;
    {
        std::lock_guard lock(query_mutex);
        // Copied under the lock but called after it, so the function may itself use this query
        // without deadlock.
        ask = current_query().active_window;
    }
    return ask ? ask() : std::nullopt;
}

std::optional<ForegroundWindow> foreground_window() {
    std::function<std::optional<ForegroundWindow>()> ask;
    {
        std::lock_guard lock(query_mutex);
        ask = current_query().foreground_window;
    }
    return ask ? ask() : std::nullopt;
}

}  // namespace yat::platform
