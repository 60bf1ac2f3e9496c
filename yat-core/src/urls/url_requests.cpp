// Which launch requests are URLs, and handing those to the URL intake.
#include "yat/core/urls/open_urls.hpp"

#include <algorithm>

namespace yat::core {

namespace {

bool is_scheme_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

}  // namespace

bool looks_like_url(std::string_view request) {
    const std::size_t colon = request.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    if (!std::all_of(request.begin(), request.begin() + colon, is_scheme_char)) return false;
    // An absolute path never gets here: '/' is no scheme character.
    return !request.starts_with("file:");
}

void take_url_requests(std::vector<std::string>& requests) {
    std::vector<std::string> files;
    for (std::string& request : requests) {
        if (request.empty()) continue;
        if (looks_like_url(request))
            post_open_url(std::move(request));
        else
            files.push_back(std::move(request));
    }
    requests = std::move(files);
}

}  // namespace yat::core
