// Layouts of plain text in one font, kept for the thread: a label is measured
// at each space it is offered, again for each native measure, and painted
// again for each record and part of a frame, each time with the same text,
// font and options; a layout is a function of those alone (the font files
// never change while the process runs).
//
// UI thread only. The trap: a layout answered here is shared, so it is never
// changed in place (TextLayout::replace is for a text box's own layout).
#pragma once

#include <memory>
#include <string_view>

#include "yat/platform/gfx/text.hpp"

namespace xaml::impl {

std::shared_ptr<const yat::platform::gfx::TextLayout> laid_text(std::string_view text,
                                                                const yat::platform::gfx::FontSpec& font,
                                                                const yat::platform::gfx::TextOptions& options);

}  // namespace xaml::impl
