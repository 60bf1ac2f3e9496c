/*
 * Maps between a list's data rows and the positions the native list shows, where section headers
 * and fixed items stand among the rows. A mapping has three parts that must agree: entries lead
 * from position to row, row positions lead back, and sections record where the headers stand.
 * Lookups bring the mapping up to date through `refresh_visible_rows` before reading it, so it is
 * built on demand. Events from the native list are translated to data rows by the same lookups.
 */
#include "yat/core/list/visible_rows.hpp"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "yat/core/list/list_registry.hpp"

namespace yat::core {

// False means a visible position equals its row number, so no mapping is needed. The conditions
// must cover everything `build_visible_mapping` can add: a fixed item missed here would shift the
// rows unnoticed.
bool needs_visible_rows(const ListModel& model) noexcept {
    return model.sections.has_value() || model.insets.top > 0.0 || model.insets.bottom > 0.0 ||
           static_cast<bool>(model.header) || static_cast<bool>(model.footer) || static_cast<bool>(model.empty);
}

FixedItemFlags FixedItemFlags::of(const ListModel& model) noexcept {
    // The values are positional and all of them conditions, so a wrong order would still compile;
    // they must follow the order of the struct's fields.
    return {model.insets.top > 0.0, static_cast<bool>(model.header), static_cast<bool>(model.empty),
            static_cast<bool>(model.footer), model.insets.bottom > 0.0};
}

// Each step is reversible and the multiplier is odd, so two keys with the same occurrence, or two
// occurrences of one key, never share an id. The id does not depend on position, so rows added
// ahead of a section leave it unchanged unless they add an earlier section with its key.
std::uint64_t section_id(std::uint64_t key, std::uint64_t occurrence) noexcept {
    return std::rotl(key ^ (occurrence * 0x9E3779B97F4A7C15ull), 29) ^ 0xD1B54A32D192ED03ull;
}

VisibleMapping build_visible_mapping(std::uint64_t n, const std::function<std::uint64_t(std::uint64_t)>* key,
                                     const FixedItemFlags& flags) {
    VisibleMapping m;
    build_visible_mapping(m, n, key, flags);
    return m;
}

// With a list header and keys 7, 7, 9 the entries are header, section, r0, r1, section, r2; row
// positions are 2, 3, 5 and the section headers stand at 1 and 4. A null `key` means no sections.
void build_visible_mapping(VisibleMapping& m, std::uint64_t n, const std::function<std::uint64_t(std::uint64_t)>* key,
                           const FixedItemFlags& flags) {
    m.entries.clear();
    m.row_positions.clear();
    m.sections.clear();
    // Five covers the fixed items, and the quarter leaves room for one section header per four
    // rows; more sections only make the vector grow.
    m.entries.reserve(n + n / 4 + 5);
    m.row_positions.reserve(n);
    auto fixed = [&](FixedItem item) { m.entries.push_back({EntryKind::Fixed, item, 0}); };
    if (flags.top_spacer) fixed(FixedItem::TopSpacer);
    if (flags.header) fixed(FixedItem::Header);
    if (flags.empty_state && n == 0) fixed(FixedItem::EmptyState);
    // Only the previous key is compared: a key that recurs after others starts a
    // new section, whose id counts the earlier sections with that key.
    std::unordered_map<std::uint64_t, std::uint64_t> occurrences;
    std::uint64_t previous = 0;
    for (std::uint64_t r = 0; r < n; ++r) {
        if (key) {
            const std::uint64_t k = (*key)(r);
            // Row 0 is tested apart because `previous` starts at 0, which may be a real key.
            if (r == 0 || k != previous) {
                auto& count = occurrences[k];
                // Recorded before the header entry is pushed, so the size is the header's own
                // position. Keys A, B, A get occurrences 0, 0 and 1.
                m.sections.push_back({m.entries.size(), section_id(k, count)});
                ++count;
                // The fixed item in a header or row entry is only filler, so readers must test
                // `kind` first. A header carries the first row of its section.
                m.entries.push_back({EntryKind::SectionHeader, FixedItem::TopSpacer, r});
            }
            previous = k;
        }
        m.row_positions.push_back(m.entries.size());
        m.entries.push_back({EntryKind::Row, FixedItem::TopSpacer, r});
    }
    if (flags.footer) fixed(FixedItem::Footer);
    if (flags.bottom_spacer) fixed(FixedItem::BottomSpacer);
}

std::shared_ptr<VisibleRows> create_visible_rows(NodeId node, std::shared_ptr<ListModel> model) {
    auto rows = std::make_shared<VisibleRows>(model);
    // The registry keeps the mapping weakly: the caller must hold the returned pointer, or
    // `visible_rows_of` finds nothing.
    register_list(node, model, rows);
    return rows;
}

std::shared_ptr<VisibleRows> visible_rows_of(NodeId node) { return registered_list(node).rows; }

namespace {

// Without sections a list's rows stand in one run between its fixed items, the
// same run for any row count above 0: only its end moves, and the fixed items
// after it. False when the run starts or ends empty (the placeholder comes or goes).
bool resize_row_run(std::vector<VisibleEntry>& entries, std::vector<std::uint64_t>& positions, std::uint64_t n) {
    const std::uint64_t shown = positions.size();
    if (shown == 0 || n == 0) return false;
    const std::uint64_t leading = positions.front();
    // Copied before the cut below would lose them. For header, r0, r1, r2, footer and 5 rows,
    // `leading` is 1 and the footer is set aside; r3 and r4 land at 4 and 5, and the footer
    // returns at 6.
    const std::vector<VisibleEntry> trailing(entries.begin() + static_cast<std::ptrdiff_t>(leading + shown),
                                             entries.end());
    entries.resize(leading + std::min(shown, n));
    positions.resize(std::min(shown, n));
    for (std::uint64_t r = shown; r < n; ++r) {
        positions.push_back(entries.size());
        entries.push_back({EntryKind::Row, FixedItem::TopSpacer, r});
    }
    entries.insert(entries.end(), trailing.begin(), trailing.end());
    return true;
}

}  // namespace

void refresh_visible_rows(VisibleRows& rows) {
    const std::uint64_t n = rows.model->row_count();
    // Only the count is compared, so a change that keeps it, such as a row getting another section
    // key, is seen only through `dirty`. The read guard is a temporary that ends with this
    // condition, before the write guards are taken.
    if (!rows.dirty && n == rows.row_positions.read()->size()) return;
    // Held across the build: a model callable that queries its own list meets a
    // borrow conflict instead of recursing.
    auto entries = rows.entries.write();
    auto positions = rows.row_positions.write();
    auto sections = rows.sections.write();
    const auto* key = rows.model->sections ? &rows.model->sections->key : nullptr;
    if (!key && resize_row_run(*entries, *positions, n)) {
        rows.dirty = false;
        return;
    }
    // Rebuilt in the storage of the last mapping: a long list's mapping is rebuilt
    // after every change, and fresh memory for it costs more than filling it.
    VisibleMapping built{std::move(*entries), std::move(*positions), std::move(*sections)};
    build_visible_mapping(built, n, key, FixedItemFlags::of(*rows.model));
    *entries = std::move(built.entries);
    *positions = std::move(built.row_positions);
    *sections = std::move(built.sections);
    rows.dirty = false;
}

std::optional<VisibleEntry> entry_at(VisibleRows& rows, std::uint64_t visible) {
    refresh_visible_rows(rows);
    auto entries = rows.entries.read();
    if (visible >= entries->size()) return std::nullopt;
    // Returned as a copy, since the guard on the entries ends with this call.
    return (*entries)[visible];
}

std::uint64_t visible_count(VisibleRows& rows) {
    refresh_visible_rows(rows);
    return rows.entries.read()->size();
}

std::optional<std::uint64_t> visible_index_of_row(VisibleRows& rows, std::uint64_t row) {
    refresh_visible_rows(rows);
    auto positions = rows.row_positions.read();
    if (row >= positions->size()) return std::nullopt;
    return (*positions)[row];
}

std::optional<std::uint64_t> fixed_item_index(VisibleRows& rows, FixedItem item) {
    refresh_visible_rows(rows);
    auto entries = rows.entries.read();
    for (std::uint64_t i = 0; i < entries->size(); ++i) {
        const auto& e = (*entries)[i];
        if (e.kind == EntryKind::Fixed && e.fixed == item) return i;
    }
    return std::nullopt;
}

namespace {

// The number of sections whose header stands at or before `visible`.
std::size_t sections_up_to(const std::vector<VisibleSection>& sections, std::uint64_t visible) {
    // Sections are stored in ascending header order, which the binary search needs. With headers
    // at 1 and 4, position 0 gives 0, position 3 gives 1 and position 4 gives 2.
    return static_cast<std::size_t>(
        std::upper_bound(sections.begin(), sections.end(), visible,
                         [](std::uint64_t v, const VisibleSection& s) { return v < s.header; }) -
        sections.begin());
}

}  // namespace

std::optional<std::uint64_t> section_id_at(VisibleRows& rows, std::uint64_t visible) {
    refresh_visible_rows(rows);
    auto sections = rows.sections.read();
    const std::size_t f = sections_up_to(*sections, visible);
    // The nearest header at or before the position must stand exactly on it; rows and the items
    // ahead of the first section have no id here.
    if (f == 0 || (*sections)[f - 1].header != visible) return std::nullopt;
    return (*sections)[f - 1].id;
}

// In a list without rows, this is where the first one would go: after the header and placeholder
// but before the footer. Header, placeholder, footer gives 2.
std::uint64_t first_row_index(VisibleRows& rows) {
    refresh_visible_rows(rows);
    if (auto positions = rows.row_positions.read(); !positions->empty()) return positions->front();
    auto entries = rows.entries.read();
    for (std::uint64_t i = 0; i < entries->size(); ++i) {
        const auto& e = (*entries)[i];
        if (e.kind == EntryKind::Fixed && (e.fixed == FixedItem::Footer || e.fixed == FixedItem::BottomSpacer))
            return i;
    }
    return entries->size();
}

std::vector<std::uint64_t> section_header_indexes(VisibleRows& rows) {
    refresh_visible_rows(rows);
    auto sections = rows.sections.read();
    std::vector<std::uint64_t> headers;
    headers.reserve(sections->size());
    for (const VisibleSection& s : *sections) headers.push_back(s.header);
    return headers;
}

std::vector<std::uint64_t> fixed_item_indexes(VisibleRows& rows) {
    refresh_visible_rows(rows);
    auto entries = rows.entries.read();
    // Fixed items stand only before the first section and row, and after the last.
    const auto fixed = [&](std::uint64_t i) { return (*entries)[i].kind == EntryKind::Fixed; };
    std::vector<std::uint64_t> items;
    std::uint64_t front = 0;
    while (front < entries->size() && fixed(front)) items.push_back(front++);
    // The backward scan stops at `front`, so a list made up of fixed items alone does not report
    // them twice. Rows in between are never visited.
    std::uint64_t back = entries->size();
    while (back > front && fixed(back - 1)) --back;
    for (std::uint64_t i = back; i < entries->size(); ++i) items.push_back(i);
    return items;
}

// Both ends of the range are inclusive, and `offset` is what turns a row of this section into its
// visible position. With headers at 1 and 4, row 1 at position 3 gives start 2, end 3 and offset
// 2.
std::optional<SectionRange> section_range_of(VisibleRows& rows, std::uint64_t visible) {
    refresh_visible_rows(rows);
    std::uint64_t r = 0;
    {
        auto entries = rows.entries.read();
        if (visible >= entries->size() || (*entries)[visible].kind != EntryKind::Row) return std::nullopt;
        r = (*entries)[visible].row;
    }
    auto positions = rows.row_positions.read();
    auto sections = rows.sections.read();
    if (sections->empty()) {
        if (positions->empty()) return std::nullopt;
        return SectionRange{positions->front(), positions->back(), visible - r};
    }
    const std::size_t f = sections_up_to(*sections, visible);
    if (f == 0) return std::nullopt;
    const std::uint64_t start = (*sections)[f - 1].header + 1;
    // The last section ends at the last row, not at the last entry, because a footer or bottom
    // spacer may follow.
    const std::uint64_t end = f < sections->size() ? (*sections)[f].header - 1 : positions->back();
    return SectionRange{start, end, visible - r};
}

std::vector<std::uint64_t> selected_data_indices(VisibleRows& rows, std::span<const std::int64_t> selection) {
    std::vector<std::uint64_t> data;
    data.reserve(selection.size());
    for (std::int64_t visible : selection) {
        // Negative, out-of-range and non-row positions are left out; the rest keep their order, so
        // the answer may be shorter than the selection.
        if (visible < 0) continue;
        const auto entry = entry_at(rows, static_cast<std::uint64_t>(visible));
        if (entry && entry->kind == EntryKind::Row) data.push_back(entry->row);
    }
    return data;
}

// Gives one id per entry, in the same order. `row_ids` and `sections` are consumed in step with
// the row and header entries, not looked up by row number, so both must be in visible order; where
// either runs short, the id is 0.
std::vector<std::uint64_t> row_identities(std::span<const VisibleEntry> entries, std::span<const std::uint64_t> row_ids,
                                          std::span<const VisibleSection> sections) {
    std::vector<std::uint64_t> ids;
    ids.reserve(entries.size());
    std::size_t next_row = 0;
    std::size_t next_section = 0;
    for (const VisibleEntry& e : entries) {
        switch (e.kind) {
        case EntryKind::SectionHeader:
            ids.push_back(next_section < sections.size() ? sections[next_section].id : 0);
            ++next_section;
            break;
        case EntryKind::Row:
            ids.push_back(next_row < row_ids.size() ? row_ids[next_row] : 0);
            ++next_row;
            break;
        case EntryKind::Fixed: ids.push_back(fixed_item_id(e.fixed)); break;
        }
    }
    return ids;
}

// No value means the event hit something that is not a row and must be dropped. Other kinds of
// event, and lists without a mapping, pass through unchanged.
std::optional<NativeEvent> translate_row_event(NodeId node, NativeEvent event) {
    const bool row_event = std::holds_alternative<ev::Selected>(event) ||
                           std::holds_alternative<ev::Activated>(event) ||
                           std::holds_alternative<ev::ListSelection>(event);
    if (!row_event) return event;
    auto rows = visible_rows_of(node);
    if (!rows) return event;
    auto row_at = [&](std::uint64_t visible) -> std::optional<std::uint64_t> {
        auto entry = entry_at(*rows, visible);
        if (!entry || entry->kind != EntryKind::Row) return std::nullopt;
        return entry->row;
    };
    if (auto* selected = std::get_if<ev::Selected>(&event)) {
        if (selected->index < 0) return event;  // no row selected
        auto row = row_at(static_cast<std::uint64_t>(selected->index));
        if (!row) return std::nullopt;
        selected->index = static_cast<std::int64_t>(*row);
    } else if (auto* activated = std::get_if<ev::Activated>(&event)) {
        // A negative index arrives as a huge one: beyond the end, dropped.
        auto row = row_at(activated->row);
        if (!row) return std::nullopt;
        activated->row = *row;
    } else {
        auto& indexes = std::get<ev::ListSelection>(event).rows;
        // The native list reports -1 as a huge index; as a signed one it is skipped.
        const std::vector<std::int64_t> selection(indexes.begin(), indexes.end());
        // A selection is passed on even when nothing in it is a row: it then arrives empty, unlike
        // the single-row events above, which are dropped.
        indexes = selected_data_indices(*rows, selection);
    }
    return event;
}

}  // namespace yat::core
