// Helper for the preferences tests: a second process writing the same store.
// `set <prefix> <count>` stores "<prefix>.<i>" = "<i>" for i below count, and
// exits 1 when any write was refused.
#include <cstdlib>
#include <string>

#include "yat/preferences/file_store.hpp"

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "set") return 2;
    const std::string prefix = argv[2];
    const int count = std::atoi(argv[3]);
    const yat::preferences::FileStore store;
    int refused = 0;
    for (int i = 0; i < count; ++i)
        if (!store.set(prefix + "." + std::to_string(i), std::to_string(i))) ++refused;
    return refused == 0 ? 0 : 1;
}
