// Drag sources: a drag asks the framework for its package and publishes it as
// the custom format and as standard formats other applications can take.
#include <string>

#include "common/element_services.hpp"
#include "host/contained_handler.hpp"
#include "host/guard.hpp"
#include "host/text.hpp"
#include "transfer/async_steps.hpp"
#include "transfer/transfer_package.hpp"
#include "transfer/transfer_state.hpp"
#include "yat/platform/xaml/dialogs.hpp"

namespace yat_transfer {

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
using ::xaml::hstring;

hstring utf8_name(std::string_view name) { return yat::xaml::hstring_from_utf8(std::string(name).c_str()); }

// Fills the drag's data package from the package bytes, in order: the
// requested operation, the session id, the custom format, then each
// representation of the first entry as a standard format and under its own
// name. A failure ends publishing where it is; what was set stays, and the
// drag goes on with it.
Detached transfer_package_to_data_package(std::shared_ptr<State> state, mux::DragStartingEventArgs args,
                                          mux::DragOperationDeferral deferral, std::vector<std::uint8_t> package) {
    try {
        dt::DataPackage data = args.Data();
        data.RequestedOperation(dt::DataPackageOperation::Copy);
        data.Properties().Insert(session_property, ::xaml::box_value(hstring(start_drag_session())));
        data.SetData(utf8_name(package_format), co_await written_stream(package));
        for (const TransferItem& item : transfer_package_read(package)) {
            const std::string_view text(reinterpret_cast<const char*>(item.data.data()), item.data.size());
            if (item.name == "text/uri-list") {
                std::vector<::xaml::Windows::Storage::IStorageItem> files;
                for (const std::string& path : file_paths_from_uri_list(text)) {
                    auto file = co_await completion_of(
                        ::xaml::Windows::Storage::StorageFile::GetFileFromPathAsync(utf8_name(path)));
                    files.emplace_back(file);
                }
                if (!files.empty()) data.SetStorageItems(::xaml::single_threaded_vector(std::move(files)));
            } else if (item.name == "text/plain") {
                data.SetText(utf8_name(text));
            }
            auto stream = co_await written_stream(item.data);
            data.SetData(utf8_name(item.name), stream);
            if (item.name == "image/png")
                data.SetBitmap(streams::RandomAccessStreamReference::CreateFromStream(stream));
        }
        if (!state->enabled) args.Cancel(true);
    } catch (...) {
        // Publishing stops here; the drag carries what was set.
    }
    deferral.Complete();
}

void on_drag_starting(const std::shared_ptr<State>& state, const mux::UIElement& sender,
                      const mux::DragStartingEventArgs& args) {
    try {
        if (!state->enabled || state->produce == nullptr) return args.Cancel(true);
        const auto at = args.GetPosition(sender);
        std::uint64_t length = 0;
        const std::uint8_t* bytes = state->produce(state->element, at.X, at.Y, &length);
        if (bytes == nullptr) return args.Cancel(true);
        // The framework's buffer goes back at once; the drag keeps its own copy.
        std::vector<std::uint8_t> package;
        try {
            package.assign(bytes, bytes + length);
        } catch (...) {
            if (state->release != nullptr) state->release(bytes, length);
            throw;
        }
        if (state->release != nullptr) state->release(bytes, length);
        transfer_package_to_data_package(state, args, args.GetDeferral(), std::move(package));
    } catch (...) {
        args.Cancel(true);
    }
}

}  // namespace

}  // namespace yat_transfer

namespace yat::xaml::body {

void yat_xaml_drag_source(void* element, YatXamlDragProduceFn produce, YatXamlDragReleaseFn release) {
    if (element == nullptr) return;
    auto state = yat_transfer::transfer_state_for(element);
    state->produce = produce;
    state->release = release;
    make_hit_testable(element);
    mux::UIElement target = element_of(element);
    target.CanDrag(true);
    target.DragStarting([state](const mux::UIElement& sender, const mux::DragStartingEventArgs& args) {
        run_contained([&] { yat_transfer::on_drag_starting(state, sender, args); });
    });
    target.DropCompleted([](const mux::UIElement&, const mux::DropCompletedEventArgs&) {
        run_contained([] { yat_transfer::end_drag_session(); });
    });
}

}  // namespace yat::xaml::body
