// Cross-process parts of the window layer: named mutexes, listening message-only
// windows and their proxies in other processes.
#include "yat/platform/win32/instance.hpp"
#include "yat/platform/win32/faults.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

#include "world.hpp"
#include "yat/base/fnv.hpp"
#include "yat/base/private_files.hpp"
#include "yat/platform/instance_channel.hpp"
#include "yat/platform/single_instance.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {

// Lets processes find each other and hand data over. A named mutex is a lock in the instance
// folder, and a message-only window is reached through a socket there named after its class and
// title. bind_window_listener opens that socket; elsewhere FindWindowExW finds it listening and
// returns a proxy handle, through which send_to_proxy sends a frame that receive_copy_data turns
// into a WM_COPYDATA on the owner's queue. The world's mutex guards windows and queues, the
// proxies' mutex the sockets, listeners and application id; the code here does not hold both at
// once.
struct NamedMutex {
    InstanceLock lock;
};

// A proxy's handle: the top bit set, so it never matches a slot's handle.
constexpr std::uintptr_t proxy_bit = std::uintptr_t{1} << 63;

// A proxy's number is its index in sockets, so entries are appended and never removed or
// reordered; otherwise a handle already given out would lead to another window.
struct Proxies {
    std::mutex mutex;
    std::vector<std::filesystem::path> sockets;  // by proxy number
    std::map<HWND, std::unique_ptr<InstanceListener>> listeners;
    std::u16string app_user_model_id;
};
Proxies& proxies() {
    static Proxies* const instance = new Proxies();
    return *instance;
}

// One file stem per exact name: readable, and a hash so that names the safe
// form would merge or cut stay apart. Short enough for a socket's file name.
std::string stem_for(std::string_view kind, std::u16string_view name) {
    // Hashes the name's raw UTF-16 units, not the readable form. Each process works the stem out
    // for itself, so a change to this format keeps it from meeting one that still uses the former.
    yat::Fnv1a64 hash;
    hash.add_bytes(std::string_view(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(char16_t)));
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash.value()));
    // With the kind window this is at most 6 + 1 + 48 + 1 + 16 = 72 characters, before .sock is
    // added.
    return std::string(kind) + "." + safe_file_stem(from_wide(name)).substr(0, 48) + "." + hex;
}

std::u16string window_key(LPCWSTR class_name, LPCWSTR window_name) {
    std::u16string key = class_name == nullptr ? u"" : class_name;
    // The null keeps the parts apart: class ab with title c and class a with title bc would
    // otherwise share a key. A null pointer counts as empty text.
    key.push_back(0);
    key += window_name == nullptr ? u"" : window_name;
    return key;
}

std::filesystem::path window_socket(LPCWSTR class_name, LPCWSTR window_name) {
    return instance_folder() / (stem_for("window", window_key(class_name, window_name)) + ".sock");
}

// A hand-over frame: time-out in ms, dwData, cbData, the data, then the
// sender's working directory, every integer 32 bits little-endian.
std::string copy_data_frame(const COPYDATASTRUCT& data, UINT timeout_ms) {
    std::string frame;
    append_u32_le(frame, timeout_ms);
    // Just the low 32 bits of dwData travel.
    append_u32_le(frame, static_cast<std::uint32_t>(data.dwData));
    append_u32_le(frame, data.cbData);
    if (data.cbData != 0 && data.lpData != nullptr) frame.append(static_cast<const char*>(data.lpData), data.cbData);
    std::string directory = current_directory();
    // The directory has its own length, so the receiver can check the whole frame. With 5 bytes of
    // data and /tmp the frame is 12 + 5 + 4 + 4 = 25 bytes.
    append_u32_le(frame, static_cast<std::uint32_t>(directory.size()));
    frame += directory;
    return frame;
}

// On the listener's thread: the frame becomes a WM_COPYDATA sent to the window's
// thread; the reply is its result. Unanswered within the sender's time-out, the
// message is withdrawn (unless the owner already took it) and the sender gets none.
std::optional<std::uint8_t> receive_copy_data(HWND window, std::string_view frame) {
    // Three integers of 4 bytes each come first; a shorter frame cannot be read.
    if (frame.size() < 12) return std::nullopt;
    UINT timeout_ms = read_u32_le(frame.data());
    COPYDATASTRUCT data{read_u32_le(frame.data() + 4), read_u32_le(frame.data() + 8), nullptr};
    frame.remove_prefix(12);
    // Added up in std::size_t: in 32 bits a length of 0xFFFFFFFF plus 4 would wrap to 3 and pass.
    if (frame.size() < std::size_t{data.cbData} + 4) return std::nullopt;
    std::string bytes(frame.substr(0, data.cbData));
    frame.remove_prefix(data.cbData);
    std::uint32_t directory_size = read_u32_le(frame.data());
    frame.remove_prefix(4);
    // The directory must fill the rest exactly; a frame with bytes missing or left over is
    // refused.
    if (frame.size() != directory_size) return std::nullopt;
    if (data.cbData != 0) data.lpData = bytes.data();

    // This, the data and its bytes live on this stack while the queued message points to them. The
    // function must therefore not return while the owner may still use them.
    std::condition_variable finished;
    auto sent = std::make_shared<SentMessage>();
    sent->window = window;
    sent->message = WM_COPYDATA;
    sent->lparam = reinterpret_cast<LPARAM>(&data);
    sent->directory = std::string(frame);
    sent->finished = &finished;
    // Held from the lookup until the wait gives it up, so the window and its queue cannot change
    // between being found and getting the message.
    std::unique_lock lock(world().mutex);
    Window* w = find_window(window);
    if (w == nullptr) return std::nullopt;
    std::shared_ptr<ThreadQueue> owner = queue_of(w->thread);
    if (!owner) return std::nullopt;
    owner->sent.push_back(sent);
    owner->wake.notify_all();
    // Fixed once ahead of the loop, so a wake-up without a result does not extend the time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!sent->done) {
        if (sent->started) {
            finished.wait(lock);  // the owner reads the data now: it must outlive the handling
        } else if (finished.wait_until(lock, deadline) == std::cv_status::timeout && !sent->started && !sent->done) {
            // Done under the lock and before the owner has started, so no pointer to this stack
            // stays in the queue.
            std::erase(owner->sent, sent);
            return std::nullopt;
        }
    }
    // A message can be finished without having reached the window; the sender then gets no reply
    // rather than a zero.
    if (!sent->delivered) return std::nullopt;
    // The reply is one byte: a result of 300 becomes 255, and -1 becomes 0.
    return static_cast<std::uint8_t>(std::clamp<LRESULT>(sent->result, 0, 255));
}

}  // namespace

void bind_window_listener(HWND window, LPCWSTR class_name, LPCWSTR window_name) {
    // Another user's or a shared folder would let others plant or read the socket.
    if (!make_private_folder(instance_folder())) return;
    std::filesystem::path socket = window_socket(class_name, window_name);
    // A window of that class and name that listens already keeps its socket: a
    // second one, in this process or another, is found only within its own.
    if (instance_listening(socket)) return;
    // The callback keeps the handle, not the window, and looks it up for each frame, so a frame
    // that comes after the window is gone gets no reply.
    auto listener = InstanceListener::listen(
        socket, [window](std::string_view frame) { return receive_copy_data(window, frame); }, kHandOverPatience);
    if (!listener) return;
    std::lock_guard lock(proxies().mutex);
    proxies().listeners[window] = std::move(listener);
}

void drop_window_listener(HWND window) {
    // Declared outside the locked block, so the listener is destroyed after the mutex is released
    // and its shutdown does not hold up other users of the proxies.
    std::unique_ptr<InstanceListener> listener;
    {
        std::lock_guard lock(proxies().mutex);
        auto found = proxies().listeners.find(window);
        if (found == proxies().listeners.end()) return;
        listener = std::move(found->second);
        proxies().listeners.erase(found);
    }
}

bool is_proxy(HWND handle) { return (reinterpret_cast<std::uintptr_t>(handle) & proxy_bit) != 0; }

LRESULT send_to_proxy(HWND proxy, UINT message, LPARAM lparam, UINT timeout_ms, bool& answered) {
    // Tells a window's reply of 0 from a failure, which returns 0 as well.
    answered = false;
    std::filesystem::path socket;
    {
        std::lock_guard lock(proxies().mutex);
        // Without the top bit the handle is the index into sockets. The path is copied so that the
        // lock is not held during the exchange.
        std::size_t number = reinterpret_cast<std::uintptr_t>(proxy) & ~proxy_bit;
        if (number >= proxies().sockets.size()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        socket = proxies().sockets[number];
    }
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    // The frame has no field for a message number, so no other message can cross to another
    // process.
    if (message != WM_COPYDATA || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The socket waits a little past the owner's time-out, so the owner's side decides.
    std::optional<std::uint8_t> reply = send_instance_frame(socket, copy_data_frame(*data, timeout_ms),
                                                            std::chrono::milliseconds(timeout_ms) + std::chrono::seconds(1),
                                                            false);
    // Every missing reply is reported as a time-out, also when the other side refused the frame or
    // its window was gone.
    if (!reply) {
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    answered = true;
    return *reply;
}

// The number stays valid after the other process ends, so the socket itself is asked each time.
bool proxy_alive(HWND proxy) {
    std::filesystem::path socket;
    {
        std::lock_guard lock(proxies().mutex);
        std::size_t number = reinterpret_cast<std::uintptr_t>(proxy) & ~proxy_bit;
        if (!is_proxy(proxy) || number >= proxies().sockets.size()) return false;
        socket = proxies().sockets[number];
    }
    return instance_listening(socket);
}

// Returns a copy, which stays usable after the message has been handled; nothing when no sent
// directory is current.
std::optional<std::string> sent_message_directory() {
    const std::string* directory = current_sent_directory();
    if (directory == nullptr) return std::nullopt;
    return *directory;
}

std::u16string explicit_app_user_model_id() {
    std::lock_guard lock(proxies().mutex);
    return proxies().app_user_model_id;
}

}  // namespace yat::platform::win32

using namespace yat::platform::win32;

extern "C" HANDLE CreateMutexW(SECURITY_ATTRIBUTES*, BOOL, LPCWSTR name) {
    if (take_fault(Call::CreateMutexW)) return nullptr;
    auto mutex = std::make_unique<NamedMutex>();
    // Cleared first, so a caller that tests for ERROR_ALREADY_EXISTS after success does not see an
    // older error.
    SetLastError(ERROR_SUCCESS);
    if (name != nullptr && name[0] != 0) {
        auto [outcome, lock] = yat::platform::InstanceLock::take(yat::platform::instance_folder(),
                                                                 stem_for("mutex", name));
        if (outcome == yat::platform::InstanceLock::Outcome::failed) {
            SetLastError(5);  // ERROR_ACCESS_DENIED
            return nullptr;
        }
        mutex->lock = std::move(lock);
        // Still a success: the caller gets a handle and learns from the last error that another
        // holder was first.
        if (outcome == yat::platform::InstanceLock::Outcome::held_elsewhere) SetLastError(ERROR_ALREADY_EXISTS);
    }
    // The handle now owns the object, and CloseHandle deletes it. An unnamed mutex holds an empty
    // lock.
    return mutex.release();
}

extern "C" BOOL CloseHandle(HANDLE handle) {
    if (take_fault(Call::CloseHandle)) return FALSE;
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The cast is not checked, so the handle must come from CreateMutexW and be closed once.
    delete static_cast<NamedMutex*>(handle);
    return TRUE;
}

extern "C" HWND FindWindowExW(HWND parent, HWND child_after, LPCWSTR class_name, LPCWSTR window_name) {
    if (take_fault(Call::FindWindowExW)) return nullptr;
    bool message_only = parent == HWND_MESSAGE;
    {
        std::lock_guard lock(world().mutex);
        // With child_after given, slots are passed over up to and including that window: after A
        // in the order A, B, C the search starts at B.
        bool past = child_after == nullptr;
        for (const WindowSlot& slot : world().slots) {
            const Window* w = slot.window.get();
            if (w == nullptr || w->message_only != message_only || w->destroying) continue;
            if (!message_only && w->parent != parent) continue;
            if (!past) {
                past = w->handle == child_after;
                continue;
            }
            if (class_name != nullptr && w->class_name != class_name) continue;
            if (window_name != nullptr && w->title != window_name) continue;
            return w->handle;
        }
    }
    // A socket's name is made from class and title together, so a search that leaves one open ends
    // with this process's windows.
    if (!message_only || class_name == nullptr || window_name == nullptr) return nullptr;
    std::filesystem::path socket = window_socket(class_name, window_name);
    if (!yat::platform::instance_listening(socket)) return nullptr;
    std::lock_guard lock(proxies().mutex);
    auto& sockets = proxies().sockets;
    auto known = std::ranges::find(sockets, socket);
    // Worked out before push_back, which may invalidate the iterator. A known socket keeps its
    // number, so finding the same window again gives the same handle; a new one gets the next, the
    // third being 0x8000000000000002.
    std::size_t number = static_cast<std::size_t>(known - sockets.begin());
    if (known == sockets.end()) sockets.push_back(socket);
    return reinterpret_cast<HWND>(proxy_bit | number);
}

extern "C" BOOL AllowSetForegroundWindow(DWORD) {
    if (take_fault(Call::AllowSetForegroundWindow)) return FALSE;
    return TRUE;
}

extern "C" LONG GetCurrentPackageFullName(UINT* length, LPWSTR) {
    // Zero is the success code of this function, so the fault makes the process look packaged
    // instead of failing the call.
    if (take_fault(Call::GetCurrentPackageFullName)) return 0;
    if (length != nullptr) *length = 0;
    return APPMODEL_ERROR_NO_PACKAGE;
}

extern "C" HRESULT SetCurrentProcessExplicitAppUserModelID(LPCWSTR id) {
    if (take_fault(Call::SetCurrentProcessExplicitAppUserModelID)) return E_FAIL;
    std::lock_guard lock(proxies().mutex);
    // A null id clears the stored one.
    proxies().app_user_model_id = id == nullptr ? u"" : id;
    return S_OK;
}
