// Finding resource files by relative name: assets, images and vector geometry.
//
// Roots come from environment variables first, then from folders next to the
// executable. Names are relative: an absolute name, or one with a ".."
// component, finds nothing, so a name can never reach outside its roots.
// Everything here is callable from any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace yat::spec {

// A read-only memory mapping of a whole file, shared by reference counting; its
// bytes stay valid while any copy is alive.
class MappedAsset {
public:
    std::span<const std::byte> bytes() const noexcept;
    std::string_view text() const noexcept;
    std::size_t size() const noexcept { return bytes().size(); }

    // Maps `path`; none when it cannot be opened or mapped.
    static std::optional<MappedAsset> map_file(const std::filesystem::path& path);

private:
    struct Mapping;
    explicit MappedAsset(std::shared_ptr<const Mapping> mapping) : mapping_(std::move(mapping)) {}
    std::shared_ptr<const Mapping> mapping_;
};

// Roots: `YAT_ASSET_ROOT`, `YAT_PIECE_ASSET_ROOT`, then "../Resources/assets",
// "Resources/assets" and "assets" beside the executable.
std::optional<std::filesystem::path> find_asset(std::string_view name);
std::optional<MappedAsset> load_asset(std::string_view name);

// The name as given, then without a "__light" or "__bold" suffix; a name
// without extension is also tried with "png", "jpg", "jpeg", "gif", "bmp",
// "webp", "pdf" and "svg".
// The trap: an image's answer, the path or none, is kept for the process (per
// name and roots): a file added or removed under the same roots later is not seen.
std::optional<std::filesystem::path> find_image(std::string_view name);

// "{name}.xamlgeom" under `YAT_VECTOR_XAML_ROOT` or "vectors/xaml"; kept for the
// process as `find_image`'s answers are.
std::optional<std::filesystem::path> find_vector_geometry(std::string_view name);

// base, "/", and path without its leading slashes.
std::string url_join(std::string_view base, std::string_view path);

// The folder of the running executable, when it can be read.
std::optional<std::filesystem::path> executable_dir();

}  // namespace yat::spec
