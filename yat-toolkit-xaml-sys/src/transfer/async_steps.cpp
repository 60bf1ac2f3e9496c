// Stream writes and reads for the shim's drag and drop.
#include "transfer/async_steps.hpp"

#include <exception>

#include "transfer/transfer_package.hpp"

namespace yat_transfer {

// The store starts here, before anyone waits. The writer travels in the result so that it lives
// until the operation has finished.
WrittenStream written_stream(std::span<const std::uint8_t> bytes) {
    streams::InMemoryRandomAccessStream stream;
    streams::DataWriter writer(stream);
    writer.WriteBytes(bytes);
    auto stored = writer.StoreAsync();
    return WrittenStream{stream, writer, {stored}};
}

streams::InMemoryRandomAccessStream WrittenStream::await_resume() const {
    (void)stored.await_resume();
    // Without detaching, the writer would close the stream when it is destroyed. The write left
    // the position at the end, hence the seek.
    writer.DetachStream();
    stream.Seek(0);
    return stream;
}

struct StreamRead::Reading {
    streams::DataReader reader{nullptr};
    std::uint64_t wanted = 0;
    std::uint64_t loaded = 0;
    std::exception_ptr failure;
    std::coroutine_handle<> waiting;

    // Asks for the rest; resumes the reader of the stream once all of it, or
    // the end, is there.
    void load_more(const std::shared_ptr<Reading>& self) {
        try {
            auto load = reader.LoadAsync(static_cast<std::uint32_t>(wanted - loaded));
            load.Completed([self](const wf::IAsyncOperation<std::uint32_t>& done, wf::AsyncStatus) {
                try {
                    const std::uint32_t got = done.GetResults();
                    self->loaded += got;
                    // A short load asks again: with 100 wanted and 60 loaded, the next request is
                    // for 40. The nested call then takes over the duty to resume, so this one
                    // returns without doing so.
                    if (got != 0 && self->loaded < self->wanted) return self->load_more(self);
                } catch (...) {
                    self->failure = std::current_exception();
                }
                // The handle is cleared before it is resumed, so one wait is resumed once.
                std::exchange(self->waiting, nullptr).resume();
            });
        } catch (...) {
            failure = std::current_exception();
            std::exchange(waiting, nullptr).resume();
        }
    }
};

StreamRead::StreamRead(const streams::InMemoryRandomAccessStream& stream) : reading_(std::make_shared<Reading>()) {
    const std::uint64_t size = stream.Size();
    // Checked before anything is loaded; the limit also keeps the 32-bit cast in load_more from
    // cutting the count.
    if (size > max_data_bytes) throw std::runtime_error("transfer too large");
    reading_->reader = streams::DataReader(stream);
    reading_->wanted = size;
}

void StreamRead::await_suspend(std::coroutine_handle<> waiting) {
    reading_->waiting = waiting;
    // An empty stream needs no load and yields an empty vector.
    if (reading_->wanted == 0) return std::exchange(reading_->waiting, nullptr).resume();
    reading_->load_more(reading_);
}

std::vector<std::uint8_t> StreamRead::await_resume() {
    if (reading_->failure) std::rethrow_exception(reading_->failure);
    // Sized by what arrived, which is less than wanted when the stream ended early.
    std::vector<std::uint8_t> bytes(reading_->reader.UnconsumedBufferLength());
    reading_->reader.ReadBytes(bytes);
    return bytes;
}

}  // namespace yat_transfer
