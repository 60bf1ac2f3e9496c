/*
 * Builds image elements from a source variant and applies later patches to them. A text source
 * goes through the named-image helpers, while shared and static bytes are reduced to one span and
 * handed to the shim with a checked length. Tints are turned into ARGB values against the theme
 * current at the time of the call.
 */
#include "views/image_views.hpp"

#include <limits>
#include <span>
#include <variant>

#include "yat/winui/images/images.hpp"
#include "yat/winui/styles/buttons.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

// Merges one lambda per patch alternative into a single visitor, so std::visit picks the branch by
// type and an alternative without a matching lambda fails to compile.
template <class... F>
struct ImageOverloads : F... {
    using F::operator()...;
};

// Encoded bytes of either kind of source; empty for a text.
std::span<const std::uint8_t> encoded_bytes(const core::ImageSource& source) {
    // The span borrows the source's memory without copying, so it must not outlive the source. A
    // null pointer gives an empty span.
    if (const auto* shared = std::get_if<core::image_source::SharedBytes>(&source))
        return shared->bytes ? std::span<const std::uint8_t>(*shared->bytes) : std::span<const std::uint8_t>();
    if (const auto* stored = std::get_if<core::image_source::StaticBytes>(&source))
        return stored->data ? std::span(stored->data, stored->size) : std::span<const std::uint8_t>();
    return {};
}

// The shim takes a 32-bit length: a larger picture crosses as no bytes (the
// element shows nothing) rather than as a truncated one.
std::int32_t shim_length(std::span<const std::uint8_t> bytes) {
    // The comparison comes before the cast, since narrowing first could turn a huge size negative
    // or into a small wrong length.
    return bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
               ? 0
               : static_cast<std::int32_t>(bytes.size());
}

}  // namespace

core::NativeHandle create_image(const core::ImageProps& props) {
    const std::int32_t scaling = props.options[0];
    if (const auto* name = std::get_if<core::image_source::Text>(&props.source)) {
        // The rendering sits above the lowest bit, which says whether there is a tint: rendering 1
        // gives 3 with a tint and 2 without.
        const std::int32_t flags = props.options[1] * 2 + (props.tint ? 1 : 0);
        return reinterpret_cast<core::NativeHandle>(make_named_image(name->text, scaling, flags, props.tint));
    }
    const std::span<const std::uint8_t> bytes = encoded_bytes(props.source);
    void* image = yat_xaml_image_create_from_bytes(bytes.data(), shim_length(bytes), scaling);
    // Encoded images get their tint in a separate call after creation; the named path above passes
    // it into make_named_image.
    if (props.tint) yat_xaml_image_apply_tint(image, to_argb(*props.tint, spec::Theme::current()), 1);
    return reinterpret_cast<core::NativeHandle>(image);
}

void update_image(core::NativeHandle image, const core::ImagePatch& patch) {
    void* el = shim_element(image);
    std::visit(ImageOverloads{
                   [&](const core::image_patch::Tint& p) {
                       yat_xaml_image_apply_tint(el, to_argb(p.color, spec::Theme::current()), 1);
                       apply_image_tint(image, p.color);
                   },
                   [&](const core::image_patch::Source& p) {
                       if (const auto* name = std::get_if<core::image_source::Text>(&p.source)) {
                           // A name with icon text is drawn as a vector; any other name is
                           // resolved to a path and loaded by URI.
                           if (const std::optional<std::string> text = icon_text(name->text)) {
                               const ShimText shim = to_c_string(*text);
                               yat_xaml_image_update_vector_icon(el, shim.c_str());
                           } else {
                               const ShimText path = to_c_string(image_path(name->text));
                               yat_xaml_image_set_uri(el, path.c_str());
                           }
                           return;
                       }
                       const std::span<const std::uint8_t> bytes = encoded_bytes(p.source);
                       // The same length limit holds as at creation, so an oversized replacement
                       // crosses with length 0.
                       yat_xaml_image_update_bytes(el, bytes.data(), shim_length(bytes));
                   },
               },
               patch);
}

}  // namespace yat::winui
