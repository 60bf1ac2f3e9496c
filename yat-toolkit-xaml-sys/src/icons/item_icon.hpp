// The icon of a button, list action, menu item or toolbar item, from the three
// ways the backend names one: a glyph of the system icon font (hexadecimal
// code point text, "E74D"), vector markup (line feeds and tabs escaped as
// 0x1F and 0x1E, so that it fits in one field of a packed line) and an image
// file of the package's images folder.
//
// The first that yields an icon wins: a glyph whose low 16 bits are not 0,
// then markup that the vector icon builder turns into an icon element, then
// an image name. Null texts count as empty. UI thread only.
#pragma once

#include "yat/platform/xaml/imagery.hpp"

namespace yat::xaml {

// Null when none of the three gives an icon.
::xaml::Microsoft::UI::Xaml::Controls::IconElement make_item_icon(const char* glyph, const char* image,
                                                                 const char* vector);

}  // namespace yat::xaml
