// The main window's OLE drop target: hover, leave and drop by the element under
// the pointer, and packages built from OLE data objects.
#include "transfer/host_drop.hpp"

#include <cstring>
#include <optional>

#include "host/handles.hpp"
#include "transfer/transfer_package.hpp"
#include "transfer/transfer_state.hpp"
#include "window/window_records.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/hit_list.hpp"
#include "yat/spec/transfer.hpp"

namespace yat_transfer {

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;

// Caps the file list alone. It is separate from max_representations, since a file drop becomes a
// single text/uri-list item however many files it names.
constexpr std::size_t max_ole_files = 32;

// GUID has no padding bytes, so comparing the raw memory compares exactly the four fields.
bool same_guid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One format of the data object as global memory, at most 64 MiB; none otherwise.
std::optional<std::vector<std::uint8_t>> ole_read_hglobal(IDataObject* data, UINT format) {
    // An lindex of -1 asks for the whole content. Registered format ids fit the 16 bits of
    // CLIPFORMAT, so the cast loses nothing.
    FORMATETC wanted{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data->GetData(&wanted, &medium) != S_OK) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
        const SIZE_T size = GlobalSize(medium.hGlobal);
        // The size is tested before locking, so an oversized block is never mapped or copied: it
        // leaves `at` null with a nonzero size and ends as none. A block of size 0 has nothing to
        // lock but still counts as present, giving an empty vector rather than none.
        const void* at = size <= max_data_bytes ? GlobalLock(medium.hGlobal) : nullptr;
        if (at != nullptr || size == 0) {
            bytes.emplace(size);
            if (size != 0) std::memcpy(bytes->data(), at, size);
        }
        if (at != nullptr) GlobalUnlock(medium.hGlobal);
    }
    // Reached on every path after a successful GetData, even when the medium was of no use,
    // because the medium then belongs to the caller.
    ReleaseStgMedium(&medium);
    return bytes;
}

// Only asks whether the format could be had as global memory; no data is rendered, which keeps it
// cheap enough to run on every pointer move.
bool offers(IDataObject* data, UINT format) {
    FORMATETC wanted{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data->QueryGetData(&wanted) == S_OK;
}

// The registered names of the formats the object enumerates, in its order, as
// UTF-8; standard formats have none and are left out. A name is read into 255
// units, so a longer one is cut to 254.
std::vector<std::pair<UINT, std::string>> named_formats(IDataObject* data) {
    std::vector<std::pair<UINT, std::string>> names;
    IEnumFORMATETC* formats = nullptr;
    if (data->EnumFormatEtc(DATADIR_GET, &formats) != S_OK || formats == nullptr) return names;
    FORMATETC one{};
    // Next accepts a null fetched count only when a single element is asked for, so the formats
    // are taken one at a time.
    while (formats->Next(1, &one, nullptr) == S_OK) {
        char16_t name[255];
        const int length = GetClipboardFormatNameW(one.cfFormat, name, 255);
        if (length > 0)
            names.emplace_back(one.cfFormat, yat::platform::from_wide({name, static_cast<std::size_t>(length)}));
    }
    formats->Release();
    return names;
}

// A slash marks a MIME-style name and keeps out the platform's own registered formats. The length
// is counted in UTF-8 bytes, not units: 100 units that take three bytes each make 300 and are
// refused.
bool usable_name(std::string_view name) {
    return name.find('/') != std::string_view::npos && name.size() <= max_name_bytes;
}

// The file URI lines of a file drop, for its first 32 files.
std::string ole_file_uri_list(IDataObject* data) {
    FORMATETC wanted{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data->GetData(&wanted, &medium) != S_OK) return {};
    std::string lines;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
        // The index 0xFFFFFFFF asks for the number of files instead of a path.
        const UINT count = DragQueryFileW(medium.hGlobal, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count && i < max_ole_files; ++i) {
            const UINT length = DragQueryFileW(medium.hGlobal, i, nullptr, 0);
            if (length == 0) continue;
            // The queried length leaves out the terminating null, so the buffer has one unit more.
            // The second call returns the units copied, again without the null, and the resize
            // trims the buffer to them: a 10-unit path uses an 11-unit buffer and ends at 10.
            std::u16string path(length + 1, u'\0');
            path.resize(DragQueryFileW(medium.hGlobal, i, path.data(), length + 1));
            lines += yat::spec::file_uri_line(yat::platform::from_wide(path));
        }
    }
    ReleaseStgMedium(&medium);
    return lines;
}

// Registering the same name gives the same id in every process of the session, which is how two
// applications agree on the format. The static keeps it to one call.
UINT package_format_id() {
    static const UINT id = RegisterClipboardFormatW(yat::platform::to_wide(package_format).c_str());
    return id;
}

// The coordinates are relative to the element found, in device-independent pixels. The shared
// pointer keeps the State alive through a callback that destroys its element.
struct Hit {
    std::shared_ptr<State> state;
    double x = 0;
    double y = 0;
};

// The drop target element under a screen point: the topmost element there that
// is the element of a live State with an accept callback.
std::optional<Hit> drop_target_at_point(POINTL screen) {
    yat::xaml::MainWindow* window = yat::xaml::main_window_record();
    if (window == nullptr || window->window == nullptr || !window->root) return std::nullopt;
    POINT client{screen.x, screen.y};
    if (!ScreenToClient(window->window, &client)) return std::nullopt;
    // The island lays its content out in device-independent pixels.
    const double scale = GetDpiForWindow(window->window) / 96.0;
    const ::xaml::Windows::Foundation::Point at{static_cast<float>(client.x / scale),
                                                static_cast<float>(client.y / scale)};
    // The outer loop runs over elements from the top down, the inner one over the registry, so
    // stacking decides between overlapping targets and not the order of handles. Elements without
    // a usable State are passed over, which lets a child inside a target fall through to that
    // target.
    for (const mux::UIElement& element : mux::Media::FindAllElementsInHostCoordinates(at, window->root, false)) {
        for (const auto& [handle, state] : transfer_registry()) {
            if (!state->enabled || state->accept == nullptr || yat::xaml::element_of(handle) != element) continue;
            const auto inside = window->root.TransformToVisual(element).TransformPoint(at);
            return Hit{state, inside.X, inside.Y};
        }
    }
    return std::nullopt;
}

// A State whose element was forgotten has `enabled` cleared, so a target destroyed during the
// hover gets no callback.
void leave(const std::shared_ptr<State>& state) {
    if (state && state->enabled && state->leave != nullptr) state->leave(state->element);
}

// One hover runs from DragEnter through DragOver to DragLeave or Drop. In between the object holds
// a reference to the data, because DragOver is not handed it, and the State last hovered, so that
// leave reaches the right element. Callback exceptions are caught in here, since none may cross
// the COM boundary.
class HostDrop final : public IDropTarget {
public:
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (out == nullptr) return E_INVALIDARG;
        if (!same_guid(iid, IID_IUnknown) && !same_guid(iid, IID_IDropTarget)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *out = static_cast<IDropTarget*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT DragEnter(IDataObject* data, DWORD, POINTL at, DWORD* effect) override {
        hold(data);
        over(at, effect);
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL at, DWORD* effect) override {
        over(at, effect);
        return S_OK;
    }
    HRESULT DragLeave() override {
        try {
            hold(nullptr);
            // The exchange empties current_ before the callback runs, so one hover cannot be left
            // twice.
            leave(std::exchange(current_, nullptr));
        } catch (...) {
        }
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD, POINTL at, DWORD* effect) override {
        if (effect != nullptr) *effect = DROPEFFECT_NONE;
        try {
            // The target is looked up afresh at the drop point; the State remembered from hovering
            // serves only for the leave call below.
            std::optional<Hit> hit = data != nullptr ? drop_target_at_point(at) : std::nullopt;
            if (hit && hit->state->drop != nullptr) {
                const std::vector<std::uint8_t> package = transfer_package_from_ole(data);
                // A package without representations carries nothing to drop.
                const bool empty = package.size() <= 16;
                // The finished package is measured as a whole, headers and names included. The
                // effect becomes copy only when the callback answers nonzero; every other way out
                // keeps the none set at the start.
                if (!empty && package.size() <= max_data_bytes &&
                    hit->state->drop(hit->state->element, hit->x, hit->y, package.data(), package.size(), 0) != 0 &&
                    effect != nullptr)
                    *effect = DROPEFFECT_COPY;
            }
        } catch (...) {
        }
        // A block of its own, so the data is released and the hovered target gets its leave even
        // when the drop above threw. Leave therefore follows a successful drop too.
        try {
            hold(nullptr);
            leave(std::exchange(current_, nullptr));
        } catch (...) {
        }
        return S_OK;
    }

private:
    // Private, so the object can end only through Release.
    ~HostDrop() { hold(nullptr); }

    void hold(IDataObject* data) {
        // The new object is referenced before the old one is released, so holding the same object
        // again cannot free it in between.
        if (data != nullptr) data->AddRef();
        if (data_ != nullptr) data_->Release();
        data_ = data;
    }

    // Leave on the target the pointer left before accept on the one it is over now.
    void over(POINTL at, DWORD* effect) {
        if (effect != nullptr) *effect = DROPEFFECT_NONE;
        try {
            std::optional<Hit> hit = data_ != nullptr ? drop_target_at_point(at) : std::nullopt;
            // Staying on the same State makes no leave call; accept is simply asked again with the
            // new position.
            if (current_ && (!hit || hit->state != current_)) leave(current_);
            current_ = hit ? hit->state : nullptr;
            if (!hit) return;
            const std::string types = ole_available_types(data_);
            if (hit->state->accept(hit->state->element, hit->x, hit->y, types.c_str(), 0) != 0 && effect != nullptr)
                *effect = DROPEFFECT_COPY;
        } catch (...) {
        }
    }

    ULONG references_ = 1;
    IDataObject* data_ = nullptr;
    std::shared_ptr<State> current_;
};

// `target` owns the reference a HostDrop is born with; OLE takes its own when the window is
// registered.
struct Registration {
    bool registered = false;
    HWND window = nullptr;
    HostDrop* target = nullptr;
};
Registration& registration() {
    static Registration record;
    return record;
}

}  // namespace

void register_host_drop() {
    Registration& r = registration();
    yat::xaml::MainWindow* window = yat::xaml::main_window_record();
    if (r.registered || window == nullptr || window->window == nullptr) return;
    // Set before the attempt, so a refused registration is not tried again by later set-ups.
    r.registered = true;
    if (r.target != nullptr) r.target->Release();
    r.target = new HostDrop();
    r.window = window->window;
    // Nothing to do about a refusal: drops from other applications then do not arrive.
    (void)RegisterDragDrop(window->window, r.target);
}

// One type per line, each ended by a newline: a file drop that also offers text gives
// "text/uri-list\ntext/plain\n".
std::string ole_available_types(IDataObject* data) {
    std::string types;
    if (offers(data, CF_HDROP)) types += "text/uri-list\n";
    if (offers(data, CF_UNICODETEXT)) types += "text/plain\n";
    for (const auto& [format, name] : named_formats(data))
        if (usable_name(name)) types += name + '\n';
    return types;
}

std::vector<std::uint8_t> transfer_package_from_ole(IDataObject* data) {
    const UINT custom = package_format_id();
    // At least 8 bytes are wanted, the length of the opening magic. The block is passed on as it
    // came; nothing else in it is looked at here.
    if (auto package = ole_read_hglobal(data, custom); package && package->size() > 7) return std::move(*package);
    std::vector<TransferItem> items;
    if (std::string files = ole_file_uri_list(data); !files.empty())
        items.push_back({"text/uri-list", {files.begin(), files.end()}});
    if (auto block = ole_read_hglobal(data, CF_UNICODETEXT)) {
        std::u16string text(block->size() / 2, u'\0');
        if (!text.empty()) std::memcpy(text.data(), block->data(), text.size() * 2);
        // A global block may be larger than the text in it, so the text ends at the first null.
        // "hi" in a 16-byte block is read as 8 units and cut to 2.
        if (const std::size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
        const std::string utf8 = yat::platform::from_wide(text);
        items.push_back({"text/plain", {utf8.begin(), utf8.end()}});
    }
    std::size_t total = 0;
    for (const auto& [format, name] : named_formats(data)) {
        // The file list and the text, added first, count towards the 32.
        if (items.size() >= max_representations) break;
        if (format == custom || name == package_format || !usable_name(name)) continue;
        bool taken = false;
        for (const TransferItem& item : items) taken = taken || item.name == name;
        if (taken) continue;
        auto bytes = ole_read_hglobal(data, format);
        // A format that would pass the limit is skipped, not the end of the loop, so a smaller one
        // after it can still be taken.
        if (!bytes || total + bytes->size() > max_data_bytes) continue;
        total += bytes->size();
        items.push_back({name, std::move(*bytes)});
    }
    return transfer_package_serialize(items);
}

namespace testing {
void forget_host_drop() {
    Registration& r = registration();
    // Revoking makes OLE drop its reference; the Release after it gives up the record's own, and
    // the reset lets register_host_drop run again.
    if (r.registered && r.window != nullptr) (void)RevokeDragDrop(r.window);
    if (r.target != nullptr) r.target->Release();
    r = Registration{};
}
}  // namespace testing

}  // namespace yat_transfer
