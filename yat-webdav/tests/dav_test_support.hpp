// What the WebDAV client's tests share: running a request task to its end on the
// test's loop, and the scripted HTTPS server (scripted_server.hpp).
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
#include "yat/part_http_testing/scripted_server.hpp"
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

using Answer = yat::http::testing::ScriptedAnswer;
using yat::http::testing::ScriptedServer;
using WireRequest = yat::http::testing::ScriptedRequest;

}  // namespace yat::webdav::testing
