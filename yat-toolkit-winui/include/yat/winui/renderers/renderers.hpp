// Renderers that libraries contribute for piece kinds the backend does not
// build itself.
//
// A library exposes a table of producers, each returning one `PieceRenderer`;
// the application gathers the tables in a fixed order (as it does for the
// element-id tables) and hands them to the `WinuiBackend` constructor, which
// fills its renderer map: explicit tables, because static libraries drop
// static initialisers. A later record for the same kind replaces the earlier
// one, with the warning "duplicate renderer for piece kind {} — later
// registration wins". The map is filled once and only read afterwards (UI thread).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "yat/core/layout/geometry.hpp"
#include "yat/core/tree/props.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::winui::backend {
class WinuiBackend;
}  // namespace yat::winui::backend

namespace yat::winui {

using backend::WinuiBackend;
using core::NativeHandle;

struct PieceRenderer {
    std::string_view kind;  // compared byte for byte
    // Builds the native element of a new node; props are matched by exact type.
    NativeHandle (*create)(WinuiBackend& backend, core::PropsRef props, std::uint64_t node) = nullptr;
    // Applies a patch; one of another type than the renderer's is ignored.
    void (*update)(WinuiBackend& backend, NativeHandle element, const core::BoxedProps& patch) = nullptr;
    // Optional: the element's size for the proposal.
    core::Size (*measure)(WinuiBackend& backend, NativeHandle element, core::Proposal proposal) = nullptr;
    // Optional: called before the backend forgets a released element.
    void (*release)(WinuiBackend& backend, NativeHandle element) = nullptr;
};

using RendererProducer = PieceRenderer (*)();
using RendererTable = std::span<const RendererProducer>;
using RendererMap = std::unordered_map<std::string, PieceRenderer>;

// The tables in the application's order, as one list of producers.
std::vector<RendererProducer> gather_renderer_tables(std::initializer_list<RendererTable> tables);

// Calls each producer in order; a duplicate kind replaces the stored record and
// logs the warning (target "yat_spec").
RendererMap build_renderer_map(std::span<const RendererProducer> producers);

// The visible stand-in for a kind nothing can show: a wrapping label "⟨kind⟩".
NativeHandle placeholder_label(std::string_view kind);

}  // namespace yat::winui
