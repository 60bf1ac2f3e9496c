// Sessions: the engine thread's loop, opening and closing handles, and the
// status callback.
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "yat/platform/wide_text.hpp"

#include "winhttp/engine.hpp"
#include "winhttp/engines_at_exit.hpp"

namespace yat::platform::winhttp {

namespace {

// The session whose engine runs on this thread.
thread_local const Session* this_engine = nullptr;

}  // namespace

// Only a command posted from another thread into an empty queue wakes the engine:
// the engine runs its queue before it waits and never waits while the queue holds
// one, and a non-empty queue has its wake-up on the way. What the engine's own
// callbacks post (a body's next piece, a read, the close at the end) so costs no
// write to the wake-up socket and no extra turn of the loop.
void Session::post(std::function<void()> command) {
    bool wake = false;
    {
        std::lock_guard lock(queue_mutex);
        wake = commands.empty() && this_engine != this;
        commands.push_back(std::move(command));
    }
    if (wake) curl_multi_wakeup(multi);
}

void Session::run() {
    pthread_setname_np(pthread_self(), "yat-winhttp");
    this_engine = this;
    for (;;) {
        std::deque<std::function<void()>> batch;
        bool stop = false;
        {
            std::lock_guard lock(queue_mutex);
            batch.swap(commands);
            stop = stopping;
        }
        for (auto& command : batch) command();
        batch.clear();
        if (stop) {
            for (auto& r : active) stop_transfer(*this, *r);
            active.clear();
            for (auto& r : sockets) ws_shut(*r);
            sockets.clear();
            notifications.clear();
            return;
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            for (auto& r : active) {
                if (r->easy == message->easy_handle) {
                    const auto keep_request = r;
                    finish_transfer(*this, keep_request, message->data.result);
                    break;
                }
            }
        }
        std::erase_if(active, [](const auto& r) { return r->done; });

        const auto now = Clock::now();
        for (std::size_t i = 0; i < active.size(); ++i) {
            auto r = active[i];
            arm_deadline(r, now);
            if (r->deadline && *r->deadline <= now) fail_transfer(*this, r, ERROR_WINHTTP_TIMEOUT);
        }
        std::erase_if(active, [](const auto& r) { return r->done; });

        for (std::size_t i = 0; i < sockets.size(); ++i) {
            const auto r = sockets[i];
            pump_socket(*this, r, now);
        }
        std::erase_if(sockets, [](const auto& r) { return r->ws->shut; });

        while (!notifications.empty()) {
            Notification n = std::move(notifications.front());
            notifications.pop_front();
            const auto cb = callback.load();
            if (cb == nullptr) continue;
            if (n.status == WINHTTP_CALLBACK_STATUS_READ_COMPLETE && n.empty_information)
                cb(n.handle->id, n.handle->context.load(), n.status, n.buffer, n.buffer_length);
            else
                cb(n.handle->id, n.handle->context.load(), n.status,
                   n.empty_information ? nullptr : n.information.data(), static_cast<DWORD>(n.information.size()));
        }

        long wait_ms = 1000;
        long curl_ms = -1;
        curl_multi_timeout(multi, &curl_ms);
        if (curl_ms >= 0) wait_ms = std::min(wait_ms, curl_ms);
        const auto later = Clock::now();
        for (const auto& r : active) {
            if (!r->deadline) continue;
            const auto left_ms =
                std::chrono::ceil<std::chrono::milliseconds>(*r->deadline - later).count();
            wait_ms = std::min<long>(wait_ms, std::max<long>(left_ms, 0));
        }
        std::vector<curl_waitfd> socket_fds;
        socket_waits(*this, socket_fds, wait_ms, later);
        {
            std::lock_guard lock(queue_mutex);
            if (!commands.empty() || stopping) wait_ms = 0;
        }
        curl_multi_poll(multi, socket_fds.data(), static_cast<unsigned>(socket_fds.size()), static_cast<int>(wait_ms),
                        nullptr);
    }
}

namespace {

bool on_engine(const Session& s) { return std::this_thread::get_id() == s.engine_id; }

// An engine released from one of its own callbacks ends alone, and its last steps
// free libcurl's and OpenSSL's state. Those must not meet OpenSSL's exit handlers,
// so the process waits at exit until every such engine has ended.
struct DetachedEngines {
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t running = 0;
};

DetachedEngines& detached_engines() {
    static auto* engines = new DetachedEngines;  // leaked: it is used at exit
    return *engines;
}

}  // namespace

void wait_for_detached_engines() {
    DetachedEngines& engines = detached_engines();
    std::unique_lock lock(engines.mutex);
    engines.ended.wait(lock, [&] { return engines.running == 0; });
}

extern "C" HINTERNET WinHttpOpen(LPCWSTR agent, DWORD, LPCWSTR, LPCWSTR, DWORD) {
    static const bool initialised = [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
        // Registered after OpenSSL's own handlers, so it runs before them.
        std::atexit(wait_for_detached_engines);
        return true;
    }();
    if (!initialised) {
        fail(ERROR_WINHTTP_INTERNAL_ERROR);
        return nullptr;
    }
    auto s = std::make_shared<Session>();
    s->agent = agent != nullptr ? yat::platform::from_wide(agent) : std::string{};
    s->multi = curl_multi_init();
    if (s->multi == nullptr) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Where requests with a body go over HTTP/1.1 beside multiplexed HTTP/2 ones to
    // the same host, libcurl 7 takes a host whose connections multiplex as a whole:
    // it hands an HTTP/1.1 connection still busy with one request to another, whose
    // request then becomes the first one's body on the wire (a PUT stores the text
    // of a GET), or whose answer the first one reads (two GETs swap bodies). Such a
    // session gives each connection one request at a time.
    if (!h2_keeps_early_answers()) curl_multi_setopt(s->multi, CURLMOPT_PIPELINING, long{CURLPIPE_NOTHING});
    const HINTERNET id = add_handle(s);
    s->thread = std::thread([s]() mutable {
        s->run();
        const bool detached = s->detached;  // set on this thread, before run returned
        s.reset();                          // the session's teardown, on this thread
        if (detached) {
            DetachedEngines& engines = detached_engines();
            std::lock_guard lock(engines.mutex);
            --engines.running;
            engines.ended.notify_all();
        }
    });
    s->engine_id = s->thread.get_id();
    return id;
}

extern "C" HINTERNET WinHttpConnect(HINTERNET session, LPCWSTR server, INTERNET_PORT port, DWORD) {
    auto s = find_as<Session>(session, Kind::session);
    if (!s) {
        fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (server == nullptr || *server == 0) {
        fail(ERROR_WINHTTP_INVALID_URL);
        return nullptr;
    }
    auto c = std::make_shared<Connection>();
    c->session = s;
    c->host = yat::platform::from_wide(server);
    c->port = port;
    return add_handle(c);
}

extern "C" BOOL WinHttpCloseHandle(HINTERNET handle) {
    auto h = remove_handle(handle);
    if (!h) return fail(ERROR_INVALID_HANDLE);
    if (h->kind == Kind::session) {
        auto s = std::static_pointer_cast<Session>(h);
        {
            std::lock_guard lock(s->queue_mutex);
            s->stopping = true;
        }
        curl_multi_wakeup(s->multi);
        if (on_engine(*s)) {
            // Released from its own callback: it ends once the callback returns.
            {
                std::lock_guard lock(detached_engines().mutex);
                ++detached_engines().running;
            }
            s->detached = true;
            s->thread.detach();
        } else
            s->thread.join();
        return 1;
    }
    auto s = h->session;
    s->post([h, s] {
        if (h->kind == Kind::socket) {
            const auto& r = std::static_pointer_cast<Socket>(h)->request;
            ws_shut(*r);
            r->ws->receive.reset();
            r->ws->writes.clear();
        }
        if (h->kind == Kind::request) {
            auto r = std::static_pointer_cast<Request>(h);
            r->closed = true;
            // An upgraded request's connection is its socket's now.
            if (r->ws && !r->ws->upgraded) ws_shut(*r);
            stop_transfer(*s, *r);
            r->pending_read.reset();
            r->writes.clear();
        }
        s->notify(h, WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING);
    });
    return 1;
}

extern "C" WINHTTP_STATUS_CALLBACK WinHttpSetStatusCallback(HINTERNET handle, WINHTTP_STATUS_CALLBACK callback,
                                                            DWORD, DWORD_PTR) {
    auto s = find_as<Session>(handle, Kind::session);
    if (!s) {
        fail(ERROR_INVALID_HANDLE);
        return WINHTTP_INVALID_STATUS_CALLBACK;
    }
    return s->callback.exchange(callback);
}


}  // namespace yat::platform::winhttp
