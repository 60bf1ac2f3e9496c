// The command-line grammar of open requests, this process's own command line and
// the application's deep-link URLs.
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "yat/base/env.hpp"
#include "yat/base/utf8.hpp"
#include "yat/core/documents/documents.hpp"
#include "yat/core/urls/open_urls.hpp"

namespace yat::core {

namespace {

std::atomic<bool> launch_documents_taken{false};

// Relative to the base when one is given; URLs and "file:" texts are no names.
std::string resolve(const std::string& argument, std::string_view base) {
    if (base.empty() || argument.empty() || argument.starts_with('/') || argument.starts_with("file:") ||
        looks_like_url(argument))
        return argument;
    std::string joined(base);
    if (!joined.ends_with('/')) joined += '/';
    return joined + argument;
}

// Asks the file system, following links; a directory is no document.
bool names_document(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

std::vector<std::string> scan_launch_arguments(std::span<const std::string> arguments,
                                               std::optional<std::string_view> sender_directory) {
    // A sender's folder that is not absolute cannot place a relative name; testing
    // one against this process's folder would find some other file.
    const std::string_view base_directory =
        sender_directory && sender_directory->starts_with('/') ? *sender_directory : std::string_view();
    const bool relative_placed = !sender_directory || !base_directory.empty();
    std::vector<std::string> requests;
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        const std::string& argument = *it;
        if (argument == "--yat-open-files") {
            for (++it; it != arguments.end(); ++it) requests.push_back(resolve(*it, base_directory));
            break;
        }
        if (argument == "--yat-open-url" || argument == "--yat-open-file") {
            if (std::next(it) == arguments.end()) break;
            ++it;
            requests.push_back(resolve(*it, base_directory));
        } else if (argument.starts_with('-')) {
            continue;
        } else if (argument.find("://") != std::string::npos) {
            requests.push_back(argument);
        } else if (!relative_placed && !argument.starts_with('/')) {
            continue;
        } else if (std::string path = resolve(argument, base_directory); names_document(path)) {
            requests.push_back(std::move(path));
        }
    }
    return requests;
}

std::vector<std::string> command_line_arguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Every argument, the empty one included, ends with a NUL byte.
    std::vector<std::string> arguments;
    bool program_path = true;
    for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
        std::string_view argument(bytes.data() + start, end - start);
        if (std::exchange(program_path, false)) continue;
        if (is_valid_utf8(argument)) arguments.emplace_back(argument);
    }
    return arguments;
}

std::vector<std::string> launch_documents() {
    if (launch_documents_taken.exchange(true)) return {};
    return scan_launch_arguments(command_line_arguments());
}

std::string app_url(std::string_view path) {
    const std::optional<std::string> scheme = env_utf8("YAT_APP_SCHEME");
    return fmt::format("{}://{}", scheme && !scheme->empty() ? std::string_view(*scheme) : kDefaultUrlScheme, path);
}

}  // namespace yat::core
