// The web_eval step: runs a script in a web view's engine and compares its result.
// The engine answers when it likes, so the first attempt only starts the
// evaluation and every attempt after it polls; the dispatcher's retries do the
// waiting.
//
// Evaluations in flight live in a per-thread table keyed by (element id, script),
// so two steps with the same pair share one. Each entry's slot is shared with the
// completion handed to the engine: only the completion writes it, only an attempt
// that has got past `invoke_piece_op` reads it, so an engine that answers inside
// the call never meets a borrowed slot. An answer that comes after its entry went
// is dropped with the slot.

#include <fmt/core.h>

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/base/guarded.hpp"
#include "yat/base/json.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/core/automation/piece_operations.hpp"

namespace yat::script::executor {

namespace {

constexpr std::string_view eval_operation = "yat.webview.eval";
// Pending polls after which an evaluation is given up and started again.
constexpr std::uint32_t max_pending_polls = 25;

using EvalOutcome = std::expected<std::string, std::string>;
using EvalSlot = Guarded<std::optional<EvalOutcome>>;

struct PendingEvaluation {
    std::uint32_t polls = 0;
    std::shared_ptr<EvalSlot> slot;
};

struct PendingEvaluations {
    Guarded<std::map<std::pair<std::string, std::string>, PendingEvaluation>> table;
};
using PendingEvaluationsRecord = ThreadRecord<PendingEvaluations>;

// The string's content when the whole text is one JSON string; else the text.
std::string result_value(const std::string& result) {
    json::Reader reader(result);
    const auto first = reader.next();
    if (!first || *first != json::Token::String) return result;
    std::string content(reader.text());
    const auto end = reader.next();
    return end && *end == json::Token::End ? content : result;
}

sp::Response judge(const sp::steps::WebEval& step, EvalOutcome outcome) {
    const std::string id = debug_quoted(step.id);
    if (!outcome) return retryable(fmt::format("web_eval {}: {}", id, outcome.error()));
    const std::string value = result_value(*outcome);
    if (step.contains && value.find(*step.contains) == std::string::npos)
        return retryable(fmt::format("web_eval {}: result {} does not contain {}", id, debug_quoted(value),
                                     debug_quoted(*step.contains)));
    if (step.text && value != *step.text)
        return retryable(
            fmt::format("web_eval {}: result {}, expected {}", id, debug_quoted(value), debug_quoted(*step.text)));
    return sp::Response::success();
}

}  // namespace

sp::Response web_eval(const sp::steps::WebEval& step) {
    const Outcome<NodeId> node = resolve_element(step.id);
    if (!node) return node.error();
    const std::string id = debug_quoted(step.id);
    const sp::Response awaiting = retryable(fmt::format("web_eval {}: awaiting the engine", id));
    auto key = std::pair{step.id, step.script};
    PendingEvaluations& pending = PendingEvaluationsRecord::get();

    std::optional<EvalOutcome> outcome;
    {
        auto table = pending.table.write();
        if (auto it = table->find(key); it != table->end()) {
            outcome = *it->second.slot->read();
            if (outcome) {
                table->erase(it);
            } else {
                // Given up after its last poll, so the next attempt starts it again.
                if (++it->second.polls > max_pending_polls) table->erase(it);
                return awaiting;
            }
        }
    }
    if (outcome) return judge(step, std::move(*outcome));

    auto slot = std::make_shared<EvalSlot>();
    core::PieceCompletion completion = [slot](EvalOutcome answer) { *slot->write() = std::move(answer); };
    const std::string args[] = {step.script};
    if (!core::invoke_piece_op(*node, eval_operation, args, std::move(completion)))
        return final_failure(
            fmt::format("web_eval {}: not a web view (or no webview piece registered an evaluator)", id));
    // Even an engine that answered during the call is read on the next attempt.
    pending.table.write()->insert_or_assign(std::move(key), PendingEvaluation{0, std::move(slot)});
    return awaiting;
}

}  // namespace yat::script::executor
