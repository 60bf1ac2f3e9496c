/*
 * Supplies the constant table of element ids, with the library name and version that its entries
 * share.
 */
#include "yat/piece_orbel/element_ids.hpp"

namespace yat::piece_orbel {

namespace {

constexpr std::string_view library = "yat-piece-orbel";
// Same text as orbel_version in orbel_pages.hpp but a separate constant, so a version change has
// to touch both.
constexpr std::string_view version = "0.1.2";

// In declaration order; ids declared twice merge into one catalogue entry.
constexpr yat::core::ElementIdDecl declarations[] = {
    {"orbel_news", library, version, "", 0, true},
    {"orbel_all_apps", library, version, "", 0, false},
    {"orbel_mission", library, version, "", 0, false},
    {"orbel_website", library, version, "", 0, false},
    {"orbel_donate", library, version, "", 0, false},
    {"orbel_promise", library, version, "", 0, false},
    {"orbel_app", library, version, "", 0, true},
};

}  // namespace

// The array has static storage, so it outlives its callers.
yat::core::ElementIdTable element_id_table() noexcept { return declarations; }

}  // namespace yat::piece_orbel
