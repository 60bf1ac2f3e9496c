/*
 * Turns an image name into a shim element by trying several sources in turn. MadeImage carries the
 * result from step to step: once handled is set, the later steps return it untouched. Vector
 * geometry comes first, then the file and asset routes that the flags allow, and a plain file load
 * is the last resort. The text of icons is kept in a process-wide cache guarded by a mutex.
 */
#include "yat/winui/images/images.hpp"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "yat/base/utf8.hpp"
#include "yat/spec/assets.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

std::uint32_t tint_argb(const std::optional<spec::Color>& tint) { return to_argb(tint, spec::Theme::current()); }

// A null element counts as not handled, so the next source gets its turn.
MadeImage made_if(void* element) { return {element != nullptr, element}; }

}  // namespace

std::string image_path(std::string_view name) {
    const std::optional<std::filesystem::path> found = spec::find_image(name);
    return found ? decode_utf8_lossy(found->string()) : std::string();
}

std::string asset_file_name(std::string_view name) {
    const std::optional<std::filesystem::path> found = spec::find_image(name);
    return found ? decode_utf8_lossy(found->filename().string()) : std::string();
}

std::optional<std::string> icon_text(std::string_view name) {
    const std::optional<std::filesystem::path> found = spec::find_vector_geometry(name);
    if (!found) return std::nullopt;
    // Read once per process, as the file is found once: every row a list makes
    // asks for the same few icons.
    static std::mutex mutex;
    // Failures are kept too, as nullopt, so an unreadable file is not opened again. A name with no
    // file returns earlier and leaves no entry.
    static std::map<std::filesystem::path, std::optional<std::string>> read;
    {
        std::lock_guard lock(mutex);
        if (auto it = read.find(*found); it != read.end()) return it->second;
    }
    std::optional<std::string> text;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(found->c_str(), "rb"), &std::fclose);
    if (file) {
        text.emplace();
        char buffer[4096];
        while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get())) text->append(buffer, got);
        // A folder opens but cannot be read: that is a failure, not an empty icon.
        if (std::ferror(file.get()) || !is_valid_utf8(*text)) text.reset();
    }
    // The lock is not held while reading, so two threads may both read the same file; try_emplace
    // keeps the first result and both return that one.
    std::lock_guard lock(mutex);
    return read.try_emplace(*found, std::move(text)).first->second;
}

MadeImage image_from_vector_file(MadeImage made, std::int32_t kind, std::int32_t load_option, std::string_view name,
                                 const std::optional<spec::Color>& tint) {
    if (made.handled || kind != 1) return made;
    const std::string path = image_path(name);
    if (path.empty()) return made;
    const ShimText path_text = to_c_string(path);
    void* element = yat_xaml_image_load(path_text.c_str(), load_option);
    yat_xaml_image_apply_tint(element, tint_argb(tint), 1);
    // Handled even when the load gave null, unlike made_if: once a path is found, no later source
    // is tried.
    return {true, element};
}

MadeImage image_from_asset(MadeImage made, std::string_view name, std::int32_t option1,
                           const std::optional<spec::Color>& tint, std::int32_t option2) {
    if (made.handled || option2 == 0) return made;
    const std::string file_name = asset_file_name(name);
    if (file_name.empty()) return made;
    const ShimText file_text = to_c_string(file_name);
    return made_if(yat_xaml_image_from_asset(file_text.c_str(), option1, tint_argb(tint), option2));
}

MadeImage vector_image(std::string_view icon_text, std::int32_t option1, const std::optional<spec::Color>& tint,
                       std::int32_t option2) {
    const ShimText text = to_c_string(icon_text);
    return made_if(yat_xaml_vector_image(text.c_str(), option1, tint_argb(tint), option2));
}

// A name that is not found still reaches the shim, as an empty path.
void* image_from_file(std::string_view name, std::int32_t option) {
    const ShimText path = to_c_string(image_path(name));
    return yat_xaml_image_load(path.c_str(), option);
}

void* make_named_image(std::string_view name, std::int32_t scaling, std::int32_t flags,
                       const std::optional<spec::Color>& tint) {
    MadeImage made;
    // The flags serve as kind in the next step and as option2 in the one after. With flags 0 both
    // are skipped, leaving the vector image or the plain file; with 1 the file route runs before
    // the asset route; with 2 only the asset route does.
    if (const std::optional<std::string> text = icon_text(name)) made = vector_image(*text, scaling, tint, flags);
    made = image_from_vector_file(made, flags, scaling, name, tint);
    made = image_from_asset(made, name, scaling, tint, flags);
    return made.handled ? made.element : image_from_file(name, scaling);
}

}  // namespace yat::winui
