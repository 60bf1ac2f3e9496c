/*
 * Keeps a mutex-guarded list of sidebar symbol calls for the process, which can be appended to,
 * read as a copy and cleared.
 */
#include <mutex>

#include "yat/platform/settings_xaml_record.hpp"

namespace {

struct ShimRecord {
    std::mutex mutex;
    std::vector<yat::platform::SidebarSymbolsCall> calls;
};

// Leaked on purpose: detached threads may use it during exit.
ShimRecord& shim_record() {
    static ShimRecord* const instance = new ShimRecord();
    return *instance;
}

}  // namespace

namespace yat::platform {

void record_sidebar_symbols(void* list, const char* symbols) {
    ShimRecord& record = shim_record();
    std::lock_guard lock(record.mutex);
    // Null symbols are stored as an empty string, because std::string cannot be built from null;
    // the list pointer is only stored, not followed.
    record.calls.emplace_back(list, symbols ? std::string(symbols) : std::string());
}

std::vector<SidebarSymbolsCall> sidebar_symbols_calls() {
    ShimRecord& record = shim_record();
    std::lock_guard lock(record.mutex);
    return record.calls;
}

void clear_sidebar_symbols_calls() {
    ShimRecord& record = shim_record();
    std::lock_guard lock(record.mutex);
    record.calls.clear();
}

}  // namespace yat::platform
