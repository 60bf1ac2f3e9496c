// RenderTargetBitmap: the render pass into a bitmap of the element's size.
#include <cmath>
#include <optional>
#include <string>

#include "layout/layout.hpp"
#include "render/render.hpp"
#include "yat/platform/xaml/imaging.hpp"

namespace xaml::Microsoft::UI::Xaml::Media::Imaging {

namespace {
// A test switch armed with `fail_next`: the code it was armed with, once.
std::optional<HRESULT> switched(std::string_view member) {
    // An armed switch shows itself as a thrown hresult_error, and its code is handed back as a
    // value; an exception of another type passes through to the caller.
    try {
        impl::take_fault(member);
        return std::nullopt;
    } catch (const hresult_error& e) {
        return e.code();
    }
}

// The operation as the switches of `member` leave it: still running, failed, or to be completed.
template <class T>
bool held_back(std::string_view member, const Windows::Foundation::AsyncCompleter<T>& completer) {
    // The order matters: an operation held at ".Started" returns before ".Error" is looked at, so
    // that switch stays armed, and the code given to ".Started" is dropped. True tells the caller
    // to return the operation as it stands.
    if (switched(std::string(member) + ".Started")) return true;
    if (auto error = switched(std::string(member) + ".Error")) {
        completer.fail(*error);
        return true;
    }
    return false;
}

// The last picture, kept as the bitmap's state. `done` tells a bitmap never rendered from one
// whose picture has no pixels.
struct Rendered {
    bool done = false;
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};
}  // namespace

const impl::ClassInfo& RenderTargetBitmap::class_info() {
    static const impl::ClassInfo info{"RenderTargetBitmap", &DependencyObject::class_info()};
    return info;
}

RenderTargetBitmap::RenderTargetBitmap() : DependencyObject(impl::take_node, impl::make_node(class_info())) {}

Windows::Foundation::IAsyncOperation<bool> RenderTargetBitmap::RenderAsync(const UIElement& element) const {
    // Outside `held_back`, so a fault armed under the bare name is thrown from the call itself and
    // no operation is made.
    impl::take_fault("RenderTargetBitmap.RenderAsync");
    impl::Node& me = impl::self(*this);
    auto [operation, completer] = Windows::Foundation::IAsyncOperation<bool>::make();
    if (held_back("RenderTargetBitmap.RenderAsync", completer)) return operation;
    const impl::Node* n = element ? &impl::self(element) : nullptr;
    // Checked before the state is touched: a refused element fails the operation and leaves the
    // earlier picture readable.
    if (!n || !n->live || impl::collapsed(*n)) {
        completer.fail(E_INVALIDARG);
        return operation;
    }
    // Whole pixels: a fraction of one at the right or bottom edge still shows.
    auto width = static_cast<std::int32_t>(std::ceil(n->layout.w));
    // A height of 20.25 gives 21 rows; one of exactly 20 stays 20.
    auto height = static_cast<std::int32_t>(std::ceil(n->layout.h));
    yat::platform::gfx::Surface surface(width, height);
    impl::paint_element(*n, surface);
    // Taken up only once painting is over, so an exception from it leaves the earlier picture and
    // its size as they were.
    auto& rendered = impl::state_of<Rendered>(me);
    rendered.done = true;
    rendered.width = width;
    rendered.height = height;
    rendered.pixels.clear();
    rendered.pixels.reserve(surface.pixels().size() * 4);
    // Shifts put the low byte first whatever the machine's byte order: the word 0x11223344 is
    // stored as 44 33 22 11.
    for (std::uint32_t word : surface.pixels())
        for (int shift : {0, 8, 16, 24}) rendered.pixels.push_back(static_cast<std::uint8_t>(word >> shift));
    // Comes last, so whoever is woken by the completion finds the new size and pixels in place.
    completer.complete(true);
    return operation;
}

Windows::Foundation::IAsyncOperation<std::vector<std::uint8_t>> RenderTargetBitmap::GetPixelsAsync() const {
    impl::take_fault("RenderTargetBitmap.GetPixelsAsync");
    auto& rendered = impl::state_of<Rendered>(impl::self(*this));
    auto [operation, completer] = Windows::Foundation::IAsyncOperation<std::vector<std::uint8_t>>::make();
    if (held_back("RenderTargetBitmap.GetPixelsAsync", completer)) return operation;
    if (!rendered.done)
        completer.fail(E_ILLEGAL_METHOD_CALL);
    else
        completer.complete(rendered.pixels);
    return operation;
}

// Zero until a first rendering succeeds, then the rounded-up size, which may exceed the element's
// own by a fraction of a pixel.
std::int32_t RenderTargetBitmap::PixelWidth() const { return impl::state_of<Rendered>(impl::self(*this)).width; }
std::int32_t RenderTargetBitmap::PixelHeight() const { return impl::state_of<Rendered>(impl::self(*this)).height; }

}  // namespace xaml::Microsoft::UI::Xaml::Media::Imaging
