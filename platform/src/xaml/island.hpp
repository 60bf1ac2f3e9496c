// What an island keeps, shared by hosting, input and the driver.
#pragma once

#include "node.hpp"

namespace xaml::impl {

struct IslandData {
    HWND host = nullptr;
    HWND window = nullptr;
    NodePtr content;
    NodePtr root;  // the XamlRoot object
    std::vector<std::weak_ptr<Node>> open_popups;
    NodePtr focused;
    mux::FocusState focus_state = mux::FocusState::Unfocused;
    // Pointer state.
    NodePtr pressed_button;
    NodePtr press_target;
    double press_x = 0, press_y = 0;
    bool right_pressed = false;
    NodePtr hovered;
    ULONGLONG last_tap_time = 0;
    double last_tap_x = -1e9, last_tap_y = -1e9;
    NodePtr last_tap_target;
};

// The island shown in `window` (its own or its host), or null.
NodePtr island_of_window(HWND window);
IslandData& island_data(Node& island);
NodePtr island_of(const Node& element);
std::vector<NodePtr> open_popups(IslandData& island);

// Input (input.cpp).
void pointer_message(Node& island, UINT message, WPARAM wparam, double x, double y);
void key_message(Node& island, const MSG& message);
NodePtr hit_test(IslandData& island, double x, double y);

}  // namespace xaml::impl
