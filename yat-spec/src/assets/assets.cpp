/*
 * Finds the files an application ships (assets, images, vector geometry) and maps them into
 * memory. Each lookup refuses names that could leave their root, then tries the folders named by
 * environment variables and after them the ones beside the executable; the first existing path
 * wins. Image and vector answers are remembered for the process, misses included, while plain
 * assets are searched for on each call. `load_asset` joins the search to `MappedAsset`, whose
 * bytes stay mapped until the last holder lets go.
 */
#include "yat/spec/assets.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <map>
#include <mutex>
#include <span>
#include <system_error>
#include <vector>

#include "yat/base/env.hpp"

namespace fs = std::filesystem;

namespace yat::spec {

// Sole owner of one mapped region. Copying is deleted because two owners would unmap the same
// range twice; holders share it through a `shared_ptr` instead. Null data stands for an empty file
// and is not unmapped.
struct MappedAsset::Mapping {
    const std::byte* data = nullptr;
    std::size_t size = 0;

    Mapping(const std::byte* d, std::size_t s) : data(d), size(s) {}
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() {
        if (data) ::munmap(const_cast<std::byte*>(data), size);
    }
};

// The span points straight into the mapping, so it must not be used after the last holder of that
// mapping is gone.
std::span<const std::byte> MappedAsset::bytes() const noexcept { return {mapping_->data, mapping_->size}; }

std::string_view MappedAsset::text() const noexcept {
    return {reinterpret_cast<const char*>(mapping_->data), mapping_->size};
}

std::optional<MappedAsset> MappedAsset::map_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<MappedAsset> result;
    // Folders, pipes and devices are refused: only a regular file has a size that describes its
    // contents.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const auto size = static_cast<std::size_t>(info.st_size);
        if (size == 0) {
            // An empty file maps to no bytes; mmap refuses a zero length.
            result = MappedAsset(std::make_shared<const Mapping>(nullptr, 0));
        } else if (void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0); data != MAP_FAILED) {
            result = MappedAsset(std::make_shared<const Mapping>(static_cast<const std::byte*>(data), size));
        }
    }
    ::close(fd);  // the mapping outlives the descriptor
    return result;
}

namespace {

constexpr std::array<std::string_view, 8> image_extensions = {"png", "jpg", "jpeg", "gif", "bmp", "webp", "pdf", "svg"};
constexpr std::array<std::string_view, 2> weight_suffixes = {"__light", "__bold"};

// Only names that stay below their root: relative, without "..".
bool is_contained_name(std::string_view name) {
    if (name.empty()) return false;
    const fs::path path(name);
    // Joining an absolute path to a root with "/" would discard the root.
    if (path.has_root_path()) return false;
    // Whole components are compared, so "a/../b" is refused while "a..b" passes.
    for (const fs::path& part : path)
        if (part == "..") return false;
    return true;
}

// The error-code overload keeps a failed lookup from throwing. A folder counts as existing too.
bool path_exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::status(path, error));
}

// The search order: folders from the variables in the order given, then those beside the
// executable, so a variable overrides what was shipped. Unset and empty variables are skipped;
// whether a folder exists is left to the caller's probing.
std::vector<fs::path> roots(std::span<const char* const> variables, std::initializer_list<const char*> beside_exe) {
    std::vector<fs::path> out;
    for (const char* variable : variables)
        if (const auto value = env_utf8(variable); value && !value->empty()) out.emplace_back(*value);
    if (const auto dir = executable_dir())
        for (const char* relative : beside_exe) out.push_back(*dir / relative);
    return out;
}

// "home__bold" gives "home"; a name that is nothing but the suffix is left alone, since no bare
// name would remain.
std::optional<std::string_view> without_weight_suffix(std::string_view name) {
    for (std::string_view suffix : weight_suffixes)
        if (name.size() > suffix.size() && name.ends_with(suffix)) return name.substr(0, name.size() - suffix.size());
    return std::nullopt;
}

// A name's answer, found or not, kept for the process under the roots it was
// looked for in, known by the variables that name them (the program's folder
// does not move): an image is asked for at every row a list makes and every
// sidebar fill, and each miss tries dozens of paths. A known answer costs no
// path's making.
template <class Find>
std::optional<fs::path> remembered(char kind, std::string_view name, std::span<const char* const> variables,
                                   Find&& find) {
    // With three variables of which only the first is set, to "/a", the image "home" gets the key
    // "ihome", NUL, "/a", NUL, NUL. The NULs keep neighbouring values from running together, and a
    // changed variable leads to a new key and so a new search.
    std::string key(1, kind);
    key += name;
    for (const char* variable : variables) {
        key += '\0';
        if (const char* value = std::getenv(variable)) key += value;
    }
    static std::mutex mutex;
    static std::map<std::string, std::optional<fs::path>, std::less<>> answers;
    {
        std::lock_guard lock(mutex);
        if (auto it = answers.find(key); it != answers.end()) return it->second;
    }
    // The search runs without the lock, so slow disk probing does not hold up other threads. Two
    // threads may then look for the same name at once; `try_emplace` keeps the first stored
    // answer. A file added after a miss is not noticed while the key stays the same.
    std::optional<fs::path> found = find();
    std::lock_guard lock(mutex);
    answers.try_emplace(std::move(key), found);
    return found;
}

std::optional<fs::path> find_vector_once(std::string_view name, const std::vector<fs::path>& search) {
    for (const fs::path& root : search) {
        // The ending is appended as text, so a name that contains dots is kept whole.
        const fs::path candidate = root / (std::string(name) + ".xamlgeom");
        if (path_exists(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> executable_dir() {
    // The running program does not move: read once.
    static const std::optional<fs::path> dir = []() -> std::optional<fs::path> {
        std::error_code error;
        const fs::path exe = fs::read_symlink("/proc/self/exe", error);
        if (error || exe.empty()) return std::nullopt;
        return exe.parent_path();
    }();
    return dir;
}

std::optional<fs::path> find_asset(std::string_view name) {
    if (!is_contained_name(name)) return std::nullopt;
    static constexpr std::array<const char*, 2> variables = {"YAT_ASSET_ROOT", "YAT_PIECE_ASSET_ROOT"};
    for (const fs::path& root : roots(variables, {"../Resources/assets", "Resources/assets", "assets"})) {
        fs::path candidate = root / name;
        if (path_exists(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<MappedAsset> load_asset(std::string_view name) {
    const auto path = find_asset(name);
    if (!path) return std::nullopt;
    return MappedAsset::map_file(*path);
}

// Tries the full name in all roots before the bare one: "icon__bold" is looked for everywhere,
// with each extension, and only then does "icon" stand in for it.
std::optional<fs::path> find_image(std::string_view name) {
    static constexpr std::array<const char*, 3> variables = {"YAT_IMAGE_ROOT", "YAT_VECTOR_RASTER_ROOT",
                                                             "YAT_ASSET_ROOT"};
    return remembered('i', name, variables, [&]() -> std::optional<fs::path> {
        if (!is_contained_name(name)) return std::nullopt;
        const std::vector<fs::path> search =
            roots(variables, {"../Resources/images", "../Resources/vectors/raster", "../Resources/assets", "images",
                              "vectors/raster", "assets"});
        std::vector<std::string_view> variants = {name};
        if (const auto bare = without_weight_suffix(name)) variants.push_back(*bare);
        for (std::string_view variant : variants) {
            // "logo.png" is tried only as it stands; "logo" is tried as it stands and then as
            // "logo.png", "logo.jpg" and so on, all in one root before the next root is looked at.
            const bool has_extension = fs::path(variant).has_extension();
            for (const fs::path& root : search) {
                fs::path candidate = root / variant;
                if (path_exists(candidate)) return candidate;
                if (has_extension) continue;
                for (std::string_view extension : image_extensions) {
                    fs::path with_extension = root / (std::string(variant) + "." + std::string(extension));
                    if (path_exists(with_extension)) return with_extension;
                }
            }
        }
        return std::nullopt;
    });
}

// Same fallback as for images: the weighted name in all roots first, then the name without its
// weight suffix.
std::optional<fs::path> find_vector_geometry(std::string_view name) {
    static constexpr std::array<const char*, 1> variables = {"YAT_VECTOR_XAML_ROOT"};
    return remembered('v', name, variables, [&]() -> std::optional<fs::path> {
        if (!is_contained_name(name)) return std::nullopt;
        const std::vector<fs::path> search = roots(variables, {"vectors/xaml"});
        if (auto found = find_vector_once(name, search)) return found;
        if (const auto bare = without_weight_suffix(name)) return find_vector_once(*bare, search);
        return std::nullopt;
    });
}

// Leading slashes of `path` are dropped so that exactly one is added between the parts; `base` is
// taken as it stands and should not end in a slash.
std::string url_join(std::string_view base, std::string_view path) {
    while (path.starts_with('/')) path.remove_prefix(1);
    std::string out(base);
    out += '/';
    out += path;
    return out;
}

}  // namespace yat::spec
