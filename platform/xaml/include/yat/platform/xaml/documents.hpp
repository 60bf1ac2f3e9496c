// Rich text of a TextBlock (namespace Microsoft::UI::Xaml::Documents): the
// inlines Run, Span, Bold, Italic, Underline, Hyperlink and LineBreak, the
// positions a selection is given in (TextPointer) and TextHighlighter.
//
// A TextBlock with inlines shows them, in order, in place of its Text: a Span
// passes its font, weight, style, decorations and foreground to the inlines
// inside it (Bold, Italic and Underline are Spans that set one of them), a
// LineBreak ends the line. Offsets count UTF-16 units of the shown text, a
// LineBreak one unit ("\n"), so a TextHighlighter's range and a selection's
// pointers mean the same characters. A Hyperlink raises Click when the pointer
// is pressed and released over its text.
// The trap: an inline belongs to one collection at a time; appending it to a
// second throws E_ELEMENT_HAS_PARENT, as an element given a second parent does.
#pragma once

#include "yat/platform/xaml/controls.hpp"

namespace xaml::Windows::UI::Text {
namespace FontWeights {
inline FontWeight Normal() { return {400}; }
inline FontWeight SemiBold() { return {600}; }
inline FontWeight Bold() { return {700}; }
}  // namespace FontWeights
}  // namespace xaml::Windows::UI::Text

namespace xaml::Microsoft::UI::Xaml::Documents {

class TextElement : public DependencyObject {
    YAT_XAML_HANDLE(TextElement, DependencyObject)
    // Unset values come from the enclosing Span, then the TextBlock.
    YAT_XAML_PROPERTY(double, FontSize)
    YAT_XAML_PROPERTY(Windows::UI::Text::FontWeight, FontWeight)
    YAT_XAML_PROPERTY(Windows::UI::Text::FontStyle, FontStyle)
    YAT_XAML_PROPERTY(Media::FontFamily, FontFamily)
    YAT_XAML_PROPERTY(Media::Brush, Foreground)
    YAT_XAML_PROPERTY(Windows::UI::Text::TextDecorations, TextDecorations)
};
class Inline : public TextElement {
    YAT_XAML_HANDLE(Inline, TextElement)
};
using InlineCollection = Windows::Foundation::Collections::IVector<Inline>;

class Run : public Inline {
    YAT_XAML_HANDLE(Run, Inline)
    Run();
    YAT_XAML_PROPERTY(hstring, Text)
};
class LineBreak : public Inline {
    YAT_XAML_HANDLE(LineBreak, Inline)
    LineBreak();
};
// An element embedded among the runs; it adds no text.
class InlineUIContainer : public Inline {
    YAT_XAML_HANDLE(InlineUIContainer, Inline)
    InlineUIContainer();
};
class Span : public Inline {
    YAT_XAML_HANDLE(Span, Inline)
    Span();
    InlineCollection Inlines() const;
};
class Bold : public Span {
    YAT_XAML_HANDLE(Bold, Span)
    Bold();
};
class Italic : public Span {
    YAT_XAML_HANDLE(Italic, Span)
    Italic();
};
class Underline : public Span {
    YAT_XAML_HANDLE(Underline, Span)
    Underline();
};

class HyperlinkClickEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(HyperlinkClickEventArgs, RoutedEventArgs)
};
// Shown underlined in the accent colour unless its own values say otherwise.
class Hyperlink : public Span {
    YAT_XAML_HANDLE(Hyperlink, Span)
    Hyperlink();
    using ClickHandler = std::function<void(const Hyperlink&, const HyperlinkClickEventArgs&)>;
    YAT_XAML_EVENT(ClickHandler, Click)
};

enum class LogicalDirection : std::int32_t { Backward = 0, Forward = 1 };

// A position in a TextBlock's text.
class TextPointer : public IInspectable {
    YAT_XAML_HANDLE(TextPointer, IInspectable)
    // UTF-16 units from the start of the text.
    std::int32_t Offset() const;
    // `offset` units further (or back), kept inside the text.
    TextPointer GetPositionAtOffset(std::int32_t offset, LogicalDirection direction) const;
    Controls::TextBlock VisualParent() const;
};

struct TextRange {
    std::int32_t StartIndex = 0;
    std::int32_t Length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};
// Paints its Background behind the characters of its ranges; the text stays on top.
class TextHighlighter : public IInspectable {
    YAT_XAML_HANDLE(TextHighlighter, IInspectable)
    TextHighlighter();
    Media::Brush Background() const;
    void Background(const Media::Brush& brush) const;
    Media::Brush Foreground() const;
    void Foreground(const Media::Brush& brush) const;
    Windows::Foundation::Collections::IVector<TextRange> Ranges() const;
};

}  // namespace xaml::Microsoft::UI::Xaml::Documents
