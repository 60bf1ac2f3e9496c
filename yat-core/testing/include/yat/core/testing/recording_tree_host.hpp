// A `TreeHost` for tests: records every call, answers from scripts, and can wrap
// a real host.
//
// Each call is logged (operation and a short text of its arguments), then the
// operation's `before` hooks run (post an event, nest `with_tree`, throw), then it
// is answered by, in this order: the typed answer in `answers`, the inner host,
// the interface's default, or an empty answer. Empty answers are default values,
// except `create_node`, which hands out fresh ids (scripted ones first), and
// `main_root`, which answers `main_root_id`.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <source_location>
#include <string>
#include <type_traits>
#include <vector>

#include "yat/core/testing/describe.hpp"
#include "yat/core/tree_host.hpp"

namespace yat::core::testing {

class RecordingTreeHost : public TreeHost {
public:
    struct Call {
        TreeOp op;
        std::string args;
    };

    // Typed replacements, one per operation, named as the operation.
    struct Answers {
#define YAT_TREE_OP(index, group, result, name, params, default_) \
    std::function<result(YAT_TREE_TYPES(params))> name;
#include "yat/core/tree_host_ops.def"
#undef YAT_TREE_OP
    };

    explicit RecordingTreeHost(std::unique_ptr<TreeHost> inner = nullptr) : inner_(std::move(inner)) {}

    Answers answers;
    NodeId main_root_id{1, 1};

    // Runs at the start of every call of `op`, after it was logged.
    void before(TreeOp op, std::function<void()> hook) { before_.push_back({op, std::move(hook)}); }
    // Ids `create_node` hands out before it counts fresh ones.
    void script_ids(std::vector<NodeId> ids) { scripted_ids_.insert(scripted_ids_.end(), ids.begin(), ids.end()); }

    const std::vector<Call>& calls() const noexcept { return calls_; }
    std::vector<TreeOp> ops() const;
    std::size_t count(TreeOp op) const;
    void clear_calls() { calls_.clear(); }
    // Adds a test failure, with the log, unless `expected` occur in this order
    // (other calls may come between them).
    bool expect_sequence(std::initializer_list<TreeOp> expected,
                         std::source_location where = std::source_location::current()) const;
    std::string log_text() const;

#define YAT_TREE_OP(index, group, result, name, params, default_)               \
    result name(YAT_TREE_PARAMS(params)) override {                             \
        record(TreeOp::name, describe_args(YAT_TREE_NAMES(params)));            \
        run_before(TreeOp::name);                                               \
        if (answers.name) return answers.name(YAT_TREE_ARGS(params));           \
        if (inner_) return inner_->name(YAT_TREE_ARGS(params));                 \
        YAT_RECORDING_FALLBACK(default_, result, name, params)                  \
    }
#define YAT_RECORDING_PICK_pure YAT_RECORDING_EMPTY
#define YAT_RECORDING_PICK_fallback(...) YAT_RECORDING_BASE
#define YAT_RECORDING_EMPTY(result, name, params) return empty_answer<result>(TreeOp::name);
#define YAT_RECORDING_BASE(result, name, params) return TreeHost::name(YAT_TREE_ARGS(params));
#define YAT_RECORDING_FALLBACK(default_, result, name, params) \
    YAT_TREE_CAT(YAT_RECORDING_PICK_, default_)(result, name, params)
#include "yat/core/tree_host_ops.def"
#undef YAT_TREE_OP

private:
    struct Hook {
        TreeOp op;
        std::function<void()> run;
    };

    void record(TreeOp op, std::string args) { calls_.push_back({op, std::move(args)}); }
    void run_before(TreeOp op);
    NodeId fresh_id();

    template <class R>
    R empty_answer(TreeOp op) {
        if constexpr (std::is_same_v<R, NodeId>) {
            if (op == TreeOp::create_node) return fresh_id();
            if (op == TreeOp::main_root) return main_root_id;
            return NodeId{};
        } else if constexpr (!std::is_void_v<R>) {
            return R{};
        }
    }

    std::unique_ptr<TreeHost> inner_;
    std::vector<Call> calls_;
    std::vector<Hook> before_;
    std::deque<NodeId> scripted_ids_;
    std::uint32_t next_index_ = 2;  // 1 is the main root
};

}  // namespace yat::core::testing
