// Drag and drop inside an island: data packages and their views, the drag
// events' arguments, and the drag a left press turns into when it leaves the
// drag box on a CanDrag element.
#include <algorithm>
#include <cmath>
#include <utility>

#include "hosting/island.hpp"
#include "layout/layout.hpp"
#include "model/properties.hpp"
#include "render/render.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/xaml/drag_box.hpp"
#include "yat/platform/xaml/transfer.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace transfer = Windows::ApplicationModel::DataTransfer;
using namespace impl;
using transfer::DataPackageOperation;

// Runs drag and drop within an island and models the data that travels with it. drag_pointer takes
// pointer messages and keeps one DragSession per island: start_drag raises DragStarting, hover
// turns moves into DragEnter, DragOver and DragLeave, and drop raises Drop and then DropCompleted
// on the source. A package, its views and its property sets share one PackageContents, so a change
// made through one shows in the others. A deferral postpones the result of a Drop, or the second
// look at Cancel after DragStarting. The testing function at the end drives hover and drag_event
// from a session of its own.
YAT_XAML_CLASS_RECORD(Windows::Storage::IStorageItem, IInspectable, "IStorageItem")
YAT_XAML_CLASS_RECORD(Windows::Storage::Streams::RandomAccessStreamReference, IInspectable, "RandomAccessStreamReference")
YAT_XAML_CLASS_RECORD(transfer::DataPackagePropertySetView, IInspectable, "DataPackagePropertySetView")
YAT_XAML_CLASS_RECORD(transfer::DataPackagePropertySet, transfer::DataPackagePropertySetView, "DataPackagePropertySet")
YAT_XAML_CLASS_RECORD(transfer::DataPackage, IInspectable, "DataPackage")
YAT_XAML_CLASS_RECORD(transfer::DataPackageView, IInspectable, "DataPackageView")
YAT_XAML_CLASS_RECORD(mux::DragOperationDeferral, IInspectable, "DragOperationDeferral")
YAT_XAML_CLASS_RECORD(mux::DragUIOverride, IInspectable, "DragUIOverride")
YAT_XAML_CLASS_RECORD(mux::DragStartingEventArgs, mux::RoutedEventArgs, "DragStartingEventArgs")
YAT_XAML_CLASS_RECORD(mux::DragEventArgs, mux::RoutedEventArgs, "DragEventArgs")
YAT_XAML_CLASS_RECORD(mux::DropCompletedEventArgs, mux::RoutedEventArgs, "DropCompletedEventArgs")

YAT_XAML_EVENT_IMPL_SENT_AS(mux::UIElement, mux::UIElement::DragStartingHandler, mux::UIElement,
                            mux::DragStartingEventArgs, DragStarting)
YAT_XAML_EVENT_IMPL_SENT_AS(mux::UIElement, mux::UIElement::DropCompletedHandler, mux::UIElement,
                            mux::DropCompletedEventArgs, DropCompleted)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::UIElement::DragEventHandler, mux::DragEventArgs, DragEnter)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::UIElement::DragEventHandler, mux::DragEventArgs, DragOver)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::UIElement::DragEventHandler, mux::DragEventArgs, DragLeave)
YAT_XAML_EVENT_IMPL(mux::UIElement, mux::UIElement::DragEventHandler, mux::DragEventArgs, Drop)

namespace {

// What a view's getters fail with when the package has no entry for the requested format.
constexpr HRESULT kFormatMissing = static_cast<HRESULT>(0x80040064);  // DV_E_FORMATETC
// The operations a drag allows unless a DragStarting handler sets others.
constexpr auto kAllOperations = DataPackageOperation::Copy | DataPackageOperation::Move | DataPackageOperation::Link;

// A package's contents, shared by the package, its views and property sets.
struct PackageContents {
    // In insertion order with one entry per format, as put_in replaces the value of a format
    // already present.
    std::vector<std::pair<hstring, IInspectable>> formats;
    // The StorageItems entry in `formats` tells whether these were set, so a list set to empty
    // differs from one that was never set.
    std::vector<Windows::Storage::IStorageItem> storage_items;
    std::vector<std::pair<hstring, IInspectable>> properties;
};
// Kept on a package, a view or a property set: the package they read.
struct PackageLink {
    // A strong reference, through which a view or property set keeps its package alive. It is null
    // in the link a package holds itself, where it would form a cycle and the package would never
    // be freed.
    NodePtr package;
    std::shared_ptr<PackageContents> contents;
};

// Callers use `contents` without a check, so the link must have been filled first, by the
// DataPackage constructor, linked_node or start_drag.
PackageLink& link_of(const IInspectable& object) { return state_of<PackageLink>(self(object)); }

// Makes a view or property set over the contents `to` names. The link is copied but the contents
// are shared, so text set on a package later is also seen through a view made earlier.
NodePtr linked_node(const ClassInfo& cls, const PackageLink& to) {
    NodePtr node = make_node(cls);
    state_of<PackageLink>(*node) = to;
    return node;
}

// Searches from the front for an equal key. A null result can only mean that the key is absent,
// because SetData and Insert refuse null values.
IInspectable find_in(const std::vector<std::pair<hstring, IInspectable>>& list, const hstring& key) {
    for (auto& [k, v] : list)
        if (k == key) return v;
    return nullptr;
}
// Answers true when an existing entry was replaced and false when a new one was appended.
// Replacing in place keeps keys unique and the order stable: setting Text twice leaves one entry,
// in its first position, with the later value.
bool put_in(std::vector<std::pair<hstring, IInspectable>>& list, const hstring& key, const IInspectable& value) {
    for (auto& [k, v] : list)
        if (k == key) {
            v = value;
            return true;
        }
    list.emplace_back(key, value);
    return false;
}

// Deferrals taken from one event: `then` runs when the last is completed.
struct DeferralGroup {
    // Deferrals taken and not yet completed: take_deferral raises the count and Complete lowers
    // it.
    int open = 0;
    std::function<void()> then;
};
struct DeferralRecord {
    // Shared, so the count outlives the event arguments when a handler keeps only the deferral.
    std::shared_ptr<DeferralGroup> group;
    // Lets each deferral count once: a repeated Complete must not lower `open` on behalf of a
    // deferral that is still pending.
    bool done = false;
};
// Serves the arguments of DragStarting and of the later drag events alike. drag_event copies
// `package` and `allowed` from the former into each of the latter; the other fields start at their
// defaults in every event.
struct DragArgsRecord {
    PackageLink package;
    DataPackageOperation allowed = kAllOperations;
    // Not carried from one event to the next, so a drop reports None unless a handler of Drop
    // itself sets this, whatever was accepted during DragOver.
    DataPackageOperation accepted = DataPackageOperation::None;
    bool cancel = false;
    NodePtr ui_override;
    std::shared_ptr<DeferralGroup> deferrals = std::make_shared<DeferralGroup>();
};
struct DragUIOverrideRecord {
    hstring caption;
    bool caption_visible = true;
    bool glyph_visible = true;
};
struct StreamReferenceRecord {
    Windows::Storage::Streams::InMemoryRandomAccessStream stream = nullptr;
};
struct DropResultRecord {
    DataPackageOperation result = DataPackageOperation::None;
};

DragArgsRecord& drag_args(const IInspectable& args) { return state_of<DragArgsRecord>(self(args)); }

// Each call hands out a separate deferral and counts it, so two calls need two completions. It has
// to be called before the event's raise returns or while another deferral is open, because
// after_deferrals runs the next step at once when it finds the count at zero.
mux::DragOperationDeferral take_deferral(const IInspectable& args) {
    auto& record = drag_args(args);
    NodePtr node = make_node(mux::DragOperationDeferral::class_info());
    state_of<DeferralRecord>(*node).group = record.deferrals;
    ++record.deferrals->open;
    return as_handle<mux::DragOperationDeferral>(node);
}

// Runs `then` now when no deferral is open, else when the last one completes.
void after_deferrals(const std::shared_ptr<DeferralGroup>& group, std::function<void()> then) {
    if (group->open == 0) return then();
    // Kept for the last Complete to run. A handler that completed its deferral before returning
    // has already brought the count back to zero and is served by the line above.
    group->then = std::move(then);
}

// The event holds island coordinates, and the element's origin is subtracted from them. An event
// at (120, 80) over an element whose origin is (100, 50) gives (20, 30). A null element leaves the
// island coordinates as they are.
Windows::Foundation::Point position_in(const IInspectable& args, const mux::UIElement& relative_to) {
    auto& e = self(args).event;
    double ox = 0, oy = 0;
    if (relative_to) std::tie(ox, oy) = origin_of(self(relative_to));
    return {static_cast<float>(e.x - ox), static_cast<float>(e.y - oy)};
}

// A drag under way in an island, from DragStarting to the release.
struct DragSession {
    bool active = false;
    // The element that raised DragStarting, which is also the one told of the result by
    // DropCompleted.
    NodePtr source;
    NodePtr args;  // the DragStarting arguments: the package and the allowed operations
    // The AllowDrop element that last received DragEnter, or null while the pointer is over none.
    // hover compares each new hit with it.
    NodePtr target;
    // Used only for comparing addresses and never dereferenced, so it need not keep the element
    // alive.
    const Node* declined_press = nullptr;  // a press whose drag a handler cancelled
};

// Looks at `n` itself first and then outward through its parents, so the innermost element with
// the flag wins. Null when none has it or when `n` is null.
NodePtr nearest_with(NodePtr n, const PropertyInfo& flag) {
    for (; n; n = parent_of(*n))
        if (get_as<bool>(*n, flag)) return n;
    return nullptr;
}

// Raises a drag event on `target` and the AllowDrop elements around it until one handles it.
NodePtr drag_event(DragSession& s, const NodePtr& target, const char* event, double x, double y) {
    // One set of arguments serves the whole route, so what an inner handler sets is seen by the
    // elements further out and by the caller, who gets the arguments back.
    NodePtr args = make_args(mux::DragEventArgs::class_info());
    args->event.source = handle_of(target);
    args->event.x = x;
    args->event.y = y;
    auto& record = state_of<DragArgsRecord>(*args);
    auto& started = state_of<DragArgsRecord>(*s.args);
    record.package = started.package;
    record.allowed = started.allowed;
    // The first target is used as given, and only its ancestors are filtered by AllowDrop. Handled
    // is tested before each raise, so the element that sets it is the last to be told.
    for (NodePtr n = target; n && !args->event.handled; n = nearest_with(parent_of(*n), P_UIElement_AllowDrop))
        raise(*n, event, handle_of(args));
    return args;
}

void end_drag(DragSession& s, double x, double y) {
    // Must come before the reset, since drag_event reads the package and allowed operations from
    // the session's arguments.
    if (s.target) drag_event(s, s.target, "DragLeave", x, y);
    s = DragSession{};
}

// Turns one pointer position into drag events by comparing its target with the previous one.
// Moving between two plain children of the same AllowDrop panel still gives DragOver on that
// panel. Moving from panel A to panel B gives DragLeave on A and then DragEnter on B, with
// DragOver following only at the next move.
void hover(DragSession& s, const NodePtr& hit, double x, double y) {
    NodePtr target = nearest_with(hit, P_UIElement_AllowDrop);
    if (target == s.target) {
        if (target) drag_event(s, target, "DragOver", x, y);
        return;
    }
    if (s.target) drag_event(s, s.target, "DragLeave", x, y);
    s.target = target;
    if (target) drag_event(s, target, "DragEnter", x, y);
}

void drop(DragSession& s, double x, double y) {
    // Copied out of the session, which is reset below while `finish` may still be waiting for a
    // deferral.
    NodePtr source = s.source;
    auto finish = [source](DataPackageOperation result) {
        NodePtr args = make_args(mux::DropCompletedEventArgs::class_info());
        args->event.source = handle_of(source);
        state_of<DropResultRecord>(*args).result = result;
        raise(*source, "DropCompleted", handle_of(args));
    };
    NodePtr target = s.target;
    // A release over no drop target still ends in DropCompleted, with None, so the source always
    // learns that its drag is over.
    if (!target) {
        s = DragSession{};
        return finish(DataPackageOperation::None);
    }
    NodePtr args = drag_event(s, target, "Drop", x, y);
    // Reset after Drop was raised, which needed the session, but before waiting for its deferrals.
    // The island can then begin another drag while a handler is still reading the data.
    s = DragSession{};
    auto& record = state_of<DragArgsRecord>(*args);
    after_deferrals(record.deferrals, [finish, args] {
        auto& r = state_of<DragArgsRecord>(*args);
        // Only an operation that the source allowed counts: accepting Move when just Copy is
        // allowed gives None. The value is read here rather than right after the raise, so one set
        // while a deferral was open is included.
        finish(r.accepted & r.allowed);
    });
}

// Tries to turn the current press into a drag and answers whether one began. The tests that leave
// the press alone come first, so DragStarting is raised only for a press that left the drag box on
// an element with a CanDrag element at or around it.
bool start_drag(Node& island, DragSession& s, IslandData& d, double x, double y) {
    // Measured from where the button went down, in a box that depends on the island's scale, so a
    // slight movement during a click stays a click.
    if (yat::platform::xaml::drag_box(d.scale).holds(x - d.press_x, y - d.press_y)) return false;
    if (s.declined_press == d.press_target.get()) return false;
    NodePtr source = nearest_with(d.press_target, P_UIElement_CanDrag);
    if (!source) return false;
    NodePtr args = make_args(mux::DragStartingEventArgs::class_info());
    args->event.source = handle_of(source);
    args->event.x = x;
    args->event.y = y;
    NodePtr package = make_node(transfer::DataPackage::class_info());
    auto& record = state_of<DragArgsRecord>(*args);
    // Both links share the new contents, but only the record's link is given the node on the next
    // line. The arguments thus own the package while the package does not own itself.
    record.package = state_of<PackageLink>(*package) = PackageLink{nullptr, std::make_shared<PackageContents>()};
    record.package.package = package;
    raise(*source, "DragStarting", handle_of(args));
    if (record.cancel) {
        // Remembers the refusal, or every further move of the same press would raise DragStarting
        // again. The press is otherwise untouched and can still become a click.
        s.declined_press = d.press_target.get();
        return false;
    }
    s.active = true;
    s.source = source;
    s.args = args;
    // The press is a drag now: no click, tap or capture follows it, nor its pressed look.
    note_press_moved(d.press_target, nullptr);
    d.pressed_button = nullptr;
    d.press_target = nullptr;
    // The callback below may wait for a deferral for a long time. A weak pointer lets the island
    // go meanwhile, and the callback then does nothing.
    std::weak_ptr<Node> where = island.me;
    // Without an open deferral this runs now and returns at once, as Cancel was just found unset.
    // With one, the drag is already under way, and a Cancel set before the deferral completes ends
    // it here.
    after_deferrals(record.deferrals, [where, args, x, y] {
        NodePtr island = where.lock();
        if (!island || !state_of<DragArgsRecord>(*args).cancel) return;
        auto& session = state_of<DragSession>(*island);
        // By now the drag may be over and another begun in the same session record. Comparing the
        // arguments makes a late cancel end only the drag it belongs to.
        if (session.args == args) end_drag(session, x, y);
    });
    return true;
}

}  // namespace

namespace impl {
// Pointer input while a drag may start or is under way; true when the drag took the message.
bool drag_pointer(Node& island, UINT message, WPARAM keys, double x, double y, const NodePtr& hit) {
    IslandData& d = island_data(island);
    auto& s = state_of<DragSession>(island);
    if (!s.active) {
        // A new press may ask again, even on the element whose last drag was refused.
        if (message == WM_LBUTTONDOWN) s.declined_press = nullptr;
        // A drag can only grow out of a move with the left button held, after a press that hit an
        // element and with no right press in progress.
        if (message != WM_MOUSEMOVE || !(keys & MK_LBUTTON) || !d.press_target || d.right_pressed) return false;
        if (!start_drag(island, s, d, x, y)) return false;
        // The move that began the drag is also its first hover, so a target already under the
        // pointer gets DragEnter without waiting for another move.
        if (s.active) hover(s, hit, x, y);
        return true;
    }
    // During a drag every message is answered as taken, including those that change nothing here.
    if (message == WM_MOUSEMOVE) hover(s, hit, x, y);
    if (message == WM_LBUTTONUP) drop(s, x, y);
    return true;
}
}  // namespace impl

namespace Windows::ApplicationModel::DataTransfer {

hstring StandardDataFormats::Text() { return u"Text"; }
hstring StandardDataFormats::StorageItems() { return u"StorageItems"; }
hstring StandardDataFormats::Bitmap() { return u"Bitmap"; }

bool DataPackagePropertySetView::HasKey(const hstring& key) const {
    return find_in(link_of(*this).contents->properties, key) != nullptr;
}
IInspectable DataPackagePropertySetView::Lookup(const hstring& key) const {
    IInspectable found = find_in(link_of(*this).contents->properties, key);
    // An absent key is an error here; HasKey asks the same question without throwing.
    if (!found) throw hresult_error(E_BOUNDS);
    return found;
}
std::uint32_t DataPackagePropertySetView::Size() const {
    return static_cast<std::uint32_t>(link_of(*this).contents->properties.size());
}
bool DataPackagePropertySet::Insert(const hstring& key, const IInspectable& value) const {
    // Null is refused because find_in uses it to say that a key is absent.
    if (!value) throw hresult_error(E_INVALIDARG);
    return put_in(link_of(*this).contents->properties, key, value);
}

DataPackage::DataPackage() : IInspectable(take_node, make_node(class_info())) {
    // A package does not keep itself alive: its link names no package.
    state_of<PackageLink>(*node()) = PackageLink{nullptr, std::make_shared<PackageContents>()};
}
// Stored as a boxed string under the Text format, the form GetTextAsync unboxes. The checks are
// those of SetData, which also replaces earlier text.
void DataPackage::SetText(const hstring& text) const { SetData(StandardDataFormats::Text(), box_value(text)); }
void DataPackage::SetData(const hstring& format, const IInspectable& value) const {
    take_fault("DataPackage.SetData");
    if (format.empty() || !value) throw hresult_error(E_INVALIDARG);
    put_in(link_of(*this).contents->formats, format, value);
}
void DataPackage::SetStorageItems(
    const Windows::Foundation::Collections::IVector<Windows::Storage::IStorageItem>& items) const {
    take_fault("DataPackage.SetStorageItems");
    if (!items) throw hresult_error(E_INVALIDARG);
    auto& contents = *link_of(*this).contents;
    // A second call replaces the earlier items instead of adding to them.
    contents.storage_items.clear();
    for (std::uint32_t i = 0; i < items.Size(); ++i) contents.storage_items.push_back(items.GetAt(i));
    // The list lives beside the formats; the format entry only names it.
    put_in(contents.formats, StandardDataFormats::StorageItems(), box_value(StandardDataFormats::StorageItems()));
}
void DataPackage::SetBitmap(const Windows::Storage::Streams::RandomAccessStreamReference& bitmap) const {
    SetData(StandardDataFormats::Bitmap(), bitmap);
}
DataPackagePropertySet DataPackage::Properties() const {
    // Names this package explicitly, since the package's own link holds null there. Copying that
    // link would give a property set that does not keep the package alive.
    PackageLink to{node(), link_of(*this).contents};
    return as_handle<DataPackagePropertySet>(linked_node(DataPackagePropertySet::class_info(), to));
}
DataPackageView DataPackage::GetView() const {
    PackageLink to{node(), link_of(*this).contents};
    return as_handle<DataPackageView>(linked_node(DataPackageView::class_info(), to));
}

Windows::Foundation::Collections::IVector<hstring> DataPackageView::AvailableFormats() const {
    // A new list of the names present now, in the order they were first set; formats added later
    // do not appear in it.
    std::vector<hstring> names;
    for (auto& [name, value] : link_of(*this).contents->formats) names.push_back(name);
    return single_threaded_vector(std::move(names));
}
bool DataPackageView::Contains(const hstring& format) const {
    return find_in(link_of(*this).contents->formats, format) != nullptr;
}
// The operation has already completed or failed when it is returned. A package without text fails
// the operation and does not throw from this call.
Windows::Foundation::IAsyncOperation<hstring> DataPackageView::GetTextAsync() const {
    auto [operation, completer] = Windows::Foundation::IAsyncOperation<hstring>::make();
    IInspectable found = find_in(link_of(*this).contents->formats, StandardDataFormats::Text());
    if (!found) {
        completer.fail(kFormatMissing);
    } else {
        completer.complete(unbox_value<hstring>(found));
    }
    return operation;
}
Windows::Foundation::IAsyncOperation<IInspectable> DataPackageView::GetDataAsync(const hstring& format) const {
    take_fault("DataPackageView.GetDataAsync");
    auto [operation, completer] = Windows::Foundation::IAsyncOperation<IInspectable>::make();
    IInspectable found = find_in(link_of(*this).contents->formats, format);
    if (!found) {
        completer.fail(kFormatMissing);
    } else {
        completer.complete(found);
    }
    return operation;
}
Windows::Foundation::IAsyncOperation<Windows::Foundation::Collections::IVector<Windows::Storage::IStorageItem>>
DataPackageView::GetStorageItemsAsync() const {
    using Items = Windows::Foundation::Collections::IVector<Windows::Storage::IStorageItem>;
    auto [operation, completer] = Windows::Foundation::IAsyncOperation<Items>::make();
    auto& contents = *link_of(*this).contents;
    // The format entry decides, not the length of the list: items set from an empty vector
    // complete with an empty vector, while a package that was never given items fails.
    if (!find_in(contents.formats, StandardDataFormats::StorageItems())) {
        completer.fail(kFormatMissing);
    } else {
        completer.complete(single_threaded_vector(contents.storage_items));
    }
    return operation;
}
Windows::Foundation::IAsyncOperation<Windows::Storage::Streams::RandomAccessStreamReference>
DataPackageView::GetBitmapAsync() const {
    using Reference = Windows::Storage::Streams::RandomAccessStreamReference;
    auto [operation, completer] = Windows::Foundation::IAsyncOperation<Reference>::make();
    IInspectable found = find_in(link_of(*this).contents->formats, StandardDataFormats::Bitmap());
    if (!found) {
        completer.fail(kFormatMissing);
    } else {
        completer.complete(found.as<Reference>());
    }
    return operation;
}
DataPackageOperation DataPackageView::RequestedOperation() const {
    // The requested operation is kept by the package and not in the shared contents, which is why
    // a view needs its link to name the package.
    return as_handle<DataPackage>(link_of(*this).package).RequestedOperation();
}
DataPackagePropertySetView DataPackageView::Properties() const {
    // The link is passed on whole, so these properties stay usable after the view itself is
    // released.
    return as_handle<DataPackagePropertySetView>(linked_node(DataPackagePropertySetView::class_info(), link_of(*this)));
}

}  // namespace Windows::ApplicationModel::DataTransfer

namespace Windows::Storage {
hstring IStorageItem::Path() const {
    // Anything that is not a file is taken to be a folder.
    if (auto file = try_as<StorageFile>()) return file.Path();
    return as<StorageFolder>().Path();
}
hstring IStorageItem::Name() const {
    if (auto file = try_as<StorageFile>()) return file.Name();
    return as<StorageFolder>().Name();
}
}  // namespace Windows::Storage

namespace Windows::Storage::Streams {
RandomAccessStreamReference RandomAccessStreamReference::CreateFromStream(const InMemoryRandomAccessStream& stream) {
    // Refused here so that OpenReadAsync can use the stream without a check.
    if (!stream) throw hresult_error(E_INVALIDARG);
    NodePtr node = make_node(class_info());
    state_of<StreamReferenceRecord>(*node).stream = stream;
    return as_handle<RandomAccessStreamReference>(node);
}
Windows::Foundation::IAsyncOperation<InMemoryRandomAccessStream> RandomAccessStreamReference::OpenReadAsync() const {
    auto stream = state_of<StreamReferenceRecord>(self(*this)).stream;
    auto [operation, completer] = Windows::Foundation::IAsyncOperation<InMemoryRandomAccessStream>::make();
    // Rewinds first, so reading begins at the first byte wherever earlier use left the position.
    stream.Seek(0);
    completer.complete(stream);
    return operation;
}
}  // namespace Windows::Storage::Streams

namespace Microsoft::UI::Xaml {

void DragOperationDeferral::Complete() const {
    auto& record = state_of<DeferralRecord>(self(*this));
    if (std::exchange(record.done, true)) return;
    // `then` is still empty when a handler completes its deferral before the event has finished;
    // after_deferrals then runs the step itself. The exchange empties the slot before the call, so
    // the step runs once. It also breaks a cycle: the stored function holds the arguments, whose
    // record holds this group.
    if (--record.group->open == 0 && record.group->then) std::exchange(record.group->then, nullptr)();
}

hstring DragUIOverride::Caption() const { return state_of<DragUIOverrideRecord>(self(*this)).caption; }
void DragUIOverride::Caption(const hstring& value) const { state_of<DragUIOverrideRecord>(self(*this)).caption = value; }
bool DragUIOverride::IsCaptionVisible() const { return state_of<DragUIOverrideRecord>(self(*this)).caption_visible; }
void DragUIOverride::IsCaptionVisible(bool value) const {
    state_of<DragUIOverrideRecord>(self(*this)).caption_visible = value;
}
bool DragUIOverride::IsGlyphVisible() const { return state_of<DragUIOverrideRecord>(self(*this)).glyph_visible; }
void DragUIOverride::IsGlyphVisible(bool value) const {
    state_of<DragUIOverrideRecord>(self(*this)).glyph_visible = value;
}

bool DragStartingEventArgs::Cancel() const { return drag_args(*this).cancel; }
void DragStartingEventArgs::Cancel(bool value) const { drag_args(*this).cancel = value; }
transfer::DataPackage DragStartingEventArgs::Data() const {
    return as_handle<transfer::DataPackage>(drag_args(*this).package.package);
}
DataPackageOperation DragStartingEventArgs::AllowedOperations() const { return drag_args(*this).allowed; }
void DragStartingEventArgs::AllowedOperations(DataPackageOperation value) const { drag_args(*this).allowed = value; }
Point DragStartingEventArgs::GetPosition(const UIElement& relative_to) const { return position_in(*this, relative_to); }
DragOperationDeferral DragStartingEventArgs::GetDeferral() const { return take_deferral(*this); }

transfer::DataPackageView DragEventArgs::DataView() const {
    // Each call makes a new view over the same contents, so all of an event's views agree.
    return as_handle<transfer::DataPackage>(drag_args(*this).package.package).GetView();
}
DataPackageOperation DragEventArgs::AllowedOperations() const { return drag_args(*this).allowed; }
DataPackageOperation DragEventArgs::AcceptedOperation() const { return drag_args(*this).accepted; }
void DragEventArgs::AcceptedOperation(DataPackageOperation value) const { drag_args(*this).accepted = value; }
bool DragEventArgs::Handled() const { return self(*this).event.handled; }
void DragEventArgs::Handled(bool value) const { self(*this).event.handled = value; }
Point DragEventArgs::GetPosition(const UIElement& relative_to) const { return position_in(*this, relative_to); }
Xaml::DragUIOverride DragEventArgs::DragUIOverride() const {
    auto& record = drag_args(*this);
    // Made on first request and kept in the record, so a caption set by one handler is there when
    // the next handler of the same event asks.
    if (!record.ui_override) record.ui_override = make_node(Xaml::DragUIOverride::class_info());
    return as_handle<Xaml::DragUIOverride>(record.ui_override);
}
DragOperationDeferral DragEventArgs::GetDeferral() const { return take_deferral(*this); }

DataPackageOperation DropCompletedEventArgs::DropResult() const {
    return state_of<DropResultRecord>(self(*this)).result;
}

}  // namespace Microsoft::UI::Xaml

}  // namespace xaml

// Drags that start outside the process: the drag events without a source.
#include "yat/platform/xaml/hit_list.hpp"

namespace yat::platform::xaml::testing {

// Plays a complete drag along `path`: each point is a hover, and the last one is also where the
// drop happens. With no source element, neither DragStarting nor DropCompleted is raised, and
// `finished` receives the result instead.
void drag_from_outside(const ::xaml::Microsoft::UI::Xaml::UIElement& island_root,
                       const ::xaml::Windows::ApplicationModel::DataTransfer::DataPackage& data,
                       const std::vector<::xaml::Windows::Foundation::Point>& path,
                       ::xaml::Windows::ApplicationModel::DataTransfer::DataPackageOperation allowed,
                       std::function<void(::xaml::Windows::ApplicationModel::DataTransfer::DataPackageOperation)>
                           finished) {
    using namespace ::xaml;
    using namespace ::xaml::impl;
    // The drag's record, as DragStarting would have left it: the package and what the source allows.
    DragSession s;
    s.active = true;
    s.args = make_args(mux::DragStartingEventArgs::class_info());
    auto& started = state_of<DragArgsRecord>(*s.args);
    started.package = PackageLink{data.node(), link_of(data).contents};
    started.allowed = allowed;
    auto report = [finished](DataPackageOperation result) {
        // The callback is optional, and calling an empty std::function would throw.
        if (finished) finished(result);
    };
    for (const auto& at : path) {
        auto under = mux::Media::FindAllElementsInHostCoordinates(at, island_root, false);
        // The first element in the list is taken as the hit. An empty list gives null, which hover
        // treats as having left the previous target.
        NodePtr hit = under.empty() ? nullptr : under.front().node();
        hover(s, hit, at.X, at.Y);
    }
    // With no points, or no AllowDrop element under the last one, Drop is not raised and the
    // result is None.
    if (path.empty() || !s.target) {
        if (s.target) drag_event(s, s.target, "DragLeave", 0, 0);
        return report(DataPackageOperation::None);
    }
    NodePtr args = drag_event(s, s.target, "Drop", path.back().X, path.back().Y);
    // The callback holds the arguments and its own copy of `finished`, because the local session
    // is gone once this function returns and a Drop handler may still have a deferral open.
    after_deferrals(state_of<DragArgsRecord>(*args).deferrals, [report, args] {
        auto& r = state_of<DragArgsRecord>(*args);
        report(r.accepted & r.allowed);
    });
}

}  // namespace yat::platform::xaml::testing
