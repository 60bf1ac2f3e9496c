// What the WebDAV client's tests share: running a request task to its end on the
// test's loop, and the scripted HTTPS server (scripted_server.py) as a child
// process that answers from a script and reports the requests it received.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "yat/core/task/executor.hpp"
#include "yat/core/task/task.hpp"
#include "yat/part_http/headers.hpp"
#include "yat/reactive/testing/manual_loop.hpp"
#include "yat/sync/remote_store.hpp"
#include "yat/testing/temp_dir.hpp"
#include "yat/webdav/dav_error.hpp"

namespace yat::webdav::testing {

// Spawns `task` on the UI executor and runs the loop until it returned. A task
// that never returns fails at the hang bound, naming the caller's line.
template <class T>
T run_to_end(yat::reactive::testing::ManualLoop& loop, yat::core::Task<T> task,
             std::source_location caller = std::source_location::current()) {
    std::optional<T> out;
    yat::core::spawn_local([](yat::core::Task<T> t, std::optional<T>* o) -> yat::core::Task<> {
        o->emplace(co_await std::move(t));
    }(std::move(task), &out));
    loop.run_until([&] { return out.has_value(); }, caller);
    return std::move(*out);
}

// "ok", or the error's debug text.
template <class T>
std::string error_of(const std::expected<T, DavError>& r) {
    return r ? "ok" : r.error().debug();
}

// A byte sink into a string; with `full` set every write fails as a full disk.
class StringSink final : public yat::sync::ByteSink {
public:
    std::expected<void, std::error_code> write(std::span<const std::uint8_t> chunk) override {
        if (full) return std::unexpected(std::make_error_code(std::errc::no_space_on_device));
        data.append(chunk.begin(), chunk.end());
        return {};
    }
    std::string data;
    bool full = false;
};

struct Answer {
    std::uint16_t status = 200;
    yat::http::HeaderList headers;
    std::string body;
    bool close = false;  // no Content-Length: the body ends with the connection
};

struct WireRequest {
    std::string line;  // "PUT /dav/a HTTP/1.1"
    yat::http::HeaderList headers;
    std::string body;
    std::optional<std::string> header(std::string_view name) const;
    // The values of these headers, in the order they were sent (absent ones skipped).
    std::vector<std::string> ordered(std::initializer_list<std::string_view> names) const;
};

class ScriptedServer {
public:
    // The certificates go to `folder`, shared by every server of a test.
    explicit ScriptedServer(const std::string& folder);
    ~ScriptedServer();  // closes the command pipe; the server ends and is waited for
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string url(std::string_view path) const;
    void script(const std::vector<Answer>& answers);
    // The requests received since the last call.
    std::vector<WireRequest> requests();
    // Answers what the script does not as an in-memory WebDAV store below
    // "/dav/", with these faults (a JSON object; see scripted_server.py).
    void dav(const std::string& faults = "{}");
    // The documents the DAV store holds, by path below "/dav/".
    std::map<std::string, std::string> files();

private:
    std::string command(const std::string& line);
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
    std::uint16_t port_ = 0;
};

}  // namespace yat::webdav::testing
