// The single intake of incoming URLs: launcher shortcuts, the command line, a
// second instance and automation all post here.
//
// `post_open_url` may be called from any thread: it queues the URL process-wide
// and asks the UI thread (through `MAIN_POSTER`, when installed) to drain the
// queue. The drain offers each URL to the thread's URL handlers in registration
// order; one that no handler takes becomes the pending deep link (its text after
// the scheme, in yat/spec/pending_link.hpp), replacing an earlier one.
#pragma once

#include <string>

#include "yat/core/state/url_group.hpp"

namespace yat::core {

// Ignores the empty text.
void post_open_url(std::string url);
// UI thread: delivers every queued URL.
void drain_open_urls();

void add_url_handler(UrlHandler handler);

}  // namespace yat::core
