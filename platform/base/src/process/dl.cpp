/*
 * Emulates Windows module loading within the process: LoadLibraryW turns a name into the address
 * of a Module, which serves as the handle, and GetProcAddress searches that module's exports.
 * Built-in modules come from a constant table, and register_module adds others, which must happen
 * before their first load. An export can also be hidden, so that looking it up fails as if it did
 * not exist. Failed loads and lookups return null and set the last error.
 */
#include "yat/platform/dl.hpp"

#include "yat/platform/crypt32.hpp"

#include <algorithm>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "yat/platform/ascii.hpp"
#include "yat/base/panic.hpp"

namespace {

using yat::platform::lower_ascii;

struct Export {
    const char* name;
    FARPROC address;
};

// Erases the function's type so that all exports fit one table; the caller must cast back to the
// true signature before calling.
template <class F>
FARPROC as_proc(F* function) {
    return reinterpret_cast<FARPROC>(function);
}

struct Module {
    const char* name;
    std::vector<Export> exports;
};

const std::vector<Module>& modules() {
    // Names here must be lower case, since LoadLibraryW lowers only the requested name. The table
    // never changes once built, so its handles stay valid and searching it needs no lock.
    static const std::vector<Module> table{
        {"winhttp.dll",
         {{"WinHttpOpen", as_proc(&WinHttpOpen)},
          {"WinHttpConnect", as_proc(&WinHttpConnect)},
          {"WinHttpOpenRequest", as_proc(&WinHttpOpenRequest)},
          {"WinHttpSetTimeouts", as_proc(&WinHttpSetTimeouts)},
          {"WinHttpSetOption", as_proc(&WinHttpSetOption)},
          {"WinHttpQueryOption", as_proc(&WinHttpQueryOption)},
          {"WinHttpAddRequestHeaders", as_proc(&WinHttpAddRequestHeaders)},
          {"WinHttpSendRequest", as_proc(&WinHttpSendRequest)},
          {"WinHttpWriteData", as_proc(&WinHttpWriteData)},
          {"WinHttpReceiveResponse", as_proc(&WinHttpReceiveResponse)},
          {"WinHttpQueryHeaders", as_proc(&WinHttpQueryHeaders)},
          {"WinHttpReadData", as_proc(&WinHttpReadData)},
          {"WinHttpCloseHandle", as_proc(&WinHttpCloseHandle)},
          {"WinHttpSetStatusCallback", as_proc(&WinHttpSetStatusCallback)},
          {"WinHttpWebSocketCompleteUpgrade", as_proc(&WinHttpWebSocketCompleteUpgrade)},
          {"WinHttpWebSocketSend", as_proc(&WinHttpWebSocketSend)},
          {"WinHttpWebSocketReceive", as_proc(&WinHttpWebSocketReceive)},
          {"WinHttpWebSocketClose", as_proc(&WinHttpWebSocketClose)},
          {"WinHttpWebSocketQueryCloseStatus", as_proc(&WinHttpWebSocketQueryCloseStatus)}}},
        {"crypt32.dll",
         {{"PFXImportCertStore", as_proc(&PFXImportCertStore)},
          {"CertFindCertificateInStore", as_proc(&CertFindCertificateInStore)},
          {"CertFreeCertificateContext", as_proc(&CertFreeCertificateContext)},
          {"CertCloseStore", as_proc(&CertCloseStore)}}},
    };
    return table;
}

// Registered modules: a deque keeps each module where its handle points.
std::mutex registered_mutex;
std::deque<Module>& registered() {
    static std::deque<Module> modules;
    return modules;
}
// Registered modules that have been loaded, guarded by registered_mutex; built-in ones are not
// noted.
std::set<std::string>& loaded_names() {
    static std::set<std::string> names;
    return names;
}
// Owns the text that Module::name points to. Appending to a deque does not move its elements, so
// those pointers stay good.
std::deque<std::string>& registered_names() {
    static std::deque<std::string> names;
    return names;
}

std::mutex hidden_mutex;
// Pairs of a lower-case module name and an export name in its exact case, guarded by hidden_mutex.
std::set<std::pair<std::string, std::string>>& hidden() {
    static std::set<std::pair<std::string, std::string>> names;
    return names;
}

constexpr DWORD error_mod_not_found = 126;
constexpr DWORD error_proc_not_found = 127;

}  // namespace

extern "C" HMODULE LoadLibraryW(LPCWSTR name) {
    std::string narrow;
    for (const char16_t* p = name; p != nullptr && *p != 0; ++p) {
        if (*p > 0x7F) {  // no module has a name outside ASCII
            SetLastError(error_mod_not_found);
            return nullptr;
        }
        narrow.push_back(static_cast<char>(*p));
    }
    narrow = lower_ascii(narrow);
    for (const Module& module : modules()) {
        if (narrow == module.name) return const_cast<Module*>(&module);
    }
    std::lock_guard lock(registered_mutex);
    for (Module& module : registered()) {
        if (narrow == module.name) {
            // Noted under the same lock as the search, so no registration can replace the exports
            // between finding the module and marking it loaded.
            loaded_names().insert(narrow);
            return &module;
        }
    }
    SetLastError(error_mod_not_found);
    return nullptr;
}

extern "C" HMODULE LoadLibraryExW(LPCWSTR name, HANDLE, DWORD) {
    for (const char16_t* p = name; p != nullptr && *p != 0; ++p) {
        // Only bare names are looked up: "WINHTTP.DLL" goes on and matches, while the same name
        // behind a folder fails. The file handle and flags have no effect.
        if (*p == u'\\' || *p == u'/') {
            SetLastError(error_mod_not_found);
            return nullptr;
        }
    }
    return LoadLibraryW(name);
}

extern "C" FARPROC GetProcAddress(HMODULE handle, const char* name) {
    const auto* module = static_cast<const Module*>(handle);
    if (module == nullptr || name == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    {
        // Released before registered_mutex is taken, so the two locks are never held together and
        // their order cannot deadlock.
        std::lock_guard lock(hidden_mutex);
        if (hidden().contains({module->name, name})) {
            SetLastError(error_proc_not_found);
            return nullptr;
        }
    }
    std::lock_guard lock(registered_mutex);
    for (const Export& e : module->exports) {
        // Export names are matched with their case, unlike module names.
        if (std::string_view(e.name) == name) return e.address;
    }
    SetLastError(error_proc_not_found);
    return nullptr;
}

namespace yat::platform {
void register_module(std::string_view name, std::vector<ModuleExport> exports) {
    std::string key = lower_ascii(name);
    // LoadLibraryW searches the built-in table first, so a registered module of the same name
    // could never be reached.
    for (const Module& module : modules())
        if (key == module.name) yat::panic("a built-in module cannot be registered again: " + key);
    std::lock_guard lock(registered_mutex);
    // Callers may already hold addresses from the loaded module, which a new export list would not
    // change.
    if (loaded_names().contains(key)) yat::panic("a module was registered after its first load: " + key);
    std::vector<Export> table;
    // Only the pointer to each export's name is kept, so that text must live as long as the
    // module.
    for (const ModuleExport& e : exports) table.push_back({e.name, e.address});
    for (Module& module : registered()) {
        if (key == module.name) {
            // Registering again before the first load replaces the whole list; nothing is merged.
            module.exports = std::move(table);
            return;
        }
    }
    // The name is stored first because the module keeps a pointer into the stored copy.
    registered_names().push_back(key);
    registered().push_back(Module{registered_names().back().c_str(), std::move(table)});
}
}  // namespace yat::platform

namespace yat::platform::testing {
void hide_export(std::string_view module, std::string_view export_name) {
    std::lock_guard lock(hidden_mutex);
    // Affects later lookups only; an address already obtained keeps working. The export need not
    // exist.
    hidden().emplace(lower_ascii(module), std::string(export_name));
}

void show_hidden_exports() {
    std::lock_guard lock(hidden_mutex);
    hidden().clear();
}
}  // namespace yat::platform::testing
