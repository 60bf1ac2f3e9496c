#include "yat/testing/test_servers.hpp"

#include <cstdlib>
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
    if (folder == nullptr || *folder == '\0') return std::nullopt;
    const std::string path = std::string(folder) + "/" + std::string(fixture) + "/env";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("no server values in " + path + ": did its fixture start?");
    std::map<std::string, std::string, std::less<>> values;
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) values.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    return ServerEnv(std::move(values));
}

}  // namespace yat::testing
