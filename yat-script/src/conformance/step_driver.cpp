#include "yat/script/conformance/step_driver.hpp"

#include <algorithm>
#include <limits>

#include "conformance/elapsed.hpp"
#include "yat/base/convert.hpp"
#include "yat/core/task/ui_sleep.hpp"
#include "yat/script/dispatch/ui_dispatch.hpp"
#include "yat/web/codecs.hpp"

namespace yat::script {

namespace conformance {
namespace {

namespace sp = yat::script_protocol;
namespace ts = test_steps;

constexpr std::uint32_t retry_window_ms = 5000;

const std::string* unread_owner(const TestStep& step) {
    if (const auto* s = std::get_if<ts::AssertNative>(&step)) return &s->id;
    if (const auto* s = std::get_if<ts::AssertFrame>(&step)) return &s->id;
    if (const auto* s = std::get_if<ts::AssertDisplayed>(&step)) return &s->id;
    if (const auto* s = std::get_if<ts::SamplePixel>(&step)) return &s->id;
    return nullptr;
}

void record_success(StepDriver::Lists& lists, const TestStep& step, const sp::Response& reply) {
    if (const auto* shot = std::get_if<ts::Screenshot>(&step)) {
        if (reply.png_base64)
            lists.shots.write()->push_back({shot->name, web::base64_decode_lenient(*reply.png_base64)});
        return;
    }
    const std::string* id = unread_owner(step);
    if (!id || !reply.data) return;
    const auto* data = std::get_if<json::Object>(&reply.data->data);
    if (!data) return;
    const auto found = data->find("unread");
    if (found == data->end()) return;
    const auto* names = std::get_if<json::Array>(&found->second.data);
    if (!names) return;
    auto unread = lists.unread.write();
    for (const json::Value& name : *names)
        if (const auto* text = std::get_if<std::string>(&name.data)) unread->push_back(*id + " " + *text);
}

// One test step through the executor, with its own step number for every attempt.
core::Task<TestOutcome> run_test_step(std::shared_ptr<StepDriver::Lists> lists, TestStep step) {
    auto converted = to_step(step);
    if (!converted) co_return std::unexpected(std::move(converted.error()));
    const Instant start = monotonic_now();
    std::uint32_t waited_ms = 0;
    const std::uint32_t number = next_dispatch_sequence();
    for (;;) {
        const sp::Response reply = run_step(*converted, number);
        if (reply.ok) {
            record_success(*lists, step, reply);
            co_return TestOutcome();
        }
        const std::uint64_t elapsed_ms = millis_since(start);
        const bool in_window = elapsed_ms <= std::numeric_limits<std::uint32_t>::max() &&
                               std::max<std::uint64_t>(elapsed_ms, waited_ms) < retry_window_ms;
        if (!reply.retryable || !in_window)
            co_return std::unexpected(display_text(step) + ": " + reply.error.value_or("failed"));
        const std::uint32_t pause_ms = reply.fast_retry ? 16 : 100;
        co_await core::ui_sleep(pause_ms);
        waited_ms += pause_ms;
    }
}

// The native read-back of a value assertion that passed; none for other steps.
std::optional<TestStep> native_read_back(const TestStep& step) {
    if (const auto* s = std::get_if<ts::AssertText>(&step)) return ts::AssertNative{.id = s->id, .text = s->text};
    if (const auto* s = std::get_if<ts::AssertNumber>(&step)) return ts::AssertNative{.id = s->id, .number = s->value};
    if (const auto* s = std::get_if<ts::AssertFlag>(&step)) return ts::AssertNative{.id = s->id, .checked = s->value};
    return std::nullopt;
}

core::Task<TestOutcome> perform_step(std::shared_ptr<StepDriver::Lists> lists, TestStep step) {
    // A pause is the test's own wait: nothing is sent to the executor.
    if (const auto* pause = std::get_if<ts::Pause>(&step)) {
        co_await core::ui_sleep(saturating_cast<std::uint32_t>(pause->secs * 1000.0));
        co_return TestOutcome();
    }
    // Tasks are named before they are awaited: g++ 12 mishandles temporaries in a
    // co_await expression.
    core::Task<TestOutcome> converted = run_test_step(lists, step);
    if (TestOutcome done = co_await converted; !done) co_return done;
    std::optional<TestStep> read_back = native_read_back(step);
    if (!read_back) co_return TestOutcome();
    core::Task<TestOutcome> native = run_test_step(lists, std::move(*read_back));
    co_return co_await native;
}

}  // namespace
}  // namespace conformance

core::Task<TestOutcome> StepDriver::perform(TestStep step) const {
    return conformance::perform_step(lists_, std::move(step));
}

}  // namespace yat::script
