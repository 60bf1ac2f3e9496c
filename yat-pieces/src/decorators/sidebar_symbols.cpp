#include "yat/pieces/decorators/sidebar_symbols.hpp"

#include <cstdint>
#include <optional>
#include <utility>

#include "yat/core/piece/modifiers.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/platform/settings_xaml.h"

namespace yat::pieces {

core::Wrapper sidebar_symbols(std::string symbols) {
    return core::make_wrapper([symbols = std::move(symbols)](core::BoxedPiece inner, const NodeId& parent) {
        const NodeId node = core::build_boxed_piece(std::move(inner), parent);
        const std::optional<core::NativeHandle> list =
            core::with_tree([&](core::TreeHost& tree) { return tree.native_handle(node); });
        if (list) {
            const std::string sent = symbols.find('\0') == std::string::npos ? symbols : std::string();
            yat_settings_xaml_sidebar_symbols(reinterpret_cast<void*>(static_cast<std::uintptr_t>(*list)),
                                              sent.c_str());
        }
        core::with_tree([&](core::TreeHost& tree) { tree.mark_tweaked(node); });
        return node;
    });
}

}  // namespace yat::pieces
