// Stream loads and file look-ups that complete later, as device reads do: the
// drag-and-drop data a drop reads, and the files a drag offers.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "model/node.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/transfer.hpp"

namespace xaml {

namespace streams = Windows::Storage::Streams;
using namespace impl;

// Reads streams and looks up files through operations that complete from the thread's dispatcher
// queue and not inside the call. LoadAsync moves bytes from the stream into the reader's buffer,
// and ReadBytes then hands them out from there, so a caller must await a load before reading. A
// limit on each load can be set for tests, so that one load brings fewer bytes than asked.
YAT_XAML_CLASS_RECORD(streams::DataReader, IInspectable, "DataReader")

namespace {

constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002);

struct ReaderData {
    streams::InMemoryRandomAccessStream stream{nullptr};
    std::vector<std::uint8_t> loaded;
    // Index in `loaded` of the next byte to hand out. It never passes loaded.size(), so the
    // unsigned subtractions below cannot wrap.
    std::size_t consumed = 0;
};

// Zero means no limit. Being thread-local, it affects only loads that complete on the thread that
// set it.
thread_local std::uint32_t load_limit = 0;

// Runs `completion` from the thread's dispatcher queue, making the queue when the thread has none.
void complete_later(std::function<void()> completion) {
    namespace dispatching = Microsoft::UI::Dispatching;
    dispatching::DispatcherQueue queue = dispatching::DispatcherQueue::GetForCurrentThread();
    if (!queue) queue = dispatching::DispatcherQueueController::CreateOnCurrentThread().DispatcherQueue();
    // A refused completion would never run and its operation would stay pending forever, so the
    // caller gets an exception instead.
    if (!queue.TryEnqueue(std::move(completion))) throw hresult_error(E_FAIL);
}

}  // namespace

namespace Windows::Storage::Streams {

DataReader::DataReader(const InMemoryRandomAccessStream& stream) : IInspectable(take_node, make_node(class_info())) {
    if (!stream) throw hresult_error(E_POINTER);
    state_of<ReaderData>(*node_).stream = stream;
}

Foundation::IAsyncOperation<std::uint32_t> DataReader::LoadAsync(std::uint32_t count) const {
    take_fault("DataReader.LoadAsync");
    auto [operation, completer] = Foundation::IAsyncOperation<std::uint32_t>::make();
    // Held by the queued function, so the reader survives until the load has run even if the
    // caller lets go of it.
    NodePtr reader = node();
    complete_later([reader, count, completer = std::move(completer)]() mutable {
        auto& r = state_of<ReaderData>(*reader);
        // Read when the queue gets here and not at the call, so two loads requested in a row take
        // consecutive parts of the stream.
        std::vector<std::uint8_t> rest = r.stream.remaining();
        std::size_t take = std::min<std::size_t>(count, rest.size());
        // With 100 bytes asked for, 40 left and a limit of 16, this load takes 16.
        if (load_limit != 0) take = std::min<std::size_t>(take, load_limit);
        r.loaded.insert(r.loaded.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(take));
        // Moves past the bytes just taken, or the next load would deliver them again.
        r.stream.Seek(r.stream.Position() + take);
        completer.complete(static_cast<std::uint32_t>(take));
    });
    return operation;
}

std::uint32_t DataReader::UnconsumedBufferLength() const {
    auto& r = state_of<ReaderData>(self(*this));
    return static_cast<std::uint32_t>(r.loaded.size() - r.consumed);
}

void DataReader::ReadBytes(std::span<std::uint8_t> into) const {
    auto& r = state_of<ReaderData>(self(*this));
    // All or nothing: with 10 bytes loaded and 4 consumed, asking for 7 throws and consumes none.
    if (into.size() > r.loaded.size() - r.consumed) throw hresult_error(E_BOUNDS);
    // An empty span may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!into.empty()) std::memcpy(into.data(), r.loaded.data() + r.consumed, into.size());
    r.consumed += into.size();
}

}  // namespace Windows::Storage::Streams

namespace Windows::Storage {

Foundation::IAsyncOperation<StorageFile> StorageFile::GetFileFromPathAsync(const hstring& path) {
    take_fault("StorageFile.GetFileFromPathAsync");
    auto [operation, completer] = Foundation::IAsyncOperation<StorageFile>::make();
    std::error_code error;
    // The look-up happens now and only its answer is delivered later. With the error_code overload
    // a file system error gives false and does not throw, so it ends as not found, as a folder's
    // path does.
    const bool found = std::filesystem::is_regular_file(std::filesystem::path(path.str()), error);
    complete_later([path, found, completer = std::move(completer)]() mutable {
        if (found)
            completer.complete(StorageFile(path));
        else
            completer.fail(kFileNotFound);
    });
    return operation;
}

}  // namespace Windows::Storage

}  // namespace xaml

namespace yat::platform::xaml::testing {
void set_stream_load_limit(std::uint32_t bytes) { ::xaml::load_limit = bytes; }

::xaml::Windows::Storage::Streams::InMemoryRandomAccessStream stream_holding(std::span<const std::uint8_t> bytes) {
    ::xaml::Windows::Storage::Streams::InMemoryRandomAccessStream stream;
    ::xaml::Windows::Storage::Streams::DataWriter writer(stream);
    writer.WriteBytes(bytes);
    (void)writer.StoreAsync();
    // Detached before the writer goes out of scope, so that the stream is left to the caller; the
    // rewind then lets reading start at the first byte.
    writer.DetachStream();
    stream.Seek(0);
    return stream;
}
}  // namespace yat::platform::xaml::testing
