// Drop targets on the XAML path: the framework is asked whether it accepts a
// drag over the element and gets the dropped data as one transfer package.
#include <string>

#include "common/element_services.hpp"
#include "host/contained_handler.hpp"
#include "host/guard.hpp"
#include "host/text.hpp"
#include "transfer/async_steps.hpp"
#include "transfer/host_drop.hpp"
#include "transfer/transfer_package.hpp"
#include "transfer/transfer_state.hpp"
#include "yat/platform/xaml/weak_ref.hpp"
#include "yat/spec/transfer.hpp"

namespace yat_transfer {

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
using ::xaml::hstring;
using dt::DataPackageOperation;
using dt::StandardDataFormats;

// Each offered format, then the standard kinds under their MIME names, a line each.
std::string transfer_available_types(const dt::DataPackageView& view) {
    std::string types;
    auto formats = view.AvailableFormats();
    for (std::uint32_t i = 0; i < formats.Size(); ++i) types += yat::xaml::hstring_to_utf8(formats.GetAt(i)) + '\n';
    // A kind can be listed twice, for example when the source also offers a format that is itself
    // named "text/plain".
    if (view.Contains(StandardDataFormats::StorageItems())) types += "text/uri-list\n";
    if (view.Contains(StandardDataFormats::Bitmap())) types += "image/png\n";
    if (view.Contains(StandardDataFormats::Text())) types += "text/plain\n";
    return types;
}

// Serves both the hover and the drop, so the two follow the same rules. The position is relative
// to the element.
bool accepts(const State& state, const mux::UIElement& element, const mux::DragEventArgs& args) {
    const auto at = args.GetPosition(element);
    auto view = args.DataView();
    const std::string types = transfer_available_types(view);
    if (!state.enabled || state.accept == nullptr) return false;
    // Copy is the operation this target takes. A source allowing Copy and Move passes, one
    // allowing Move alone is refused before the framework is asked.
    if ((args.AllowedOperations() & DataPackageOperation::Copy) == DataPackageOperation::None) return false;
    return state.accept(state.element, at.X, at.Y, types.c_str(), transfer_same_session(view) ? 1 : 0) != 0;
}

streams::InMemoryRandomAccessStream stream_in(const ::xaml::IInspectable& data) {
    auto stream = data.try_as<streams::InMemoryRandomAccessStream>();
    // While the named formats are read, this error costs just the one format; for the custom
    // format it ends the drop.
    if (!stream) throw std::runtime_error("not a stream");
    return stream;
}

bool has_item(const std::vector<TransferItem>& items, std::string_view name) {
    for (const TransferItem& item : items)
        if (item.name == name) return true;
    return false;
}

// Reads the drop's data into one package (the custom format as it came, else
// one built from the standard formats and the MIME-named ones) and delivers
// it while the element lives. Any failure, "transfer too large" included,
// ends the drop undelivered.
Detached transfer_package_from_view(std::shared_ptr<State> state, mux::DragEventArgs args,
                                    mux::DragOperationDeferral deferral, ::xaml::Windows::Foundation::Point at) {
    // Stays false until the framework's callback says yes, so every failure below ends as a
    // refused drop.
    bool taken = false;
    try {
        auto view = args.DataView();
        // Asked before the first wait, so the answer belongs to the moment of the drop.
        const bool same_session = transfer_same_session(view);
        const hstring custom = yat::xaml::hstring_from_utf8(std::string(package_format).c_str());
        std::vector<std::uint8_t> package;
        // When the custom format is present, its bytes are the package and none of the other
        // formats is read.
        if (view.Contains(custom)) {
            package = co_await read_stream(stream_in(co_await completion_of(view.GetDataAsync(custom))));
        } else {
            std::vector<TransferItem> items;
            if (view.Contains(StandardDataFormats::StorageItems())) {
                auto files = co_await completion_of(view.GetStorageItemsAsync());
                std::string lines;
                for (std::uint32_t i = 0; i < files.Size(); ++i) {
                    const std::string path = yat::xaml::hstring_to_utf8(files.GetAt(i).Path());
                    // Items without a file system path have an empty one and add no line.
                    if (!path.empty()) lines += yat::spec::file_uri_line(path);
                }
                items.push_back({"text/uri-list", {lines.begin(), lines.end()}});
            }
            if (view.Contains(StandardDataFormats::Text())) {
                const std::string text = yat::xaml::hstring_to_utf8(co_await completion_of(view.GetTextAsync()));
                items.push_back({"text/plain", {text.begin(), text.end()}});
            }
            // Adds up the named formats alone. The finished package, with files and text in it, is
            // measured once more before delivery.
            std::size_t total = 0;
            auto formats = view.AvailableFormats();
            for (std::uint32_t i = 0; i < formats.Size(); ++i) {
                const std::string name = yat::xaml::hstring_to_utf8(formats.GetAt(i));
                // A name already taken (another application's "text/plain" beside the text) is skipped:
                // two representations of one name would make the framework reject the whole drop.
                if (name.find('/') == std::string::npos || name.size() > max_name_bytes || has_item(items, name))
                    continue;
                std::vector<std::uint8_t> data;
                try {
                    data = co_await read_stream(stream_in(co_await completion_of(view.GetDataAsync(formats.GetAt(i)))));
                } catch (const std::runtime_error& error) {
                    // The size limit and "not a stream" arrive as the same exception type, so the
                    // message tells them apart. It must stay word for word the one StreamRead
                    // throws.
                    if (std::string_view(error.what()) == "transfer too large") throw;
                    continue;  // this format only
                } catch (const ::xaml::hresult_error&) {
                    continue;
                }
                total += data.size();
                // Passing either limit gives up the whole drop instead of delivering a part of it.
                // The count is tested before the push, so this loop never takes the list beyond
                // max_representations.
                if (total > max_data_bytes || items.size() >= max_representations)
                    throw std::runtime_error("transfer too large");
                items.push_back({name, std::move(data)});
            }
            // The bitmap is a last resort: files, text or a MIME-named format that was read,
            // "image/png" included, keep it from being used.
            if (items.empty() && view.Contains(StandardDataFormats::Bitmap())) {
                auto bitmap = co_await completion_of(view.GetBitmapAsync());
                auto png = co_await read_stream(co_await completion_of(bitmap.OpenReadAsync()));
                items.push_back({"image/png", std::move(png)});
            }
            package = transfer_package_serialize(items);
        }
        // The state is tested again because the target may have been disabled during the waits.
        // The callback gets a pointer into a local buffer, so the bytes are good for the length of
        // the call.
        if (state->enabled && state->drop != nullptr && package.size() <= max_data_bytes)
            taken = state->drop(state->element, at.X, at.Y, package.data(), package.size(), same_session ? 1 : 0) != 0;
    } catch (...) {
        // Not delivered.
    }
    // Kept in a try of its own so that a failure to report the outcome cannot skip completing the
    // deferral.
    try {
        args.AcceptedOperation(taken ? DataPackageOperation::Copy : DataPackageOperation::None);
    } catch (...) {
    }
    // Comes last, as the drag operation is held open until then and the outcome has to be set by
    // that time.
    deferral.Complete();
}

void on_drag_hover(const State& state, const mux::UIElement& element, const mux::DragEventArgs& args) {
    try {
        const bool yes = accepts(state, element, args);
        args.AcceptedOperation(yes ? DataPackageOperation::Copy : DataPackageOperation::None);
        // A refused hover stays unhandled, so the event can bubble on to a drop target further up.
        if (yes) args.Handled(true);
    } catch (...) {
        args.AcceptedOperation(DataPackageOperation::None);
    }
}

void on_drop(const std::shared_ptr<State>& state, const mux::UIElement& element, const mux::DragEventArgs& args) {
    try {
        // The framework is asked again at the drop, since its answer may have changed since the
        // last hover. A refusal leaves the event unhandled for the elements above.
        if (!accepts(*state, element, args)) return;
    } catch (...) {
        args.AcceptedOperation(DataPackageOperation::None);
        return;
    }
    // Marked before the coroutine starts, because that returns to this handler at its first wait
    // and the event's routing goes on from there.
    args.Handled(true);
    // The position is read now, while the event is being handled, and passed along by value; the
    // deferral keeps the drop open across the waits.
    transfer_package_from_view(state, args, args.GetDeferral(), args.GetPosition(element));
}

}  // namespace

}  // namespace yat_transfer

namespace yat::xaml::body {

void yat_xaml_drop_target(void* element, YatXamlDropAcceptFn accept, YatXamlDropFn drop, YatXamlDropLeaveFn leave) {
    if (element == nullptr) return;
    // The drag source entry point gets its state from the same function. The callbacks are stored
    // before AllowDrop and the handlers below let events arrive.
    auto state = yat_transfer::transfer_state_for(element);
    state->accept = accept;
    state->drop = drop;
    state->leave = leave;
    yat_transfer::register_host_drop();
    make_hit_testable(element);
    mux::UIElement target = element_of(element);
    target.AllowDrop(true);
    // The handlers know their element by a weak reference: the element keeps them.
    ::xaml::weak_ref<mux::UIElement> weak(target);
    // One handler serves entering and moving, so acceptance is worked out anew on each move. If
    // the element is already gone, the event is ignored.
    auto hover = [state, weak](const ::xaml::IInspectable&, const mux::DragEventArgs& args) {
        run_contained([&] {
            if (auto element = weak.get()) yat_transfer::on_drag_hover(*state, element, args);
        });
    };
    target.DragEnter(hover);
    target.DragOver(hover);
    // Needs no element, just the state, whose enabled flag is checked before the framework hears
    // of the leave.
    target.DragLeave([state](const ::xaml::IInspectable&, const mux::DragEventArgs&) {
        run_contained([&] {
            if (state->enabled && state->leave != nullptr) state->leave(state->element);
        });
    });
    // The state is passed on as a shared pointer, since the coroutine started by on_drop can
    // outlast this handler.
    target.Drop([state, weak](const ::xaml::IInspectable&, const mux::DragEventArgs& args) {
        run_contained([&] {
            if (auto element = weak.get()) yat_transfer::on_drop(state, element, args);
        });
    });
}

}  // namespace yat::xaml::body
