// Pictures and icons of the XAML stand-in: Uri, in-memory streams,
// BitmapImage, the Image element, and the icon elements (FontIcon,
// SymbolIcon, PathIcon, BitmapIcon) with FontIconSource.
//
// A BitmapImage decodes when it is given a source, on the calling thread:
// a file (a plain path, "file:///", or "ms-appx:///" under the executable's
// folder) or a stream's bytes, PNG or JPEG, at most 16384 pixels a side and
// 64,000,000 pixels. A source it cannot read (a missing file, bad or
// oversized data) leaves it empty, 0 by 0: an Image of it shows nothing.
// An http or https UriSource is downloaded off the thread through the system
// HTTP service (at most 64 MiB; redirects as the service follows them) and
// decoded there; the picture arrives on a later turn of the thread's message
// loop, with ImageOpened, or ImageFailed says why there is none. Until then,
// and after a failure, the bitmap is empty. A newer source wins over a
// download still under way.
// Icons paint in their Foreground; glyphs of icon fonts and private-use code
// points paint as a filled square of 0.7 em. A FontIcon is 16 pixels.
// The trap: a BitmapIcon shows its picture's alpha in its Foreground only
// while ShowAsMonochrome is true (the default); otherwise its own colours.
#pragma once

#include <span>

#include "yat/platform/xaml/geometry.hpp"

namespace xaml::Windows::Foundation {
// An absolute URI as text ("ms-appx:///images/a.png", "https://...");
// anything without a scheme throws E_INVALIDARG.
class Uri : public IInspectable {
    YAT_XAML_HANDLE(Uri, IInspectable)
    explicit Uri(const hstring& text);
    hstring AbsoluteUri() const;
    hstring RawUri() const;
    hstring SchemeName() const;
};
}  // namespace xaml::Windows::Foundation

namespace xaml::Windows::Storage::Streams {
// Bytes in memory with a read and write position.
class InMemoryRandomAccessStream : public IInspectable {
    YAT_XAML_HANDLE(InMemoryRandomAccessStream, IInspectable)
    InMemoryRandomAccessStream();
    std::uint64_t Size() const;
    std::uint64_t Position() const;
    // Beyond the end: E_BOUNDS.
    void Seek(std::uint64_t position) const;
    // The bytes from the position to the end.
    std::vector<std::uint8_t> remaining() const;
};
// Writes bytes at a stream's position once stored; DetachStream lets the stream go on alone.
class DataWriter : public IInspectable {
    YAT_XAML_HANDLE(DataWriter, IInspectable)
    explicit DataWriter(const InMemoryRandomAccessStream& stream);
    void WriteBytes(std::span<const std::uint8_t> bytes) const;
    // Completes at once with the number of bytes stored.
    Foundation::IAsyncOperation<std::uint32_t> StoreAsync() const;
    InMemoryRandomAccessStream DetachStream() const;
};
}  // namespace xaml::Windows::Storage::Streams

namespace xaml::Microsoft::UI::Xaml {
// Why a picture failed, as a line for a person.
class ExceptionRoutedEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(ExceptionRoutedEventArgs, RoutedEventArgs)
    hstring ErrorMessage() const;
};
using ExceptionRoutedEventHandler = std::function<void(const IInspectable&, const ExceptionRoutedEventArgs&)>;
}  // namespace xaml::Microsoft::UI::Xaml

namespace xaml::Microsoft::UI::Xaml::Media {
class ImageSource : public DependencyObject {
    YAT_XAML_HANDLE(ImageSource, DependencyObject)
};
}  // namespace xaml::Microsoft::UI::Xaml::Media

namespace xaml::Microsoft::UI::Xaml::Media::Imaging {
class BitmapSource : public ImageSource {
    YAT_XAML_HANDLE(BitmapSource, ImageSource)
    std::int32_t PixelWidth() const;
    std::int32_t PixelHeight() const;
    // Decodes the stream's bytes from its position.
    void SetSource(const Windows::Storage::Streams::InMemoryRandomAccessStream& stream) const;
};
class BitmapImage : public BitmapSource {
    YAT_XAML_HANDLE(BitmapImage, BitmapSource)
    BitmapImage();
    explicit BitmapImage(const Windows::Foundation::Uri& uri);
    Windows::Foundation::Uri UriSource() const;
    void UriSource(const Windows::Foundation::Uri& uri) const;
    // Raised for a web address's download, once it showed or failed.
    YAT_XAML_EVENT(RoutedEventHandler, ImageOpened)
    YAT_XAML_EVENT(ExceptionRoutedEventHandler, ImageFailed)
};
}  // namespace xaml::Microsoft::UI::Xaml::Media::Imaging

namespace xaml::Microsoft::UI::Xaml::Controls {

// Shows its Source scaled by Stretch (Uniform by default); without an explicit
// size it wants the bitmap's pixel size.
class Image : public FrameworkElement {
    YAT_XAML_HANDLE(Image, FrameworkElement)
    Image();
    YAT_XAML_PROPERTY(Media::ImageSource, Source)
    YAT_XAML_PROPERTY(Media::Stretch, Stretch)
};

class IconElement : public FrameworkElement {
    YAT_XAML_HANDLE(IconElement, FrameworkElement)
    YAT_XAML_PROPERTY(Media::Brush, Foreground)
};

// One glyph of FontFamily (the theme's symbol font by default) at FontSize 16.
class FontIcon : public IconElement {
    YAT_XAML_HANDLE(FontIcon, IconElement)
    FontIcon();
    YAT_XAML_PROPERTY(hstring, Glyph)
    YAT_XAML_PROPERTY(double, FontSize)
    YAT_XAML_PROPERTY(Media::FontFamily, FontFamily)
};

// The symbols the system names; each is a glyph of the symbol font.
enum class Symbol : std::int32_t {
    Add = 0xE109,
    Cancel = 0xE10A,
    Delete = 0xE107,
    Find = 0xE11A,
    Home = 0xE10F,
    More = 0xE10C,
    Refresh = 0xE149,
    Setting = 0xE115,
};
// A Symbol drawn as its glyph at 20 pixels.
class SymbolIcon : public IconElement {
    YAT_XAML_HANDLE(SymbolIcon, IconElement)
    SymbolIcon();
    explicit SymbolIcon(Controls::Symbol symbol);
    YAT_XAML_PROPERTY(Controls::Symbol, Symbol)
};

// A geometry filled with the Foreground; it wants the geometry's right and bottom edges.
class PathIcon : public IconElement {
    YAT_XAML_HANDLE(PathIcon, IconElement)
    PathIcon();
    YAT_XAML_PROPERTY(Media::Geometry, Data)
};

// A picture file as an icon; without an explicit size it wants the picture's pixel size.
class BitmapIcon : public IconElement {
    YAT_XAML_HANDLE(BitmapIcon, IconElement)
    BitmapIcon();
    YAT_XAML_PROPERTY(Windows::Foundation::Uri, UriSource)
    YAT_XAML_PROPERTY(bool, ShowAsMonochrome)
};

// An icon described apart from any element (SwipeItem.IconSource).
class IconSource : public DependencyObject {
    YAT_XAML_HANDLE(IconSource, DependencyObject)
};
class FontIconSource : public IconSource {
    YAT_XAML_HANDLE(FontIconSource, IconSource)
    FontIconSource();
    YAT_XAML_PROPERTY(hstring, Glyph)
    YAT_XAML_PROPERTY(Media::FontFamily, FontFamily)
    YAT_XAML_PROPERTY(double, FontSize)
};

}  // namespace xaml::Microsoft::UI::Xaml::Controls
