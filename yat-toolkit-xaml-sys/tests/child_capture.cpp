// Scenarios of window snapshots, of the main and a secondary window:
// each in a child of its own, on the window layer's manual clock, so every
// wait of a capture ends and takes the same time on every run.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "shim_child.hpp"
#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/gfx/gdiplus.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/power.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/xaml/testing.hpp"

namespace shim_child {

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace win32 = yat::platform::win32;
namespace fs = std::filesystem;

// A private folder for the PNGs, gone when the scenario ends.
struct SnapFolder {
    fs::path path;
    SnapFolder() {
        char name[] = "/tmp/yat-snap-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~SnapFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string file(const char* name) const { return (path / name).string(); }
};

HWND main_hwnd = nullptr;

// The main window (400 x 300 client pixels) with a rose container in its content.
void* rose_window() {
    void* window = open_main_window();
    main_hwnd = yat::xaml::testing::window_of(window);
    void* handle = yat_xaml_window_content(window);
    auto content = yat::xaml::testing::element_of(handle).as<muxc::Canvas>();
    yat_xaml_destroy(handle);
    muxc::Border bg;
    bg.Name(u"yat_bg");
    bg.Background(mux::Media::SolidColorBrush(::xaml::Windows::UI::Color{0xFF, 0xFF, 0x33, 0x66}));
    bg.Width(100);
    bg.Height(60);
    muxc::Canvas::SetLeft(bg, 50);
    muxc::Canvas::SetTop(bg, 40);
    content.Children().Append(bg);
    return window;
}

// What a snapshot wrote: its status, the PNG's size and the pixel at the
// container's centre (100, 70) moved by the origin the window reports.
void snap(void* window, const std::string& path, bool centre = true) {
    std::int32_t status = yat_xaml_snapshot_window(window, path.c_str());
    double origin[2] = {-1, -1};
    yat_xaml_snapshot_origin(window, origin);
    auto image = yat::platform::gfx::load_image(path);
    if (!image) {
        say("status %d origin %g %g no png", status, origin[0], origin[1]);
        return;
    }
    if (!centre) {
        say("status %d origin %g %g png %d x %d", status, origin[0], origin[1], image->width(), image->height());
        return;
    }
    auto x = static_cast<int>(origin[0]) + 100, y = static_cast<int>(origin[1]) + 70;
    say("status %d origin %g %g png %d x %d centre %08X", status, origin[0], origin[1], image->width(),
        image->height(), image->pixel(x, y));
}

// A scenario's start: the modules, the manual clock, the rose window and a folder.
struct RoseScene {
    bool registered = (register_modules(), true);
    win32::ManualClock clock;
    void* window = rose_window();
    SnapFolder folder;
};

void set_display(DWORD state) {
    POWERBROADCAST_SETTING setting{GUID_CONSOLE_DISPLAY_STATE, 4, {}};
    std::memcpy(setting.Data, &state, 4);
    SendMessageW(main_hwnd, WM_POWERBROADCAST,
                 PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&setting));
}

int snapshot_pixels() {
    RoseScene scene;
    snap(scene.window, scene.folder.file("a.png"));
    // A window moved and grown keeps the mapping: the client is 31 pixels below the capture's top.
    yat_xaml_window_set_content_size(scene.window, 1, 120, 80, 1, 500, 320);
    snap(scene.window, scene.folder.file("b.png"));
    say("execution state %lu", static_cast<unsigned long>(win32::thread_execution_state()));
    return 0;
}

// At 144 DPI the window and its strip are larger in pixels; the origin stays in device-independent ones.
int snapshot_scaled() {
    win32::set_system_dpi(144);
    RoseScene scene;
    snap(scene.window, scene.folder.file("a.png"), false);
    return 0;
}

// Each armed failure of the window capture: the message, then the client-only rendering.
int snapshot_faults(const std::string& fault) {
    RoseScene scene;
    namespace driver = yat::platform::xaml::testing;
    if (fault == "unsupported") driver::fail_next("GraphicsCaptureSession.IsSupported");
    if (fault == "device") driver::fail_next("D3D11CreateDevice");
    if (fault == "raised") driver::fail_next("GraphicsCaptureItem.CreateForWindow");
    if (fault == "encoder")
        yat::platform::gfx::testing::fail_next(yat::platform::gfx::GdiplusCall::GdipSaveImageToFile);
    if (fault == "minimised") ShowWindow(yat::xaml::testing::window_of(scene.window), SW_MINIMIZE);
    if (fault == "no-frame") {
        // Hidden, it presents nothing; the content still renders.
        ShowWindow(yat::xaml::testing::window_of(scene.window), SW_HIDE);
    }
    ULONGLONG before = GetTickCount64();
    snap(scene.window, scene.folder.file("a.png"));
    if (fault == "no-frame") say("waited 10 s %d", GetTickCount64() - before >= 10'000 ? 1 : 0);
    return 0;
}

UINT_PTR rearm_timer = 0;

// Stale frames at the start of the frame wait: the first capture presents ten
// frame ticks, then takes a frame at once (stale, armed at the tenth tick) and
// the next a tick later (stale again when a timer between the two re-arms it).
int snapshot_stale(int stale) {
    RoseScene scene;
    namespace driver = yat::platform::xaml::testing;
    auto ticks = std::make_shared<int>(0);
    auto token = mux::Media::CompositionTarget::Rendering([ticks, stale](auto&&...) {
        if (++*ticks != 10) return;
        driver::fail_next("Direct3D11CaptureFrame.SystemRelativeTime");
        if (stale > 1)
            rearm_timer = SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR, DWORD) {
                KillTimer(nullptr, rearm_timer);
                yat::platform::xaml::testing::fail_next("Direct3D11CaptureFrame.SystemRelativeTime");
            });
    });
    snap(scene.window, scene.folder.file("a.png"));
    mux::Media::CompositionTarget::Rendering(token);
    return 0;
}

// Frames counted while each of two captures runs, and how long each took.
int snapshot_waits() {
    RoseScene scene;
    auto frames = std::make_shared<int>(0);
    auto token = mux::Media::CompositionTarget::Rendering([frames](auto&&...) { ++*frames; });
    for (const char* name : {"a.png", "b.png"}) {
        *frames = 0;
        yat_xaml_snapshot_window(scene.window, scene.folder.file(name).c_str());
        say("frames %d", *frames);
    }
    mux::Media::CompositionTarget::Rendering(token);
    return 0;
}

UINT_PTR display_timer = 0;

int snapshot_display(bool comes_back) {
    RoseScene scene;
    set_display(0);
    if (comes_back)
        display_timer = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR, DWORD) {
            KillTimer(nullptr, display_timer);
            set_display(1);
        });
    ULONGLONG before = GetTickCount64();
    snap(scene.window, scene.folder.file("a.png"));
    say("took at least 5000 ms %d", GetTickCount64() - before >= 5000 ? 1 : 0);
    return 0;
}

int snapshot_incomplete(const std::string& step) {
    RoseScene scene;
    namespace driver = yat::platform::xaml::testing;
    driver::fail_next("GraphicsCaptureSession.IsSupported");
    if (step == "render") driver::fail_next("RenderTargetBitmap.RenderAsync.Started");
    if (step == "pixels") driver::fail_next("RenderTargetBitmap.GetPixelsAsync.Error");
    if (step == "thrown") driver::fail_next("RenderTargetBitmap.RenderAsync");
    ULONGLONG before = GetTickCount64();
    snap(scene.window, scene.folder.file("a.png"));
    say("file left %d", fs::exists(scene.folder.file("a.png")) ? 1 : 0);
    if (step == "render") say("waited at least 20000 ms %d", GetTickCount64() - before >= 20'000 ? 1 : 0);
    return 0;
}

// A call posted before the capture runs after it: the waits never take posted calls.
int snapshot_posted_call() {
    register_modules();
    void* window = rose_window();
    SnapFolder folder;
    yat_xaml_post([](void*) { say("posted call"); }, nullptr, nullptr);
    say("snapshot %d", yat_xaml_snapshot_window(window, folder.file("a.png").c_str()));
    run_until_idle();
    return 0;
}

// The file is made here and nowhere else: what is already at the path stays.
int snapshot_existing() {
    RoseScene scene;
    std::ofstream(scene.folder.file("taken.png")) << "theirs";
    fs::create_symlink(scene.folder.file("target.png"), scene.folder.file("link.png"));
    say("existing %d", yat_xaml_snapshot_window(scene.window, scene.folder.file("taken.png").c_str()));
    auto mode = fs::status(scene.folder.file("taken.png")).permissions();
    std::ifstream kept(scene.folder.file("taken.png"));
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    say("kept %s", text.c_str());
    say("link %d target made %d", yat_xaml_snapshot_window(scene.window, scene.folder.file("link.png").c_str()),
        fs::exists(scene.folder.file("target.png")) ? 1 : 0);
    say("mode kept %d", fs::status(scene.folder.file("taken.png")).permissions() == mode ? 1 : 0);
    say("null %d", yat_xaml_snapshot_window(nullptr, scene.folder.file("n.png").c_str()));
    say("origin of null %d", yat_xaml_snapshot_origin(scene.window, nullptr));
    say("fresh %d", yat_xaml_snapshot_window(scene.window, scene.folder.file("fresh.png").c_str()));
    say("fresh mode %o",
        static_cast<unsigned>(fs::status(scene.folder.file("fresh.png")).permissions() & fs::perms::all));
    return 0;
}

int snapshot_secondary() {
    register_modules();
    win32::ManualClock clock;
    open_main_window();
    void* second = yat_xaml_window_new2("second", 300, 200, 7, 0, nullptr);
    SnapFolder folder;
    std::string path = folder.file("s.png");
    std::int32_t status = yat_xaml_snapshot_secondary(second, path.c_str());
    auto image = yat::platform::gfx::load_image(path);
    say("status %d png %d x %d", status, image ? image->width() : 0, image ? image->height() : 0);
    say("null %d", yat_xaml_snapshot_secondary(nullptr, path.c_str()));
    yat_xaml_window_destroy(second);
    return 0;
}

}  // namespace

void add_capture_scenarios() {
    auto& s = scenarios();
    s["snapshot-pixels"] = snapshot_pixels;
    s["snapshot-scaled"] = snapshot_scaled;
    for (const char* fault : {"unsupported", "device", "raised", "encoder", "minimised", "no-frame"})
        s[std::string("snapshot-fault-") + fault] = [fault] { return snapshot_faults(fault); };
    s["snapshot-stale-1"] = [] { return snapshot_stale(1); };
    s["snapshot-stale-2"] = [] { return snapshot_stale(2); };
    s["snapshot-waits"] = snapshot_waits;
    s["snapshot-display-back"] = [] { return snapshot_display(true); };
    s["snapshot-display-stays-off"] = [] { return snapshot_display(false); };
    s["snapshot-render-pending"] = [] { return snapshot_incomplete("render"); };
    s["snapshot-pixels-failed"] = [] { return snapshot_incomplete("pixels"); };
    s["snapshot-render-thrown"] = [] { return snapshot_incomplete("thrown"); };
    s["snapshot-posted-call"] = snapshot_posted_call;
    s["snapshot-existing"] = snapshot_existing;
    s["snapshot-secondary"] = snapshot_secondary;
}

}  // namespace shim_child
