#include "yat/script/conformance/conformance_runner.hpp"

#include <utility>

#include "conformance/test_run.hpp"
#include "yat/core/conformance/capture.hpp"
#include "yat/core/task/executor.hpp"

namespace yat::script {

namespace sp = yat::script_protocol;
using namespace conformance;

namespace {

bool pattern_matches(std::string_view pattern, std::string_view name) {
    std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) return pattern == name;
    if (!name.starts_with(pattern.substr(0, star))) return false;
    std::string_view rest = name.substr(star);
    while (star != std::string_view::npos) {
        const std::size_t next = pattern.find('*', star + 1);
        const std::string_view piece = pattern.substr(star + 1, next == std::string_view::npos ? next : next - star - 1);
        star = next;
        if (piece.empty()) continue;  // consecutive stars, or a star at the end
        // The last piece of a pattern without a final star must end the name,
        // within what earlier pieces left over.
        if (star == std::string_view::npos) return rest.ends_with(piece);
        const std::size_t found = rest.find(piece);
        if (found == std::string_view::npos) return false;
        rest.remove_prefix(found + piece.size());
    }
    return true;
}

}  // namespace

bool matches_filter(const std::vector<std::string>& filter, std::string_view name) {
    if (filter.empty()) return true;
    for (const std::string& pattern : filter)
        if (pattern_matches(pattern, name)) return true;
    return false;
}

sp::Response handle_run_tests(const RunTestsArguments& arguments, core::ConformanceTestTable table) {
    if (std::optional<std::string> duplicate = core::check_conformance_test_names(table))
        return sp::Response::failure(*duplicate, false);
    const sp::Response running = sp::Response::failure("tests running", true);

    SharedRun held = *run_slot().read();
    if (held) {
        if (!held->read()->done) return running;
        *run_slot().write() = nullptr;
        TestRun finished = std::exchange(*held->write(), TestRun{});
        sp::Response report = sp::Response::success();
        report.data = report_value(finished.tests, finished.shots, finished.caps);
        return report;
    }

    auto run = std::make_shared<Guarded<TestRun>>();
    run->write()->caps = capability_map();
    *run_slot().write() = run;
    core::set_conformance_capture(true);
    // Polled once at once: a run that never waits is finished before this reply.
    // With the executor shut down the task is dropped and the run never ends.
    (void)core::spawn_local(run_conformance_tests(arguments, table, std::move(run)));
    return running;
}

sp::Response handle_tests(core::ConformanceTestTable table) {
    if (std::optional<std::string> duplicate = core::check_conformance_test_names(table))
        return sp::Response::failure(*duplicate, false);
    sp::Response listing = sp::Response::success();
    listing.data = listing_value(listed_script_tests(table));
    return listing;
}

}  // namespace yat::script
