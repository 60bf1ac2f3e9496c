#include "yat/winui/items/context_requests.hpp"

#include <fmt/format.h>

#include "yat/spec/ffi_guard.hpp"
#include "yat/winui/callbacks/emit.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

void hand_over_piece_menu(core::NativeHandle view, NodeId node) {
    yat_xaml_on_context_request(shim_element(view), node.bits(), &callbacks::on_context_request);
}

namespace callbacks {

void on_context_request(std::uint64_t node, double x, double y, double window_x, double window_y) noexcept {
    spec::ffi_guard_void([&] {
        // Written as the in-window menu reads it: shortest round-trip numbers.
        emit_native_event(node, core::ev::Custom{fmt::format("{},{},{},{}", x, y, window_x, window_y),
                                                 "yat:context-menu", 0.0});
    });
}

}  // namespace callbacks

}  // namespace yat::winui
