// What the taskbar button shares with the rest of the shim: the small icon the
// application's icon file gave (also the tray's default icon), and the
// registered "TaskbarButtonCreated" message, on which the main window puts its
// stored badge and progress back (a restarted taskbar, or settings made before
// the button existed). UI thread only.
#pragma once

#include "yat/platform/gfx/gdiplus.hpp"
#include "yat/platform/win32/gdi.hpp"

namespace yat::xaml {

// The small application icon; null until `yat_xaml_set_app_icon` loaded one.
HICON default_tray_icon();
// True for the registered "TaskbarButtonCreated" message (registered on first need).
bool is_taskbar_button_created(UINT message);
// Applies the stored progress, then the stored badge, to the main window's button.
void reapply_taskbar_button();

// The side of the square icons drawn for the taskbar and the tray: the small
// icon's width at the system's DPI.
int small_icon_size();
// GDI+ for the length of one drawing: started on construction (check
// `started`), shut down on destruction.
class GdiplusSession {
public:
    GdiplusSession() { started = GdiplusStartup(&token_, &input_, nullptr) == Ok; }
    ~GdiplusSession() {
        if (started) GdiplusShutdown(token_);
    }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    bool started = false;

private:
    ULONG_PTR token_ = 0;
    GdiplusStartupInput input_;
};

}  // namespace yat::xaml
