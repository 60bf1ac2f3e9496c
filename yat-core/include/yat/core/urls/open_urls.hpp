// The single intake of incoming URLs: launcher shortcuts, the command line, a
// second instance, `YAT_OPEN_URL` and automation all post here.
//
// `post_open_url` may be called from any thread: it queues the URL process-wide
// and asks the UI thread (through `MAIN_POSTER`, when installed) to drain the
// queue. URLs posted before the poster exists wait for the first drain. The drain
// offers each URL to the thread's URL handlers in registration order; one that no
// handler takes becomes the pending deep link (its text after the scheme, in
// yat/spec/pending_link.hpp), replacing an earlier one.
//
// The queue's lock is held only to append or to take one URL, never while a
// handler runs: handlers may post URLs and register handlers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace yat::core {

// Offered each incoming URL in registration order until one answers true.
using UrlHandler = std::shared_ptr<const std::function<bool(const std::string&)>>;

// Any thread. Ignores the empty text.
void post_open_url(std::string url);
// UI thread: delivers every queued URL. A handler's failure propagates; the URLs
// still queued wait for the next drain.
void drain_open_urls();

// UI thread: appends a handler, offered URLs after those registered earlier.
void add_url_handler(UrlHandler handler);

// Whether a launch request is a URL rather than a file: at least two characters
// before its first ':', all of them ASCII letters, digits, '+', '-' or '.' (so a
// drive letter such as C: is never a scheme); "file:" URLs and absolute paths are
// files.
bool looks_like_url(std::string_view request);
// Any thread. Posts every request that looks like a URL, drops empty ones and
// keeps the rest (the files) in their order.
void take_url_requests(std::vector<std::string>& requests);

}  // namespace yat::core
