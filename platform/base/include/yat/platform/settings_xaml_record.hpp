// A recorder of the settings sidebar's symbols, the tests' sink in place of the
// XAML shim's (`yat::pieces::set_sidebar_symbols_sink`): one entry per call, in
// order, with the list's handle and a copy of the text up to its NUL.
// Process-wide and locked; tests clear it before they look.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace yat::platform {

using SidebarSymbolsCall = std::pair<void*, std::string>;

// The sink: records the call.
void record_sidebar_symbols(void* list, const char* symbols);
std::vector<SidebarSymbolsCall> sidebar_symbols_calls();
void clear_sidebar_symbols_calls();

}  // namespace yat::platform
