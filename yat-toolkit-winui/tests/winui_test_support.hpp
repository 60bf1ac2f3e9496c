// Doubles for the backend's tests: posts held until the test runs them, a
// recording event sink, and a UI thread of its own with the shim's trace.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "yat/core/events/native_event.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/winui/state/backend_state.hpp"
#include "yat/winui/state/posters.hpp"
#include "yat/xaml/testing.hpp"

namespace yat::winui::testing {

// Takes the posters' boxes instead of the shim's loop for its lifetime; what is
// left unrun at the end goes to its drop function, as the loop's end does.
class HeldPosts {
public:
    struct Post {
        bool delayed = false;
        std::uint32_t delay_ms = 0;
        YatXamlPostFn function = nullptr;
        void* data = nullptr;
        YatXamlPostFn drop = nullptr;
    };

    HeldPosts() {
        current() = this;
        set_post_loop({&post, &post_delayed});
    }
    ~HeldPosts() {
        set_post_loop({});
        current() = nullptr;
        for (Post& p : posts)
            if (p.drop) p.drop(p.data);
    }
    HeldPosts(const HeldPosts&) = delete;
    HeldPosts& operator=(const HeldPosts&) = delete;

    // Runs the oldest post; false when none is left.
    bool run_next() {
        if (posts.empty()) return false;
        Post next = posts.front();
        posts.erase(posts.begin());
        next.function(next.data);
        return true;
    }
    void run_all() {
        while (run_next()) {
        }
    }

    std::vector<Post> posts;
    std::vector<std::uint32_t> delays;  // every delayed post's delay, in order

private:
    static HeldPosts*& current() {
        static HeldPosts* held = nullptr;
        return held;
    }
    static void post(YatXamlPostFn function, void* data, YatXamlPostFn drop) {
        current()->posts.push_back({false, 0, function, data, drop});
    }
    static void post_delayed(std::uint32_t delay_ms, YatXamlPostFn function, void* data, YatXamlPostFn drop) {
        current()->delays.push_back(delay_ms);
        current()->posts.push_back({true, delay_ms, function, data, drop});
    }
};

// Installs a sink that records every event with its target.
struct EventLog {
    std::vector<std::pair<std::uint64_t, core::NativeEvent>> events;
    void install() {
        install_event_sink([this](std::uint64_t node, core::NativeEvent event) {
            events.emplace_back(node, std::move(event));
        });
    }
};

// Runs `body` on a thread of its own (fresh per-thread records) with the shim's
// trace lines collected, and leaves no XAML object behind.
template <class F>
void on_ui_thread(std::vector<std::string>& trace, F&& body) {
    yat::testing::on_fresh_thread([&] {
        xaml::testing::set_trace_sink([&](const std::string& line) { trace.push_back(line); });
        body();
        xaml::testing::clear_trace_sink();
        platform::xaml::testing::release_thread_objects();
    });
}
template <class F>
void on_ui_thread(F&& body) {
    std::vector<std::string> trace;
    on_ui_thread(trace, std::forward<F>(body));
}

inline std::uint64_t handle_of(void* element) { return reinterpret_cast<std::uint64_t>(element); }

}  // namespace yat::winui::testing
