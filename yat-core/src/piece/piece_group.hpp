// The piece-building module's state in the core record: the services the pieces library installed.
#pragma once

#include <memory>

#include "yat/base/guarded.hpp"

namespace yat::core {

struct PieceServices;

struct PieceGroup {
    Guarded<std::shared_ptr<const PieceServices>> services;
};

PieceGroup& piece_group();

}  // namespace yat::core
