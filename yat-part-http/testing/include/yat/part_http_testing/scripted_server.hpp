// The scripted HTTPS server (tests/servers/scripted_server.py) as a child process
// that answers from a script and reports the requests it received; shared by the
// suites of every client that talks HTTPS.
//
// The one trap: the server's CA must be in `SSL_CERT_FILE` before the client
// whose transport trusts it is built, and the process-wide client is built once.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/part_http/headers.hpp"

namespace yat::http::testing {

struct ScriptedAnswer {
    std::uint16_t status = 200;
    yat::http::HeaderList headers;
    std::string body;  // any bytes
    bool close = false;  // no Content-Length: the body ends with the connection
    bool held = false;   // sent only once `release` is called (the request is recorded at once)
};

struct ScriptedRequest {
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
    void script(const std::vector<ScriptedAnswer>& answers);
    // Lets every held answer scripted so far go out, also one whose request has
    // not arrived yet.
    void release();
    // The requests received since the last call.
    std::vector<ScriptedRequest> requests();
    // Answers what the script does not as an in-memory WebDAV store below
    // "/dav/", with these faults (a JSON object; see tests/servers/scripted_server.py).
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

}  // namespace yat::http::testing
