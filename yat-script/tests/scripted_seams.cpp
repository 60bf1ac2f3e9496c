#include "scripted_seams.hpp"

#include "executor_fixture.hpp"
#include "yat/script/dispatch/ui_dispatch.hpp"
#include "yat/script/executor/step_executor.hpp"

namespace yat::script::testing {

namespace sp = yat::script_protocol;

std::function<sp::Response(sp::Step, std::uint32_t)> scripted_executor;
std::function<bool(std::string_view)> scripted_presence;
std::atomic<int> executed{0};

void install_scripted_seams() {
    static const bool installed = [] {
        declare_test_element_ids();
        return install_automation_seams(AutomationSeams{
            .execute_step =
                [](sp::Step step, std::uint32_t sequence) {
                    ++executed;
                    return scripted_executor ? scripted_executor(std::move(step), sequence)
                                             : execute_step(std::move(step), sequence);
                },
            .element_present = [](std::string_view id) { return !scripted_presence || scripted_presence(id); }});
    }();
    (void)installed;
}

}  // namespace yat::script::testing
