/*
 * Expands the operation table into one forwarding method per tree operation, then implements the
 * log queries that tests check against. A call passes through the log, the hooks and the first
 * source that has an answer. Operations without a default body end in `empty_answer`, which draws
 * new node ids from `fresh_id`.
 */
#include "yat/core/testing/recording_tree_host.hpp"

#include <algorithm>
#include <type_traits>

#include <gtest/gtest.h>

#include "yat/core/testing/describe.hpp"

namespace yat::core::testing {

RecordingTreeHost::RecordingTreeHost(std::unique_ptr<TreeHost> inner) : inner_(std::move(inner)) {}

RecordingTreeHost::~RecordingTreeHost() = default;

template <class R>
R RecordingTreeHost::empty_answer(TreeOp op) {
    // Decided by the result type at compile time; the two operations with special ids are told
    // apart at run time. A void operation falls through both branches and returns nothing.
    if constexpr (std::is_same_v<R, NodeId>) {
        if (op == TreeOp::create_node) return fresh_id();
        if (op == TreeOp::main_root) return main_root_id;
        return NodeId{};
    } else if constexpr (!std::is_void_v<R>) {
        return R{};
    }
}

// The call is logged before its hooks run, so it stays in the log even when a hook throws.
#define YAT_TREE_OP(index, group, result, name, params, default_)          \
    result RecordingTreeHost::name(YAT_TREE_PARAMS(params)) {               \
        record(TreeOp::name, describe_args(YAT_TREE_NAMES(params)));       \
        run_before(TreeOp::name);                                          \
        if (answers.name) return answers.name(YAT_TREE_ARGS(params));      \
        if (inner_) return inner_->name(YAT_TREE_ARGS(params));            \
        YAT_RECORDING_FALLBACK(default_, result, name, params)             \
    }
// The table's default column reads either `pure` or `fallback(...)`. Pasted onto the prefix, the
// first becomes the empty answer, and the second swallows its argument and becomes the call of the
// base class's body.
#define YAT_RECORDING_PICK_pure YAT_RECORDING_EMPTY
#define YAT_RECORDING_PICK_fallback(...) YAT_RECORDING_BASE
#define YAT_RECORDING_EMPTY(result, name, params) return empty_answer<result>(TreeOp::name);
#define YAT_RECORDING_BASE(result, name, params) return TreeHost::name(YAT_TREE_ARGS(params));
#define YAT_RECORDING_FALLBACK(default_, result, name, params) \
    YAT_TREE_CAT(YAT_RECORDING_PICK_, default_)(result, name, params)
#include "yat/core/tree/tree_host_ops.def"
#undef YAT_TREE_OP
#undef YAT_RECORDING_PICK_pure
#undef YAT_RECORDING_PICK_fallback
#undef YAT_RECORDING_EMPTY
#undef YAT_RECORDING_BASE
#undef YAT_RECORDING_FALLBACK

std::vector<TreeOp> RecordingTreeHost::ops() const {
    std::vector<TreeOp> out;
    out.reserve(calls_.size());
    for (const auto& call : calls_) out.push_back(call.op);
    return out;
}

std::size_t RecordingTreeHost::count(TreeOp op) const {
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [op](const Call& call) { return call.op == op; }));
}

bool RecordingTreeHost::expect_sequence(std::initializer_list<TreeOp> expected, std::source_location where) const {
    auto next = expected.begin();
    // One greedy pass: expecting A, B against the calls A, C, A, B matches the first A, skips C
    // and A, and ends at B. An empty expectation passes at once.
    for (const auto& call : calls_)
        if (next != expected.end() && call.op == *next) ++next;
    if (next == expected.end()) return true;
    std::string wanted;
    for (TreeOp op : expected) wanted += fmt::format("{}{}", wanted.empty() ? "" : ", ", tree_op_name(op));
    // Reported at the caller's source position; `next` still points to the first expected call
    // that was not found.
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "expected the calls " << wanted << " in this order; missing from " << tree_op_name(*next)
        << " on. Calls:\n"
        << log_text();
    return false;
}

std::string RecordingTreeHost::log_text() const {
    std::string text;
    for (const auto& call : calls_) text += fmt::format("  {}({})\n", tree_op_name(call.op), call.args);
    return text;
}

void RecordingTreeHost::run_before(TreeOp op) {
    // Hooks may add hooks; index rather than iterate.
    for (std::size_t i = 0; i < before_.size(); ++i)
        if (before_[i].op == op) {
            // Copied because a hook that calls `before` can make the vector reallocate, which
            // would destroy the function while it runs.
            auto hook = before_[i].run;
            hook();
        }
}

// Scripted ids leave the counter alone: after a scripted {5, 1}, the next fresh id is still {1,
// 2}.
NodeId RecordingTreeHost::fresh_id() {
    if (!scripted_ids_.empty()) {
        NodeId id = scripted_ids_.front();
        scripted_ids_.pop_front();
        return id;
    }
    return NodeId{1, next_index_++};
}

}  // namespace yat::core::testing
