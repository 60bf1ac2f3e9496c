// Storage pickers answering from a queue, and the storage items they give.
#include <deque>
#include <utility>

#include "hosting/off_thread_completions.hpp"
#include "model/node.hpp"
#include "yat/platform/win32/messages.hpp"
#include "yat/platform/xaml/dialogs.hpp"

namespace xaml {

using namespace impl;
namespace storage = Windows::Storage;
namespace pickers = Windows::Storage::Pickers;
using Windows::Foundation::IAsyncOperation;
using Windows::Foundation::Collections::IVector;

namespace impl {
namespace {

// Answers file and folder picks from a queue kept per thread, without showing any window. A pick
// checks its owner window, records a request line and joins the waiting picks; whichever of pick
// and answer comes second arms a timer, and settle pairs them oldest first. PickerState holds what
// the picker's properties set. The window has to be given through Initialize before a pick, and
// the thread has to pump messages, or nothing completes.
struct PickerState {
    HWND window = nullptr;
    pickers::PickerLocationId location = pickers::PickerLocationId::DocumentsLibrary;
    pickers::PickerViewMode view = pickers::PickerViewMode::List;
    IVector<hstring> filter = single_threaded_vector<hstring>();
    pickers::FileTypeChoiceMap choices;
    hstring suggested_name;
};
// Files and folders share this state; the path is all they know.
struct PathState {
    hstring path;
};

// A pick waiting for its answer: it completes with the answer's paths. A pick
// cancelled meanwhile takes no answer.
struct Pending {
    std::function<bool()> waiting;
    std::function<void(std::vector<std::u16string>)> complete;
};
// Both queues are first in, first out. A timer of 0 means none is armed, which arm relies on to
// avoid setting a second.
struct Pickers {
    std::deque<std::vector<std::u16string>> answers;
    std::deque<Pending> waiting;
    std::vector<std::string> requests;
    UINT_PTR timer = 0;
};
// One per thread, made on first use and deleted by the release callback. The pointer is nulled as
// it is deleted, so a later call makes a new state and does not touch the old one.
thread_local Pickers* pickers_state = nullptr;
Pickers& state() {
    if (!pickers_state) {
        pickers_state = new Pickers();
        at_release([] { delete std::exchange(pickers_state, nullptr); });
    }
    return *pickers_state;
}

// Pairs answers with picks on a later message of the thread, never inside the
// call that started the pick or queued the answer.
void settle(HWND, UINT, UINT_PTR id, DWORD) {
    // A Windows timer repeats until it is killed, and this one is meant to fire once.
    KillTimer(nullptr, id);
    Pickers& p = state();
    // Cleared before any pick completes, so code run by a completion can arm the next timer.
    p.timer = 0;
    while (!p.answers.empty() && !p.waiting.empty()) {
        // Taken off the queue before it completes, as the completion may lead to new picks or
        // answers that change the deques.
        Pending pick = std::move(p.waiting.front());
        p.waiting.pop_front();
        // A cancelled pick is dropped before an answer is taken: with picks A (cancelled) and B
        // and a single answer, B gets it.
        if (!pick.waiting()) continue;
        auto answer = std::move(p.answers.front());
        p.answers.pop_front();
        pick.complete(std::move(answer));
    }
}
void arm() {
    Pickers& p = state();
    // Armed only when there is something to pair. With no window, SetTimer returns a fresh id, or
    // 0 on failure, in which case the next call tries again.
    if (!p.timer && !p.answers.empty() && !p.waiting.empty()) p.timer = SetTimer(nullptr, 0, 0, settle);
}

// The gate each pick passes. The window check comes before the logging, so a pick refused here
// leaves no request line.
PickerState& bound(const IInspectable& picker, const char* name) {
    Node& n = self(picker);
    take_fault(std::string(name));
    auto& s = state_of<PickerState>(n);
    if (!s.window) throw hresult_error(pickers::E_INVALID_WINDOW_HANDLE);
    // The line is the class name, the location as a number and the filters, split by spaces:
    // location 0 with .png and .jpg ends in " 0 .png .jpg".
    std::string line = std::string(n.cls->name) + " " + std::to_string(static_cast<int>(s.location));
    for (auto f : s.filter) {
        line += ' ';
        line += to_string(f);
    }
    state().requests.push_back(line);
    return s;
}

// `make` turns the answer's paths into the pick's result and runs only if an answer arrives; a
// cancelled pick never calls it.
template <class T, class Make>
IAsyncOperation<T> start(Make make) {
    auto [operation, completer] = IAsyncOperation<T>::make();
    state().waiting.push_back(
        {[operation] { return operation.Status() == Windows::Foundation::AsyncStatus::Started; },
         [completer, make](std::vector<std::u16string> paths) {
             T picked = make(paths);  // its storage items are the UI thread's to make
             complete_operation([&] { completer.complete(std::move(picked)); });
         }});
    // An answer may have been queued beforehand. It still comes through the timer, so the caller
    // holds the operation before it completes.
    arm();
    return operation;
}

// Accepts both kinds of slash: "a/b\c.txt" gives "c.txt". Without a slash the whole path is the
// name, and a path that ends in one gives an empty name.
hstring last_component(const hstring& path) {
    std::u16string_view p = path;
    auto cut = p.find_last_of(u"/\\");
    return hstring(cut == std::u16string_view::npos ? p : p.substr(cut + 1));
}

}  // namespace
}  // namespace impl

// Stores the handle unchecked; a null one makes the next pick throw in bound.
void IInitializeWithWindow::Initialize(const IInspectable& picker, HWND window) {
    state_of<PickerState>(self(picker)).window = window;
}

namespace Windows::Storage {
// Only records the path. The disk is not looked at, so the file need not exist.
StorageFile::StorageFile(const hstring& path) : IInspectable(take_node, make_node(class_info())) {
    state_of<PathState>(*node_).path = path;
}
hstring StorageFile::Path() const { return state_of<PathState>(self(*this)).path; }
hstring StorageFile::Name() const { return last_component(Path()); }
StorageFolder::StorageFolder(const hstring& path) : IInspectable(take_node, make_node(class_info())) {
    state_of<PathState>(*node_).path = path;
}
hstring StorageFolder::Path() const { return state_of<PathState>(self(*this)).path; }
hstring StorageFolder::Name() const { return last_component(Path()); }
}  // namespace Windows::Storage

namespace Windows::Storage::Pickers {
bool FileTypeChoiceMap::Insert(const hstring& label, const Foundation::Collections::IVector<hstring>& extensions) {
    // Erased first because emplacing would not overwrite an entry that is there. The result is
    // true when the label was already known.
    bool replaced = choices_->erase(label) > 0;
    choices_->emplace(label, extensions);
    return replaced;
}
Foundation::Collections::IVector<hstring> FileTypeChoiceMap::Lookup(const hstring& label) const {
    auto it = choices_->find(label);
    if (it == choices_->end()) throw hresult_error(E_BOUNDS);
    return it->second;
}

#define YAT_PICKER_LOCATION(Cls)                                                                              \
    PickerLocationId Cls::SuggestedStartLocation() const { return state_of<PickerState>(self(*this)).location; } \
    void Cls::SuggestedStartLocation(PickerLocationId location) const {                                       \
        state_of<PickerState>(self(*this)).location = location;                                               \
    }
YAT_PICKER_LOCATION(FileOpenPicker)
YAT_PICKER_LOCATION(FileSavePicker)
YAT_PICKER_LOCATION(FolderPicker)
#undef YAT_PICKER_LOCATION

FileOpenPicker::FileOpenPicker() : IInspectable(take_node, make_node(class_info())) {}
PickerViewMode FileOpenPicker::ViewMode() const { return state_of<PickerState>(self(*this)).view; }
void FileOpenPicker::ViewMode(PickerViewMode mode) const { state_of<PickerState>(self(*this)).view = mode; }
IVector<hstring> FileOpenPicker::FileTypeFilter() const { return state_of<PickerState>(self(*this)).filter; }
IAsyncOperation<StorageFile> FileOpenPicker::PickSingleFileAsync() const {
    bound(*this, "FileOpenPicker.PickSingleFileAsync");
    return start<StorageFile>([](const std::vector<std::u16string>& paths) {
        // An answer without paths stands for a dismissed picker and gives a null file. Paths after
        // the first are ignored.
        return paths.empty() ? StorageFile(nullptr) : StorageFile(hstring(paths.front()));
    });
}
IAsyncOperation<IVector<StorageFile>> FileOpenPicker::PickMultipleFilesAsync() const {
    bound(*this, "FileOpenPicker.PickMultipleFilesAsync");
    // Here a dismissed picker gives an empty list, not a null one.
    return start<IVector<StorageFile>>([](const std::vector<std::u16string>& paths) {
        auto files = single_threaded_vector<StorageFile>();
        for (auto& p : paths) files.Append(StorageFile(hstring(p)));
        return files;
    });
}

FileSavePicker::FileSavePicker() : IInspectable(take_node, make_node(class_info())) {}
FileTypeChoiceMap FileSavePicker::FileTypeChoices() const { return state_of<PickerState>(self(*this)).choices; }
hstring FileSavePicker::SuggestedFileName() const { return state_of<PickerState>(self(*this)).suggested_name; }
void FileSavePicker::SuggestedFileName(const hstring& name) const {
    state_of<PickerState>(self(*this)).suggested_name = name;
}
IAsyncOperation<StorageFile> FileSavePicker::PickSaveFileAsync() const {
    // A save picker needs a type to offer, as the system's does.
    if (state_of<PickerState>(self(*this)).choices.Size() == 0) throw hresult_error(E_INVALIDARG);
    // Comes after the check for choices, so a save picker without any fails with E_INVALIDARG even
    // when it has no window either, and records no request.
    bound(*this, "FileSavePicker.PickSaveFileAsync");
    return start<StorageFile>([](const std::vector<std::u16string>& paths) {
        return paths.empty() ? StorageFile(nullptr) : StorageFile(hstring(paths.front()));
    });
}

FolderPicker::FolderPicker() : IInspectable(take_node, make_node(class_info())) {}
IVector<hstring> FolderPicker::FileTypeFilter() const { return state_of<PickerState>(self(*this)).filter; }
IAsyncOperation<StorageFolder> FolderPicker::PickSingleFolderAsync() const {
    bound(*this, "FolderPicker.PickSingleFolderAsync");
    return start<StorageFolder>([](const std::vector<std::u16string>& paths) {
        return paths.empty() ? StorageFolder(nullptr) : StorageFolder(hstring(paths.front()));
    });
}
}  // namespace Windows::Storage::Pickers

}  // namespace xaml

namespace yat::platform::xaml::testing {
// Call it on the thread that picks, since the queues are per thread. The answer waits if no pick
// is there yet, and an empty list acts as the user's cancel.
void queue_picker_answer(std::vector<std::u16string> paths) {
    ::xaml::impl::state().answers.push_back(std::move(paths));
    ::xaml::impl::arm();
}
// Returns a copy of the thread's lines so far, oldest first; reading does not clear them.
std::vector<std::string> picker_requests() { return ::xaml::impl::state().requests; }
}  // namespace yat::platform::xaml::testing
