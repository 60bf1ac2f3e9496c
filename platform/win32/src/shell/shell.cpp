// The taskbar list, the destination list and the shell links of the jump list,
// recording what they are told.
#include "yat/platform/win32/shell.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "gdi/icon_files.hpp"
#include "yat/platform/win32/counted.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/metrics.hpp"

namespace yat::platform::win32 {

namespace {

// Imitates the shell's COM objects and loads icons from files. CoCreateInstance maps a class id to
// one of four classes, whose methods write what they are told into one process-wide record or
// gather it until a commit; taskbar_button, jump_list and shell_calls return copies of that
// record. A jump list is built in order: BeginList, AddUserTasks with a collection of links, then
// CommitList, which publishes the tasks. Where a call has a fault switch, a set switch makes it
// fail before it changes any state here. LoadImageW works apart from the record and keeps the
// images of the last icon file behind a mutex of its own.
struct ShellRecord {
    std::mutex mutex;
    TaskbarButton button;
    JumpList list;
    std::vector<std::string> calls;
};
// Built on first use and never destroyed, so a call made while other statics are being torn down
// still finds it.
ShellRecord& record() {
    static ShellRecord* const instance = new ShellRecord();
    return *instance;
}

// Notes the call; false when it is to fail (its switch was set).
bool called(Call call, const char* name) {
    // Returns before the name is added, so shell_calls() leaves out the calls that were made to
    // fail.
    if (take_fault(call)) return false;
    // The lock ends with this function and the mutex is not recursive: callers lock again for
    // their own write, and calling this with the mutex held would deadlock.
    std::lock_guard lock(record().mutex);
    record().calls.emplace_back(name);
    return true;
}


// Keeps no state of its own: every instance writes to the same record, so the button shows the
// last value set through any of them, whichever window it was for.
class TaskbarList final : public Counted<ITaskbarList3> {
public:
    TaskbarList() : Counted(IID_ITaskbarList3) {}
    HRESULT HrInit() override { return called(Call::HrInit, "HrInit") ? S_OK : E_FAIL; }
    HRESULT SetProgressValue(HWND window, ULONGLONG completed, ULONGLONG total) override {
        if (!called(Call::SetProgressValue, "SetProgressValue")) return E_FAIL;
        std::lock_guard lock(record().mutex);
        record().button.window = window;
        record().button.progress_completed = completed;
        record().button.progress_total = total;
        return S_OK;
    }
    HRESULT SetProgressState(HWND window, TBPFLAG flags) override {
        if (!called(Call::SetProgressState, "SetProgressState")) return E_FAIL;
        std::lock_guard lock(record().mutex);
        record().button.window = window;
        record().button.progress_state = flags;
        return S_OK;
    }
    HRESULT SetOverlayIcon(HWND window, HICON icon, LPCWSTR description) override {
        if (!called(Call::SetOverlayIcon, "SetOverlayIcon")) return E_FAIL;
        // The pixels are taken before the record is locked, so reading the icon does not hold up
        // other users of the record. A null icon stands for removing the overlay and leaves empty
        // pixels.
        IconPixels pixels = icon == nullptr ? IconPixels{} : icon_pixels(icon);
        std::lock_guard lock(record().mutex);
        record().button.window = window;
        record().button.overlay = icon != nullptr;
        record().button.overlay_icon = std::move(pixels);
        // A description given with a null icon is dropped, so a removed overlay leaves no text
        // behind.
        record().button.overlay_description = icon == nullptr ? u"" : text_of(description);
        return S_OK;
    }
};

// Holds one reference to each object in it, taken in AddObject and given back in Clear, which the
// destructor runs too.
class ObjectCollection final : public Counted<IObjectCollection> {
public:
    ObjectCollection() : Counted(IID_IObjectCollection) {}
    ~ObjectCollection() override { Clear(); }
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        // The base is constructed with the id of IObjectCollection, so the id of the parent
        // interface is answered here. The reference added belongs to the caller.
        if (out != nullptr && same_guid(iid, IID_IObjectArray)) {
            *out = static_cast<IObjectArray*>(this);
            AddRef();
            return S_OK;
        }
        return Counted::QueryInterface(iid, out);
    }
    HRESULT GetCount(UINT* count) override {
        if (count == nullptr) return E_INVALIDARG;
        *count = static_cast<UINT>(objects_.size());
        return S_OK;
    }
    HRESULT GetAt(UINT index, const GUID& iid, void** out) override {
        if (index >= objects_.size()) return E_INVALIDARG;
        // The reference that QueryInterface adds is the caller's to release, as AddUserTasks does
        // after reading each link.
        return objects_[index]->QueryInterface(iid, out);
    }
    HRESULT AddObject(IUnknown* object) override {
        if (take_fault(Call::AddObject)) return E_FAIL;
        if (object == nullptr) return E_INVALIDARG;
        // The collection's own reference: the caller may release its pointer right after adding
        // the object.
        object->AddRef();
        objects_.push_back(object);
        return S_OK;
    }
    HRESULT Clear() override {
        for (IUnknown* o : objects_) o->Release();
        objects_.clear();
        return S_OK;
    }

private:
    std::vector<IUnknown*> objects_;
};

// A link and its property store are one object, as the system's are.
class ShellLink final : public Counted<IShellLinkW> {
public:
    // The store keeps a reference to this link, so the two must stay at one address for life; the
    // link is created on the heap by make and handed out by pointer.
    ShellLink() : Counted(IID_IShellLinkW), store_(*this) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        // The store has no count of its own, so the reference is added to the link. A caller that
        // holds just the store pointer thereby keeps the whole link alive.
        if (out != nullptr && same_guid(iid, IID_IPropertyStore)) {
            *out = static_cast<IPropertyStore*>(&store_);
            AddRef();
            return S_OK;
        }
        return Counted::QueryInterface(iid, out);
    }
    HRESULT SetPath(LPCWSTR path) override {
        if (take_fault(Call::SetPath)) return E_FAIL;
        task_.path = text_of(path);
        return S_OK;
    }
    HRESULT SetArguments(LPCWSTR arguments) override {
        if (take_fault(Call::SetArguments)) return E_FAIL;
        task_.arguments = text_of(arguments);
        return S_OK;
    }
    HRESULT SetIconLocation(LPCWSTR path, int index) override {
        if (take_fault(Call::SetIconLocation)) return E_FAIL;
        task_.icon_path = text_of(path);
        task_.icon_index = index;
        return S_OK;
    }
    // The title counts once committed, as the system reads the store.
    const JumpTask& task() const { return task_; }

private:
    // Forwards the three IUnknown methods to the link, so both interfaces share one count and a
    // query on the store can lead back to the link. It is a member of the link and must never be
    // deleted by itself.
    class Store final : public IPropertyStore {
    public:
        explicit Store(ShellLink& link) : link_(link) {}
        HRESULT QueryInterface(const GUID& iid, void** out) override { return link_.QueryInterface(iid, out); }
        ULONG AddRef() override { return link_.AddRef(); }
        ULONG Release() override { return link_.Release(); }
        HRESULT SetValue(const PROPERTYKEY& key, const PROPVARIANT& value) override {
            if (take_fault(Call::SetValue)) return E_FAIL;
            // A property key is a format id and a number together, so both must match. The type is
            // checked before pszVal's wide counterpart is read, because another type would keep
            // something else in that place.
            if (!same_guid(key.fmtid, PKEY_Title.fmtid) || key.pid != PKEY_Title.pid || value.vt != VT_LPWSTR)
                return E_INVALIDARG;
            // Held as a string of its own, so the caller can clear its PROPVARIANT right after
            // this call.
            pending_title_ = text_of(value.pwszVal);
            return S_OK;
        }
        HRESULT Commit() override {
            if (take_fault(Call::Commit)) return E_FAIL;
            // Copies rather than moves, so a second Commit gives the same title. A SetValue after
            // a Commit does not show in task() until the next Commit.
            link_.task_.title = pending_title_;
            return S_OK;
        }

    private:
        ShellLink& link_;
        std::u16string pending_title_;
    };
    JumpTask task_;
    Store store_;
};

// Gathers tasks privately between BeginList and CommitList, so jump_list() keeps showing the
// former list while a new one is being built. The application id stays set from one list to the
// next.
class DestinationList final : public Counted<ICustomDestinationList> {
public:
    DestinationList() : Counted(IID_ICustomDestinationList) {}
    HRESULT SetAppID(LPCWSTR app_id) override {
        if (!called(Call::SetAppID, "SetAppID")) return E_FAIL;
        app_id_ = text_of(app_id);
        return S_OK;
    }
    HRESULT BeginList(UINT* min_slots, const GUID& iid, void** removed) override {
        if (!called(Call::BeginList, "BeginList")) return E_FAIL;
        // Checked after the call is noted, so a BeginList refused for a null pointer still appears
        // in shell_calls().
        if (min_slots == nullptr || removed == nullptr) return E_INVALIDARG;
        *min_slots = 10;
        // The caller expects the items the user removed; an empty collection tells it there are
        // none.
        auto* none = new ObjectCollection();
        HRESULT answer = none->QueryInterface(iid, removed);
        // Drops the reference from construction. After a successful query the caller's reference
        // keeps the collection alive; after a failed one this call frees it.
        none->Release();
        // Building starts once the caller has its array. A second BeginList discards the tasks
        // gathered so far, while a failed one leaves them and the state as they were.
        if (answer == S_OK) {
            building_ = true;
            pending_.clear();
        }
        return answer;
    }
    HRESULT AddUserTasks(IObjectArray* links) override {
        if (!called(Call::AddUserTasks, "AddUserTasks")) return E_FAIL;
        if (!building_ || links == nullptr) return E_UNEXPECTED;
        UINT count = 0;
        links->GetCount(&count);
        for (UINT i = 0; i < count; ++i) {
            IUnknown* object = nullptr;
            if (links->GetAt(i, IID_IUnknown, reinterpret_cast<void**>(&object)) != S_OK) return E_INVALIDARG;
            // The tasks are read from the ShellLink class itself, not through IShellLinkW, so an
            // object of another class is refused even if it has that interface.
            auto* link = dynamic_cast<ShellLink*>(object);
            // The task is copied now: later changes to the link, including a title committed
            // afterwards, do not reach the list.
            if (link != nullptr) pending_.push_back(link->task());
            // Released ahead of the check, so the refusing path gives back its reference too.
            // After this line the link pointer is just compared with null, not followed.
            object->Release();
            if (link == nullptr) return E_INVALIDARG;
        }
        return S_OK;
    }
    HRESULT CommitList() override {
        if (!called(Call::CommitList, "CommitList")) return E_FAIL;
        if (!building_) return E_UNEXPECTED;
        building_ = false;
        std::lock_guard lock(record().mutex);
        // Replaces the recorded list as a whole. The moved-from vector is not read again before
        // BeginList clears it, since building has ended.
        record().list = JumpList{app_id_, std::move(pending_)};
        return S_OK;
    }
    HRESULT AbortList() override {
        if (!called(Call::AbortList, "AbortList")) return E_FAIL;
        // Needs no list in progress, and leaves the recorded one untouched.
        building_ = false;
        pending_.clear();
        return S_OK;
    }
    HRESULT DeleteList(LPCWSTR app_id) override {
        if (!called(Call::DeleteList, "DeleteList")) return E_FAIL;
        std::lock_guard lock(record().mutex);
        // Records an empty list under the given id, whatever id the former list had. A list being
        // built goes on and can still be committed.
        record().list = JumpList{text_of(app_id), {}};
        return S_OK;
    }

private:
    std::u16string app_id_;
    bool building_ = false;
    std::vector<JumpTask> pending_;
};

// A new object starts with one reference. The query adds the caller's and Release drops the first,
// leaving exactly one; when the interface is unknown, Release drops the last one and the object is
// gone.
template <class Object>
HRESULT make(const GUID& iid, void** out) {
    auto* object = new Object();
    HRESULT answer = object->QueryInterface(iid, out);
    object->Release();
    return answer;
}

}  // namespace

// This and the two readers below return copies made under the lock, so a result stays as it was
// while later calls change the record.
TaskbarButton taskbar_button() {
    std::lock_guard lock(record().mutex);
    return record().button;
}

JumpList jump_list() {
    std::lock_guard lock(record().mutex);
    return record().list;
}

std::vector<std::string> shell_calls() {
    std::lock_guard lock(record().mutex);
    return record().calls;
}

// Resets what was recorded, not the objects: a DestinationList still alive keeps its application
// id and its pending tasks.
void clear_shell_records() {
    std::lock_guard lock(record().mutex);
    record().button = TaskbarButton{};
    record().list = JumpList{};
    record().calls.clear();
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, DWORD, const GUID& iid, void** out) {
    if (take_fault(Call::CoCreateInstance)) return E_FAIL;
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    // The objects have no support for an outer one that would own their count, so aggregation is
    // refused before anything is created.
    if (outer != nullptr) return static_cast<HRESULT>(0x80040110);  // CLASS_E_NOAGGREGATION
    if (same_guid(clsid, CLSID_TaskbarList)) return make<TaskbarList>(iid, out);
    if (same_guid(clsid, CLSID_DestinationList)) return make<DestinationList>(iid, out);
    if (same_guid(clsid, CLSID_EnumerableObjectCollection)) return make<ObjectCollection>(iid, out);
    if (same_guid(clsid, CLSID_ShellLink)) return make<ShellLink>(iid, out);
    return REGDB_E_CLASSNOTREG;
}

extern "C" HRESULT InitPropVariantFromString(LPCWSTR text, PROPVARIANT* value) {
    if (take_fault(Call::InitPropVariantFromString)) return E_FAIL;
    if (text == nullptr || value == nullptr) return E_INVALIDARG;
    std::u16string copy(text);
    value->vt = VT_LPWSTR;
    // The value owns this block until PropVariantClear, whose delete[] must match this new[]. A
    // text of 5 units takes 6, with the terminator at index 5.
    value->pwszVal = new WCHAR[copy.size() + 1];
    std::ranges::copy(copy, value->pwszVal);
    value->pwszVal[copy.size()] = 0;
    return S_OK;
}

extern "C" HRESULT PropVariantClear(PROPVARIANT* value) {
    if (value == nullptr) return E_INVALIDARG;
    // The string type is the one that owns memory here. Resetting the type and the pointer
    // afterwards means a second clear frees nothing.
    if (value->vt == VT_LPWSTR) delete[] value->pwszVal;
    value->vt = VT_EMPTY;
    value->pwszVal = nullptr;
    return S_OK;
}

namespace {

// An icon file of every size windows ask for in 32-bit bitmaps is well under
// this; a larger one is no icon file read here.
constexpr off_t kMostIconFileBytes = 4 * 1024 * 1024;

// Whether `status` is of a file read here at all: a FIFO would hold the thread
// that loads the icon for good, a device be read for ever.
bool readable_icon_file(const struct stat& status) {
    // The limit itself is allowed: 4194304 bytes pass, one more does not.
    return S_ISREG(status.st_mode) && status.st_size <= kMostIconFileBytes;
}

struct IconFileBytes {
    struct stat status {};  // of the file the bytes were read from
    std::vector<std::uint8_t> bytes;
};

// The bytes of a regular file of a bounded size, nothing for any other.
// Opened without waiting, so a FIFO with no writer is told at once.
std::optional<IconFileBytes> icon_file_bytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // Closes the descriptor on every way out below, the refusals included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    IconFileBytes file;
    // Checked again on the open descriptor, because the path may name another file by now than it
    // did when icon_file_images looked. The size used next is thus bounded.
    if (::fstat(fd, &file.status) != 0 || !readable_icon_file(file.status)) return std::nullopt;
    file.bytes.resize(static_cast<std::size_t>(file.status.st_size));
    std::size_t got = 0;
    while (got < file.bytes.size()) {
        const ssize_t n = ::read(fd, file.bytes.data() + got, file.bytes.size() - got);
        // A signal that interrupts the read is no failure; the same part is asked for again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    file.bytes.resize(got);  // a file cut meanwhile is read as far as it goes
    return file;
}

// Nanoseconds count too, so two writes within one second can be told apart.
bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The images of the icon file read last, and what that file was then. A
// window's big and small icon are loaded from one file in turn (and each later
// window's again): a load of the same path while it names the same unchanged
// file takes them without opening it. Only the last file is kept, at most the
// few sizes its reader keeps.
struct LastIconFile {
    std::mutex mutex;
    std::string path;
    struct stat status {};
    std::shared_ptr<const std::vector<IconPixels>> images;
};
LastIconFile& last_icon_file() {
    static LastIconFile* const instance = new LastIconFile();
    return *instance;
}

// The file's images (none when it holds no image read here); nothing when it
// cannot be read or is no file read here.
std::shared_ptr<const std::vector<IconPixels>> icon_file_images(const std::string& path) {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !readable_icon_file(named)) return nullptr;
    LastIconFile& last = last_icon_file();
    {
        // Held for the comparison alone, not while a file is read. Two threads that both miss each
        // read the file, and the one that stores last is remembered.
        std::lock_guard lock(last.mutex);
        const struct stat& kept = last.status;
        // A file put in place by renaming has another inode; one rewritten in place shows in its
        // size or times. The change time also moves when a program sets the modification time
        // back.
        if (last.images && last.path == path && kept.st_dev == named.st_dev && kept.st_ino == named.st_ino &&
            kept.st_size == named.st_size && same_time(kept.st_mtim, named.st_mtim) &&
            same_time(kept.st_ctim, named.st_ctim))
            return last.images;
    }
    std::optional<IconFileBytes> file = icon_file_bytes(path);
    // A failed read leaves the remembered file in place.
    if (!file) return nullptr;
    auto images = std::make_shared<const std::vector<IconPixels>>(read_icon_file(file->bytes));
    std::lock_guard lock(last.mutex);
    last.path = path;
    // The status taken from the open file, not the one from the path: if the file was swapped in
    // between, these images are remembered under the file they came from.
    last.status = file->status;
    last.images = images;
    return images;
}

}  // namespace

extern "C" HANDLE LoadImageW(HINSTANCE, LPCWSTR name, UINT type, int width, int height, UINT flags) {
    if (take_fault(Call::LoadImageW)) return nullptr;
    if (name == nullptr || type != IMAGE_ICON || (flags & LR_LOADFROMFILE) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<const std::vector<IconPixels>> file = icon_file_images(yat::platform::from_wide(name));
    if (!file) {
        SetLastError(2);  // ERROR_FILE_NOT_FOUND
        return nullptr;
    }
    // A copy, since the list is altered below while the remembered one is shared and constant.
    std::vector<IconPixels> images = *file;
    // An empty list means the file was read but held no usable image, which gets another error
    // than a file that could not be read.
    if (images.empty()) {
        SetLastError(13);  // ERROR_INVALID_DATA
        return nullptr;
    }
    // Size 0 is the system's default size with LR_DEFAULTSIZE, else the file's first image's.
    if (width == 0) width = (flags & LR_DEFAULTSIZE) != 0 ? GetSystemMetrics(SM_CXICON) : images.front().width;
    // Width and height are settled separately: 16 by 0 without LR_DEFAULTSIZE, with a first image
    // of 32 by 32, asks for 16 by 32.
    if (height == 0) height = (flags & LR_DEFAULTSIZE) != 0 ? GetSystemMetrics(SM_CYICON) : images.front().height;
    IconPixels image = icon_image_at(images, width, height);
    // Takes the chosen image out of the rest by value, so the icon does not keep it twice.
    std::erase(images, image);
    return keep_icon(std::move(image), std::move(images));
}
