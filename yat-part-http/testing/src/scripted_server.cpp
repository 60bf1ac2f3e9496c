/*
 * Starts the scripted server as a child process and drives it over two pipes, one line out and one
 * line back. The constructor ties the pipes to the child's standard input and output and reads the
 * port from its first line; later calls go through `command`. Replies carry no id and are matched
 * to commands by order alone, so one thread at a time may use a server. Bodies and stored files
 * travel as hex inside JSON.
 */
#include "yat/part_http_testing/scripted_server.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

extern char** environ;

namespace yat::http::testing {

namespace {
std::string from_hex(const std::string& hex) {
    std::string out;
    // Two digits make one byte: "4a6f" gives "Jo". A single digit left at the end is ignored.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}
std::string to_hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        // `char` may be signed; without the cast a byte such as 0xe9 would give a negative index.
        // With it the digits are 14 and 9, "e9".
        out.push_back(digits[static_cast<unsigned char>(c) >> 4]);
        out.push_back(digits[static_cast<unsigned char>(c) & 15]);
    }
    return out;
}

}  // namespace

std::optional<std::string> ScriptedRequest::header(std::string_view name) const {
    const auto value = yat::http::find_header(headers, name);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

std::vector<std::string> ScriptedRequest::ordered(std::initializer_list<std::string_view> names) const {
    std::vector<std::string> out;
    // The headers form the outer loop, so the result follows the request and not `names`; a header
    // sent twice appears twice, spelled as in `names`.
    for (const auto& [name, value] : headers)
        for (std::string_view wanted : names)
            if (yat::http::header_name_equals(name, wanted)) out.push_back(std::string(wanted) + ": " + value);
    return out;
}

ScriptedServer::ScriptedServer(const std::string& folder) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not keep the writing end of its own input, or it would never see that input
    // end.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string script = YAT_SCRIPTED_SERVER;
    // Debian's interpreter when there is one: a version manager's shim on the
    // PATH costs a second per start.
    std::string python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    std::string dir = folder;
    char* argv[] = {python.data(), script.data(), dir.data(), nullptr};
    const int spawned = ::posix_spawnp(&pid_, python.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // With the child's ends closed here, a read from `from_` meets the end of the file when the
    // child exits, rather than blocking.
    to_ = ::fdopen(in[1], "w");
    from_ = ::fdopen(out[0], "r");
    if (spawned != 0) throw std::runtime_error("python3 could not be started");
    // An empty command only reads, so this waits for the greeting: "port 8443" gives 8443. A child
    // that exits at once gives an empty line and the exception below.
    const std::string first = command("");
    if (first.rfind("port ", 0) != 0) throw std::runtime_error("the scripted server did not start: " + first);
    port_ = static_cast<std::uint16_t>(std::stoi(first.substr(5)));
}

ScriptedServer::~ScriptedServer() {
    // Must come before the wait, as the closed pipe is what tells the server to end.
    if (to_) std::fclose(to_);
    if (from_) std::fclose(from_);
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

std::string ScriptedServer::url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// Sends one line (none for an empty one) and reads the one-line reply.
std::string ScriptedServer::command(const std::string& line) {
    if (!line.empty()) {
        std::fputs((line + "\n").c_str(), to_);
        // Without the flush the line could stay in the stdio buffer while the read below waits for
        // its reply.
        std::fflush(to_);
    }
    std::string reply;
    char buffer[65536];
    // One round reads at most 65535 bytes, so longer replies are joined until the newline. At the
    // end of the file the loop stops with what it has, perhaps nothing.
    while (std::fgets(buffer, sizeof buffer, from_)) {
        reply += buffer;
        if (!reply.empty() && reply.back() == '\n') break;
    }
    if (!reply.empty() && reply.back() == '\n') reply.pop_back();
    return reply;
}

void ScriptedServer::script(const std::vector<ScriptedAnswer>& answers) {
    nlohmann::json list = nlohmann::json::array();
    for (const ScriptedAnswer& a : answers) {
        nlohmann::json headers = nlohmann::json::array();
        // Pairs in an array, not an object, keep the order and repeated names.
        for (const auto& [name, value] : a.headers) headers.push_back({name, value});
        // Hex digits, so that a body may hold any bytes.
        list.push_back({{"status", a.status}, {"headers", headers}, {"body_hex", to_hex(a.body)}, {"close", a.close},
                        {"held", a.held}});
    }
    // `dump` without an indent writes a single line and escapes newlines in strings, as the line
    // protocol needs.
    const std::string reply = command(nlohmann::json{{"op", "script"}, {"answers", list}}.dump());
    if (reply != "ok") throw std::runtime_error("the scripted server refused a script: " + reply);
}

void ScriptedServer::release() {
    const std::string reply = command(R"({"op": "release"})");
    if (reply != "ok") throw std::runtime_error("the scripted server refused to release: " + reply);
}

void ScriptedServer::dav(const std::string& faults) {
    // `faults` is pasted in unchanged, so it must be valid JSON without a line break.
    const std::string reply = command(R"({"op": "dav", "faults": )" + faults + "}");
    if (reply != "ok") throw std::runtime_error("the scripted server refused DAV mode: " + reply);
}


std::map<std::string, std::string> ScriptedServer::files() {
    const auto object = nlohmann::json::parse(command(R"({"op": "files"})"));
    std::map<std::string, std::string> out;
    for (const auto& [path, hex] : object.items()) out.emplace(path, from_hex(hex.get<std::string>()));
    return out;
}

std::vector<ScriptedRequest> ScriptedServer::requests() {
    const auto list = nlohmann::json::parse(command(R"({"op": "requests"})"));
    std::vector<ScriptedRequest> out;
    for (const auto& r : list) {
        ScriptedRequest w;
        w.line = r["line"].get<std::string>();
        // Appended in the order received, which `ordered` relies on.
        for (const auto& h : r["headers"]) w.headers.emplace_back(h[0].get<std::string>(), h[1].get<std::string>());
        w.body = from_hex(r["body"].get<std::string>());
        out.push_back(std::move(w));
    }
    return out;
}

}  // namespace yat::http::testing
