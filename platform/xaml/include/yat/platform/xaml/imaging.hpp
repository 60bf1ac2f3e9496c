// A picture of an element's subtree as the island paints it: RenderTargetBitmap.
//
// Rendering happens at once, at the element's laid-out size, so both
// operations have completed when they are returned (a Completed handler runs
// as it is set). The pixels are premultiplied BGRA, four bytes a pixel, rows
// top-down without padding, as the window capture's words laid out in memory.
// For tests of the callers' waits (driver.hpp's `fail_next`): arming
// "RenderTargetBitmap.RenderAsync.Started" leaves the next render running for
// ever, "RenderTargetBitmap.RenderAsync.Error" fails it with the armed error;
// likewise "RenderTargetBitmap.GetPixelsAsync.Started" and ".Error".
#pragma once

#include <cstdint>
#include <vector>

#include "yat/platform/xaml/ui.hpp"

namespace xaml::Microsoft::UI::Xaml::Media::Imaging {

class RenderTargetBitmap : public DependencyObject {
    YAT_XAML_HANDLE(RenderTargetBitmap, DependencyObject)
    RenderTargetBitmap();
    // An element that is not laid out in a live tree fails the operation with E_INVALIDARG.
    Windows::Foundation::IAsyncOperation<bool> RenderAsync(const UIElement& element) const;
    // Fails with E_ILLEGAL_METHOD_CALL before a render completed.
    Windows::Foundation::IAsyncOperation<std::vector<std::uint8_t>> GetPixelsAsync() const;
    std::int32_t PixelWidth() const;
    std::int32_t PixelHeight() const;
};

}  // namespace xaml::Microsoft::UI::Xaml::Media::Imaging
