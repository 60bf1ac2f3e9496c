// A private temporary directory for one test, removed with everything in it, and
// a scoped environment variable (the store finds its files through YAT_DATA_DIR).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace yat::persistence::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

// Sets (or, with nothing, unsets) a variable; the old value comes back at the end.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace yat::persistence::testing
