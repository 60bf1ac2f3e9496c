// The layout parameters every node carries from its creation.
//
// Builders pass them to `TreeHost::create_node`; the node's parent layout reads them
// through its child accessor. A stale node reads as the defaults below.
#pragma once

#include <cstdint>

namespace yat::core {

// Parts written only through `TreeHost::set_layout_bits`; no layout object reads them.
struct LayoutBits {
    std::uint16_t value = 0;     // 0 = unset
    std::uint8_t first = 0xFF;   // 0xFF = unset
    std::uint8_t second = 0xFF;  // 0xFF = unset
    bool flag = false;
    friend bool operator==(const LayoutBits&, const LayoutBits&) = default;
};

struct LayoutParams {
    double weight = 0.0;  // share of a flexible child; 0.0 or less counts as 1.0
    LayoutBits layout_bits;
    std::uint8_t fills_width = 0;
    std::uint8_t fills_height = 0;
    std::uint8_t takes_remaining_height = 0;
    std::uint8_t is_spacer = 0;
    std::uint8_t transparent = 0;   // children laid out as the parent's own
    std::uint8_t edge_to_edge = 0;  // copied between nodes by `copy_node_flag`
    friend bool operator==(const LayoutParams&, const LayoutParams&) = default;
};

}  // namespace yat::core
