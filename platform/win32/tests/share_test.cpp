/*
 * Shares a link and title through the Windows share contract over raw COM interfaces, and checks
 * each step against a runtime whose calls can be made to fail and whose share target can be
 * played. The share function obtains the window's manager, builds a URI, registers a handler and
 * shows the share UI; the handler fills in the data package later, when the target asks for it.
 * The registration is thread-local and outlives the share call. Each test body therefore runs on a
 * fresh thread, which starts with no apartment, active window or registration.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "window_fixture.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/process.hpp"
#include "yat/platform/win32/share.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

// GUID is compared byte for byte, which works because the struct has no padding.
bool same(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Text {
    HSTRING string = nullptr;
    // Left null when WindowsCreateString fails, as the failure rows make it.
    explicit Text(std::u16string_view text) {
        // The length is passed explicitly, so the view needs no terminator.
        WindowsCreateString(text.data(), static_cast<UINT32>(text.size()), &string);
    }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    // A null HSTRING is a valid argument here, so a failed creation needs no check.
    ~Text() { WindowsDeleteString(string); }
};

// The share operation's handler, written as its caller writes it: agile through
// the free-threaded marshaler, holding the link and the title it fills in.
// Made not agile, it answers neither IAgileObject nor IMarshal.
class ShareHandler final : public IDataRequestedHandler, public IAgileObject {
public:
    // Writes out only on success, so callers must set their pointer to null first if they release
    // it unconditionally. The handler arrives with one reference, owned by the caller.
    static HRESULT make(IUriRuntimeClass* uri, std::u16string_view title, ShareHandler** out, bool agile = true) {
        auto* made = new ShareHandler(uri, agile);
        HRESULT result = WindowsCreateString(title.data(), static_cast<UINT32>(title.size()), &made->title_);
        // The handler is the marshaler's outer object, passed through the same base that
        // QueryInterface returns for IUnknown.
        if (result == S_OK)
            result = CoCreateFreeThreadedMarshaler(static_cast<IDataRequestedHandler*>(made), &made->marshaler_);
        if (result != S_OK) {
            // Drops the only reference, so the destructor runs on a half-built object; title_ or
            // marshaler_ may still be null there.
            made->Release();
            return result;
        }
        *out = made;
        return S_OK;
    }
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        // Both bases derive from IUnknown, so one of them has to be picked for it. Answering every
        // IUnknown query with the same base keeps the COM identity stable.
        if (same(iid, IID_IUnknown) || same(iid, IID_DataRequestedHandler))
            *out = static_cast<IDataRequestedHandler*>(this);
        else if (agile_ && same(iid, IID_IAgileObject))
            *out = static_cast<IAgileObject*>(this);
        else if (agile_ && same(iid, IID_IMarshal))
            return marshaler_->QueryInterface(iid, out);
        if (*out == nullptr) return E_NOINTERFACE;
        // Reached only for pointers to this object. The IMarshal branch returns earlier because
        // the marshaler's own QueryInterface has already counted the reference.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        // The count is copied to a local because references_ no longer exists once the object is
        // deleted.
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    // Runs on whichever thread asks for the data. Each step runs only if the one before returned
    // S_OK, so the first failing HRESULT is returned, and whatever was set before it stays in the
    // package: if SetWebLink fails, the title is already there.
    HRESULT Invoke(IDataTransferManager*, IDataRequestedEventArgs* args) override {
        ++invoked;
        IDataRequest* request = nullptr;
        IDataPackage* package = nullptr;
        IDataPackagePropertySet* properties = nullptr;
        IDataPackage2* package2 = nullptr;
        HRESULT result = args->get_Request(&request);
        if (result == S_OK) result = request->get_Data(&package);
        if (result == S_OK) result = package->get_Properties(&properties);
        if (result == S_OK) result = properties->put_Title(title_);
        if (result == S_OK) result = package->QueryInterface(IID_IDataPackage2, reinterpret_cast<void**>(&package2));
        if (result == S_OK) result = package2->SetWebLink(uri_);
        // Releases in reverse order of acquisition. Pointers that a failed step never filled are
        // still null and are skipped.
        for (IUnknown* held : {static_cast<IUnknown*>(package2), static_cast<IUnknown*>(properties),
                               static_cast<IUnknown*>(package), static_cast<IUnknown*>(request)})
            if (held != nullptr) held->Release();
        return result;
    }
    // Atomic because the share target may raise the count on its own thread while the test reads
    // it on another.
    std::atomic<int> invoked{0};

private:
    // Takes its own reference on the URI, so the caller may release its pointer straight after
    // make. The URI must not be null.
    ShareHandler(IUriRuntimeClass* uri, bool agile) : uri_(uri), agile_(agile) { uri_->AddRef(); }
    ~ShareHandler() {
        if (marshaler_ != nullptr) marshaler_->Release();
        uri_->Release();
        WindowsDeleteString(title_);
    }
    // Starts at one for the creator's reference.
    std::atomic<ULONG> references_{1};
    IUriRuntimeClass* uri_;
    bool agile_;
    HSTRING title_ = nullptr;
    IUnknown* marshaler_ = nullptr;
};

// The thread's registration, released when the thread ends.
struct Registration {
    IDataTransferManager* manager = nullptr;
    EventRegistrationToken token{};
    ~Registration() { drop(); }
    // Can be called repeatedly: the null manager marks an empty registration. The handler is
    // removed while the manager reference is still held.
    void drop() {
        if (manager == nullptr) return;
        manager->remove_DataRequested(token);
        manager->Release();
        manager = nullptr;
    }
};
thread_local Registration registration;

template <class T>
void release(T*& held) {
    // Nulls the caller's pointer as well, so a second release of the same variable does nothing.
    if (held != nullptr) held->Release();
    held = nullptr;
}

IDataTransferManagerInterop* interop() {
    Text name(u"Windows.ApplicationModel.DataTransfer.DataTransferManager");
    IDataTransferManagerInterop* found = nullptr;
    HRESULT result = RoGetActivationFactory(name.string, IID_IDataTransferManagerInterop, reinterpret_cast<void**>(&found));
    // Only a missing apartment is retried, after asking for MTA usage. Other failures leave found
    // null, which callers must check.
    if (result == CO_E_NOTINITIALIZED) {
        CO_MTA_USAGE_COOKIE cookie = nullptr;
        if (CoIncrementMTAUsage(&cookie) == S_OK)
            RoGetActivationFactory(name.string, IID_IDataTransferManagerInterop, reinterpret_cast<void**>(&found));
    }
    return found;
}

// Returns null when the factory is unavailable or the link is rejected. Otherwise the caller owns
// the returned reference.
IUriRuntimeClass* make_uri(std::u16string_view link) {
    Text name(u"Windows.Foundation.Uri");
    IUriRuntimeClassFactory* factory = nullptr;
    if (RoGetActivationFactory(name.string, IID_IUriRuntimeClassFactory, reinterpret_cast<void**>(&factory)) != S_OK)
        return nullptr;
    IUriRuntimeClass* uri = nullptr;
    Text text(link);
    factory->CreateUri(text.string, &uri);
    factory->Release();
    return uri;
}

// The share operation, step by step as its caller takes them.
bool share_link(const std::string& link, const std::string& title) {
    IDataTransferManagerInterop* factory = interop();
    if (factory == nullptr) return false;
    IDataTransferManager* manager = nullptr;
    IUriRuntimeClass* uri = nullptr;
    ShareHandler* handler = nullptr;
    EventRegistrationToken token{};
    bool shown = false;
    // Reports only a window of the calling thread, so the share must start on the thread that owns
    // the active window.
    HWND window = GetActiveWindow();
    std::u16string wide_link = to_wide(link);
    if (window != nullptr &&
        factory->GetForWindow(window, IID_IDataTransferManager, reinterpret_cast<void**>(&manager)) == S_OK &&
        (uri = make_uri(wide_link)) != nullptr) {
        // The previous handler goes before the new one is added, otherwise both would be
        // registered for the next request. If a later step fails before the handover below, the
        // thread is left without a registration.
        registration.drop();
        if (ShareHandler::make(uri, title.empty() ? wide_link : to_wide(title), &handler) == S_OK &&
            manager->add_DataRequested(handler, &token) == S_OK) {
            registration.manager = manager;
            registration.token = token;
            // The reference now belongs to the registration. Nulling the local keeps the release
            // at the end from dropping it a second time.
            manager = nullptr;
            shown = factory->ShowShareUIForWindow(window) == S_OK;
        }
    }
    // Runs on success and failure alike. After a successful add, the event holds its own reference
    // to the handler.
    release(handler);
    release(uri);
    release(manager);
    factory->Release();
    return shown;
}

// Gives the calling thread the active window that share_link looks for. The caller destroys it.
HWND active_window() {
    HWND window = make_window();
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    EXPECT_EQ(GetActiveWindow(), window);
    return window;
}

class Win32Share : public ::testing::Test {
protected:
    void SetUp() override {
        testing::clear_faults();
        testing::clear_share_records();
        // A baseline rather than an expected zero, so each test answers only for its own objects.
        alive_before = winrt_objects_alive();
    }
    void TearDown() override {
        // Cleared before the count is compared, so that nothing held by the records is counted as
        // a leak.
        testing::clear_share_records();
        EXPECT_EQ(winrt_objects_alive(), alive_before) << "every runtime object released";
    }
    long alive_before = 0;
};

TEST_F(Win32Share, AHandlerShownAndAskedFromAnotherThreadFillsTheLinkAndTitle) {
    on_fresh_thread([] {
        // S_OK means this call created the apartment; a thread that had already been initialized
        // would give S_FALSE.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        HWND window = active_window();
        ASSERT_TRUE(share_link("https://tavrin.example/p/1", "Plan"));
        EXPECT_EQ(pending_share_windows(), std::vector<HWND>{window});
        std::optional<SharedData> data;
        // The target runs on a thread other than the one that registered the handler, which works
        // only because the handler is agile.
        std::thread target([&] { data = testing::play_share_target(); });
        target.join();
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(data->result, S_OK);
        EXPECT_EQ(data->handlers_invoked, 1);
        EXPECT_EQ(data->title, u"Plan");
        EXPECT_EQ(data->web_link, u"https://tavrin.example/p/1");
        EXPECT_FALSE(testing::play_share_target().has_value()) << "played once";
        // An empty title shares the link as its title; the second share replaces the first handler.
        ASSERT_TRUE(share_link("tavrin://open?x=1", ""));
        data = testing::play_share_target();
        ASSERT_TRUE(data.has_value());
        // Still one after two shares, because the second share removed the first handler.
        EXPECT_EQ(data->handlers_invoked, 1);
        EXPECT_EQ(data->title, u"tavrin://open?x=1");
        EXPECT_EQ(data->web_link, u"tavrin://open?x=1");
        DestroyWindow(window);
        CoUninitialize();
    });  // the thread's registration goes with it, and the manager with its handler
}

TEST_F(Win32Share, TheRuntimeNeedsAnApartmentOrMtaUsage) {
    on_fresh_thread([] {
        Text name(u"Windows.Foundation.Uri");
        void* factory = nullptr;
        EXPECT_EQ(RoGetActivationFactory(name.string, IID_IUriRuntimeClassFactory, &factory), CO_E_NOTINITIALIZED);
        CO_MTA_USAGE_COOKIE cookie = nullptr;
        ASSERT_EQ(CoIncrementMTAUsage(&cookie), S_OK);
        // This thread never initializes COM itself; the process-wide MTA usage is enough for it.
        std::thread other([&] {
            void* found = nullptr;
            EXPECT_EQ(RoGetActivationFactory(name.string, IID_IUriRuntimeClassFactory, &found), S_OK);
            static_cast<IUnknown*>(found)->Release();
            Text unknown(u"Windows.Foundation.Nothing");
            // With an apartment available, an unknown class gives its own error, distinct from
            // CO_E_NOTINITIALIZED.
            EXPECT_EQ(RoGetActivationFactory(unknown.string, IID_IUriRuntimeClassFactory, &found), REGDB_E_CLASSNOTREG);
        });
        other.join();
        EXPECT_EQ(CoDecrementMTAUsage(cookie), S_OK);
    });
}

TEST_F(Win32Share, StringsAndUris) {
    on_fresh_thread([] {
        // Starts as a non-null dummy so the check proves that the call wrote null, which is how an
        // empty HSTRING is represented.
        HSTRING empty = reinterpret_cast<HSTRING>(1);
        EXPECT_EQ(WindowsCreateString(u"x", 0, &empty), S_OK);
        EXPECT_EQ(empty, nullptr);
        UINT32 length = 7;
        EXPECT_EQ(std::u16string(WindowsGetStringRawBuffer(nullptr, &length)), u"");
        EXPECT_EQ(length, 0u);
        // The view ends in the middle of the literal: three of six characters are taken, and the
        // buffer read back must end after "abc".
        Text part(std::u16string_view(u"abcdef", 3));
        EXPECT_EQ(std::u16string(WindowsGetStringRawBuffer(part.string, &length)), u"abc");
        EXPECT_EQ(length, 3u);

        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        struct Row {
            const char16_t* link;
            bool valid;
        };
        for (Row row : {Row{u"https://a.example/x?y=1#z", true}, Row{u"mailto:a@b.example", true},
                        Row{u"tavrin://open", true}, Row{u"not a link", false}, Row{u"/relative/path", false},
                        Row{u"https://a.example/with space", false}, Row{u"1http://x", false}, Row{u"http:", false},
                        Row{u"", false}}) {
            IUriRuntimeClass* uri = make_uri(row.link);
            EXPECT_EQ(uri != nullptr, row.valid) << from_wide(row.link);
            if (uri != nullptr) {
                EXPECT_EQ(uri_text(uri), row.link);
            }
            release(uri);
        }
        CoUninitialize();
    });
}

TEST_F(Win32Share, AnInvalidLinkOrNoActiveWindowShowsNothing) {
    on_fresh_thread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        EXPECT_EQ(GetActiveWindow(), nullptr);
        // The link is valid here, so the missing window alone stops the share. The next call has a
        // window and fails on the link instead.
        EXPECT_FALSE(share_link("https://tavrin.example", "t"));
        HWND window = active_window();
        EXPECT_FALSE(share_link("no link", "t"));
        EXPECT_TRUE(pending_share_windows().empty());
        DestroyWindow(window);
        CoUninitialize();
    });
}

TEST_F(Win32Share, AHandlerThatIsNotAgileIsOnlyCalledOnItsOwnThread) {
    on_fresh_thread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        HWND window = active_window();
        // Calls the interfaces directly instead of share_link, because the handler must be made
        // non-agile and stay reachable so its count can be read.
        IDataTransferManagerInterop* factory = interop();
        IDataTransferManager* manager = nullptr;
        ASSERT_EQ(factory->GetForWindow(window, IID_IDataTransferManager, reinterpret_cast<void**>(&manager)), S_OK);
        IDataTransferManager* again = nullptr;
        ASSERT_EQ(factory->GetForWindow(window, IID_IDataTransferManager, reinterpret_cast<void**>(&again)), S_OK);
        EXPECT_EQ(again, manager) << "one manager per window";
        // GetForWindow returned the same manager with another reference, which has to be given
        // back separately.
        release(again);
        IUriRuntimeClass* uri = make_uri(u"https://tavrin.example");
        ShareHandler* handler = nullptr;
        ASSERT_EQ(ShareHandler::make(uri, u"t", &handler, false), S_OK);
        release(uri);
        EventRegistrationToken token{};
        ASSERT_EQ(manager->add_DataRequested(handler, &token), S_OK);
        ASSERT_EQ(factory->ShowShareUIForWindow(window), S_OK);
        std::optional<SharedData> data;
        std::thread([&] { data = testing::play_share_target(); }).join();
        EXPECT_EQ(data->result, RPC_E_WRONG_THREAD);
        EXPECT_EQ(handler->invoked.load(), 0);
        // The refused request used up the first showing, so the UI is shown again before the
        // registering thread asks.
        ASSERT_EQ(factory->ShowShareUIForWindow(window), S_OK);
        data = testing::play_share_target();
        EXPECT_EQ(data->result, S_OK);
        EXPECT_EQ(handler->invoked.load(), 1);
        EXPECT_EQ(data->title, u"t");
        EXPECT_EQ(manager->remove_DataRequested(token), S_OK);
        EXPECT_EQ(manager->remove_DataRequested(token), S_OK) << "an unknown token is ignored";
        // Held until now so that invoked could be read after each request.
        handler->Release();
        EXPECT_EQ(factory->GetForWindow(reinterpret_cast<HWND>(0x1234), IID_IDataTransferManager,
                                        reinterpret_cast<void**>(&again)),
                  E_INVALIDARG);
        EXPECT_EQ(factory->ShowShareUIForWindow(nullptr), E_INVALIDARG);
        release(manager);
        factory->Release();
        DestroyWindow(window);
        CoUninitialize();
    });
}

// Each step of the share, made to fail once: the share reports it, or the
// share target gets the failing HRESULT and incomplete data.
TEST_F(Win32Share, EveryCallFailsOnce) {
    struct Row {
        Call call;
        bool shared;
        HRESULT asked;  // what the share target gets back when shared
    };
    // The first eight calls happen before or during the showing, so share_link returns false and
    // asked is not checked. The last five happen inside Invoke: the share has already reported
    // success, and the target receives the E_FAIL.
    for (Row row : {Row{Call::RoGetActivationFactory, false, S_OK}, Row{Call::GetActiveWindow, false, S_OK},
                    Row{Call::GetForWindow, false, S_OK}, Row{Call::CreateUri, false, S_OK},
                    Row{Call::WindowsCreateString, false, S_OK}, Row{Call::CoCreateFreeThreadedMarshaler, false, S_OK},
                    Row{Call::add_DataRequested, false, S_OK}, Row{Call::ShowShareUIForWindow, false, S_OK},
                    Row{Call::get_Request, true, E_FAIL}, Row{Call::get_Data, true, E_FAIL},
                    Row{Call::get_Properties, true, E_FAIL}, Row{Call::put_Title, true, E_FAIL},
                    Row{Call::SetWebLink, true, E_FAIL}}) {
        on_fresh_thread([&] {
            ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
            HWND window = active_window();
            // Armed only after the window exists, because active_window calls GetActiveWindow
            // itself and would use up that fault.
            testing::fail_next(row.call);
            EXPECT_EQ(share_link("https://tavrin.example", "t"), row.shared) << static_cast<unsigned>(row.call);
            std::optional<SharedData> data = testing::play_share_target();
            EXPECT_EQ(data.has_value(), row.shared);
            if (data) {
                EXPECT_EQ(data->result, row.asked) << static_cast<unsigned>(row.call);
            }
            testing::clear_faults();
            DestroyWindow(window);
            CoUninitialize();
        });
    }
    // No CoInitializeEx here, so interop has to take its MTA usage path, where the injected
    // failure leaves it without a factory.
    on_fresh_thread([] {
        testing::fail_next(Call::CoIncrementMTAUsage);
        EXPECT_EQ(interop(), nullptr) << "no apartment, no MTA usage";
    });
}

}  // namespace
}  // namespace yat::platform::win32
