// A text block's rich inlines flattened to plain text, as a reader hears them.
#pragma once

#include <string>

#include "yat/platform/xaml/documents.hpp"

namespace yat::xaml {

// Appends runs' text, spans' text in order and LF for a line break; false at
// the first inline that holds no text (an embedded element), with what was
// appended before it left in `text` for the caller to ignore.
bool collect_inline_text(const ::xaml::Microsoft::UI::Xaml::Documents::InlineCollection& inlines,
                         std::u16string& text);

}  // namespace yat::xaml
