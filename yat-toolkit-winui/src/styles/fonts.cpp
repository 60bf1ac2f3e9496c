/*
 * Resolves a font family to the URL of its font file followed by "#" and the family, or to the
 * bare family name when no file is found or its path can't be made absolute. Answers, fallbacks
 * included, are cached per thread.
 */
#include "yat/winui/styles/fonts.hpp"

#include <filesystem>
#include <system_error>

#include "styles/style_state.hpp"
#include "yat/spec/font_files.hpp"
#include "yat/spec/transfer.hpp"

namespace yat::winui {
namespace {

std::string font_source(std::string_view family) {
    const auto file = spec::find_font_file(family);
    if (!file) return std::string(family);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(*file, error);
    if (error) return std::string(family);
    std::string url = spec::file_uri_line(absolute.string());
    while (!url.empty() && (url.back() == '\n' || url.back() == '\r')) url.pop_back();
    return url + "#" + std::string(family);
}

}  // namespace

std::string resolve_font_family(std::string_view family) {
    {
        auto cache = style_state().font_family_cache.read();
        if (auto found = cache->find(std::string(family)); found != cache->end()) return found->second;
    }
    // The read guard ended with the block above, so the file lookup runs without holding the
    // cache.
    std::string resolved = font_source(family);
    style_state().font_family_cache.write()->insert_or_assign(std::string(family), resolved);
    return resolved;
}

}  // namespace yat::winui
