// The element-id listings and the memory steps.
#include <string>
#include <vector>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/script/executor/step_executor.hpp"
#include "yat/script/server/memory_usage.hpp"
#include "yat/script_protocol/ids/element_ids.hpp"

namespace yat::script {

namespace sp = yat::script_protocol;

sp::Response catalogue_reply(const std::expected<std::span<const core::ElementIdEntry>, std::string>& catalogue) {
    // A registry that failed to build fails the same way on every request: no
    // retry can mend it.
    if (!catalogue) return sp::Response::failure(catalogue.error(), false);
    sp::Response reply = sp::Response::success();
    reply.data = sp::declarations_value(*catalogue);
    return reply;
}

}  // namespace yat::script

namespace yat::script::executor {

sp::Response id_catalog() { return catalogue_reply(core::element_id_catalog()); }

sp::Response id_mounted() {
    // The host keeps the names sorted and distinct, static names only; a name
    // stays listed after its node has gone (and menu and toolbar ids are in it).
    std::vector<std::string> names = core::with_tree([](core::TreeHost& tree) { return tree.element_id_names(); });
    json::Array listed;
    listed.reserve(names.size());
    for (std::string& name : names) listed.emplace_back(std::move(name));
    sp::Response reply = sp::Response::success();
    reply.data = json::Value(std::move(listed));
    return reply;
}

sp::Response memory_usage(const sp::steps::MemoryUsage& step) { return handle_memory_usage(step.fail_if_above); }

sp::Response memory_watch() {
    // The server answers this step on its own thread; only a run without a
    // connection (the conformance runner's) reaches the executor with it.
    return final_failure("memory_watch requires a transport connection");
}

}  // namespace yat::script::executor
