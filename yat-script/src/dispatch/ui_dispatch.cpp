/*
 * Runs a script step on the UI thread for a caller on another thread and repeats it until it
 * succeeds, fails for good or its window ends. dispatch_answer draws one sequence number and calls
 * attempt in a loop. attempt posts a copy of the step and blocks on a future, which
 * run_posted_step fulfils on the UI thread with the result of run_step. An installed seams table
 * can replace both the execution and the presence test. Repeated attempts share the sequence
 * number of their dispatch.
 */
#include "yat/script/dispatch/ui_dispatch.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "yat/base/env.hpp"
#include "yat/base/float_text.hpp"
#include "yat/core/appearance/motion.hpp"
#include "yat/core/element_id/element_id.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/posters.hpp"
#include "dispatch/owed_replies.hpp"
#include "dispatch/seams.hpp"
#include "yat/script/executor/step_executor.hpp"
#include "yat/script_protocol/ids/element_ids.hpp"

namespace yat::script {

namespace sp = yat::script_protocol;
using Clock = std::chrono::steady_clock;

namespace {

std::atomic<std::uint32_t> dispatch_sequence{1};

// Longer waits than this are clamped: they would overflow the clock's arithmetic and
// no client waits that long anyway.
constexpr double longest_wait_secs = 7.0 * 24 * 3600;

// The table may be installed with this entry left empty, so both are tested before falling back to
// the built-in executor.
sp::Response execute(sp::Step step, std::uint32_t sequence) {
    const AutomationSeams* table = installed_seams();
    if (table != nullptr && table->execute_step) return table->execute_step(std::move(step), sequence);
    return execute_step(std::move(step), sequence);
}

bool element_present(std::string_view id) {
    const AutomationSeams* table = installed_seams();
    if (table != nullptr && table->element_present) return table->element_present(id);
    return element_mounted(id);
}

// A step's own timeout_secs wins when it is above 0, so 0 or -1 gives the fallback, and 1e9 is cut
// to 604800 seconds. The fallback is returned as it is.
double step_window_secs(const sp::Step& step, double fallback) {
    return std::visit(
        [fallback]<class S>(const S& alternative) {
            if constexpr (std::is_same_v<S, sp::steps::WaitFor> || std::is_same_v<S, sp::steps::WebEval> ||
                          std::is_same_v<S, sp::steps::AssertText> || std::is_same_v<S, sp::steps::Screenshot> ||
                          std::is_same_v<S, sp::steps::RunTests>) {
                // A NaN window is not above 0, so it falls back too.
                if (alternative.timeout_secs && *alternative.timeout_secs > 0)
                    return std::min(*alternative.timeout_secs, longest_wait_secs);
            }
            return fallback;
        },
        step);
}

bool skips_evidence_when_missing(const sp::Step& step) {
    if (const auto* tap = std::get_if<sp::steps::Tap>(&step)) return tap->if_present;
    if (const auto* select = std::get_if<sp::steps::Select>(&step)) return select->if_present;
    if (const auto* menu = std::get_if<sp::steps::ContextMenu>(&step)) return menu->if_present;
    return false;
}

// Owned by the posted closure. If that closure is destroyed before the promise is fulfilled, the
// waiting future becomes ready with a future_error. The abandoned flag is shared because either
// thread may finish with it first.
struct PostedStep {
    std::promise<UiAnswer> reply;
    sp::Step step;
    std::shared_ptr<std::atomic<bool>> abandoned;
    std::uint32_t sequence = 0;
};

// The reply is counted in before it is handed over: from then on the UI thread may
// run on to the process's end, which waits for the server to write it.
void run_posted_step(PostedStep& posted) {
    if (posted.abandoned->load()) return;  // the promise breaks unanswered: nobody waits for it
    sp::Response response = core::tree_installed() ? run_step(std::move(posted.step), posted.sequence)
                                                   : sp::Response::failure("the app is still starting", true);
    posted.reply.set_value(UiAnswer{std::move(response), OwedReply::count_in()});
}

// The cast to whole nanoseconds needs a value that fits the type: the longest wait, 604800 s, is
// about 6.05e14 ns, far below the 64-bit limit of about 9.2e18.
std::chrono::nanoseconds seconds(double value) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(value));
}

sp::Response stalled(double wait_secs) {
    sp::Response reply = sp::Response::failure(
        fmt::format("main thread did not respond within {}s — raise YAT_SCRIPT_MAIN_TIMEOUT_SECS if this "
                    "machine is just slow",
                    shortest_text(wait_secs)),
        false);
    // The reply is not retryable, so the loop in dispatch_answer ends here instead of queueing
    // further copies behind a UI thread that does not answer.
    reply.main_thread_stalled = true;
    return reply;
}

UiAnswer attempt(const sp::Step& step, std::uint32_t sequence, double wait_secs) {
    if (!reactive::main_poster_installed())
        return {sp::Response::failure("the app is still starting (its UI thread is not running yet)", true), {}};
    auto posted = std::make_unique<PostedStep>();
    posted->step = step;  // a fresh copy per attempt: the UI thread owns it
    posted->abandoned = std::make_shared<std::atomic<bool>>(false);
    posted->sequence = sequence;
    std::future<UiAnswer> reply = posted->reply.get_future();
    // Copied before posted is moved into the closure; afterwards this function has no other way to
    // reach the flag. The future is taken early for the same reason.
    const auto abandoned = posted->abandoned;
    reactive::post_to_main([posted = std::move(posted)] { run_posted_step(*posted); });
    if (reply.wait_for(seconds(wait_secs)) == std::future_status::ready) {
        try {
            return reply.get();
        } catch (const std::future_error&) {
            // Dropped unrun by the UI thread: it will never answer, so say so now.
        }
    }
    // This stops only a copy that has not started. One already running goes on to its end, and its
    // late reply is counted out when the promise's shared state is destroyed.
    abandoned->store(true);
    return {stalled(wait_secs), {}};
}

}  // namespace

// Returns the value before the increment, so the first dispatch gets 1.
std::uint32_t next_dispatch_sequence() noexcept { return dispatch_sequence.fetch_add(1); }

double main_thread_timeout_secs(double fallback) {
    const std::optional<std::string> text = env_utf8("YAT_SCRIPT_MAIN_TIMEOUT_SECS");
    if (!text) return fallback;
    std::string_view digits = *text;
    // from_chars accepts no leading plus sign, so it is removed first: "+2.5" gives 2.5. The whole
    // text must be a number, hence "30s" gives the fallback, as do "0", "inf" and "nan".
    if (digits.starts_with('+')) digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return fallback;
    if (!std::isfinite(value) || value <= 0) return fallback;
    return std::min(value, longest_wait_secs);
}

sp::Response dispatch_to_ui_thread(const sp::Step& step, const AutomationTimings& timings) {
    // The rest of the answer is destroyed on return, which counts the reply out before the caller
    // has it. Callers that need the process's end to wait use dispatch_answer.
    return dispatch_answer(step, timings).response;
}

UiAnswer dispatch_answer(const sp::Step& step, const AutomationTimings& timings) {
    const std::uint32_t sequence = next_dispatch_sequence();
    const double window = step_window_secs(step, timings.step_window_secs);
    const auto give_up = Clock::now() + seconds(window);
    // The wait for one attempt is separate from the window for retries. With a window of 5 s and a
    // main timeout of 30 s, one attempt may block for 30 s, but no retry follows a failure that
    // arrives after 5 s.
    const double wait =
        std::min(std::max(window, main_thread_timeout_secs(timings.main_timeout_secs)), longest_wait_secs);
    for (;;) {
        UiAnswer answer = attempt(step, sequence, wait);
        const sp::Response& reply = answer.response;
        if (reply.ok || !reply.retryable) return answer;
        // Tested after the attempt, so a step runs at least once and the caller gets the last real
        // failure. The pause below is not shortened to the time left, so a final attempt may start
        // just after the window ends.
        if (Clock::now() > give_up) return answer;
        answer.owed.settle();  // never written: nothing for the process's end to wait for
        std::this_thread::sleep_for(reply.fast_retry ? timings.fast_retry_pause : timings.retry_pause);
    }
}

sp::Response run_step(sp::Step step, std::uint32_t sequence) {
    // The evidence class and the ids are read here because the step is moved into execute below.
    // Only the first id is used for evidence.
    const std::optional<sp::EvidenceClass> evidence = sp::evidence_class(step);
    std::vector<std::string> ids = sp::step_element_ids(step);
    std::optional<std::string> id;
    if (!ids.empty()) id = std::move(ids.front());
    // Asked before the step runs, since the step itself may add or remove the element.
    const bool evidence_allowed = !(skips_evidence_when_missing(step) && id && !element_present(*id));

    sp::Response reply = execute(std::move(step), sequence);
    if (evidence_allowed && reply.ok && evidence && id) {
        // A catalogue that failed to build or an undeclared id leaves the executor's evidence.
        if (const auto catalogue = core::element_id_catalog()) {
            // The family is the id of the catalogue entry that matched, not the id the step named,
            // and it replaces evidence the executor has set.
            if (const auto entry = sp::check_element_id(*catalogue, *id))
                reply.id_evidence = {sp::IdEvidence{.family = (*entry)->id, .evidence_class = *evidence}};
        }
    }
    reply.fast_animations = core::motion_reduced();
    return reply;
}

}  // namespace yat::script
