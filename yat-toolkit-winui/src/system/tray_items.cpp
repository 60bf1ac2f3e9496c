// Tray items: the whole list goes to the shim on every change, one item at a
// time, then the ids to keep, so an item left out of the list disappears.
#include <string>

#include "yat/winui/images/images.hpp"
#include "yat/winui/items/item_lines.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/system/system_operations.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

void winui_set_status_items(const std::vector<core::StatusItem>& items) {
    std::string kept;
    for (const core::StatusItem& item : items) {
        std::string glyph, path;
        if (item.image) {
            if (const auto* index = std::get_if<std::uint8_t>(&item.image->value)) glyph = symbol_glyph(*index);
            else path = image_path(std::get<std::string>(item.image->value));
        }
        std::string menu;
        write_menu_lines(item.menu, menu);
        const std::string id = std::to_string(item.id);
        const ShimText id_text = to_c_string(id);
        const ShimText tooltip = to_c_string(item.tooltip.empty() ? item.title : item.tooltip);
        const ShimText glyph_text = to_c_string(glyph);
        const ShimText path_text = to_c_string(path);
        const ShimText menu_text = to_c_string(menu);
        yat_xaml_status_item_set(id_text.c_str(), tooltip.c_str(), glyph_text.c_str(), path_text.c_str(), item.flag,
                                 item.value, menu_text.c_str());
        kept += id;
        kept += '\n';
    }
    const ShimText kept_text = to_c_string(kept);
    yat_xaml_status_items_retain(kept_text.c_str());
}

}  // namespace yat::winui
