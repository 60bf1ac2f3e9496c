// Drag sources and drop targets: the shim asks the registrations of the element.
#include <cstring>
#include <span>

#include "callbacks/shim_text.hpp"
#include "yat/spec/ffi_guard.hpp"
#include "yat/spec/transfer.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/renderers/transfer_registries.hpp"

namespace yat::winui::callbacks {

using spec::ffi_guard;
using spec::ffi_guard_void;

namespace {

NativeHandle handle_of(void* element) { return reinterpret_cast<NativeHandle>(element); }

// The offered types, one a line.
spec::DragInfo drag_info(const char* types, double x, double y, std::int32_t same_session) {
    spec::DragInfo info;
    const std::string text = copy_shim_text(types);
    // The loop also runs for start == size, so the last type needs no line feed after it. Empty
    // lines are dropped: "a", two line feeds and "b" give starts 0, 2, 3 and 5, and the types a
    // and b. Null types read as empty text, and the single pass adds nothing.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) info.types.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // The shim does not say what the source allows: every operation is offered
    // and the target's choice stands.
    info.operations = {1, 2, 3};
    info.x = x;
    info.y = y;
    info.extra = same_session != 0 ? 1 : 0;
    return info;
}

}  // namespace

const std::uint8_t* on_drag_start(void* element, double, double, std::uint64_t* length) noexcept {
    // Cleared before anything can fail, so a null return comes with length 0.
    if (length != nullptr) *length = 0;
    return ffi_guard(static_cast<const std::uint8_t*>(nullptr), [&]() -> const std::uint8_t* {
        const auto provider = drag_sources().get(handle_of(element));
        if (!provider || !*provider || !**provider) return nullptr;
        const std::vector<spec::TransferItem> items = (**provider)();
        const auto bytes = spec::encode_transfer_package(items);
        // An empty package or a missing length yields no buffer: on_drag_release frees only for a
        // non-zero length, so a buffer handed out needs a length the caller can give back.
        if (!bytes || bytes->empty() || length == nullptr) return nullptr;
        // Ownership passes to the caller until on_drag_release; new[] here has to match delete[]
        // there.
        auto* buffer = new std::uint8_t[bytes->size()];
        std::memcpy(buffer, bytes->data(), bytes->size());
        *length = bytes->size();
        return buffer;
    });
}

void on_drag_release(const std::uint8_t* bytes, std::uint64_t length) noexcept {
    if (length == 0) return;
    delete[] bytes;
}

std::int32_t on_drop_accept(void* element, double x, double y, const char* types, std::int32_t same_session) noexcept {
    return ffi_guard(std::int32_t{0}, [&]() -> std::int32_t {
        const auto target = drop_targets().get(handle_of(element));
        if (!target) return 0;
        // Any non-zero answer becomes 1, so the shim learns that the drop is accepted but not
        // which operation was chosen.
        return target->hover(drag_info(types, x, y, same_session)) != 0 ? 1 : 0;
    });
}

std::int32_t on_drop(void* element, double x, double y, const std::uint8_t* bytes, std::uint64_t length,
                     std::int32_t same_session) noexcept {
    return ffi_guard(std::int32_t{0}, [&]() -> std::int32_t {
        const auto target = drop_targets().get(handle_of(element));
        if (!target || bytes == nullptr) return 0;
        auto payload = spec::decode_transfer_package(std::span(bytes, static_cast<std::size_t>(length)));
        if (!payload) return 0;
        // A drop brings no type text, so drag_info gets null and the types are read from the
        // decoded payload, which must happen before the payload is moved into accept_drop.
        spec::DragInfo info = drag_info(nullptr, x, y, same_session);
        info.types = spec::drop_payload_types(*payload);
        return target->accept_drop(info, std::move(*payload)) != 0 ? 1 : 0;
    });
}

void on_drop_leave(void* element) noexcept {
    ffi_guard_void([&] {
        if (const auto target = drop_targets().get(handle_of(element))) target->leave();
    });
}

}  // namespace yat::winui::callbacks
