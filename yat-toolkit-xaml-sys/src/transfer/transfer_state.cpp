// Transfer states by element handle and the session id of this process's drag.
#include "transfer/transfer_state.hpp"

#include <cstdio>
#include <stdexcept>

#include "yat/platform/win32/system.hpp"

namespace yat_transfer {

namespace {

std::map<void*, std::shared_ptr<State>>& registry() {
    static std::map<void*, std::shared_ptr<State>> states;
    return states;
}

// Empty means that no drag of this process is under way.
std::u16string& session_id() {
    static std::u16string id;
    return id;
}

}  // namespace

std::shared_ptr<State> transfer_state_for(void* element) {
    // Indexing inserts an empty pointer for a new handle, which is filled through the reference.
    std::shared_ptr<State>& state = registry()[element];
    if (!state) {
        state = std::make_shared<State>();
        state->element = element;
    }
    return state;
}

const std::map<void*, std::shared_ptr<State>>& transfer_registry() { return registry(); }

void forget_transfer(void* element) {
    auto found = registry().find(element);
    if (found == registry().end()) return;
    // Cleared before the erase because operations in flight hold their own share and learn of the
    // loss only from this flag.
    found->second->enabled = false;
    registry().erase(found);
}

const std::u16string& start_drag_session() {
    GUID guid{};
    if (CoCreateGuid(&guid) != S_OK) throw std::runtime_error("no GUID");
    char text[40];
    std::snprintf(text, sizeof text, "{%08x-%04hx-%04hx-%02hhx%02hhx-%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    // Two braces, 32 hex digits and 4 hyphens make 38 characters; with the null they fit the 40.
    session_id().assign(text, text + 38);
    return session_id();
}

void end_drag_session() { session_id().clear(); }

bool transfer_same_session(const dt::DataPackageView& view) noexcept {
    try {
        // Tested first, so that an empty property cannot match an empty id.
        if (session_id().empty()) return false;
        auto properties = view.Properties();
        // Lookup fails on a missing key, hence the question beforehand. Any platform failure in
        // here counts as a foreign drag.
        if (!properties.HasKey(session_property)) return false;
        auto value = properties.Lookup(session_property);
        auto text = ::xaml::impl::unbox_string(value);
        return text && text->str() == session_id();
    } catch (...) {
        return false;
    }
}

}  // namespace yat_transfer
