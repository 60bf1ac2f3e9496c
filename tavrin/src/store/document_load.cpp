// The documents' load at the start: the rows read as they are, then decoded
// in the order of their ids, on a few threads for a large file.
#include "tavrin/store/planner_store.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <utility>

#include "tavrin/store/document_rows.hpp"
#include "yat/base/parts_in_turn.hpp"
#include "yat/base/try.hpp"
#include "yat/persistence/sql_value.hpp"

namespace tavrin {

using yat::persistence::Row;
using yat::persistence::SqlValue;

namespace {

// Past this many documents a start decodes on a few threads: decoding is most of
// the start on a large file, and each document's is its own.
constexpr std::size_t documents_per_thread = 4096;
constexpr std::size_t most_decoding_threads = 4;
constexpr std::size_t documents_per_run = 512;

struct StoredDocument {
    std::string_view id;    // in the load's `TextStore`
    std::string_view json;  // likewise
};

// The rows' texts, copied out of the driver's pages into a few large blocks: a
// text of its own per row cost a heap block each on the reading thread, freed on
// the decoding one, and the load reads every text once.
class TextStore {
public:
    std::string_view keep(std::string_view text) {
        if (free_ < text.size()) {
            const std::size_t size = std::max(text.size(), block_size);
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
            next_ = blocks_.back().get();
            free_ = size;
        }
        char* at = next_;
        std::copy(text.begin(), text.end(), at);
        next_ += text.size();
        free_ -= text.size();
        return {at, text.size()};
    }

private:
    static constexpr std::size_t block_size = 1 << 20;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    std::size_t free_ = 0;
};

// The rows' places in the order of their ids. Sorted by the ids' first sixteen
// bytes read as two big-endian numbers, which order as the bytes do, and by the
// whole ids only where those are equal: random ids almost never share them, and a
// comparison of two numbers costs less than one of two texts.
std::vector<std::size_t> id_order(const std::vector<StoredDocument>& rows) {
    struct Place {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        std::size_t row = 0;
    };
    auto big_endian = [](std::string_view bytes) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < 8; ++i)
            value = value << 8 | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
        return value;
    };
    std::vector<Place> places;
    places.reserve(rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::string_view id = rows[row].id;
        places.push_back({big_endian(id), big_endian(id.size() > 8 ? id.substr(8) : std::string_view()), row});
    }
    std::ranges::sort(places, [&rows](const Place& a, const Place& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        return rows[a.row].id < rows[b.row].id;
    });
    std::vector<std::size_t> order;
    order.reserve(places.size());
    for (const Place& place : places) order.push_back(place.row);
    return order;
}

// Grows this thread's heap by about `bytes` at once. A thread's first allocations
// come from a heap of its own that the C library grows a page at a time, a system
// call each, and a decoding thread allocates tens of megabytes: blocks taken and
// given back leave the heap its size, and the decoding allocates in it without a
// call. The blocks are kept below the size the library maps on its own.
void widen_thread_heap(std::size_t bytes) {
    constexpr std::size_t block = 64 * 1024;
    std::vector<void*> blocks;
    blocks.reserve(bytes / block + 1);
    for (std::size_t taken = 0; taken < bytes; taken += block)
        if (void* got = std::malloc(block)) blocks.push_back(got);
    for (void* got : blocks) std::free(got);
}

// Decodes every row's text, in runs of the order given that a few threads take
// in turn. Each run's documents go into a map of its own, made on the thread that
// decodes them: the load joins the runs by moving their nodes, so a document is
// made where it stays and lies in memory beside its neighbours in id order. None
// when a text does not hold its row's document. An exception of another thread is
// raised here.
std::optional<std::vector<Documents>> decode_rows(const std::vector<StoredDocument>& rows,
                                                  const std::vector<std::size_t>& order) {
    // Counted against the machine's threads rather than the cores the process may
    // use: a decoding thread waits in the kernel at times (its heap grows, a fresh
    // page is mapped), and a thread more than the cores keeps them busy meanwhile.
    const std::size_t hardware = std::max<std::size_t>(1, std::thread::hardware_concurrency());
    const std::size_t threads = std::clamp<std::size_t>(rows.size() / documents_per_thread, 1,
                                                        std::min(hardware, most_decoding_threads));
    // A document takes about four times its text in memory once decoded.
    std::size_t text_bytes = 0;
    for (const StoredDocument& row : rows) text_bytes += row.json.size();
    const std::size_t heap_per_thread = text_bytes * 4 / threads;
    std::vector<Documents> runs((order.size() + documents_per_run - 1) / documents_per_run);
    std::atomic<bool> invalid{false};
    auto decode_run = [&](std::size_t run) {
        const std::size_t last = std::min(order.size(), (run + 1) * documents_per_run);
        for (std::size_t i = run * documents_per_run; i < last; ++i) {
            const StoredDocument& row = rows[order[i]];
            std::optional<Document> document = decode_document(row.id, row.json);
            if (!document) {
                invalid.store(true, std::memory_order_relaxed);
                return false;
            }
            runs[run].emplace_hint(runs[run].end(), row.id, *std::move(document));
        }
        return true;
    };
    yat::run_parts_in_turn(runs.size(), threads, decode_run, [&] { widen_thread_heap(heap_per_thread); });
    if (invalid.load(std::memory_order_relaxed)) return std::nullopt;
    return runs;
}

}  // namespace

StoreResult<Documents> load_documents(Database& database) {
    YAT_TRY_VOID(database.flush());
    constexpr std::string_view read = "SELECT id,json FROM planner_document";
    TextStore texts;
    std::vector<StoredDocument> rows;
    bool other_than_text = false;
    {
        auto driver = database.driver_mut();
        YAT_TRY_VOID(driver->query_texts(read, {}, [&](std::span<const std::optional<std::string_view>> values) {
            if (other_than_text) return;
            if (values.size() < 2 || !values[0] || !values[1]) {
                other_than_text = true;
                return;
            }
            rows.push_back({texts.keep(*values[0]), texts.keep(*values[1])});
        }));
        // The rows read again as values for the failure's words: a file this broken
        // is rare, and its error names the value it found.
        if (other_than_text) {
            std::optional<yat::persistence::StoreError> failed;
            YAT_TRY_VOID(driver->query(read, {}, [&](const Row& row) {
                if (failed) return;
                const std::span<const SqlValue> values = row.values();
                const std::string* id = values.size() > 0 ? values[0].as_text() : nullptr;
                const std::string* json = values.size() > 1 ? values[1].as_text() : nullptr;
                if (!id || !json) failed = yat::persistence::value_into_text(id ? row.get(1) : row.get(0)).error();
            }));
            if (failed) return std::unexpected(std::move(*failed));
            return std::unexpected(planner_error("planner.invalid_document"));
        }
    }
    // Decoded in the order of the ids: the map is walked in that order by every
    // pass at the start, and each document goes in at the map's end rather than
    // searched for.
    std::optional<std::vector<Documents>> runs = decode_rows(rows, id_order(rows));
    if (!runs) return std::unexpected(planner_error("planner.invalid_document"));
    Documents out;
    for (Documents& run : *runs)
        while (!run.empty()) out.insert(out.end(), run.extract(run.begin()));
    return out;
}

}  // namespace tavrin
