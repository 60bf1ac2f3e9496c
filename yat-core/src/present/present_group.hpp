// The presentation module's state in the core record: the presented dialogs.
//
// The presentation module (present/present.hpp) owns these fields; a borrow is
// held only for one change, never while the tree is called.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "yat/base/guarded.hpp"
#include "yat/core/present/present.hpp"

namespace yat::core {

struct PresentGroup {
    Guarded<std::unordered_map<std::uint64_t, PendingDialog>> pending_dialogs;
    std::uint64_t next_dialog_id = 1;
    std::uint8_t dialog_mode = 2;  // 0 native, 1 scripted, 2 not decided yet
};

PresentGroup& present_group();

}  // namespace yat::core
