#include "yat/platform/process_memory.hpp"

#include <cstdio>
#include <unistd.h>

namespace yat::platform {

std::optional<std::uint64_t> process_working_set() noexcept {
    // /proc/self/statm: total and resident pages, then more we do not need.
    std::FILE* file = std::fopen("/proc/self/statm", "re");
    if (!file) return std::nullopt;
    unsigned long long total = 0, resident = 0;
    int read = std::fscanf(file, "%llu %llu", &total, &resident);
    std::fclose(file);
    long page = ::sysconf(_SC_PAGESIZE);
    if (read != 2 || page <= 0) return std::nullopt;
    return static_cast<std::uint64_t>(resident) * static_cast<std::uint64_t>(page);
}

}  // namespace yat::platform
