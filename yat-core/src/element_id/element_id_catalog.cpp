/*
 * Merges element ID declarations into one catalog sorted by ID, or reports the first conflict
 * found. element_id_catalog builds it once from the registered declarations, so the first request
 * also closes registration.
 */
#include <algorithm>
#include <map>
#include <mutex>

#include <fmt/format.h>

#include "yat/core/element_id/element_id.hpp"

namespace yat::core {

namespace {

std::string describe(const ElementIdEntry& entry) {
    const char* shape = entry.keyed ? "keyed" : "static";
    if (entry.locations.empty()) return fmt::format("{} in {} {}", shape, entry.library, entry.version);
    return fmt::format("{} in {} {} at {}", shape, entry.library, entry.version, entry.locations.front());
}

}  // namespace

std::expected<std::vector<ElementIdEntry>, std::string> build_element_id_catalog(
    std::span<const ElementIdDecl> declarations) {
    std::map<std::string, ElementIdEntry, std::less<>> entries;
    for (const auto& decl : declarations) {
        ElementIdEntry pending{std::string(decl.id), std::string(decl.library), std::string(decl.version), {},
                               decl.keyed};
        if (!decl.file.empty()) pending.locations.push_back(fmt::format("{}:{}", decl.file, decl.line));
        auto found = entries.find(decl.id);
        if (found == entries.end()) {
            // The key is copied from pending.id before pending is moved from, because a pair
            // constructs its first member first.
            entries.emplace(pending.id, std::move(pending));
            continue;
        }
        auto& stored = found->second;
        // Repeating an ID is allowed if shape, library and version all agree; only the locations
        // may differ.
        if (stored.keyed != pending.keyed || stored.library != pending.library || stored.version != pending.version)
            return std::unexpected(fmt::format("conflicting element ID declaration: {} ({}; {})", pending.id,
                                               describe(stored), describe(pending)));
        auto& locations = stored.locations;
        locations.insert(locations.end(), pending.locations.begin(), pending.locations.end());
        // Sorting puts equal locations side by side for unique: a.cpp:3, b.cpp:9 and a.cpp:3
        // become two entries. The order is that of text, so a.cpp:10 comes before a.cpp:9.
        std::sort(locations.begin(), locations.end());
        locations.erase(std::unique(locations.begin(), locations.end()), locations.end());
    }
    std::vector<ElementIdEntry> sorted;
    sorted.reserve(entries.size());
    // The map iterates in key order, so the result needs no sort of its own.
    for (auto& [id, entry] : entries) sorted.push_back(std::move(entry));
    return sorted;
}

std::expected<std::span<const ElementIdEntry>, std::string> element_id_catalog() {
    // Leaked: automation threads may ask while the process exits.
    static std::once_flag once;
    static const std::expected<std::vector<ElementIdEntry>, std::string>* catalog = nullptr;
    std::call_once(once, [] {
        catalog = new std::expected<std::vector<ElementIdEntry>, std::string>(
            build_element_id_catalog(element_id_declarations()));
    });
    // A conflict is kept like a success: later calls return the same error without building again.
    if (!*catalog) return std::unexpected(catalog->error());
    return std::span<const ElementIdEntry>(**catalog);
}

}  // namespace yat::core
