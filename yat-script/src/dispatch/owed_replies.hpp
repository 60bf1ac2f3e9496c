// Replies the UI thread has given that the server has not yet written.
//
// A step can end the application (close_window, a menu's Exit): its reply is made
// on the UI thread, which then runs on to the end of the process while the server
// thread is only being woken to write it. So the UI thread counts the reply in
// before it hands it over, the server counts it out once the line is written (or
// the reply is dropped), and the process's end waits for the count to reach zero.
//
// The count is process-wide and leaked: the server thread is detached and may
// still write after the statics were destroyed.
#pragma once

#include <chrono>

#include "yat/script/server/automation_timings.hpp"
#include "yat/script_protocol/reply/response.hpp"
#include "yat/script_protocol/step/step.hpp"

namespace yat::script {

// One reply counted in, until it is destroyed or settled; moves carry it.
class OwedReply {
public:
    OwedReply() = default;  // owes nothing
    static OwedReply count_in();
    OwedReply(OwedReply&& other) noexcept;
    OwedReply& operator=(OwedReply&& other) noexcept;
    ~OwedReply() { settle(); }

    // Counts it out now (nothing when it owes nothing).
    void settle() noexcept;

private:
    bool owed_ = false;
};

// A reply of the UI thread as the server receives it.
struct UiAnswer {
    script_protocol::Response response;
    OwedReply owed;
};

// Server thread: `dispatch_to_ui_thread` with the final reply still counted in, for
// the server to settle once its line is written.
UiAnswer dispatch_answer(const script_protocol::Step& step, const AutomationTimings& timings);

// Waits until no reply is owed or `limit` has passed; false on the time-out.
bool await_owed_replies(std::chrono::milliseconds limit);

// From then on the process's end waits, for up to `limit`, for the replies owed;
// once per process (later calls change nothing).
void await_owed_replies_at_exit(std::chrono::milliseconds limit);

}  // namespace yat::script
