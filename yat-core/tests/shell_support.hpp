// Test support for the shell's windows: a private data directory (the remembered
// frames live below it) and a few readers of its files.
#pragma once

#include <filesystem>
#include <string>

#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::core::testing {

// A fresh folder as `YAT_DATA_DIR` for the life of the object, removed afterwards.
class DataDir {
public:
    std::filesystem::path frames_file() const { return dir_.path() / frames_name; }
    std::string frames() const { return dir_.read(frames_name); }
    void write_frames(const std::string& text) const { dir_.write(frames_name, text); }
    // Entries of the configuration folder.
    std::size_t config_entries() const {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path() / "config")) ++count;
        return count;
    }

private:
    static constexpr const char* frames_name = "config/yat-windows.txt";
    yat::testing::TempDir dir_{"yat-shell"};
    yat::testing::EnvGuard guard_{"YAT_DATA_DIR", dir_.str()};
};

}  // namespace yat::core::testing
