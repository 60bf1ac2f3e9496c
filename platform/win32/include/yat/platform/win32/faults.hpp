// Failure switches of the window layer, for tests of its callers' error paths.
//
// `fail_next(Call::SetTimer)` makes the next SetTimer of any thread fail as the
// system call fails (its failure value, the given last error); later calls work
// again. Switches are process-wide; `clear_faults` drops the ones never taken.
#pragma once

#include "yat/platform/win32_types.hpp"

namespace yat::platform::win32 {

enum class Call : unsigned {
#define YAT_WIN32_CALL(name) name,
#include "yat/platform/win32/calls.def"
#undef YAT_WIN32_CALL
};

namespace testing {
void fail_next(Call call, DWORD error = ERROR_INVALID_PARAMETER);
void clear_faults();
}  // namespace testing

// For the layer's calls: takes the switch of `call` when set and leaves its
// error as the last error.
bool take_fault(Call call);

}  // namespace yat::platform::win32
