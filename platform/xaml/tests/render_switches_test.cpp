// RenderTargetBitmap's test switches: an operation held running or failed.
#include <gtest/gtest.h>

#include "xaml_fixture.hpp"
#include "yat/platform/xaml/imaging.hpp"

namespace xaml_tests {
namespace {

using ::xaml::Windows::Foundation::AsyncStatus;

// Each switch is armed by name just before the call it is meant for and is used up by that call,
// so the order of arming and calling matters.
TEST(XamlRenderSwitches, AnOperationStaysRunningOrFailsWithTheArmedError) {
    run([] {
        driver::Driver d(100, 100);
        muxc::Border box;
        box.Width(10);
        box.Height(10);
        d.root().Children().Append(box);
        d.frame();
        media::Imaging::RenderTargetBitmap bitmap;
        driver::fail_next("RenderTargetBitmap.RenderAsync.Started");
        auto running = bitmap.RenderAsync(box);
        // Time passing does not finish an operation held at Started.
        d.advance(100);
        EXPECT_EQ(running.Status(), AsyncStatus::Started);
        driver::fail_next("RenderTargetBitmap.RenderAsync.Error", static_cast<HRESULT>(0x88980801));
        auto failed = bitmap.RenderAsync(box);
        EXPECT_EQ(failed.Status(), AsyncStatus::Error);
        EXPECT_EQ(failed.ErrorCode(), static_cast<HRESULT>(0x88980801));
        // Nothing is armed now, so this render completes. It also gives the bitmap the pixels that
        // the last line reads.
        EXPECT_EQ(bitmap.RenderAsync(box).Status(), AsyncStatus::Completed) << "one operation each";
        driver::fail_next("RenderTargetBitmap.GetPixelsAsync.Started");
        EXPECT_EQ(bitmap.GetPixelsAsync().Status(), AsyncStatus::Started);
        driver::fail_next("RenderTargetBitmap.GetPixelsAsync.Error");
        // Armed without a code, the failure reports E_FAIL.
        EXPECT_EQ(bitmap.GetPixelsAsync().ErrorCode(), E_FAIL);
        // 10 x 10 pixels of 4 bytes each.
        EXPECT_EQ(bitmap.GetPixelsAsync().GetResults().size(), 400u);
    });
}

}  // namespace
}  // namespace xaml_tests
