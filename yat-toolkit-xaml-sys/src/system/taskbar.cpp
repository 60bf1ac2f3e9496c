// The main window's taskbar button: the badge overlay (a red disc, with the
// count when there is one), the progress bar, and the jump list of tasks that
// start the application with a URL.
//
// The badge and progress are stored before they are applied, so a taskbar
// list that is missing now (or a button not made yet) loses nothing: they
// take effect at the next application. The jump list is rebuilt whole on each
// call; a step that fails after BeginList aborts, leaving the old list shown.
// The window icon is loaded once per call and kept for the process's life: the
// small one is also the tray's default icon.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "host/guard.hpp"
#include "system/system_queries.hpp"
#include "system/taskbar_button.hpp"
#include "window/window_records.hpp"
#include "yat/platform/gfx/gdiplus.hpp"
#include "yat/platform/win32/instance.hpp"
#include "yat/platform/win32/menus.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/process.hpp"
#include "yat/platform/win32/shell.hpp"

namespace yat::xaml {

namespace {

constexpr ARGB badge_disc = 0xFFC42B1C;
constexpr ARGB badge_text = 0xFFFFFFFF;

struct TaskbarState {
    int32_t badge_kind = 0;  // 0 none, 1 count, 2 dot
    uint32_t badge_count = 0;
    int32_t progress_state = 0;
    double progress_value = 0;
};
TaskbarState& taskbar_state() {
    static TaskbarState state;
    return state;
}

// Made once; when making it fails, every taskbar operation does nothing.
ITaskbarList3* taskbar_list() {
    static ITaskbarList3* const list = [] {
        ITaskbarList3* made = nullptr;
        if (CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                             reinterpret_cast<void**>(&made)) != S_OK ||
            !made)
            return static_cast<ITaskbarList3*>(nullptr);
        if (made->HrInit() != S_OK) {
            made->Release();
            return static_cast<ITaskbarList3*>(nullptr);
        }
        return made;
    }();
    return list;
}

HWND main_hwnd() {
    MainWindow* main = main_window_record();
    return main ? main->window : nullptr;
}

std::u16string wide(std::string_view text) { return std::u16string(hstring_from_utf8(std::string(text).c_str())); }

// The disc, with the count ("99+" above 99) in white for a count badge; null when drawing fails.
HICON draw_badge(int32_t kind, uint32_t count) {
    const int size = small_icon_size();
    if (size < 1) return nullptr;
    const GdiplusSession gdiplus;
    if (!gdiplus.started) return nullptr;
    HICON icon = nullptr;
    GpBitmap* bitmap = nullptr;
    GpGraphics* graphics = nullptr;
    GpSolidFill* disc = nullptr;
    GpSolidFill* ink = nullptr;
    GpFontFamily* family = nullptr;
    GpFont* font = nullptr;
    GpStringFormat* format = nullptr;
    bool drawn = GdipCreateBitmapFromScan0(size, size, 0, PixelFormat32bppARGB, nullptr, &bitmap) == Ok &&
                 GdipGetImageGraphicsContext(bitmap, &graphics) == Ok &&
                 GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias) == Ok &&
                 GdipSetTextRenderingHint(graphics, TextRenderingHintAntiAliasGridFit) == Ok &&
                 GdipGraphicsClear(graphics, 0) == Ok && GdipCreateSolidFill(badge_disc, &disc) == Ok &&
                 GdipFillEllipse(graphics, disc, 0, 0, static_cast<REAL>(size), static_cast<REAL>(size)) == Ok;
    if (drawn && kind == 1) {
        const std::string digits = count < 100 ? std::to_string(count) : "99+";
        const double scale = digits.size() == 1 ? 0.7 : digits.size() == 2 ? 0.55 : 0.45;
        const std::u16string text = wide(digits);
        const RectF box{0, 0, static_cast<REAL>(size), static_cast<REAL>(size)};
        drawn = GdipCreateSolidFill(badge_text, &ink) == Ok &&
                GdipCreateFontFamilyFromName(reinterpret_cast<const WCHAR*>(u"Segoe UI"), nullptr, &family) == Ok &&
                GdipCreateFont(family, static_cast<REAL>(size * scale), FontStyleBold, UnitPixel, &font) == Ok &&
                GdipCreateStringFormat(0, 0, &format) == Ok &&
                GdipSetStringFormatAlign(format, StringAlignmentCenter) == Ok &&
                GdipSetStringFormatLineAlign(format, StringAlignmentCenter) == Ok &&
                GdipDrawString(graphics, reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<INT>(text.size()),
                               font, &box, format, ink) == Ok;
    }
    if (drawn && GdipCreateHICONFromBitmap(bitmap, &icon) != Ok) icon = nullptr;
    if (format) GdipDeleteStringFormat(format);
    if (font) GdipDeleteFont(font);
    if (family) GdipDeleteFontFamily(family);
    if (ink) GdipDeleteBrush(ink);
    if (disc) GdipDeleteBrush(disc);
    if (graphics) GdipDeleteGraphics(graphics);
    if (bitmap) GdipDisposeImage(bitmap);
    return icon;
}

void apply_badge() {
    ITaskbarList3* list = taskbar_list();
    HWND window = main_hwnd();
    if (!list || !window) return;
    const TaskbarState& s = taskbar_state();
    if (s.badge_kind == 0) {
        list->SetOverlayIcon(window, nullptr, nullptr);
        return;
    }
    HICON icon = draw_badge(s.badge_kind, s.badge_count);
    if (!icon) return;  // the previous overlay stays
    // The full count, past "99+" too; a dot reads as a bullet.
    const std::u16string description = s.badge_kind == 1 ? wide(std::to_string(s.badge_count)) : u"\u2022";
    list->SetOverlayIcon(window, icon, reinterpret_cast<LPCWSTR>(description.c_str()));
    DestroyIcon(icon);
}

void apply_progress() {
    ITaskbarList3* list = taskbar_list();
    HWND window = main_hwnd();
    if (!list || !window) return;
    const TaskbarState& s = taskbar_state();
    constexpr TBPFLAG flags[] = {TBPF_NOPROGRESS, TBPF_INDETERMINATE, TBPF_NORMAL, TBPF_PAUSED, TBPF_ERROR};
    const int32_t state = s.progress_state >= 0 && s.progress_state <= 4 ? s.progress_state : 0;
    list->SetProgressState(window, flags[state]);
    if (state < 2) return;
    const double value = std::isnan(s.progress_value) ? 0.0 : std::clamp(s.progress_value, 0.0, 1.0);
    list->SetProgressValue(window, static_cast<ULONGLONG>(std::lround(value * 1000)), 1000);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (true) {
        const std::size_t end = text.find(separator);
        pieces.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return pieces;
        text.remove_prefix(end + 1);
    }
}

HICON& small_app_icon() {
    static HICON icon = nullptr;
    return icon;
}

template <class T>
struct Released {
    T* object = nullptr;
    ~Released() {
        if (object) object->Release();
    }
};

}  // namespace

// "--yat-open-url" and the URL in double quotes: a quote inside becomes an
// apostrophe, and the backslashes before the closing quote are doubled, so a
// URL ending in "\" cannot escape its quotes and stays one argument.
std::string jump_task_arguments(std::string_view url) {
    std::string quoted;
    for (char c : url) quoted += c == '"' ? '\'' : c;
    std::size_t trailing = 0;
    while (trailing < quoted.size() && quoted[quoted.size() - 1 - trailing] == '\\') ++trailing;
    quoted.append(trailing, '\\');
    return "--yat-open-url \"" + quoted + "\"";
}

HICON default_tray_icon() { return small_app_icon(); }

int small_icon_size() { return GetSystemMetricsForDpi(SM_CXSMICON, GetDpiForSystem()); }

bool is_taskbar_button_created(UINT message) {
    static const UINT registered = RegisterWindowMessageW(u"TaskbarButtonCreated");
    return registered != 0 && message == registered;
}

void reapply_taskbar_button() {
    apply_progress();
    apply_badge();
}

namespace body {

void yat_xaml_set_app_icon(void* window, const char* path) {
    auto* record = static_cast<ShimWindow*>(window);
    if (record == nullptr || record->window == nullptr || path == nullptr || *path == '\0') return;
    const std::u16string file = wide(path);
    // Every window of the application takes its icon: the icons of the file
    // last loaded serve the next window given it, rather than a new pair for
    // each window opened, which would stay alive as loaded icons do.
    static std::u16string loaded_file;
    static HICON loaded_large = nullptr, loaded_small = nullptr;
    if (file != loaded_file) {
        loaded_file = file;
        loaded_large = static_cast<HICON>(
            LoadImageW(nullptr, file.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
        loaded_small = static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                     GetSystemMetrics(SM_CYSMICON), LR_LOADFROMFILE));
    }
    const HICON large = loaded_large, small = loaded_small;
    if (large != nullptr) SendMessageW(record->window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    if (small != nullptr) {
        SendMessageW(record->window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
        small_app_icon() = small;
    }
}

void yat_xaml_set_app_badge(int32_t kind, uint32_t count) {
    TaskbarState& s = taskbar_state();
    s.badge_kind = kind == 1 && count == 0 ? 0 : kind;
    s.badge_count = count;
    apply_badge();
}

void yat_xaml_set_app_progress(int32_t state, double value) {
    taskbar_state().progress_state = state;
    taskbar_state().progress_value = value;
    apply_progress();
}

void yat_xaml_set_jump_list(const char* app_id, const char* lines) {
    Released<ICustomDestinationList> list;
    if (CoCreateInstance(CLSID_DestinationList, nullptr, CLSCTX_INPROC_SERVER, IID_ICustomDestinationList,
                         reinterpret_cast<void**>(&list.object)) != S_OK ||
        !list.object)
        return;
    const std::u16string id = wide(app_id ? app_id : "");
    UINT package_length = 0;
    const bool set_id = !id.empty() && GetCurrentPackageFullName(&package_length, nullptr) == APPMODEL_ERROR_NO_PACKAGE;
    if (set_id) list.object->SetAppID(reinterpret_cast<LPCWSTR>(id.c_str()));

    struct Task {
        std::u16string title, arguments;
    };
    std::vector<Task> tasks;
    for (std::string_view line : split(lines ? lines : "", '\n')) {
        const std::vector<std::string_view> fields = split(line, '\t');
        if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) continue;
        tasks.push_back({wide(fields[0]), wide(jump_task_arguments(fields[1]))});
    }
    if (tasks.empty()) {
        list.object->DeleteList(set_id ? reinterpret_cast<LPCWSTR>(id.c_str()) : nullptr);
        return;
    }
    WCHAR executable[260] = {};
    const DWORD length = GetModuleFileNameW(nullptr, executable, 260);
    if (length == 0 || length >= 260) return;

    UINT slots = 0;
    Released<IObjectArray> removed;
    if (list.object->BeginList(&slots, IID_IObjectArray, reinterpret_cast<void**>(&removed.object)) != S_OK) return;
    Released<IObjectCollection> collection;
    if (CoCreateInstance(CLSID_EnumerableObjectCollection, nullptr, CLSCTX_INPROC_SERVER, IID_IObjectCollection,
                         reinterpret_cast<void**>(&collection.object)) != S_OK ||
        !collection.object) {
        list.object->AbortList();
        return;
    }
    for (const Task& task : tasks) {
        Released<IShellLinkW> link;
        Released<IPropertyStore> properties;
        if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                             reinterpret_cast<void**>(&link.object)) != S_OK ||
            !link.object)
            continue;
        PROPVARIANT title{};
        const bool made = link.object->SetPath(executable) == S_OK &&
                          link.object->SetArguments(reinterpret_cast<LPCWSTR>(task.arguments.c_str())) == S_OK &&
                          link.object->SetIconLocation(executable, 0) == S_OK &&
                          link.object->QueryInterface(IID_IPropertyStore,
                                                      reinterpret_cast<void**>(&properties.object)) == S_OK &&
                          properties.object &&
                          InitPropVariantFromString(reinterpret_cast<LPCWSTR>(task.title.c_str()), &title) == S_OK;
        const bool titled = made && properties.object->SetValue(PKEY_Title, title) == S_OK &&
                            properties.object->Commit() == S_OK;
        PropVariantClear(&title);
        if (titled) collection.object->AddObject(link.object);  // a link made only in part is left out
    }
    Released<IObjectArray> array;
    if (collection.object->QueryInterface(IID_IObjectArray, reinterpret_cast<void**>(&array.object)) == S_OK &&
        array.object && list.object->AddUserTasks(array.object) == S_OK)
        list.object->CommitList();
    else
        list.object->AbortList();
}

}  // namespace body

}  // namespace yat::xaml
