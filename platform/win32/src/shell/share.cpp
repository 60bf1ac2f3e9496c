// The data-transfer manager of each window, its DataRequested event and the
// package a share target's request carries.
#include "yat/platform/win32/share.hpp"

#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "yat/platform/win32/counted.hpp"
#include "runtime/runtime.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {

class Manager;

// The managers alive, one per window, and the share UIs asked for. A manager
// leaves the table in its last Release, under this lock, so a lookup never
// revives a dying one.
struct ShareRecord {
    std::mutex mutex;
    // These pointers hold no reference, so the table does not keep a manager alive.
    std::map<HWND, Manager*> managers;
    // Oldest request first. A window that asks twice stands here twice.
    std::deque<HWND> pending;
};
ShareRecord& share_record() {
    static ShareRecord* const instance = new ShareRecord();
    return *instance;
}

// Shared by all managers, so a token given by one never matches a registration of another.
std::atomic<std::int64_t> next_token{1};

// Trades the reference the caller holds for one on the requested interface. If the query fails,
// the object is released all the same, so nothing leaks; the caller must not use the pointer
// afterwards.
template <class Object>
HRESULT hand_out(Object* made, const GUID& iid, void** out) {
    HRESULT result = made->QueryInterface(iid, out);
    made->Release();
    return result;
}

class PropertySet final : public Counted<IDataPackagePropertySet> {
public:
    PropertySet() : Counted(IID_IDataPackagePropertySet) {}
    HRESULT put_Title(HSTRING value) override {
        if (take_fault(Call::put_Title)) return E_FAIL;
        // Copies the text, so the caller may delete its string at once. A null handle sets an
        // empty title, which differs from a title never set.
        title = std::u16string(WindowsGetStringRawBuffer(value, nullptr));
        return S_OK;
    }
    std::optional<std::u16string> title;

private:
    RuntimeObject alive_;
};

// One object with two interfaces, each bringing its own IUnknown methods. AddRef and Release are
// overridden here so that both faces count on the same number.
class DataPackage final : public Counted<IDataPackage>, public IDataPackage2 {
public:
    DataPackage() : Counted(IID_IDataPackage) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        // The base class was given only the first interface, so the second is answered here. The
        // cast matters: the second base lies at another address within the object.
        if (out != nullptr && same_guid(iid, IID_IDataPackage2)) {
            *out = static_cast<IDataPackage2*>(this);
            AddRef();
            return S_OK;
        }
        return Counted::QueryInterface(iid, out);
    }
    ULONG AddRef() override { return Counted::AddRef(); }
    ULONG Release() override { return Counted::Release(); }
    HRESULT get_Properties(IDataPackagePropertySet** value) override {
        if (take_fault(Call::get_Properties)) return E_FAIL;
        if (value == nullptr) return E_POINTER;
        properties_->AddRef();
        *value = properties_;
        return S_OK;
    }
    HRESULT SetWebLink(IUriRuntimeClass* value) override {
        if (take_fault(Call::SetWebLink)) return E_FAIL;
        if (value == nullptr) return E_POINTER;
        // The new link is counted before the old one is dropped. Setting the same link again would
        // otherwise release its last reference and then store a dead pointer.
        value->AddRef();
        if (web_link_ != nullptr) web_link_->Release();
        web_link_ = value;
        return S_OK;
    }
    // What a share target reads from the package.
    void read_into(SharedData& data) const {
        // Copied into the result, so the data stays valid after the package is gone. The web link
        // is left unset if no handler gave one.
        data.title = properties_->title;
        if (web_link_ != nullptr) data.web_link = uri_text(web_link_);
    }

private:
    ~DataPackage() override {
        properties_->Release();
        if (web_link_ != nullptr) web_link_->Release();
    }
    // Born with one reference, which the package holds until its destructor; get_Properties adds
    // one for each caller.
    PropertySet* properties_ = new PropertySet();
    IUriRuntimeClass* web_link_ = nullptr;
    RuntimeObject alive_;
};

class DataRequest final : public Counted<IDataRequest> {
public:
    // Adds its own reference, so the maker keeps its claim on the package and must still release
    // it.
    explicit DataRequest(DataPackage* package) : Counted(IID_IDataRequest), package_(package) { package_->AddRef(); }
    HRESULT get_Data(IDataPackage** value) override {
        if (take_fault(Call::get_Data)) return E_FAIL;
        if (value == nullptr) return E_POINTER;
        package_->AddRef();
        *value = package_;
        return S_OK;
    }

private:
    ~DataRequest() override { package_->Release(); }
    DataPackage* package_;
    RuntimeObject alive_;
};

class RequestedArgs final : public Counted<IDataRequestedEventArgs> {
public:
    // Takes over the caller's reference without adding one, unlike the request does with its
    // package.
    explicit RequestedArgs(DataRequest* request) : Counted(IID_IDataRequestedEventArgs), request_(request) {}
    HRESULT get_Request(IDataRequest** value) override {
        if (take_fault(Call::get_Request)) return E_FAIL;
        if (value == nullptr) return E_POINTER;
        request_->AddRef();
        *value = request_;
        return S_OK;
    }

private:
    ~RequestedArgs() override { request_->Release(); }
    DataRequest* request_;  // owned
    RuntimeObject alive_;
};

// Copying one does not count the handler, so whoever keeps a copy beyond the manager's lock needs
// a reference of its own.
struct Registration {
    std::int64_t token;
    IDataRequestedHandler* handler;  // one reference, the event's
    std::thread::id thread;          // where it was added
};

class Manager final : public IDataTransferManager {
public:
    explicit Manager(HWND window) : window_(window) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (out == nullptr) return E_INVALIDARG;
        *out = same_guid(iid, IID_IUnknown) || same_guid(iid, IID_IDataTransferManager) ? this : nullptr;
        if (*out == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        ULONG left = 0;
        {
            // The count falls and the table entry goes in one step as seen by manager_of, which
            // holds the same lock. Between the two, a lookup could otherwise find a manager about
            // to be deleted.
            std::lock_guard lock(share_record().mutex);
            left = --references_;
            if (left == 0) share_record().managers.erase(window_);
        }
        // Outside the lock, because the destructor releases the handlers, and their own clean-up
        // may come back to the share functions and need it.
        if (left == 0) delete this;
        return left;
    }
    HRESULT add_DataRequested(IDataRequestedHandler* handler, EventRegistrationToken* token) override {
        if (take_fault(Call::add_DataRequested)) return E_FAIL;
        if (handler == nullptr || token == nullptr) return E_POINTER;
        handler->AddRef();
        std::lock_guard lock(mutex_);
        // The token is written under the lock, together with the entry that removal will search
        // for.
        token->value = next_token++;
        registrations_.push_back({token->value, handler, std::this_thread::get_id()});
        return S_OK;
    }
    HRESULT remove_DataRequested(EventRegistrationToken token) override {
        if (take_fault(Call::remove_DataRequested)) return E_FAIL;
        // Stays null for an unknown token, and the removal then succeeds without doing anything.
        IDataRequestedHandler* removed = nullptr;
        {
            std::lock_guard lock(mutex_);
            std::erase_if(registrations_, [&](const Registration& r) {
                if (r.token != token.value) return false;
                removed = r.handler;
                return true;
            });
        }
        // Outside the lock: the handler's last Release may call back into us.
        if (removed != nullptr) removed->Release();
        return S_OK;
    }
    // A copy of the list with one added reference per handler, so a handler can be removed during
    // the calls without dying under the caller. The caller must release each one.
    std::vector<Registration> registrations() {
        std::lock_guard lock(mutex_);
        for (const Registration& r : registrations_) r.handler->AddRef();
        return registrations_;
    }
    // Only under the record's lock, from the table.
    bool revive() {
        if (references_ == 0) return false;
        ++references_;
        return true;
    }

private:
    // Runs after the last reference is gone, so no other caller can be using the list and the lock
    // is not taken.
    ~Manager() {
        for (const Registration& r : registrations_) r.handler->Release();
    }
    HWND window_;
    // Starts at one for whoever made the manager, so manager_of need not add a reference to a new
    // one.
    std::atomic<ULONG> references_{1};
    // Guards the registrations only. The reference count relies on the record's lock instead.
    std::mutex mutex_;
    std::vector<Registration> registrations_;
    RuntimeObject alive_;
};

// A reference to the window's manager, made when `make` and none is alive.
Manager* manager_of(HWND window, bool make) {
    std::lock_guard lock(share_record().mutex);
    auto found = share_record().managers.find(window);
    if (found != share_record().managers.end() && found->second->revive()) return found->second;
    if (!make) return nullptr;
    // Made while the lock is held, so two threads asking for the same window end up with the same
    // manager.
    auto* made = new Manager(window);
    share_record().managers[window] = made;
    return made;
}

class Interop final : public Counted<IDataTransferManagerInterop> {
public:
    Interop() : Counted(IID_IDataTransferManagerInterop) {}
    HRESULT GetForWindow(HWND window, const GUID& iid, void** manager) override {
        if (take_fault(Call::GetForWindow)) return E_FAIL;
        if (manager == nullptr) return E_POINTER;
        *manager = nullptr;
        if (!IsWindow(window)) return E_INVALIDARG;
        return hand_out(manager_of(window, true), iid, manager);
    }
    HRESULT ShowShareUIForWindow(HWND window) override {
        if (take_fault(Call::ShowShareUIForWindow)) return E_FAIL;
        if (!IsWindow(window)) return E_INVALIDARG;
        std::lock_guard lock(share_record().mutex);
        // Only notes the request and returns; the handlers run later, when play_share_target takes
        // it from the queue.
        share_record().pending.push_back(window);
        return S_OK;
    }

private:
    RuntimeObject alive_;
};

// Only an agile handler may be called off the thread that registered it.
bool agile(IDataRequestedHandler* handler) {
    void* marker = nullptr;
    if (handler->QueryInterface(IID_IAgileObject, &marker) != S_OK) return false;
    static_cast<IUnknown*>(marker)->Release();
    void* marshal = nullptr;
    if (handler->QueryInterface(IID_IMarshal, &marshal) != S_OK) return false;
    bool free_threaded = is_free_threaded_marshaler(static_cast<IMarshal*>(marshal));
    static_cast<IUnknown*>(marshal)->Release();
    return free_threaded;
}

}  // namespace

HRESULT make_data_transfer_interop(const GUID& iid, void** out) {
    return hand_out(new Interop(), iid, out);
}

std::vector<HWND> pending_share_windows() {
    std::lock_guard lock(share_record().mutex);
    return {share_record().pending.begin(), share_record().pending.end()};
}

namespace testing {

// Plays the oldest request from start to end: finds the window's manager, calls its handlers with
// a fresh package and reads what they put in. Nothing pending gives no value at all, while a
// window without a living manager gives a value with no handler invoked.
std::optional<SharedData> play_share_target() {
    HWND window = nullptr;
    {
        std::lock_guard lock(share_record().mutex);
        if (share_record().pending.empty()) return std::nullopt;
        window = share_record().pending.front();
        share_record().pending.pop_front();
    }
    SharedData data;
    // Asked for only after the block above has let go of the lock, which manager_of takes itself.
    // The reference it returns keeps the manager alive even if a handler drops all others.
    Manager* manager = manager_of(window, false);
    if (manager == nullptr) return data;
    auto* package = new DataPackage();
    // The ownership forms a chain: the arguments own the request, and the request holds the
    // package. The package pointer here remains a separate reference.
    auto* args = new RequestedArgs(new DataRequest(package));
    for (const Registration& r : manager->registrations()) {
        // Stands as the result for a handler that may not be called on this thread. It is not
        // counted as invoked.
        HRESULT result = RPC_E_WRONG_THREAD;
        if (r.thread == std::this_thread::get_id() || agile(r.handler)) {
            result = r.handler->Invoke(manager, args);
            ++data.handlers_invoked;
        }
        // The first failure is kept: handlers giving S_OK, E_FAIL and then RPC_E_WRONG_THREAD
        // leave E_FAIL. Later handlers still run.
        if (result != S_OK && data.result == S_OK) data.result = result;
        // Pays back the reference from registrations(), for skipped handlers too.
        r.handler->Release();
    }
    package->read_into(data);
    args->Release();
    package->Release();
    manager->Release();
    return data;
}

void clear_share_records() {
    // Only the requests are dropped. Managers belong to those who hold references and leave the
    // table by themselves.
    std::lock_guard lock(share_record().mutex);
    share_record().pending.clear();
}

}  // namespace testing

}  // namespace yat::platform::win32
