// Drag sources and drop targets set through the backend's rows, driven as a
// user drags between two real stand-in elements.
#include <gtest/gtest.h>

#include "winui_test_support.hpp"
#include "yat/platform/xaml/controls.hpp"
#include "yat/spec/transfer.hpp"
#include "yat/winui/backend/winui_backend.hpp"

namespace yat::winui {
namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
using testing::handle_of;

// Appends a 60 by 40 container at (left, 10) to the driver's root and runs a frame, so that it is
// laid out before a drag is aimed at it. The caller keeps the handle and must pass it to
// yat_xaml_destroy.
void* placed_container(platform::xaml::testing::Driver& d, double left) {
    void* handle = yat_xaml_container_new();
    auto canvas = xaml::testing::element_of(handle).as<muxc::Canvas>();
    canvas.Width(60);
    canvas.Height(40);
    muxc::Canvas::SetLeft(canvas, left);
    muxc::Canvas::SetTop(canvas, 10);
    d.root().Children().Append(canvas);
    d.frame();
    return handle;
}

TEST(WinuiTransfer, ADragFromOneElementDropsItsItemsOnAnother) {
    testing::on_ui_thread([] {
        platform::xaml::testing::Driver d(300, 100);
        backend::WinuiBackend backend;
        void* source = placed_container(d, 10);
        void* target = placed_container(d, 150);
        // The source hands over a function, not the items themselves, so what is dragged is built
        // when the backend calls it.
        backend.set_drag_source(handle_of(source),
                                std::make_shared<const std::function<std::vector<spec::TransferItem>()>>([] {
                                    return std::vector<spec::TransferItem>{
                                        {{spec::TransferEntry::of("text/plain", "hello")}}};
                                }));
        std::vector<std::string> dropped;
        spec::DropTarget config;
        config.accepted_types = {"text/plain"};
        // The drop position is in the target's own coordinates: the pointer is let go at x = 170
        // and the target starts at 150, so the text records 20.
        config.on_drop = [&](const std::vector<spec::TransferItem>& items, double x, double, std::uint8_t same_session,
                             spec::DropOperation) {
            for (const auto& item : items)
                for (const auto& entry : item.entries)
                    dropped.push_back(entry.mime + "=" + std::string(entry.data->begin(), entry.data->end()) + " at " +
                                      std::to_string(int(x)) + (same_session != 0 ? " same" : " other"));
        };
        backend.set_drop_target(handle_of(target), std::move(config));
        // Both ends lie inside the elements: the source covers x 10 to 70, the target 150 to 210,
        // and both cover y 10 to 50.
        d.drag(30, 30, 170, 30);
        d.pump();
        EXPECT_EQ(dropped, std::vector<std::string>{"text/plain=hello at 20 same"});
        yat_xaml_destroy(target);
        yat_xaml_destroy(source);
    });
}

}  // namespace
}  // namespace yat::winui
