// What the settings shim's stand-in was handed: one entry per call, in order, with
// the list's handle and a copy of the text up to its NUL. Process-wide and locked;
// tests clear it before they look.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace yat::platform {

using SidebarSymbolsCall = std::pair<void*, std::string>;

std::vector<SidebarSymbolsCall> sidebar_symbols_calls();
void clear_sidebar_symbols_calls();

}  // namespace yat::platform
