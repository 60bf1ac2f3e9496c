// Apartments, the crash filter, the executable's path, the activation context,
// the theme values of the registry and opening URLs.
#include "yat/platform/win32/process.hpp"
#include "yat/platform/win32/faults.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "yat/base/env.hpp"
#include "yat/base/log.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/system.hpp"
#include "runtime/runtime.hpp"

extern char** environ;

namespace yat::platform::win32 {

namespace {

// The model this thread joined with, empty while it has joined none. Other threads do not see it.
thread_local std::optional<DWORD> apartment;
// Counts usages for the whole process. Its address doubles as the cookie handed to callers, so it
// must stay a single object with a fixed place.
std::atomic<long> mta_usage{0};
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> exception_filter{nullptr};

// The newest opened URLs, for tests; a long-running program keeps no more.
constexpr std::size_t kept_urls = 64;
struct Urls {
    std::mutex mutex;
    std::deque<std::string> opened;
};
Urls& urls() {
    // Never destroyed, so a thread still running while the process exits cannot meet a dead mutex.
    static Urls* const instance = new Urls();
    return *instance;
}

bool same_text(LPCWSTR a, std::u16string_view b) { return a != nullptr && same_name(a, b); }

}  // namespace

// Records the URL before trying to open it, so opened_urls also lists those for which this returns
// false. True means the opener was started, not that it managed to show the page.
bool open_url(const std::string& url) {
    {
        std::lock_guard lock(urls().mutex);
        urls().opened.push_back(url);
        // One in, at most one out: the 65th URL pushes out the first, and the size stays at 64.
        if (urls().opened.size() > kept_urls) urls().opened.pop_front();
    }
    std::optional<std::string> display = yat::env_utf8("DISPLAY");
    if (!display || display->empty()) {
        YAT_LOG(info, "yat_platform::win32", "no display: not opening {}", url);
        return false;
    }
    pid_t pid = 0;
    std::string program = "xdg-open";
    // The URL travels as one argument with no shell between, so a character such as & or ; reaches
    // the program as plain text.
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    // The program is looked up on PATH. The call returns an error number directly, so anything but
    // 0 means no child to reap.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // Reaped on a thread of its own, so no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

std::vector<std::string> opened_urls() {
    std::lock_guard lock(urls().mutex);
    return {urls().opened.begin(), urls().opened.end()};
}

LPTOP_LEVEL_EXCEPTION_FILTER unhandled_exception_filter() { return exception_filter.load(); }

// Either is enough: a thread that never joined an apartment may still use the runtime while some
// part of the process holds MTA usage.
bool runtime_usable() { return apartment.has_value() || mta_usage.load() > 0; }

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" HRESULT CoInitializeEx(void*, DWORD model) {
    if (take_fault(Call::CoInitializeEx)) return E_FAIL;
    if (!apartment) {
        apartment = model;
        return S_OK;
    }
    // The first model stays in force. Asking again for the same one gives S_FALSE, which still
    // counts as success; asking for another gives RPC_E_CHANGED_MODE and changes nothing.
    return *apartment == model ? S_FALSE : RPC_E_CHANGED_MODE;
}

extern "C" void CoUninitialize() { apartment.reset(); }

// The cookie is only a token: usages are counted, not told apart.
extern "C" HRESULT CoIncrementMTAUsage(CO_MTA_USAGE_COOKIE* cookie) {
    if (take_fault(Call::CoIncrementMTAUsage)) return E_FAIL;
    if (cookie == nullptr) return E_INVALIDARG;
    ++mta_usage;
    *cookie = reinterpret_cast<CO_MTA_USAGE_COOKIE>(&mta_usage);
    return S_OK;
}

extern "C" HRESULT CoDecrementMTAUsage(CO_MTA_USAGE_COOKIE cookie) {
    // There is one valid cookie value, and it is refused once the count is down to zero, so the
    // count cannot be driven negative by surplus calls in a row.
    if (cookie != reinterpret_cast<CO_MTA_USAGE_COOKIE>(&mta_usage) || mta_usage.load() <= 0) return E_INVALIDARG;
    --mta_usage;
    return S_OK;
}

extern "C" HRESULT OleInitialize(void*) {
    if (take_fault(Call::OleInitialize)) return E_FAIL;
    // Passes through CoInitializeEx, so a fault set for that call fails this one too, and a thread
    // already in another model gets RPC_E_CHANGED_MODE.
    return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

extern "C" LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
    if (take_fault(Call::SetUnhandledExceptionFilter)) return nullptr;
    // The exchange stores the new filter and fetches the old one in one step, so two callers
    // cannot both be handed the same predecessor.
    return exception_filter.exchange(filter);
}

extern "C" DWORD GetModuleFileNameW(HMODULE module, LPWSTR name, DWORD capacity) {
    if (take_fault(Call::GetModuleFileNameW)) return 0;
    // Null stands for the running executable, the one module whose path can be told here.
    if (module != nullptr) {
        SetLastError(126);
        return 0;
    }
    char path[4096];
    // readlink writes no terminator, so the returned size is the only mark of where the path ends.
    ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0 || name == nullptr || capacity == 0) return 0;
    std::u16string wide = yat::platform::to_wide(std::string_view(path, static_cast<std::size_t>(size)));
    // Equal size is already too small, since the terminator needs a place: a path of 10 units with
    // capacity 10 is cut to 9 units and a null, and 10 is returned. Capacity 11 holds it whole and
    // returns 10 with no error set.
    if (wide.size() >= capacity) {
        // Cut to fit, terminated, as the system does.
        wide.copy(name, capacity - 1);
        name[capacity - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return capacity;
    }
    wide.copy(name, wide.size());
    name[wide.size()] = 0;
    return static_cast<DWORD>(wide.size());
}

extern "C" BOOL FindActCtxSectionStringW(DWORD, const void*, ULONG_PTR, LPCWSTR, void*) {
    if (take_fault(Call::FindActCtxSectionStringW)) return FALSE;
    SetLastError(ERROR_SXS_KEY_NOT_FOUND);
    return FALSE;
}

extern "C" LSTATUS RegGetValueW(HKEY key, LPCWSTR sub_key, LPCWSTR value, DWORD flags, DWORD* type, void* data,
                                DWORD* size) {
    // This call reports its status as the return value, so the thread's last error is passed on
    // instead of a plain failure.
    if (take_fault(Call::RegGetValueW)) return static_cast<LSTATUS>(GetLastError());
    constexpr std::u16string_view personalize = u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    bool known = key == HKEY_CURRENT_USER && same_text(sub_key, personalize) &&
                 (same_text(value, u"AppsUseLightTheme") || same_text(value, u"SystemUsesLightTheme"));
    if (!known || (flags & RRF_RT_REG_DWORD) == 0) return ERROR_FILE_NOT_FOUND_STATUS;
    if (type != nullptr) *type = 4;  // REG_DWORD
    // With neither buffer nor size the caller only asks whether the value exists. A buffer without
    // a size is refused, as its room is unknown.
    if (size == nullptr) return data == nullptr ? 0 : static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    // The needed size is written back before failing, so the caller can retry with enough room. A
    // null buffer passes by and simply learns the size.
    if (data != nullptr && *size < sizeof(DWORD)) {
        *size = sizeof(DWORD);
        return 234;  // ERROR_MORE_DATA
    }
    *size = sizeof(DWORD);
    if (data != nullptr) {
        // The values say whether light is used, hence the inversion: a dark theme gives 0. Both
        // names get the same answer.
        DWORD light = system_values().dark_theme ? 0 : 1;
        // Copied as bytes because the caller's buffer need not be aligned for a DWORD.
        std::memcpy(data, &light, sizeof light);
    }
    return 0;
}
