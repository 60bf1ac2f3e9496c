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
#include <vector>

#include "yat/core/tree/tree_host.hpp"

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
#include "yat/core/tree/tree_host_ops.def"
#undef YAT_TREE_OP
    };

    explicit RecordingTreeHost(std::unique_ptr<TreeHost> inner = nullptr);
    ~RecordingTreeHost() override;

    Answers answers;
    NodeId main_root_id{1, 1};

    // Runs at the start of every call of `op`, after it was logged.
    void before(TreeOp op, std::function<void()> hook) { before_.push_back({op, std::move(hook)}); }
    // Ids `create_node` hands out before it counts fresh ones.
    void script_ids(std::vector<NodeId> ids) { scripted_ids_.insert(scripted_ids_.end(), ids.begin(), ids.end()); }

    // The wrapped host (none without one), for answers that pass a call on.
    TreeHost* inner() const noexcept { return inner_.get(); }
    const std::vector<Call>& calls() const noexcept { return calls_; }
    std::vector<TreeOp> ops() const;
    std::size_t count(TreeOp op) const;
    void clear_calls() { calls_.clear(); }
    // Adds a test failure, with the log, unless `expected` occur in this order
    // (other calls may come between them).
    bool expect_sequence(std::initializer_list<TreeOp> expected,
                         std::source_location where = std::source_location::current()) const;
    std::string log_text() const;

    // The operations, defined out of line from the same table: the files that only
    // use the host compile none of them.
#define YAT_TREE_OP(index, group, result, name, params, default_) result name(YAT_TREE_PARAMS(params)) override;
#include "yat/core/tree/tree_host_ops.def"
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
    R empty_answer(TreeOp op);

    std::unique_ptr<TreeHost> inner_;
    std::vector<Call> calls_;
    std::vector<Hook> before_;
    std::deque<NodeId> scripted_ids_;
    std::uint32_t next_index_ = 2;  // 1 is the main root
};

}  // namespace yat::core::testing
