// URL and document hand-over to the application.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "yat/base/guarded.hpp"

namespace yat::core {

// Offered each incoming URL in registration order until one answers true.
using UrlHandler = std::shared_ptr<const std::function<bool(const std::string&)>>;
using DocumentsHandler = std::shared_ptr<const std::function<void(const std::vector<std::string>&)>>;

struct UrlGroup {
    Guarded<std::vector<UrlHandler>> url_handlers;
    Guarded<DocumentsHandler> documents_handler;
};

}  // namespace yat::core
