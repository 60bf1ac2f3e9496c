// Writes a seeded planner home for runs of the program itself, as the window's
// figures are taken: `seed_home N FOLDER [NOTE_CHARACTERS]`, then start `tavrin` with YAT_DATA_DIR
// set to FOLDER. The same file the benchmarks start on, from the same seed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "seeded_homes.hpp"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: seed_home N FOLDER [NOTE_CHARACTERS]\n");
        return EXIT_FAILURE;
    }
    const std::filesystem::path folder = argv[2];
    std::filesystem::create_directories(folder);
    std::string error;
    if (!tavrin::bench::seed_home(folder, std::strtoull(argv[1], nullptr, 10), error,
                                    argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 0)) {
        std::fprintf(stderr, "seed_home: %s\n", error.c_str());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
