/*
 * Brings a thread to the point where XAML objects can be created on it. prepare_ui_thread sets up
 * COM, OLE and the system dispatcher queue, then has the Windows App SDK runtime located and
 * loaded, and only then creates that runtime's own dispatcher queue controller. The outcome of the
 * load is kept in one process-wide state, so it is attempted once. make_application uses XAML
 * classes and therefore needs a prepared thread.
 */
#include "host/bootstrap.hpp"

#include <mutex>
#include <string>

#include "host/diagnostics.hpp"
#include "yat/platform/dl.hpp"
#include "yat/platform/win32/instance.hpp"
#include "yat/platform/win32/process.hpp"
#include "yat/platform/win32/system.hpp"

namespace yat::xaml {

namespace {

int runtime_state = 0;  // 0 not tried, -1 failed or under way, 1 loaded

// Tries three routes in order: a runtime beside the executable, the one a packaged process already
// has through its package identity, and the installed one found by the bootstrap library. Once the
// manifest names the runtime's classes, a failed local load ends the search.
bool load_runtime() {
    // Step 1: a manifest that declares the runtime's classes means an app-local runtime.
    bool self_contained = FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_WINRT_ACTIVATABLE_CLASSES,
                                                   u"Microsoft.UI.Xaml.Application", nullptr) != FALSE;
    char16_t path[260];
    DWORD length = GetModuleFileNameW(nullptr, path, 260);
    // A length of 260 means the path was cut to fit the buffer, so it is not used to build the
    // local path.
    if (self_contained && length > 0 && length < 260) {
        std::u16string local(path, length);
        local.erase(local.find_last_of(u"\\/") + 1);
        local += u"Microsoft.WindowsAppRuntime.dll";
        if (LoadLibraryExW(local.c_str(), nullptr, 0) != nullptr) return true;
        diagnostic("the self-contained manifest requires an app-local Windows App SDK runtime, but it failed to load");
        return false;
    }
    UINT name_length = 0;
    // With no buffer given, a packaged process reports that its name does not fit, while an
    // unpackaged one reports that it has no package.
    if (GetCurrentPackageFullName(&name_length, nullptr) == static_cast<LONG>(ERROR_INSUFFICIENT_BUFFER)) return true;
    HMODULE bootstrap = LoadLibraryW(u"Microsoft.WindowsAppRuntime.Bootstrap.dll");
    if (bootstrap == nullptr) {
        diagnostic("Microsoft.WindowsAppRuntime.Bootstrap.dll not found");
        return false;
    }
    using Initialize = HRESULT (*)(UINT, LPCWSTR, ULONGLONG, int);
    auto initialize = reinterpret_cast<Initialize>(GetProcAddress(bootstrap, "MddBootstrapInitialize2"));
    if (initialize == nullptr) return false;
    // Four 16-bit fields, highest first: 2, 5, 1 and 0 make 0x0002000500010000. The 0x20005 below
    // packs major 2 and minor 5 the same way.
    constexpr ULONGLONG minimum_version = (ULONGLONG{2} << 48) | (ULONGLONG{5} << 32) | (ULONGLONG{1} << 16);
    HRESULT result = initialize(0x20005, u"", minimum_version, 8);
    if (result < 0) {
        diagnostic("the Windows App SDK runtime %u.%u is not installed (hr=0x%08X)", 2u, 5u,
                   static_cast<unsigned>(result));
        return false;
    }
    return true;
}

}  // namespace

bool bootstrap_windows_app_sdk() {
    if (runtime_state != 0) return runtime_state == 1;
    // Set before the attempt, so a call made during the load, or after it failed or threw, answers
    // false instead of starting another.
    runtime_state = -1;
    if (!load_runtime()) return false;
    runtime_state = 1;
    return true;
}

bool prepare_ui_thread(MainWindow& record) {
    // A thread already initialised in this mode yields S_FALSE, which is not negative and passes;
    // one in a different mode yields an error and throws.
    if (HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); result < 0)
        throw ::xaml::hresult_error(result, u"CoInitializeEx");
    OleInitialize(nullptr);
    if (HMODULE messaging = LoadLibraryW(u"CoreMessaging.dll")) {
        using Create = HRESULT (*)(DispatcherQueueOptions, void**);
        if (auto create = reinterpret_cast<Create>(GetProcAddress(messaging, "CreateDispatcherQueueController")))
            create(DispatcherQueueOptions{12, DQTYPE_THREAD_CURRENT, 0}, &record.system_dispatcher_queue);
    }
    if (!bootstrap_windows_app_sdk()) return false;
    static std::once_flag controller_made;
    // Should the creation throw, the flag stays unset and the next call tries again.
    std::call_once(controller_made, [] {
        // Kept for the process's life, as the platform's own controller is.
        using ::xaml::Microsoft::UI::Dispatching::DispatcherQueueController;
        static auto* controller = new DispatcherQueueController(DispatcherQueueController::CreateOnCurrentThread());
        (void)controller;
    });
    return true;
}

mux::Application make_application() {
    mux::Application application;
    // The manager lives with the thread's hosting state; asking keeps it for the islands.
    mux::Hosting::WindowsXamlManager::InitializeForCurrentThread();
    application.Resources().MergedDictionaries().Append(muxc::XamlControlsResources());
    application.UnhandledException([](const ::xaml::IInspectable&, const mux::UnhandledExceptionEventArgs& event) {
        report_unhandled_xaml(event.Exception(), event.Message());
    });
    return application;
}

}  // namespace yat::xaml
