// Waiting for the platform's asynchronous operations inside the shim's drag
// and drop, as its code would on the real toolkit: a coroutine started from an
// event handler runs to its first wait and goes on, on the UI thread, when the
// operation completes.
//
// `Detached` is such a coroutine: nobody awaits it, its frame goes at its end,
// and it must catch what it throws itself (anything left is swallowed: a
// failure must never reach the control whose event started it).
// The trap: after each wait the element may be gone; check the transfer state.
#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "yat/platform/xaml/transfer.hpp"

namespace yat_transfer {

namespace wf = ::xaml::Windows::Foundation;
namespace streams = ::xaml::Windows::Storage::Streams;

struct Detached {
    struct promise_type {
        Detached get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept {}
    };
};

// `co_await completion_of(operation)` answers its result or throws its failure.
template <class T>
struct Completion {
    wf::IAsyncOperation<T> operation;
    bool await_ready() const { return operation.Status() != wf::AsyncStatus::Started; }
    void await_suspend(std::coroutine_handle<> waiting) const {
        operation.Completed([waiting](const auto&, wf::AsyncStatus) { waiting.resume(); });
    }
    T await_resume() const { return operation.GetResults(); }
};
template <class T>
Completion<T> completion_of(wf::IAsyncOperation<T> operation) {
    return {std::move(operation)};
}

// `co_await written_stream(bytes)`: a new in-memory stream holding a copy of
// the bytes, at position 0, once the write is stored.
struct WrittenStream {
    streams::InMemoryRandomAccessStream stream;
    streams::DataWriter writer;
    Completion<std::uint32_t> stored;
    bool await_ready() const { return stored.await_ready(); }
    void await_suspend(std::coroutine_handle<> waiting) const { stored.await_suspend(waiting); }
    streams::InMemoryRandomAccessStream await_resume() const;
};
WrittenStream written_stream(std::span<const std::uint8_t> bytes);

// `co_await read_stream(stream)`: the stream's bytes from its position, read
// until there are as many as its size or a load brings nothing more (a load
// may bring less than asked). Above 64 MiB: "transfer too large".
class StreamRead {
public:
    explicit StreamRead(const streams::InMemoryRandomAccessStream& stream);
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting);
    std::vector<std::uint8_t> await_resume();

private:
    struct Reading;
    std::shared_ptr<Reading> reading_;
};
inline StreamRead read_stream(const streams::InMemoryRandomAccessStream& stream) { return StreamRead(stream); }

}  // namespace yat_transfer
