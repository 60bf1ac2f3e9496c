// The incoming-URL module's state in the core record: the URL handlers.
#pragma once

#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/urls/open_urls.hpp"

namespace yat::core {

struct UrlGroup {
    Guarded<std::vector<UrlHandler>> url_handlers;
};

UrlGroup& url_group();

}  // namespace yat::core
