// The open-document queue and its delivery to the application's handler.
#include <deque>
#include <mutex>
#include <optional>

#include "documents/documents_group.hpp"
#include "yat/base/log.hpp"
#include "yat/core/documents/documents.hpp"
#include "yat/core/urls/open_urls.hpp"
#include "yat/reactive/posters.hpp"

namespace yat::core {

namespace {

using Batch = std::vector<std::string>;

struct DocumentQueue {
    std::mutex mutex;
    std::deque<Batch> batches;
};

DocumentQueue& document_queue() {
    static DocumentQueue* instance = new DocumentQueue;  // posted to from any thread while the process exits
    return *instance;
}

void queue_batch(Batch batch) {
    DocumentQueue& queue = document_queue();
    bool dropped = false;
    {
        std::lock_guard lock(queue.mutex);
        // Nothing may register a handler, and every hand-over would then grow the
        // queue for good.
        if (queue.batches.size() >= kOpenDocumentsQueueLimit) {
            queue.batches.pop_front();
            dropped = true;
        }
        queue.batches.push_back(std::move(batch));
    }
    if (dropped) YAT_LOG(warn, "yat_core::documents", "open-documents queue full; dropped the oldest request");
}

std::optional<Batch> take_batch() {
    DocumentQueue& queue = document_queue();
    std::lock_guard lock(queue.mutex);
    if (queue.batches.empty()) return std::nullopt;
    Batch batch = std::move(queue.batches.front());
    queue.batches.pop_front();
    return batch;
}

void post_delivery() {
    if (reactive::main_poster_installed()) reactive::post_to_main([] { deliver_open_documents(); });
}

}  // namespace

void post_open_requests(std::vector<std::string> requests) {
    take_url_requests(requests);
    if (requests.empty()) return;
    queue_batch(std::move(requests));
    post_delivery();
}

void deliver_open_documents() {
    for (;;) {
        // A copy, so the slot is free while the handler runs (it may set another).
        const DocumentsHandler handler = *documents_group().documents_handler.read();
        if (!handler) return;
        std::optional<Batch> batch = take_batch();
        if (!batch) return;
        (*handler)(*batch);
    }
}

void set_open_documents_handler(DocumentsHandler handler) {
    const bool set = handler != nullptr;
    *documents_group().documents_handler.write() = std::move(handler);
    if (set) post_delivery();
}

}  // namespace yat::core
