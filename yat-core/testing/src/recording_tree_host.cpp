#include "yat/core/testing/recording_tree_host.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace yat::core::testing {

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
    for (const auto& call : calls_)
        if (next != expected.end() && call.op == *next) ++next;
    if (next == expected.end()) return true;
    std::string wanted;
    for (TreeOp op : expected) wanted += fmt::format("{}{}", wanted.empty() ? "" : ", ", tree_op_name(op));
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
            auto hook = before_[i].run;
            hook();
        }
}

NodeId RecordingTreeHost::fresh_id() {
    if (!scripted_ids_.empty()) {
        NodeId id = scripted_ids_.front();
        scripted_ids_.pop_front();
        return id;
    }
    return NodeId{1, next_index_++};
}

}  // namespace yat::core::testing
