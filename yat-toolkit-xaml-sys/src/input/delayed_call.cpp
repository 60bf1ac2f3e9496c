// Delayed jobs over the loop's thread timers (common/delayed_call.hpp).
#include "common/delayed_call.hpp"

#include "host/contained_handler.hpp"
#include "host/message_loop.hpp"

namespace yat::xaml {

namespace {

// Runs the job once and frees it, which ends the timer's ownership.
void run_job(void* data) {
    auto* job = static_cast<std::function<void()>*>(data);
    run_contained([&] { (*job)(); });
    delete job;
}

// Frees a job that will not run.
void drop_job(void* data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

// The timer carries a plain pointer, so the job moves to the heap; exactly one of the two
// callbacks must free it.
void run_after_delay(std::uint32_t delay_ms, std::function<void()> job) {
    arm_delayed_call(delay_ms, &run_job, new std::function<void()>(std::move(job)), &drop_job);
}

}  // namespace yat::xaml
