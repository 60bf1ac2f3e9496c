/*
 * Reads and sets the private shield and toolbar groups under their guards; what tests get back are
 * copies and counts, not references into guarded state.
 */
#include "yat/core/testing/module_probes.hpp"

#include "status/shield_group.hpp"
#include "toolbar/toolbar_group.hpp"
#include "yat/core/status/status.hpp"

namespace yat::core::testing {

void set_shield_raised(bool raised) {
    {
        auto shields = shield_group().shields.write();
        if (raised)
            shields->push_back(1);
        else
            shields->clear();
    }
    // Runs after the inner block has released the write guard, so a notified reader can read the
    // shields.
    shields_changed().notify();
}

std::vector<ToolbarSourceProbe> toolbar_sources() {
    std::vector<ToolbarSourceProbe> sources;
    for (const auto& [key, source] : *toolbar_group().toolbar_contributions.read())
        sources.push_back({source.host, source.items});
    return sources;
}

std::size_t toolbar_handler_count() { return toolbar_group().toolbar_handlers.read()->size(); }

}  // namespace yat::core::testing
