// What this toolkit supports, by capability code. Only the window material
// depends on the machine: its backdrop needs Windows build 22621 or later.
#include <array>
#include <initializer_list>

#include "yat/winui/system/system_operations.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

namespace {

using core::Cap;
using core::SupportLevel;

// Codes run from 0 to 103. A named code added past that needs a larger count here, or
// winui_supports reports it as unsupported.
constexpr std::size_t named_codes = 104;

// Every named code not listed here is supported.
constexpr std::initializer_list<Cap> partial_caps = {
    Cap::Stepper,   Cap::PullRefresh, Cap::Pager,  Cap::NavReorder,   Cap::BaselineAlignment,
    Cap::Cover,     Cap::TextSelectable, Cap::Cursor, Cap::ListSections, Cap::ScrollSnap,
};
constexpr std::initializer_list<Cap> unsupported_caps = {
    Cap::PullRefreshGesture, Cap::DragFilePromises, Cap::DragExternalMove, Cap::UndoBridge,
    Cap::EditBridge,         Cap::ListEditing,      Cap::ListItem,         Cap::TreeMove,
    Cap::Lottie,             Cap::NativeSymbols,    Cap::NavTabsAdaptive,  Cap::NavRepresent,
    Cap::NavContentList,     Cap::CoverSheet,       Cap::StatusBarHidden,  Cap::AppBadgeText,
    Cap::Split,              Cap::ImageProperties,  Cap::CanvasPdf,        Cap::WindowTabbing,
    Cap::DockMenu,           Cap::TransparentWindow, Cap::DockVisibility,  Cap::ShareActions,
    Cap::ScrollKeyboardDismiss, Cap::PagerProgress,
};

// Built at compile time: everything starts as supported, then the two lists overwrite their
// entries. The unsupported list is applied last, so it wins for a code in both. A listed code
// beyond the table would stop the build.
constexpr std::array<SupportLevel, named_codes> levels = [] {
    std::array<SupportLevel, named_codes> table{};
    table.fill(SupportLevel::Supported);
    for (Cap cap : partial_caps) table[static_cast<std::size_t>(cap)] = SupportLevel::Partial;
    for (Cap cap : unsupported_caps) table[static_cast<std::size_t>(cap)] = SupportLevel::Unsupported;
    return table;
}();

}  // namespace

SupportLevel winui_supports(Cap cap) {
    const auto code = static_cast<std::size_t>(cap);
    // Must come before the lookup, since the code is used directly as an index.
    if (code >= named_codes) return SupportLevel::Unsupported;
    // Answered before the table is read, because the table is fixed at compile time and can't know
    // the machine's Windows build.
    if (cap == Cap::WindowMaterial)
        return yat_xaml_os_build_at_least_22621() != 0 ? SupportLevel::Supported : SupportLevel::Unsupported;
    return levels[code];
}

}  // namespace yat::winui
