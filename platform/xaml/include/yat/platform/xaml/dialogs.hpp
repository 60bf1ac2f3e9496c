// Content dialogs, storage pickers and storage items of the XAML stand-in.
//
// A ContentDialog is shown over its XamlRoot's island, one at a time: while
// one is open there, ShowAsync of another throws E_ASYNC_OPERATION_NOT_STARTED
// (0x80000019). Its result completes on the UI thread when a button is
// clicked (Primary, Secondary; the close button and Escape give None) or on
// Hide (None).
// The pickers show nothing: each Pick…Async takes the next answer queued
// with `testing::queue_picker_answer` (now, or when one is queued later) and
// completes on a later pump of the UI thread. A picker must be bound to a
// window first (IInitializeWithWindow::Initialize), as a desktop application's
// picker must; an unbound one throws E_INVALID_WINDOW_HANDLE (0x80070578).
// A test may have dialogs and picks complete on another thread instead
// (`testing::complete_dialogs_off_thread`), as the real platform's may.
// The trap: StorageFile and StorageFolder only carry a path here; nothing is
// read or written through them.
#pragma once

#include <map>

#include "yat/platform/xaml/controls.hpp"

namespace xaml::Microsoft::UI::Xaml::Controls {

enum class ContentDialogResult : std::int32_t { None = 0, Primary = 1, Secondary = 2 };
enum class ContentDialogButton : std::int32_t { None = 0, Primary = 1, Secondary = 2, Close = 3 };

inline constexpr HRESULT E_ASYNC_OPERATION_NOT_STARTED = static_cast<HRESULT>(0x80000019);

class ContentDialogButtonClickEventArgs : public IInspectable {
    YAT_XAML_HANDLE(ContentDialogButtonClickEventArgs, IInspectable)
    // Keeps the dialog open.
    bool Cancel() const;
    void Cancel(bool value) const;
};

class ContentDialog : public ContentControl {
    YAT_XAML_HANDLE(ContentDialog, ContentControl)
    ContentDialog();
    YAT_XAML_PROPERTY(IInspectable, Title)
    YAT_XAML_PROPERTY(hstring, PrimaryButtonText)
    YAT_XAML_PROPERTY(hstring, SecondaryButtonText)
    YAT_XAML_PROPERTY(hstring, CloseButtonText)
    YAT_XAML_PROPERTY(ContentDialogButton, DefaultButton)
    YAT_XAML_PROPERTY(bool, IsPrimaryButtonEnabled)
    // Throws E_ILLEGAL_METHOD_CALL without a XamlRoot (UIElement::XamlRoot).
    Windows::Foundation::IAsyncOperation<ContentDialogResult> ShowAsync() const;
    void Hide() const;
    // The dialog's buttons while it is shown (for a test's click), else null.
    Button ButtonPart(ContentDialogButton which) const;
    using ButtonClickHandler = std::function<void(const ContentDialog&, const ContentDialogButtonClickEventArgs&)>;
    YAT_XAML_EVENT(ButtonClickHandler, PrimaryButtonClick)
    YAT_XAML_EVENT(ButtonClickHandler, SecondaryButtonClick)
    YAT_XAML_EVENT(ButtonClickHandler, CloseButtonClick)
    using DialogEventHandler = std::function<void(const ContentDialog&, const IInspectable&)>;
    YAT_XAML_EVENT(DialogEventHandler, Opened)
    YAT_XAML_EVENT(DialogEventHandler, Closed)
};

}  // namespace xaml::Microsoft::UI::Xaml::Controls

namespace xaml::Windows::Storage {

class StorageFile : public IInspectable {
    YAT_XAML_HANDLE(StorageFile, IInspectable)
    explicit StorageFile(const hstring& path);
    // Fails with ERROR_FILE_NOT_FOUND (0x80070002) when no file is at the path; completes through the dispatcher queue.
    static Foundation::IAsyncOperation<StorageFile> GetFileFromPathAsync(const hstring& path);
    hstring Path() const;
    // The last component of the path.
    hstring Name() const;
};
class StorageFolder : public IInspectable {
    YAT_XAML_HANDLE(StorageFolder, IInspectable)
    explicit StorageFolder(const hstring& path);
    hstring Path() const;
    hstring Name() const;
};

}  // namespace xaml::Windows::Storage

namespace xaml::Windows::Storage::Pickers {

enum class PickerLocationId : std::int32_t {
    DocumentsLibrary = 0,
    ComputerFolder = 1,
    Desktop = 2,
    Downloads = 3,
    HomeGroup = 4,
    MusicLibrary = 5,
    PicturesLibrary = 6,
    VideosLibrary = 7,
    Objects3D = 8,
    Unspecified = 9,
};
enum class PickerViewMode : std::int32_t { List = 0, Thumbnail = 1 };

inline constexpr HRESULT E_INVALID_WINDOW_HANDLE = static_cast<HRESULT>(0x80070578);

// The label-to-extensions choices of a save picker, in key order.
class FileTypeChoiceMap {
public:
    bool Insert(const hstring& label, const Foundation::Collections::IVector<hstring>& extensions);
    Foundation::Collections::IVector<hstring> Lookup(const hstring& label) const;
    bool HasKey(const hstring& label) const { return choices_->contains(label); }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(choices_->size()); }

private:
    std::shared_ptr<std::map<hstring, Foundation::Collections::IVector<hstring>>> choices_ =
        std::make_shared<std::map<hstring, Foundation::Collections::IVector<hstring>>>();
};

class FileOpenPicker : public IInspectable {
    YAT_XAML_HANDLE(FileOpenPicker, IInspectable)
    FileOpenPicker();
    PickerLocationId SuggestedStartLocation() const;
    void SuggestedStartLocation(PickerLocationId location) const;
    PickerViewMode ViewMode() const;
    void ViewMode(PickerViewMode mode) const;
    Foundation::Collections::IVector<hstring> FileTypeFilter() const;
    // Null when the user cancels.
    Foundation::IAsyncOperation<StorageFile> PickSingleFileAsync() const;
    // Empty when the user cancels.
    Foundation::IAsyncOperation<Foundation::Collections::IVector<StorageFile>> PickMultipleFilesAsync() const;
};
class FileSavePicker : public IInspectable {
    YAT_XAML_HANDLE(FileSavePicker, IInspectable)
    FileSavePicker();
    PickerLocationId SuggestedStartLocation() const;
    void SuggestedStartLocation(PickerLocationId location) const;
    FileTypeChoiceMap FileTypeChoices() const;
    hstring SuggestedFileName() const;
    void SuggestedFileName(const hstring& name) const;
    Foundation::IAsyncOperation<StorageFile> PickSaveFileAsync() const;
};
class FolderPicker : public IInspectable {
    YAT_XAML_HANDLE(FolderPicker, IInspectable)
    FolderPicker();
    PickerLocationId SuggestedStartLocation() const;
    void SuggestedStartLocation(PickerLocationId location) const;
    Foundation::Collections::IVector<hstring> FileTypeFilter() const;
    Foundation::IAsyncOperation<StorageFolder> PickSingleFolderAsync() const;
};

}  // namespace xaml::Windows::Storage::Pickers

namespace xaml {
// Binds a picker to the window it is shown for.
struct IInitializeWithWindow {
    static void Initialize(const IInspectable& picker, HWND window);
};
}  // namespace xaml

namespace yat::platform::xaml::testing {
// What the user picks next: paths (one for a single pick or a folder), or
// none to cancel. Answers are taken in order, one per pick.
void queue_picker_answer(std::vector<std::u16string> paths);
// What the pickers were asked so far on this thread, as "Class location filters…" lines.
std::vector<std::string> picker_requests();
// On: this UI thread's dialogs and picks complete their operations on a
// thread of their own, which the UI thread joins, so Completed handlers run
// there, as the real platform's may. Off (the default): on the UI thread.
void complete_dialogs_off_thread(bool on);
}  // namespace yat::platform::xaml::testing
