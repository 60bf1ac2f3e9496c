#include "yat/platform/win32/faults.hpp"

#include <array>
#include <atomic>

namespace yat::platform::win32 {

namespace {
constexpr std::size_t call_count = 0
#define YAT_WIN32_CALL(name) +1
#include "yat/platform/win32/calls.def"
#undef YAT_WIN32_CALL
    ;

// 0 is "not set"; a set switch holds its error plus one, so error 0 can be asked for too.
std::array<std::atomic<std::uint64_t>, call_count> switches{};
}  // namespace

namespace testing {
void fail_next(Call call, DWORD error) {
    switches[static_cast<std::size_t>(call)].store(std::uint64_t{error} + 1, std::memory_order_release);
}
void clear_faults() {
    for (auto& s : switches) s.store(0, std::memory_order_release);
}
}  // namespace testing

bool take_fault(Call call) {
    std::uint64_t set = switches[static_cast<std::size_t>(call)].exchange(0, std::memory_order_acq_rel);
    if (set == 0) return false;
    SetLastError(static_cast<DWORD>(set - 1));
    return true;
}

}  // namespace yat::platform::win32
