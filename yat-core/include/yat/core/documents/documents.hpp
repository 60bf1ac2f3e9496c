// Launch arguments and open requests: what the command line, a second instance's
// hand-over and the launcher entries ask the application to open.
//
// An argument list becomes open requests by one grammar (`scan_launch_arguments`).
// `post_open_requests` sends the URLs among them to the URL intake (open_urls.hpp)
// and queues the rest, the documents, as one batch for the application's
// open-documents handler. The batch queue is process-wide and any thread may post;
// the handler is set and called on the UI thread, which receives the queued
// batches in order once a handler is set. Without a handler at most
// `kOpenDocumentsQueueLimit` batches wait; a further one drops the oldest.
//
// The trap: a second instance runs in its own working directory. Its relative
// names are looked up, and queued, joined to the directory its hand-over carries,
// never to this process's.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yat::core {

// Told the documents to open, in the order they came.
using DocumentsHandler = std::shared_ptr<const std::function<void(const std::vector<std::string>&)>>;

// The scheme of the application's deep links when `YAT_APP_SCHEME` names none.
inline constexpr std::string_view kDefaultUrlScheme = "yat";
inline constexpr std::size_t kOpenDocumentsQueueLimit = 64;

// ---- Command lines ------------------------------------------------------------------

// The open requests of an argument list (no program path), in argument order:
//   "--yat-open-files"                   every later argument, unchanged; the scan ends
//   "--yat-open-url" / "--yat-open-file"  the next argument, if any, unchanged
//   any other argument beginning with "-" ignored
//   any other text containing "://"      a request
//   any other text                        a request when it names an existing entry that
//                                         is not a directory (links followed)
// Without `base_directory` names are this process's own. With one (a sender's),
// relative names are tested and answered joined to it when it is absolute; when it
// is not, a relative name is no document, as nothing places it (URLs and "file:"
// texts stay as they are).
std::vector<std::string> scan_launch_arguments(std::span<const std::string> arguments,
                                               std::optional<std::string_view> base_directory = std::nullopt);
// This process's arguments after the program path; one that is not valid UTF-8 is
// dropped.
std::vector<std::string> command_line_arguments();
// The open requests of this process's command line on the first call in the
// process; an empty list on every later call. Any thread.
std::vector<std::string> launch_documents();

// UI thread: the command line of a second instance (without its program path) and
// the directory it was started in. Posts its open requests and brings the
// frontmost open window (else the main window, while registered) to the front.
void forwarded_launch(std::span<const std::string> arguments, std::string_view working_directory);
// Any thread: what the single-instance listener calls with a hand-over. Runs
// `forwarded_launch` on the UI thread; before the main poster exists the requests
// are posted at once, with no window to raise yet.
void receive_forwarded_launch(std::vector<std::string> arguments, std::string working_directory);

// ---- Open requests ----------------------------------------------------------------

// Any thread: sends the URLs to the URL intake, drops empty entries and queues the
// rest as one batch; the batch's delivery is posted when the main poster exists.
void post_open_requests(std::vector<std::string> requests);
// UI thread: hands queued batches, oldest first, to the handler while one is set.
void deliver_open_documents();
// UI thread: sets (or, with null, clears) the open-documents handler; batches
// already waiting are delivered by a posted `deliver_open_documents`.
void set_open_documents_handler(DocumentsHandler handler);

// The application's deep-link URL for a path: "{scheme}://{path}", the path
// verbatim, the scheme from `YAT_APP_SCHEME` when set, valid and not empty.
std::string app_url(std::string_view path);

}  // namespace yat::core
