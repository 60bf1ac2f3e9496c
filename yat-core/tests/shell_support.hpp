// Test support for the shell's windows: a private data directory (the remembered
// frames live below it) and a few readers of its files.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "yat/testing/env_guard.hpp"

namespace yat::core::testing {

// A fresh folder as `YAT_DATA_DIR` for the life of the object, removed afterwards.
class DataDir {
public:
    DataDir() : path_(make()), guard_("YAT_DATA_DIR", path_.string()) {}
    ~DataDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;

    std::filesystem::path frames_file() const { return path_ / "config" / "yat-windows.txt"; }
    std::string frames() const {
        std::ifstream in(frames_file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void write_frames(const std::string& text) const {
        std::filesystem::create_directories(frames_file().parent_path());
        std::ofstream(frames_file(), std::ios::binary) << text;
    }
    // Entries of the configuration folder.
    std::size_t config_entries() const {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path_ / "config")) ++count;
        return count;
    }

private:
    static std::filesystem::path make() {
        std::string pattern = (std::filesystem::temp_directory_path() / "yat-shell-XXXXXX").string();
        return ::mkdtemp(pattern.data());
    }
    std::filesystem::path path_;
    yat::testing::EnvGuard guard_;
};

}  // namespace yat::core::testing
