// The sidebar list of a split view: the backend's navigation menu, or the view's
// own list where the backend moves rows only in part. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "yat/core/piece/piece.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/pieces/nav/nav_columns.hpp"
#include "yat/pieces/nav/split_view.hpp"

namespace yat::pieces {

struct SplitSidebarInputs {
    SharedNavSelection state;
    SharedNavRows rows;
    NavColumns columns;  // as the build read them
    std::optional<NavRowMove> row_move;
    core::SupportLevel reorder = core::SupportLevel::Unsupported;
    bool with_ids = false;
    std::optional<NavMenuFlag> menu_flag;
    std::function<void(const core::NativeEvent&)> on_event;
    std::optional<reactive::Signal<std::set<std::string>>> section_set;
    std::shared_ptr<const std::function<void(const std::string&, bool)>> section_action;
};

core::BoxedPiece split_sidebar_piece(SplitSidebarInputs inputs);

}  // namespace yat::pieces
