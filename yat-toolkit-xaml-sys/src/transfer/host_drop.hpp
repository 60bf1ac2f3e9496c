// Drops from other applications through OLE: one drop target on the main
// window that finds the drop target element under the pointer itself.
//
// Registered once per process, by the first drop target set-up that finds the
// main window; it lives as long as the process. Its same-session value is
// always false: an OLE drag never comes from this process's own drag.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "yat/platform/win32/ole.hpp"

namespace yat_transfer {

// Registers the main window's OLE drop target unless done already; without a
// main window yet, a later call does it.
void register_host_drop();

// What an OLE data object offers, as the accept callback's types text.
std::string ole_available_types(IDataObject* data);
// The package of an OLE drop: the custom format as it came, else one built from
// the file list, the Unicode text and the MIME-named formats.
std::vector<std::uint8_t> transfer_package_from_ole(IDataObject* data);

namespace testing {
// Revokes the registration, so the next drop target set-up registers again
// (each test has a main window of its own).
void forget_host_drop();
}  // namespace testing

}  // namespace yat_transfer
