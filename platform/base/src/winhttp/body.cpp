// Request and response bodies: what the caller writes, handed to libcurl as it
// asks for it, and what arrives, held for the caller's reads.
#include <algorithm>
#include <cstring>
#include <string>

#include "winhttp/engine.hpp"

namespace yat::platform::winhttp {

// Answers the waiting read with held bytes first, then, once the transfer is done, with its
// failure or with zero bytes for the end. It runs when a read is posted and when data arrives;
// with nothing held and the transfer still going, the read stays pending.
void serve_read(Session& s, const std::shared_ptr<Request>& r) {
    if (!r->pending_read) return;
    const std::size_t available = r->body.size() - r->body_pos;
    if (available > 0) {
        // A read takes what is there and does not wait to be filled: with 100 bytes held and 40
        // asked for, it gets 40 and body_pos becomes 40; the next read of 100 gets the other 60
        // and empties the buffer.
        const std::size_t n = std::min<std::size_t>(available, r->pending_read->length);
        std::memcpy(r->pending_read->buffer, r->body.data() + r->body_pos, n);
        r->body_pos += n;
        if (r->body_pos == r->body.size()) {
            r->body.clear();
            r->body_pos = 0;
        }
        // Copied out first, because the reset destroys the record that holds the pointer.
        void* buffer = r->pending_read->buffer;
        r->pending_read.reset();
        r->deadline.reset();
        s.notify_read(r, buffer, static_cast<DWORD>(n));
        // The flag is cleared before the call because libcurl may run on_body from inside
        // curl_easy_pause, and that may pause again. The call sets both directions at once, so an
        // upload that is paused has to be named again or it would resume too.
        if (r->write_paused && r->in_multi) {
            r->write_paused = false;
            curl_easy_pause(r->easy, r->read_paused ? CURLPAUSE_SEND : CURLPAUSE_CONT);
        }
        return;
    }
    if (!r->done) return;
    if (r->error != 0) {
        report_error(s, r, API_READ_DATA);
    } else {
        void* buffer = r->pending_read->buffer;
        r->pending_read.reset();
        r->deadline.reset();
        s.notify_read(r, buffer, 0);
    }
}

// libcurl's write callback. Returning n accepts the data; after CURL_WRITEFUNC_PAUSE libcurl keeps
// the same data and delivers it again once resumed, so nothing may be appended before pausing.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    const std::size_t n = size * count;
    auto r = self(user);
    if (!r->redirect_to.empty()) {  // a redirect's body: nobody reads it
        r->deadline.reset();
        return n;
    }
    // Tested before appending, so the buffer can pass the limit by part of a chunk: with 65535
    // bytes unread, a chunk of 16384 is still taken and 81919 are held.
    if (r->body.size() - r->body_pos >= body_buffer_limit) {
        r->write_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    r->deadline.reset();
    // What the reader took goes before more comes: a reader that always leaves a
    // remainder would otherwise keep the whole body behind its position.
    r->body.erase(0, r->body_pos);
    r->body_pos = 0;
    r->body.append(data, n);
    // The capacity is counted, not the size, as it is the memory the body really occupies.
    note_held_bytes(r->body.capacity());
    serve_read(*r->session, r);
    return n;
}

// Reports the writes whose payload has been handed to libcurl. They are queued in order with ends
// that never fall, so looking at the front is enough: with ends 100 and 150 and 120 bytes served,
// only the first completes.
void complete_writes(Session& s, const std::shared_ptr<Request>& r) {
    while (!r->writes.empty() && r->writes.front().payload_end <= r->payload_served) {
        const DWORD length = r->writes.front().length;
        r->writes.pop_front();
        s.notify(r, WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE, length);
    }
}

std::size_t on_upload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto r = self(user);
    const std::uint64_t held = r->payload_queued - r->payload_served;
    if (held == 0) {
        // Returning 0 tells libcurl that the body has ended, so that is done only after the
        // caller's last chunk. An empty queue otherwise means the caller has not written yet, and
        // the upload pauses until WinHttpWriteData resumes it.
        if (r->chunked && r->chunks.done()) return 0;
        r->read_paused = true;
        return CURL_READFUNC_PAUSE;
    }
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(held, size * count));
    // The counters run over the whole body, and the offset turns them into a place in the buffer:
    // with 300 bytes dropped and 320 served, the next byte is at index 20.
    const std::size_t from = static_cast<std::size_t>(r->payload_served - r->payload_offset);
    std::memcpy(buffer, r->payload.data() + from, take);
    r->payload_served += take;
    r->deadline.reset();
    // The buffer is emptied only when all of it was taken; moving the offset along with it makes
    // the next payload start at index 0.
    if (r->payload_served == r->payload_queued) {
        r->payload.clear();
        r->payload_offset = r->payload_served;
    }
    complete_writes(*r->session, r);
    return take;
}

// Success here means only that the write was queued; its outcome arrives as a notification, and
// `written` is therefore set to 0.
extern "C" BOOL WinHttpWriteData(HINTERNET request, LPCVOID buffer, DWORD length, DWORD* written) {
    auto r = live_request(request);
    if (!r) return fail(ERROR_INVALID_HANDLE);
    if (buffer == nullptr && length > 0) return fail(ERROR_INVALID_PARAMETER);
    if (written != nullptr) *written = 0;
    // The caller keeps the buffer until WRITE_COMPLETE; it is read on the engine thread.
    r->session->post([r, bytes = static_cast<const std::uint8_t*>(buffer), length] {
        Session& s = *r->session;
        if (r->closed) return;
        if (r->done && r->error == 0 && r->uploading && r->head_complete) {
            s.notify(r, WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE, length);  // answered already: nothing to send
            return;
        }
        if (r->done || !r->uploading) {
            // An earlier failure keeps its code; the state error is for a write that no running
            // upload can take.
            if (r->error == 0) r->error = ERROR_WINHTTP_INCORRECT_HANDLE_STATE;
            stop_transfer(s, *r);
            r->error_reported = false;
            report_error(s, r, API_WRITE_DATA);
            return;
        }
        if (r->chunked) {
            // Decoded into a text of its own, so the part decoded before a framing error never
            // joins the upload.
            std::string payload;
            if (!r->chunks.feed(bytes, length, payload)) {
                // Entered before the transfer fails, so this write is among the outstanding ones
                // at that moment.
                r->writes.push_back({length, r->payload_queued});
                fail_transfer(s, r, ERROR_INVALID_PARAMETER);
                return;
            }
            r->payload += payload;
            r->payload_queued += payload.size();
        } else {
            r->payload.append(reinterpret_cast<const char*>(bytes), length);
            r->payload_queued += length;
        }
        // The end is taken after the payload was added. A chunk "5\r\nhello\r\n" adds 5 bytes of
        // payload, yet its completion reports the 10 the caller wrote.
        r->writes.push_back({length, r->payload_queued});
        complete_writes(s, r);  // a write of framing alone
        // Resumed only once the payload is in place, so on_upload finds something to send; a
        // paused download stays paused.
        if (r->read_paused && r->in_multi) {
            r->read_paused = false;
            curl_easy_pause(r->easy, r->write_paused ? CURLPAUSE_RECV : CURLPAUSE_CONT);
        }
    });
    return 1;
}

extern "C" BOOL WinHttpReadData(HINTERNET request, LPVOID buffer, DWORD length, DWORD* read) {
    auto r = live_request(request);
    if (!r) return fail(ERROR_INVALID_HANDLE);
    if (buffer == nullptr && length > 0) return fail(ERROR_INVALID_PARAMETER);
    if (read != nullptr) *read = 0;
    r->session->post([r, buffer, length] {
        if (r->closed) return;
        // One read waits at a time, and the buffer of the earlier one stays in place.
        if (r->pending_read) return;
        r->pending_read = PendingBuffer{buffer, length};
        serve_read(*r->session, r);
    });
    return 1;
}

}  // namespace yat::platform::winhttp
