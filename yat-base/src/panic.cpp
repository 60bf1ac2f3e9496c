#include "yat/base/panic.hpp"

#include <cstdlib>
#include <unistd.h>

namespace yat {

void panic(std::string message, std::source_location where) {
    throw Panic(std::move(message), where);
}

void abort_process(std::string_view message) noexcept {
    // Straight to the descriptor: the logger may be the thing that is broken.
    std::string line = "fatal: ";
    line.append(message);
    line.push_back('\n');
    (void)!::write(2, line.data(), line.size());
    std::abort();
}

}  // namespace yat
