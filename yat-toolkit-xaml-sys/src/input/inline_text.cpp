// Flattening inlines into plain text (common/inline_text.hpp).
#include "common/inline_text.hpp"

namespace yat::xaml {

bool collect_inline_text(const ::xaml::Microsoft::UI::Xaml::Documents::InlineCollection& inlines,
                         std::u16string& text) {
    namespace docs = ::xaml::Microsoft::UI::Xaml::Documents;
    for (std::uint32_t i = 0; i < inlines.Size(); ++i) {
        docs::Inline item = inlines.GetAt(i);
        if (auto run = item.try_as<docs::Run>()) {
            text += std::u16string_view(run.Text());
        } else if (auto span = item.try_as<docs::Span>()) {
            if (!collect_inline_text(span.Inlines(), text)) return false;
        } else if (item.try_as<docs::LineBreak>()) {
            text += u'\n';
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace yat::xaml
