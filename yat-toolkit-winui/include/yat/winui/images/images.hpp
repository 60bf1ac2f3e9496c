// Named images and vector icons: the file lookups, and the chain of shim
// constructors a named image goes through until one of them makes an element.
// The lookups are stateless; the constructors call the shim (UI thread only).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "yat/spec/color.hpp"

namespace yat::winui {

// The image file found for the name, as text (ill-formed UTF-8 replaced);
// empty when none is found.
std::string image_path(std::string_view name);
// The last path component of that file; empty when none is found.
std::string asset_file_name(std::string_view name);
// The whole text of the name's vector icon file; none when there is no such
// file, it cannot be read, or it is not valid UTF-8. Read once per process.
std::optional<std::string> icon_text(std::string_view name);

// What a constructor of the chain left: whether an element was made, and which.
struct MadeImage {
    bool handled = false;
    void* element = nullptr;
};

// Each returns `made` unchanged when it is already handled. With `kind` 1 the
// file is loaded and tinted as a template (tint absent: 0); otherwise, or
// without a file, nothing is made.
MadeImage image_from_vector_file(MadeImage made, std::int32_t kind, std::int32_t load_option, std::string_view name,
                                 const std::optional<spec::Color>& tint);
// Only with a non-zero `option2` and a file found for the name; handled when
// the shim made an element.
MadeImage image_from_asset(MadeImage made, std::string_view name, std::int32_t option1,
                           const std::optional<spec::Color>& tint, std::int32_t option2);
// Handled when the shim made an element from the icon text.
MadeImage vector_image(std::string_view icon_text, std::int32_t option1, const std::optional<spec::Color>& tint,
                       std::int32_t option2);
// Loads the image file found for the name (an empty path when none).
void* image_from_file(std::string_view name, std::int32_t option);

// The element for a named image: its vector icon when it has one, then the
// vector file, then the asset, each only while nothing is made, and the plain
// file load last. `flags` is twice the rendering byte, plus 1 with a tint.
void* make_named_image(std::string_view name, std::int32_t scaling, std::int32_t flags,
                       const std::optional<spec::Color>& tint);

}  // namespace yat::winui
