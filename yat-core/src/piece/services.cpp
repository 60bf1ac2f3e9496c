/*
 * Swaps the installed piece services as one shared, immutable object, so a caller holding the
 * earlier pointer keeps a valid set across a later install.
 */
#include "yat/core/piece/services.hpp"

#include "piece/piece_group.hpp"
#include "yat/base/panic.hpp"

namespace yat::core {

void install_piece_services(PieceServices services) {
    auto installed = std::make_shared<const PieceServices>(std::move(services));
    // Declared outside the borrow so that the replaced services are released only after the write
    // guard is gone.
    std::shared_ptr<const PieceServices> previous;
    {
        auto slot = piece_group().services.write();
        previous = std::exchange(*slot, std::move(installed));
    }
}

std::shared_ptr<const PieceServices> piece_services() {
    auto services = *piece_group().services.read();
    if (!services) panic("yat: piece services are not installed on this thread");
    return services;
}

}  // namespace yat::core
