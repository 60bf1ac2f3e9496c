/*
 * Lets tests read what the shared fixture servers tell about themselves and what an Apache has
 * logged. fixture_server turns a fixture's env file into a ServerEnv, whose ACCESS_LOG value leads
 * apache_requests to the log. That function rereads the whole log until enough lines match, then
 * orders them by the time each request came in.
 */
#include "yat/testing/test_servers.hpp"
#include "yat/testing/hang_guard.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fmt/core.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace yat::testing {

const std::string& ServerEnv::at(std::string_view name) const {
    const auto found = values_.find(name);
    if (found == values_.end()) throw std::runtime_error("the test server gave no " + std::string(name));
    return found->second;
}

std::optional<ServerEnv> fixture_server(std::string_view fixture) {
    const char* folder = std::getenv("YAT_TEST_SERVERS");
    // An empty variable counts as unset.
    if (folder == nullptr || *folder == '\0') return std::nullopt;
    const std::string path = std::string(folder) + "/" + std::string(fixture) + "/env";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("no server values in " + path + ": did its fixture start?");
    std::map<std::string, std::string, std::less<>> values;
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        // Only the first "=" splits, so values may contain it; of two lines with the same name the
        // first one stays.
        if (equals != std::string::npos) values.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    return ServerEnv(std::move(values));
}

namespace {

// `start host "METHOD target PROTOCOL" status ...` as "METHOD target status".
std::optional<std::string> logged_request(const std::string& line) {
    const auto open = line.find('"');
    const auto close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) return std::nullopt;
    const std::string request = line.substr(open + 1, close - open - 1);
    // The last space cuts off the protocol: from `170 ::1 "GET /a HTTP/1.1" 200 5` comes "GET /a
    // 200".
    const auto protocol = request.rfind(' ');
    const auto status_start = line.find_first_not_of(' ', close + 1);
    if (protocol == std::string::npos || status_start == std::string::npos) return std::nullopt;
    // With nothing after the status this is npos, and the count below then reaches to the end of
    // the line.
    const auto status_end = line.find(' ', status_start);
    return request.substr(0, protocol) + " " + line.substr(status_start, status_end - status_start);
}

}  // namespace

std::vector<std::string> apache_requests(const std::string& access_log, std::string_view needle,
                                         std::size_t at_least) {
    // Apache makes its log as it starts: none there is a wrong path, which no wait mends.
    if (!std::filesystem::exists(access_log)) throw std::runtime_error("no Apache access log at " + access_log);
    // (microseconds the request came in at, its line)
    std::vector<std::pair<std::uint64_t, std::string>> found;
    wait_until(fmt::format("{} request(s) for \"{}\" in {}", at_least, needle, access_log), [&] {
        // Each check reads the log from its start, so the matches of the check before must go or
        // they would count twice.
        found.clear();
        std::ifstream in(access_log);
        for (std::string line; std::getline(in, line);)
            if (auto request = logged_request(line); request && request->find(needle) != std::string::npos)
                found.emplace_back(std::strtoull(line.c_str(), nullptr, 10), std::move(*request));
        // With `at_least` at 0 the first check succeeds and nothing is waited for.
        return found.size() >= at_least;
    });
    // Sorted by the start time at the head of each line; being stable, it keeps requests with
    // equal times in log order.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> requests;
    for (auto& [start, request] : found) requests.push_back(std::move(request));
    return requests;
}

std::string own_name(std::string_view base) {
    // One counter for all bases, atomic so that threads get different numbers: in process 812,
    // "repo" gives "repo-812-1" and a next call with "user" gives "user-812-2".
    static std::atomic<unsigned> calls{0};
    return fmt::format("{}-{}-{}", base, ::getpid(), ++calls);
}

std::string apache_access_log(const ServerEnv& server) { return server.at("ACCESS_LOG"); }

}  // namespace yat::testing
