// Drag and drop inside an island: the data a drag carries (DataPackage, read
// through a DataPackageView) and the event arguments of the drag source
// (DragStarting, DropCompleted) and of drop targets (DragEnter, DragOver,
// DragLeave, Drop).
//
// A left press on an element with CanDrag (or inside one) that moves beyond
// the drag box raises DragStarting on it; unless a handler cancels, the press
// becomes a drag: no Click or Tapped follows. While it moves, the nearest
// element under the pointer with AllowDrop is the target: DragEnter when it
// becomes one, DragOver on each move, DragLeave when the pointer leaves it;
// each bubbles through the AllowDrop elements around it until handled. The
// release raises Drop there; the drop's AcceptedOperation, limited to the
// source's AllowedOperations, is the source's DropCompleted DropResult.
// Views read the package live; their reads complete at once, on this thread.
// The trap: DropCompleted waits for every deferral taken in Drop (and a
// DragStarting deferral completed with Cancel set ends the drag unstarted).
#pragma once

#include <map>

#include "yat/platform/xaml/controls.hpp"
#include "yat/platform/xaml/dialogs.hpp"
#include "yat/platform/xaml/imagery.hpp"

namespace xaml::Windows::Storage {
// A file or a folder; read it back with `try_as<StorageFile>()` and the like.
class IStorageItem : public IInspectable {
    YAT_XAML_HANDLE(IStorageItem, IInspectable)
    IStorageItem(const StorageFile& file) : IInspectable(file) {}
    IStorageItem(const StorageFolder& folder) : IInspectable(folder) {}
    hstring Path() const;
    hstring Name() const;
};
}  // namespace xaml::Windows::Storage

namespace xaml::Windows::Storage::Streams {
// A stream to be opened later: the bitmap of a package.
class RandomAccessStreamReference : public IInspectable {
    YAT_XAML_HANDLE(RandomAccessStreamReference, IInspectable)
    static RandomAccessStreamReference CreateFromStream(const InMemoryRandomAccessStream& stream);
    // The stream itself, at position 0.
    Windows::Foundation::IAsyncOperation<InMemoryRandomAccessStream> OpenReadAsync() const;
};
}  // namespace xaml::Windows::Storage::Streams

namespace xaml::Windows::ApplicationModel::DataTransfer {

enum class DataPackageOperation : std::uint32_t { None = 0, Copy = 1, Move = 2, Link = 4 };
constexpr DataPackageOperation operator|(DataPackageOperation a, DataPackageOperation b) {
    return static_cast<DataPackageOperation>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr DataPackageOperation operator&(DataPackageOperation a, DataPackageOperation b) {
    return static_cast<DataPackageOperation>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}

class StandardDataFormats {
public:
    static hstring Text();
    static hstring StorageItems();
    static hstring Bitmap();
};

// Named values that travel with a package ("dev.yat.session").
class DataPackagePropertySetView : public IInspectable {
    YAT_XAML_HANDLE(DataPackagePropertySetView, IInspectable)
    bool HasKey(const hstring& key) const;
    // Throws E_BOUNDS for a missing key.
    IInspectable Lookup(const hstring& key) const;
    std::uint32_t Size() const;
};
class DataPackagePropertySet : public DataPackagePropertySetView {
    YAT_XAML_HANDLE(DataPackagePropertySet, DataPackagePropertySetView)
    // True when it replaced a value.
    bool Insert(const hstring& key, const IInspectable& value) const;
};

class DataPackageView;

class DataPackage : public IInspectable {
    YAT_XAML_HANDLE(DataPackage, IInspectable)
    DataPackage();
    void SetText(const hstring& text) const;
    // Any value under a format name, a stream for bytes (InMemoryRandomAccessStream).
    void SetData(const hstring& format, const IInspectable& value) const;
    // Listed as StandardDataFormats::StorageItems (a copy of the list) and Bitmap.
    void SetStorageItems(const Windows::Foundation::Collections::IVector<Windows::Storage::IStorageItem>& items) const;
    void SetBitmap(const Windows::Storage::Streams::RandomAccessStreamReference& bitmap) const;
    YAT_XAML_PROPERTY(DataPackageOperation, RequestedOperation)
    DataPackagePropertySet Properties() const;
    DataPackageView GetView() const;
};

class DataPackageView : public IInspectable {
    YAT_XAML_HANDLE(DataPackageView, IInspectable)
    // In the order they were set; setting a format again keeps its place.
    Windows::Foundation::Collections::IVector<hstring> AvailableFormats() const;
    bool Contains(const hstring& format) const;
    // Fail with DV_E_FORMATETC (0x80040064) for a format the package lacks.
    Windows::Foundation::IAsyncOperation<hstring> GetTextAsync() const;
    Windows::Foundation::IAsyncOperation<IInspectable> GetDataAsync(const hstring& format) const;
    Windows::Foundation::IAsyncOperation<Windows::Foundation::Collections::IVector<Windows::Storage::IStorageItem>>
    GetStorageItemsAsync() const;
    Windows::Foundation::IAsyncOperation<Windows::Storage::Streams::RandomAccessStreamReference> GetBitmapAsync() const;
    DataPackageOperation RequestedOperation() const;
    DataPackagePropertySetView Properties() const;
};

}  // namespace xaml::Windows::ApplicationModel::DataTransfer

namespace xaml::Microsoft::UI::Xaml {

using Windows::ApplicationModel::DataTransfer::DataPackageOperation;

class DragOperationDeferral : public IInspectable {
    YAT_XAML_HANDLE(DragOperationDeferral, IInspectable)
    // Once; later calls do nothing.
    void Complete() const;
};

// What the drag shows over a target; recorded for the code that reads it back.
class DragUIOverride : public IInspectable {
    YAT_XAML_HANDLE(DragUIOverride, IInspectable)
    hstring Caption() const;
    void Caption(const hstring& value) const;
    bool IsCaptionVisible() const;
    void IsCaptionVisible(bool value) const;
    bool IsGlyphVisible() const;
    void IsGlyphVisible(bool value) const;
};

class DragStartingEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(DragStartingEventArgs, RoutedEventArgs)
    bool Cancel() const;
    void Cancel(bool value) const;
    Windows::ApplicationModel::DataTransfer::DataPackage Data() const;
    // Copy, Move and Link unless a handler narrows them.
    DataPackageOperation AllowedOperations() const;
    void AllowedOperations(DataPackageOperation value) const;
    Point GetPosition(const UIElement& relative_to) const;
    DragOperationDeferral GetDeferral() const;
};

class DragEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(DragEventArgs, RoutedEventArgs)
    Windows::ApplicationModel::DataTransfer::DataPackageView DataView() const;
    DataPackageOperation AllowedOperations() const;
    DataPackageOperation AcceptedOperation() const;
    void AcceptedOperation(DataPackageOperation value) const;
    bool Handled() const;
    void Handled(bool value) const;
    Point GetPosition(const UIElement& relative_to) const;
    Xaml::DragUIOverride DragUIOverride() const;
    DragOperationDeferral GetDeferral() const;
};

class DropCompletedEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(DropCompletedEventArgs, RoutedEventArgs)
    DataPackageOperation DropResult() const;
};

}  // namespace xaml::Microsoft::UI::Xaml

// Reading streams in loads, and drags that come from outside the process.
#include <functional>
#include <span>

namespace xaml::Windows::Storage::Streams {
// Reads a stream in loads. A load takes up to `count` more bytes from the
// stream's position and completes through the thread's dispatcher queue, as a
// device read does; it may bring fewer than asked (see `set_stream_load_limit`)
// and brings 0 at the end of the stream.
class DataReader : public IInspectable {
    YAT_XAML_HANDLE(DataReader, IInspectable)
    explicit DataReader(const InMemoryRandomAccessStream& stream);
    Foundation::IAsyncOperation<std::uint32_t> LoadAsync(std::uint32_t count) const;
    // Loaded bytes not read yet.
    std::uint32_t UnconsumedBufferLength() const;
    // Fills `into` from the loaded bytes; more than are loaded: E_BOUNDS.
    void ReadBytes(std::span<std::uint8_t> into) const;
};
}  // namespace xaml::Windows::Storage::Streams

namespace yat::platform::xaml::testing {

// A new in-memory stream holding a copy of `bytes`, at position 0.
::xaml::Windows::Storage::Streams::InMemoryRandomAccessStream stream_holding(std::span<const std::uint8_t> bytes);

// Each stream load of the calling thread brings at most this many bytes from
// now on, as a pipe does; 0 lifts the limit.
void set_stream_load_limit(std::uint32_t bytes);

// A drag another application (or another instance) started, carrying `data`
// over the island of `island_root`: enters at the first point (island client
// coordinates), moves over the others and drops at the last, raising the drag
// events as a drag started here would. `finished` gets the drop's accepted
// operation, limited to `allowed`, once the drop's deferrals are completed
// (None without a target).
void drag_from_outside(
    const ::xaml::Microsoft::UI::Xaml::UIElement& island_root,
    const ::xaml::Windows::ApplicationModel::DataTransfer::DataPackage& data,
    const std::vector<::xaml::Windows::Foundation::Point>& path,
    ::xaml::Windows::ApplicationModel::DataTransfer::DataPackageOperation allowed,
    std::function<void(::xaml::Windows::ApplicationModel::DataTransfer::DataPackageOperation)> finished = {});

}  // namespace yat::platform::xaml::testing
