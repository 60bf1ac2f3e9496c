/*
 * Holds the element ID tables registered by the program and flattens them into one list when first
 * asked. One mutex covers both steps.
 */
#include <mutex>
#include <vector>

#include "yat/core/element_id/element_id.hpp"

namespace yat::core {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<ElementIdTable> tables;
    bool registered = false;
    bool gathered = false;
    std::vector<ElementIdDecl> declarations;
};

// Leaked: automation threads may ask while the process exits.
Registry& registry() {
    static auto* instance = new Registry;
    return *instance;
}

}  // namespace

bool register_element_id_tables(std::initializer_list<ElementIdTable> tables) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Registration works once and only before the first gathering. The list therefore never grows
    // after a span of it has been handed out, which would leave that span dangling.
    if (r.registered || r.gathered) return false;
    r.tables.assign(tables.begin(), tables.end());
    r.registered = true;
    return true;
}

std::span<const ElementIdDecl> element_id_declarations() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.gathered) {
        for (auto table : r.tables) r.declarations.insert(r.declarations.end(), table.begin(), table.end());
        r.gathered = true;
    }
    return r.declarations;
}

}  // namespace yat::core
