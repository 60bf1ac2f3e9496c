// The plain text of a TextBlock's inlines: runs as their text, spans (bold,
// italic, underline, links) flattened in place, line breaks as LF.
// The trap: an embedded element has no text; the answer is then false and
// whatever was appended before it is to be ignored.
#pragma once

#include <string>

#include "yat/platform/xaml/documents.hpp"

namespace yat::xaml {

bool collect_inline_text(const ::xaml::Microsoft::UI::Xaml::Documents::InlineCollection& inlines,
                         std::u16string& text);

}  // namespace yat::xaml
