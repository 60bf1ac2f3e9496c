// The flat sidebar list a split view shows: a header entry before every item that
// opens a section, then the item entries, their texts resolved to plain strings.
//
// Header keys are "header:" followed by the section's id, or by the id of the
// item that opens it when the section has none; item keys are "item:" followed by
// the item's id. Reorder and regroup read `item_id` and `section_id` as the move
// key and the section a header opens.
//
//     const reactive::Signal<std::vector<SidebarEntry>> entries = nav_entries_signal(rows);
//
// The one trap: the signal is kept current by an effect of the current owner; it
// stops following the rows when that owner is disposed. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "yat/pieces/nav/nav_columns.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {

enum class SidebarEntryKind : std::uint8_t { header = 0, item = 1 };

struct SidebarEntry {
    SidebarEntryKind kind = SidebarEntryKind::item;
    std::string key;
    std::string title;
    std::vector<spec::MenuEntry> menu;        // items only
    std::optional<std::string> header_key;    // items: the key of the nearest header above
    std::optional<std::string> section_id;    // headers: the id of the section they open
    std::optional<std::string> symbol;        // items only
    std::optional<std::string> badge;         // items only
    std::optional<std::string> detail;        // items only
    std::optional<std::string> item_id;       // items: the row key; none for headers
    std::optional<spec::Color> tint;          // items only
    std::optional<spec::Color> accent;        // items only

    bool is_header() const noexcept { return kind == SidebarEntryKind::header; }
    // Field by field; colours holding a NaN never compare equal.
    friend bool operator==(const SidebarEntry&, const SidebarEntry&) = default;
};

// Consumes the columns and answers the entries in display order.
std::vector<SidebarEntry> nav_sidebar_entries(NavColumns columns);
inline bool nav_entries_equal(const std::vector<SidebarEntry>& a, const std::vector<SidebarEntry>& b) { return a == b; }

// A signal holding the current entries of the rows: its first value is read
// untracked, then one effect of the current owner re-derives the list whenever a
// title, badge or custom closure read while flattening changes, and writes the
// signal only when the list differs from the one it wrote last.
reactive::Signal<std::vector<SidebarEntry>> nav_entries_signal(const SharedNavRows& rows);

}  // namespace yat::pieces
