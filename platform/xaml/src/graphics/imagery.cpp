// Uri, in-memory streams, bitmaps, Image and the icon elements as objects,
// and the decoded pictures the render pass draws.
#include <algorithm>

#include "yat/platform/ascii.hpp"
#include "graphics/graphics.hpp"
#include "model/properties.hpp"
#include "render/render.hpp"
#include "graphics/web_pictures.hpp"
#include "yat/platform/gfx/image_codec.hpp"

namespace xaml {

namespace muxc = Microsoft::UI::Xaml::Controls;
namespace imaging = Microsoft::UI::Xaml::Media::Imaging;
namespace streams = Windows::Storage::Streams;
using namespace impl;

namespace impl::imagery_model {

// Holds the text as it was given, once the constructor has accepted it; the getters all read from
// it.
struct UriData {
    hstring text;
};
// The position never passes the end of the bytes: Seek refuses to go further, and StoreAsync grows
// the bytes before it moves the position. remaining() relies on this.
struct StreamData {
    std::vector<std::uint8_t> bytes;
    std::uint64_t position = 0;
};
// Written bytes wait in `pending` and reach the stream only through StoreAsync. The stream is null
// once it has been detached.
struct WriterData {
    streams::InMemoryRandomAccessStream stream{nullptr};
    std::vector<std::uint8_t> pending;
};
// A bitmap's picture: null until a source decoded.
struct BitmapData {
    Windows::Foundation::Uri uri{nullptr};
    std::uint64_t source_count = 0;  // a download shows only while its source is the latest
    std::shared_ptr<const gfx::Surface> picture;
    // Weak, so that a bitmap does not keep alive the Images that once showed it.
    std::vector<std::weak_ptr<Node>> users;  // the Images that measured it
};
// The Images that measured the bitmap: a new picture may change their size.
void relayout_users(Node& bitmap) {
    auto& users = state_of<BitmapData>(bitmap).users;
    // Dead entries are swept here, since note_picture_user only adds.
    std::erase_if(users, [](const std::weak_ptr<Node>& u) { return u.expired(); });
    for (auto& u : users)
        if (NodePtr user = u.lock()) invalidate_layout(*user);
}
// A BitmapIcon's picture, kept for the file it was decoded from.
struct IconPicture {
    hstring decoded_from;
    std::shared_ptr<const gfx::Surface> picture;
};

// Decodes on the calling thread before it returns. Null stands both for an address that resolves
// to no file and for a file that does not decode.
std::shared_ptr<const gfx::Surface> decode_picture_file(const hstring& uri) {
    auto file = gfx::resolve_image_uri(to_string(uri.str()));
    if (!file) return nullptr;
    auto picture = gfx::load_image(*file);
    // An unreadable picture shows as nothing, as a failed download would.
    if (!picture) return nullptr;
    return std::make_shared<const gfx::Surface>(std::move(*picture));
}

bool is_web_address(const Windows::Foundation::Uri& uri) {
    // Lowered first, so that a scheme written in capitals counts as well.
    const std::string scheme = yat::platform::lower_ascii(to_string(uri.SchemeName().str()));
    return scheme == "http" || scheme == "https";
}

// The outcome lands only on a bitmap still alive whose source is still this one.
void start_download(Node& bitmap, const Windows::Foundation::Uri& uri) {
    std::weak_ptr<Node> weak = bitmap.me;
    // The count is copied as the fetch starts. If one address raises it to 1 and a second to 2,
    // the first fetch comes back holding 1, finds 2, and is dropped.
    const std::uint64_t source = state_of<BitmapData>(bitmap).source_count;
    // The callback is posted back to the thread that asked, so it touches the node's state without
    // a lock.
    download_web_picture(to_string(uri.RawUri().str()), [weak, source](WebPicture outcome) {
        NodePtr n = weak.lock();
        if (!n || state_of<BitmapData>(*n).source_count != source) return;
        if (outcome) {
            // Stored before the event is raised, so a handler of ImageOpened that reads PixelWidth
            // already gets the new size.
            state_of<BitmapData>(*n).picture = std::move(*outcome);
            note_picture_change();
            relayout_users(*n);
            raise(*n, "ImageOpened", handle_of(make_args(Microsoft::UI::Xaml::RoutedEventArgs::class_info())));
        } else {
            // The picture is already null, as UriSource cleared it before the fetch began, so a
            // failure needs no new layout.
            NodePtr args = make_args(Microsoft::UI::Xaml::ExceptionRoutedEventArgs::class_info());
            args->event.message = to_hstring(outcome.error());
            raise(*n, "ImageFailed", handle_of(args));
        }
    });
}

}  // namespace impl::imagery_model

namespace impl {
using namespace imagery_model;

std::shared_ptr<const gfx::Surface> picture_of(const IInspectable& source) {
    // A source of another class has no bitmap record to read, so it counts as having no picture.
    if (!source || !class_is(*source.node(), imaging::BitmapSource::class_info())) return nullptr;
    return state_of<BitmapData>(self(source)).picture;
}

// The source must be a BitmapSource, which the caller checks. An Image asks again at each measure,
// so one already listed is not added twice; an expired entry locks to null and matches nothing.
void note_picture_user(const IInspectable& source, Node& image) {
    auto& users = state_of<BitmapData>(self(source)).users;
    for (auto& u : users)
        if (u.lock().get() == &image) return;
    users.push_back(image.me);
}

std::shared_ptr<const gfx::Surface> icon_picture(const Node& bitmap_icon) {
    auto uri = get_as<Windows::Foundation::Uri>(bitmap_icon, P_BitmapIcon_UriSource);
    if (!uri) return nullptr;
    hstring text = uri.RawUri();
    // The cache is kept on the icon's node. The cast is needed because paint_graphic holds the
    // node as const.
    auto& cached = state_of<IconPicture>(const_cast<Node&>(bitmap_icon));
    // Decodes again when the address changed, and also when the last try gave nothing, so a file
    // that turns up later is found at the next measure or paint.
    if (cached.decoded_from != text || !cached.picture) {
        cached.decoded_from = text;
        cached.picture = decode_picture_file(text);
    }
    return cached.picture;
}
}  // namespace impl

namespace Windows::Foundation {
// Accepts text with a scheme of letters, digits, '+', '-' or '.' before the first colon and no
// space, tab or newline anywhere; other text throws E_INVALIDARG. "a:b" passes, while
// "images/a.png" has no colon and throws.
Uri::Uri(const hstring& text) : IInspectable(take_node, make_node(class_info())) {
    std::string utf8 = to_string(text.str());
    auto colon = utf8.find(':');
    bool scheme = colon != std::string::npos && colon > 0 &&
                  std::all_of(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
                      // A byte of a UTF-8 sequence can be a negative char, for which isalnum is
                      // undefined; hence the cast.
                      return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                  });
    if (!scheme || utf8.find_first_of(" \t\n") != std::string::npos)
        throw hresult_error(E_INVALIDARG, to_hstring("not an absolute URI: " + utf8));
    state_of<UriData>(*node_).text = text;
}
hstring Uri::AbsoluteUri() const { return state_of<UriData>(self(*this)).text; }
hstring Uri::RawUri() const { return state_of<UriData>(self(*this)).text; }
hstring Uri::SchemeName() const {
    const std::u16string& t = state_of<UriData>(self(*this)).text.str();
    // The constructor has made sure of a colon, so the search finds one. The letters keep their
    // case, which is why is_web_address lowers them.
    return hstring(t.substr(0, t.find(u':')));
}
}  // namespace Windows::Foundation

namespace Windows::Storage::Streams {
InMemoryRandomAccessStream::InMemoryRandomAccessStream() : IInspectable(take_node, make_node(class_info())) {}
std::uint64_t InMemoryRandomAccessStream::Size() const { return state_of<StreamData>(self(*this)).bytes.size(); }
std::uint64_t InMemoryRandomAccessStream::Position() const { return state_of<StreamData>(self(*this)).position; }
void InMemoryRandomAccessStream::Seek(std::uint64_t position) const {
    auto& s = state_of<StreamData>(self(*this));
    // A position equal to the size is allowed: it is the end, where the next store appends.
    if (position > s.bytes.size()) throw hresult_error(E_BOUNDS);
    s.position = position;
}
// Copies from the position to the end and does not move the position. After a store that finished
// at the end of the stream, the caller must Seek back first, or nothing remains to be read.
std::vector<std::uint8_t> InMemoryRandomAccessStream::remaining() const {
    auto& s = state_of<StreamData>(self(*this));
    return {s.bytes.begin() + static_cast<std::ptrdiff_t>(s.position), s.bytes.end()};
}

DataWriter::DataWriter(const InMemoryRandomAccessStream& stream) : IInspectable(take_node, make_node(class_info())) {
    if (!stream) throw hresult_error(E_POINTER);
    state_of<WriterData>(*node_).stream = stream;
}
void DataWriter::WriteBytes(std::span<const std::uint8_t> bytes) const {
    auto& w = state_of<WriterData>(self(*this));
    // The bytes are copied, so the caller's span need not outlive the call.
    w.pending.insert(w.pending.end(), bytes.begin(), bytes.end());
}
Foundation::IAsyncOperation<std::uint32_t> DataWriter::StoreAsync() const {
    auto& w = state_of<WriterData>(self(*this));
    if (!w.stream) throw hresult_error(E_ILLEGAL_METHOD_CALL);
    auto& s = state_of<StreamData>(self(w.stream));
    // Written over what is at the position, the stream growing as needed.
    std::size_t at = static_cast<std::size_t>(s.position);
    // With 10 bytes, the position at 8 and 5 bytes pending, the stream grows to 13, bytes 8 and 9
    // are overwritten and the position ends at 13. The resize must come before the copy, which
    // writes through an iterator.
    if (s.bytes.size() < at + w.pending.size()) s.bytes.resize(at + w.pending.size());
    std::ranges::copy(w.pending, s.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    s.position += w.pending.size();
    // Taken before the clear below, as this count is the operation's result.
    auto stored = static_cast<std::uint32_t>(w.pending.size());
    w.pending.clear();
    auto [operation, completer] = Foundation::IAsyncOperation<std::uint32_t>::make();
    // The bytes are already in the stream, so the operation is handed out complete.
    completer.complete(stored);
    return operation;
}
InMemoryRandomAccessStream DataWriter::DetachStream() const {
    auto& w = state_of<WriterData>(self(*this));
    auto stream = w.stream;
    // A later StoreAsync on this writer throws E_ILLEGAL_METHOD_CALL. Detaching does not store
    // bytes that are still pending.
    w.stream = nullptr;
    return stream;
}
}  // namespace Windows::Storage::Streams

namespace Microsoft::UI::Xaml::Media::Imaging {
// Zero as long as there is no picture, which includes the time a download is under way.
std::int32_t BitmapSource::PixelWidth() const {
    auto picture = state_of<BitmapData>(self(*this)).picture;
    return picture ? picture->width() : 0;
}
std::int32_t BitmapSource::PixelHeight() const {
    auto picture = state_of<BitmapData>(self(*this)).picture;
    return picture ? picture->height() : 0;
}
void BitmapSource::SetSource(const Windows::Storage::Streams::InMemoryRandomAccessStream& stream) const {
    Node& n = self(*this);
    take_member_fault(n, "SetSource");
    if (!stream) throw hresult_error(E_POINTER);
    // Decodes from the stream's position, not from its start. Bytes that do not decode leave the
    // bitmap without a picture.
    auto decoded = gfx::decode_image(stream.remaining());
    // Raising the count makes a download begun earlier through UriSource drop its outcome instead
    // of replacing this picture.
    ++state_of<BitmapData>(n).source_count;
    state_of<BitmapData>(n).picture = decoded ? std::make_shared<const gfx::Surface>(std::move(*decoded)) : nullptr;
    // One its maker alone holds (an image being made ready) is shown nowhere yet.
    if (!held_by_its_maker_alone(n)) note_picture_change();
    relayout_users(n);
}
BitmapImage::BitmapImage() : BitmapSource(take_node, make_node(class_info())) {}
// Goes through the setter, so a file is already decoded, or a download begun, when the constructor
// returns.
BitmapImage::BitmapImage(const Windows::Foundation::Uri& uri) : BitmapImage() { UriSource(uri); }
Windows::Foundation::Uri BitmapImage::UriSource() const { return state_of<BitmapData>(self(*this)).uri; }
void BitmapImage::UriSource(const Windows::Foundation::Uri& uri) const {
    Node& n = self(*this);
    take_member_fault(n, "UriSource");
    auto& data = state_of<BitmapData>(n);
    data.uri = uri;
    // Setting the same address again counts as a new source too, and fetches or decodes it afresh.
    ++data.source_count;
    const bool web = uri && is_web_address(uri);
    // A file is decoded before the setter returns. A null or web address clears the old picture,
    // so the bitmap is empty until a download lands.
    data.picture = uri && !web ? decode_picture_file(uri.RawUri()) : nullptr;
    if (!held_by_its_maker_alone(n)) note_picture_change();
    relayout_users(n);
    // The count must have been raised by now, because start_download copies it to recognise its
    // own source.
    if (web) start_download(n, uri);
}
YAT_XAML_EVENT_IMPL(BitmapImage, RoutedEventHandler, RoutedEventArgs, ImageOpened)
YAT_XAML_EVENT_IMPL(BitmapImage, ExceptionRoutedEventHandler, ExceptionRoutedEventArgs, ImageFailed)
}  // namespace Microsoft::UI::Xaml::Media::Imaging

namespace Microsoft::UI::Xaml {
YAT_XAML_CLASS_RECORD(ExceptionRoutedEventArgs, RoutedEventArgs, "ExceptionRoutedEventArgs")
hstring ExceptionRoutedEventArgs::ErrorMessage() const { return impl::self(*this).event.message; }
}  // namespace Microsoft::UI::Xaml

namespace Microsoft::UI::Xaml::Controls {
Image::Image() : FrameworkElement(take_node, make_node(class_info())) {}
FontIcon::FontIcon() : IconElement(take_node, make_node(class_info())) {}
SymbolIcon::SymbolIcon() : IconElement(take_node, make_node(class_info())) {}
SymbolIcon::SymbolIcon(Controls::Symbol symbol) : SymbolIcon() { Symbol(symbol); }
PathIcon::PathIcon() : IconElement(take_node, make_node(class_info())) {}
BitmapIcon::BitmapIcon() : IconElement(take_node, make_node(class_info())) {}
FontIconSource::FontIconSource() : IconSource(take_node, make_node(class_info())) {}
}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
