// A canvas of a fixed size whose drawing follows what its draw step reads.
//
// The draw step runs in a binding effect that also hears the canvas's resizes:
// it gets the node's frame size (none before the first layout) and answers the
// command list; the toolkit is told only when the list differs from the last
// one drawn. The canvas starts empty, so its first run always draws. UI thread
// only.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "yat/core/layout/geometry.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/spec/canvas.hpp"

namespace yat::pieces {

using CanvasDraw = std::function<std::vector<spec::CanvasCommand>(std::optional<core::Size> frame)>;

core::BoxedPiece canvas(core::Size size, CanvasDraw draw);

}  // namespace yat::pieces
