// The system values, power notifications and the modules of
// the window layer.
#include "yat/platform/win32/system.hpp"
#include "yat/platform/win32/faults.hpp"

#include <cstring>
#include <map>
#include <string>
#include <mutex>
#include <thread>

#include "world.hpp"
#include "yat/platform/dl.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {

// A posted WM_SETTINGCHANGE carries a pointer to this text and is read later, so the array needs
// static storage.
constexpr char16_t theme_change[] = u"ImmersiveColorSet";

struct SystemState {
    std::mutex mutex;
    SystemValues values;
    std::map<int, std::function<void()>> watchers;
    int next_watcher = 1;
};
SystemState& state() {
    static SystemState* const instance = new SystemState();
    return *instance;
}

// The records WM_POWERBROADCAST points at, one per display state, for the life of the process.
const POWERBROADCAST_SETTING* display_record(DWORD display_state) {
    static POWERBROADCAST_SETTING records[3];
    static std::once_flag filled;
    // Filled once, whichever thread comes first, and not written again here, so a window can read
    // a record without a lock.
    std::call_once(filled, [] {
        for (DWORD s = 0; s < 3; ++s) {
            records[s].PowerSetting = GUID_CONSOLE_DISPLAY_STATE;
            records[s].DataLength = 4;
            std::memcpy(records[s].Data, &s, 4);
        }
    });
    // A display state of 3 or more is answered with record 1, which keeps the index inside the
    // array.
    return &records[display_state < 3 ? display_state : 1];
}

}  // namespace

// Answers a copy, so a caller reads one consistent set while another thread replaces the values.
SystemValues system_values() {
    std::lock_guard lock(state().mutex);
    return state().values;
}

void set_system_values(const SystemValues& values) {
    SystemValues before;
    std::vector<std::function<void()>> watchers;
    {
        std::lock_guard lock(state().mutex);
        before = state().values;
        state().values = values;
        // The watchers are copied so they can run unlocked: one that calls system_values or
        // unwatch_ui_settings locks this mutex itself.
        for (auto& [id, watcher] : state().watchers) watchers.push_back(watcher);
    }
    // Old and new values are compared, so setting the same ones again posts nothing. A changed
    // display_state sends nothing from here either.
    if (before.dark_theme != values.dark_theme) {
        std::vector<HWND> windows;
        {
            std::lock_guard lock(world().mutex);
            windows = world().top_level;
        }
        for (HWND w : windows) PostMessageW(w, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(theme_change));
        invalidate_all_pictures();
    }
    // Watchers run one after another on a thread of their own, so this call returns without
    // waiting for them, and a watcher can't count on running on the caller's thread.
    if (before.animations != values.animations || before.text_scale != values.text_scale)
        std::thread([watchers = std::move(watchers)] {
            for (const auto& w : watchers) w();
        }).detach();
}

int watch_ui_settings(std::function<void()> changed) {
    std::lock_guard lock(state().mutex);
    // Ids start at 1 and count up, so one that was unwatched isn't handed out again.
    int id = state().next_watcher++;
    state().watchers.emplace(id, std::move(changed));
    return id;
}

void unwatch_ui_settings(int id) {
    std::lock_guard lock(state().mutex);
    state().watchers.erase(id);
}

void register_system_modules() {
    // The casts erase the signatures, so a pointer looked up later must be cast back to the
    // function's real type before it's called.
    register_module("ntdll.dll", {{"RtlGetVersion", reinterpret_cast<FARPROC>(&RtlGetVersion)}});
    register_module("Shcore.dll", {{"GetDpiForMonitor", reinterpret_cast<FARPROC>(&GetDpiForMonitor)}});
    register_module("Microsoft.WindowsAppRuntime.Bootstrap.dll",
                    {{"MddBootstrapInitialize2", reinterpret_cast<FARPROC>(&MddBootstrapInitialize2)}});
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

// The display state arrives as the first notification, as the system sends it
// on registration; the record it points at lives as long as the process.
extern "C" HPOWERNOTIFY RegisterPowerSettingNotification(HANDLE recipient, const GUID* setting, DWORD) {
    if (take_fault(Call::RegisterPowerSettingNotification)) return nullptr;
    // GUID_CONSOLE_DISPLAY_STATE is the one setting accepted, and the recipient must be a window,
    // since the state is told by a posted message.
    if (setting == nullptr || std::memcmp(setting, &GUID_CONSOLE_DISPLAY_STATE, sizeof(GUID)) != 0 ||
        !IsWindow(recipient)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    PostMessageW(recipient, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                 reinterpret_cast<LPARAM>(display_record(system_values().display_state)));
    // The window doubles as the registration's handle, so nothing is allocated here that would
    // need freeing.
    return recipient;
}

extern "C" BOOL UnregisterPowerSettingNotification(HPOWERNOTIFY) {
    if (take_fault(Call::UnregisterPowerSettingNotification)) return FALSE;
    return TRUE;
}

extern "C" NTSTATUS RtlGetVersion(RTL_OSVERSIONINFOW* info) {
    if (take_fault(Call::RtlGetVersion)) return static_cast<NTSTATUS>(0xC0000001);
    if (info == nullptr) return static_cast<NTSTATUS>(0xC000000D);  // STATUS_INVALID_PARAMETER
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    // Read anew on each call, so a build changed through set_system_values shows in the next
    // answer.
    info->dwBuildNumber = system_values().build;
    info->dwPlatformId = 2;
    info->szCSDVersion[0] = 0;
    return 0;
}

extern "C" HRESULT MddBootstrapInitialize2(UINT, LPCWSTR, ULONGLONG, int) {
    if (take_fault(Call::MddBootstrapInitialize2)) return E_FAIL;
    return system_values().bootstrap_result;
}
