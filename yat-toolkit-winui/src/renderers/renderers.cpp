#include "yat/winui/renderers/renderers.hpp"

#include <fmt/format.h>

#include "yat/base/log.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

std::vector<RendererProducer> gather_renderer_tables(std::initializer_list<RendererTable> tables) {
    std::vector<RendererProducer> producers;
    for (RendererTable table : tables) producers.insert(producers.end(), table.begin(), table.end());
    return producers;
}

RendererMap build_renderer_map(std::span<const RendererProducer> producers) {
    RendererMap map;
    for (RendererProducer produce : producers) {
        PieceRenderer renderer = produce();
        auto [slot, inserted] = map.try_emplace(std::string(renderer.kind), renderer);
        if (inserted) continue;
        slot->second = renderer;
        YAT_LOG(warn, "yat_spec", "duplicate renderer for piece kind {} — later registration wins", renderer.kind);
    }
    return map;
}

NativeHandle placeholder_label(std::string_view kind) {
    const ShimText text = to_c_string(fmt::format("\u27e8{}\u27e9", kind));
    return reinterpret_cast<NativeHandle>(yat_xaml_label_new(text.c_str(), 1));
}

}  // namespace yat::winui
