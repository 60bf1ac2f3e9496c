// The standard edit commands (Cut, Copy, Paste, Select All, Undo, Redo) on the
// text box that holds the focus in the active window: what the Edit menu's
// items and their shortcuts do when the backend hands them over. A window
// without a focused text box takes none of them.
#include "host/guard.hpp"
#include "window/window_records.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/hosting.hpp"

namespace yat::xaml {

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

// The content root of the active window of the shim, else of the main window.
mux::XamlRoot active_root() {
    const HWND active = GetActiveWindow();
    const ShimWindow* record = main_window_record();
    if (auto found = secondary_windows().find(active); found != secondary_windows().end()) record = found->second;
    return record != nullptr && record->root ? record->root.XamlRoot() : nullptr;
}

}  // namespace

namespace body {

void yat_xaml_edit_focused_text(int32_t command) {
    const mux::XamlRoot root = active_root();
    if (!root) return;
    const ::xaml::IInspectable focused = mux::Input::FocusManager::GetFocusedElement(root);
    if (auto box = focused.try_as<muxc::TextBox>()) {
        switch (command) {
            case 0: return box.CutSelectionToClipboard();
            case 1: return box.CopySelectionToClipboard();
            case 2: return box.PasteFromClipboard();
            case 3: return box.SelectAll();
            case 4: return box.Undo();
            case 5: return box.Redo();
            default: return;
        }
    }
    // A password box takes a paste and selects all; its secret never leaves it.
    if (auto password = focused.try_as<muxc::PasswordBox>()) {
        if (command == 2) password.PasteFromClipboard();
        if (command == 3) password.SelectAll();
    }
}

}  // namespace body

}  // namespace yat::xaml
