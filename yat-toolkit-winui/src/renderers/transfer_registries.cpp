#include "yat/winui/renderers/transfer_registries.hpp"

#include "yat/base/thread_record.hpp"
#include "yat/spec/native_registries.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

struct TransferRegistries {
    std::shared_ptr<ElementRegistry<core::DragSourceProvider>> drag_sources =
        listened_element_registry<core::DragSourceProvider>();
    std::shared_ptr<ElementRegistry<core::DropTargetConfig>> drop_targets =
        listened_element_registry<core::DropTargetConfig>();
};

TransferRegistries& transfer_registries() { return ThreadRecord<TransferRegistries>::get(); }

}  // namespace

void listen_for_released_elements(std::shared_ptr<const std::function<void(std::uint64_t)>> listener) {
    spec::add_view_destroyed_listener(std::move(listener));
}

ElementRegistry<core::DragSourceProvider>& drag_sources() { return *transfer_registries().drag_sources; }
ElementRegistry<core::DropTargetConfig>& drop_targets() { return *transfer_registries().drop_targets; }

void register_drag_source(NativeHandle element, core::DragSourceProvider provider) {
    drag_sources().insert(element, std::move(provider));
    yat_xaml_drag_source(shim_element(element), &callbacks::on_drag_start, &callbacks::on_drag_release);
}

void register_drop_target(NativeHandle element, core::DropTargetConfig config) {
    drop_targets().insert(element, std::move(config));
    yat_xaml_drop_target(shim_element(element), &callbacks::on_drop_accept, &callbacks::on_drop,
                         &callbacks::on_drop_leave);
}

void move_transfer_registrations(NativeHandle old_element, NativeHandle new_element) {
    if (auto provider = drag_sources().take(old_element)) register_drag_source(new_element, std::move(*provider));
    if (auto target = drop_targets().take(old_element)) register_drop_target(new_element, std::move(*target));
}

}  // namespace yat::winui
