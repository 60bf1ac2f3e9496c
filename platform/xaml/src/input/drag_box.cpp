#include "yat/platform/xaml/drag_box.hpp"

#include <cmath>

#include "yat/platform/win32/metrics.hpp"

namespace yat::platform::xaml {

DragBox drag_box(double scale) {
    // A scale of none (an island not shown yet) is taken as 1x, the system's own.
    if (!(scale > 0)) scale = 1;
    const UINT dpi = static_cast<UINT>(std::lround(scale * 96));
    return DragBox{GetSystemMetricsForDpi(SM_CXDRAG, dpi) / scale, GetSystemMetricsForDpi(SM_CYDRAG, dpi) / scale};
}

}  // namespace yat::platform::xaml
