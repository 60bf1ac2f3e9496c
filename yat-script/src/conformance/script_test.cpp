#include "yat/script/conformance/script_test.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/core/conformance/capture.hpp"

namespace yat::script {

namespace {

struct ScriptTestRecords {
    Guarded<std::map<const core::ConformanceTestDescription*, std::shared_ptr<const ScriptTest>>> by_description;
};

std::shared_ptr<const ScriptTest> record_of(const core::ConformanceTestDescription* description) {
    auto records = ThreadRecord<ScriptTestRecords>::get().by_description.read();
    const auto found = records->find(description);
    return found == records->end() ? nullptr : found->second;
}

// A description's address is the test's identity in the registry, for the life of
// the process: descriptions are never freed, and kept reachable from here.
const core::ConformanceTestDescription* keep_description(std::string name) {
    struct Kept {
        std::string name;
        core::ConformanceTestDescription description;
    };
    static std::mutex* const lock = new std::mutex;
    static std::deque<Kept>* const kept = new std::deque<Kept>;  // stable addresses
    std::lock_guard guard(*lock);
    Kept& entry = kept->emplace_back(Kept{std::move(name), {}});
    entry.description = core::ConformanceTestDescription{.name = entry.name.c_str(), .build = nullptr};
    return &entry.description;
}

}  // namespace

void register_script_test(std::string name, ScriptTest test) {
    const core::ConformanceTestDescription* description = keep_description(std::move(name));
    ThreadRecord<ScriptTestRecords>::get().by_description.write()->emplace(
        description, std::make_shared<const ScriptTest>(std::move(test)));
    core::register_conformance_test(core::ConformanceTestEntry{description});
}

std::vector<ListedTest> listed_script_tests(core::ConformanceTestTable table) {
    std::vector<core::ConformanceTestEntry> entries(table.begin(), table.end());
    core::merge_conformance_tests(entries);
    // The cases come back in the entries' order, which pairs them with their records.
    std::vector<core::TestCaseState> states = core::conformance_test_states(entries);
    std::vector<ListedTest> listed;
    listed.reserve(states.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        std::shared_ptr<const ScriptTest> test = record_of(entries[i].description);
        const bool has_record = test != nullptr;
        if (!test) test = std::make_shared<const ScriptTest>();
        // The case only carries the record for the test host; nobody writes through it.
        states[i].shared = std::const_pointer_cast<ScriptTest>(test);
        states[i].screenshots = test->setup_shots;
        listed.push_back({std::move(states[i]), std::move(test), has_record});
    }
    std::ranges::stable_sort(listed, {}, [](const ListedTest& t) -> const std::string& { return t.state.name; });
    return listed;
}

}  // namespace yat::script
