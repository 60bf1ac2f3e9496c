/*
 * Hands a list's symbol text to a sink installed at run time, along with the native handle of the
 * node just built. With no handle or no sink, the text is dropped and the node is still built and
 * marked.
 */
#include "yat/pieces/decorators/sidebar_symbols.hpp"

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

#include "yat/core/piece/modifiers.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::pieces {

namespace {
std::atomic<SidebarSymbolsSink> symbols_sink{nullptr};
}  // namespace

void set_sidebar_symbols_sink(SidebarSymbolsSink sink) noexcept { symbols_sink.store(sink); }

core::Wrapper sidebar_symbols(std::string symbols) {
    return core::make_wrapper([symbols = std::move(symbols)](core::BoxedPiece inner, const NodeId& parent) {
        const NodeId node = core::build_boxed_piece(std::move(inner), parent);
        const std::optional<core::NativeHandle> list =
            core::with_tree([&](core::TreeHost& tree) { return tree.native_handle(node); });
        // Loaded once, so the pointer tested is the one called even if another thread swaps the
        // sink.
        const SidebarSymbolsSink sink = symbols_sink.load();
        if (list && sink != nullptr) {
            // A C string ends at its first NUL, so text containing one is replaced by an empty
            // string instead of being cut short.
            const std::string sent = symbols.find('\0') == std::string::npos ? symbols : std::string();
            sink(reinterpret_cast<void*>(static_cast<std::uintptr_t>(*list)), sent.c_str());
        }
        core::with_tree([&](core::TreeHost& tree) { tree.mark_tweaked(node); });
        return node;
    });
}

}  // namespace yat::pieces
