// Probes into the core's module state for the tests of the libraries that drive
// the core. The state is private to its modules; these read or set what such a
// test checks and no function of the core offers. (The core's own tests reach
// its state through yat-core/tests/core_state.hpp.) UI thread of the test only.
#pragma once

#include <cstddef>
#include <vector>

#include "yat/core/toolbar/toolbar.hpp"
#include "yat/spec/toolbar.hpp"

namespace yat::core::testing {

// Raises one shield (or lowers every shield), then tells the shield's readers.
void set_shield_raised(bool raised);

// A registered toolbar source as the toolbar module holds it.
struct ToolbarSourceProbe {
    ToolbarHost host;
    std::vector<spec::ToolbarItem> items;
};
// The registered sources, in registration order.
std::vector<ToolbarSourceProbe> toolbar_sources();
// The number of registered toolbar item handlers.
std::size_t toolbar_handler_count();

}  // namespace yat::core::testing
