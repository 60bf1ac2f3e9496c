// What text boxes add to the context menu's route.
#pragma once

#include "model/node.hpp"

namespace xaml::impl {

// For a TextBox on a context request's route: raises ContextMenuOpening and
// answers whether a handler kept the edit menu shut. False for other classes.
bool text_box_menu_refused(Node& node);

}  // namespace xaml::impl
