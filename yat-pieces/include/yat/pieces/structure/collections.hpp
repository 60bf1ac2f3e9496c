// Collections the list, tree and navigation pieces hand one another: row ids,
// values at reported indices, guard flags, positions, the orders they sort in.
//
// Each function takes ranges and the caller's callables and returns a new vector,
// in input order unless it says otherwise; an empty input gives an empty vector.
// A callable runs once per element, in element order, and nothing is kept between
// calls. Row ids hash with the fixed zero keys (yat/base/siphash.hpp), so equal
// keys give equal ids in every run.
//
//     auto ids = collect_row_key_hashes(rows, [](const Row& r) { return r.key; });
//
// The one trap: `collect_row_values_at` reads a `Guarded` store one row at a time
// under a shared borrow that is held while the value callable runs, so that
// callable must not write the store. UI thread only.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/siphash.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/pieces/sources/value_source.hpp"

namespace yat::pieces {

// ---- Row ids -------------------------------------------------------------------------

// One id per row: a text key hashed with its 0xFF terminator, a number key over its
// eight little-endian bytes.
template <std::ranges::input_range Rows, class KeyOf>
std::vector<std::uint64_t> collect_row_key_hashes(const Rows& rows, KeyOf&& key_of) {
    std::vector<std::uint64_t> ids;
    if constexpr (std::ranges::sized_range<Rows>) ids.reserve(std::ranges::size(rows));
    for (const auto& row : rows) {
        auto key = std::invoke(key_of, row);
        if constexpr (std::is_convertible_v<decltype(key), std::string_view>)
            ids.push_back(hash_str_default(key));
        else
            ids.push_back(hash_u64_default(static_cast<std::uint64_t>(key)));
    }
    return ids;
}

// id_at(i) for i from `start` up to `end`; nothing when `end` <= `start`.
template <class IdAt>
std::vector<std::uint64_t> collect_ids_by_index(std::uint64_t start, std::uint64_t end, IdAt&& id_at) {
    std::vector<std::uint64_t> ids;
    if (end <= start) return ids;
    ids.reserve(end - start);
    for (std::uint64_t i = start; i < end; ++i) ids.push_back(std::invoke(id_at, i));
    return ids;
}

// The ids of `a` that `b` holds, in `a`'s order.
template <std::ranges::input_range A, class B>
std::vector<std::ranges::range_value_t<A>> collect_ids(const A& a, const B& b) {
    std::vector<std::ranges::range_value_t<A>> kept;
    for (const auto& id : a)
        if (b.contains(id)) kept.push_back(id);
    return kept;
}

// ---- Values at reported rows ------------------------------------------------------------

// For each index below the row count, in the reported order, the value the callable
// gives for that row; indices at or past the count and rows without a value are
// skipped.
template <std::ranges::input_range Indices, class Rows, class ValueOf>
auto collect_row_values_at(const Indices& indices, Guarded<Rows>& store, ValueOf&& value_of) {
    using Value = typename std::invoke_result_t<ValueOf&, const std::ranges::range_value_t<Rows>&>::value_type;
    std::vector<Value> values;
    for (const auto index : indices) {
        const auto rows = store.read();  // held for this row only
        if (static_cast<std::uint64_t>(index) >= std::ranges::size(*rows)) continue;
        if (auto value = std::invoke(value_of, (*rows)[static_cast<std::size_t>(index)])) values.push_back(std::move(*value));
    }
    return values;
}

// The label of each id the lookup knows (`label_of` answers an optional text).
template <std::ranges::input_range Ids, class LabelOf>
std::vector<std::string> collect_labels(const Ids& ids, LabelOf&& label_of) {
    std::vector<std::string> labels;
    for (const auto& id : ids)
        if (std::optional<std::string> label = std::invoke(label_of, id)) labels.push_back(std::move(*label));
    return labels;
}

// As `collect_labels`, without the ids `skip` accepts.
template <std::ranges::input_range Ids, class Skip, class LabelOf>
std::vector<std::string> collect_labels_unless(const Ids& ids, Skip&& skip, LabelOf&& label_of) {
    std::vector<std::string> labels;
    for (const auto& id : ids) {
        if (std::invoke(skip, id)) continue;
        if (std::optional<std::string> label = std::invoke(label_of, id)) labels.push_back(std::move(*label));
    }
    return labels;
}

// Positions of the (id, payload) entries whose id `ids` holds and `keep` rejects.
template <std::ranges::input_range Entries, class IdSet, class Keep>
std::vector<std::size_t> collect_ids_where(const Entries& entries, const IdSet& ids, Keep&& keep) {
    std::vector<std::size_t> positions;
    std::size_t position = 0;
    for (const auto& entry : entries) {
        const auto& id = std::get<0>(entry);
        if (ids.contains(id) && !std::invoke(keep, id)) positions.push_back(position);
        ++position;
    }
    return positions;
}

// ---- Row guard flags -----------------------------------------------------------------------

// Per row: may it move? A yes/no guard answers a flag; a three-state guard answers
// 0 fixed, 1 movable, 2 movable but kept in its section's sorted order.
template <std::ranges::input_range Keys, class Guard>
std::vector<bool> collect_row_flags(const Keys& keys, Guard&& guard) {
    std::vector<bool> flags;
    for (const auto& key : keys) flags.push_back(static_cast<int>(std::invoke(guard, key)) != 0);
    return flags;
}

// Per row: must it stay in sorted order (a three-state guard's 2)?
template <std::ranges::input_range Keys, class Guard>
std::vector<bool> collect_row_flags_tristate(const Keys& keys, Guard&& guard) {
    std::vector<bool> flags;
    for (const auto& key : keys) flags.push_back(static_cast<int>(std::invoke(guard, key)) == 2);
    return flags;
}

struct RowGuardFlags {
    std::vector<bool> movable;
    std::vector<bool> sorted;  // empty for a yes/no guard
};

// The two vectors a reorderable list sends with its rows. A guard answering `bool`
// is a yes/no guard and sends no sorted flags; any other answer is three-state.
template <std::ranges::input_range Keys, class Guard>
RowGuardFlags guard_row_flags(const Keys& keys, Guard&& guard) {
    RowGuardFlags flags;
    flags.movable = collect_row_flags(keys, guard);
    using Answer = std::decay_t<std::invoke_result_t<Guard&, std::ranges::range_reference_t<const Keys>>>;
    if constexpr (!std::same_as<Answer, bool>) flags.sorted = collect_row_flags_tristate(keys, guard);
    return flags;
}

// ---- Positions and indices -----------------------------------------------------------------

// For each id, the position of the first item whose id has the same bytes; ids no
// item carries are skipped.
template <std::ranges::input_range Ids, std::ranges::random_access_range Items, class IdOf>
std::vector<std::size_t> collect_positions_of_ids(const Ids& ids, const Items& items, IdOf&& id_of) {
    std::vector<std::size_t> positions;
    for (const auto& id : ids) {
        const std::string_view wanted(id);
        for (std::size_t i = 0; i < std::ranges::size(items); ++i) {
            if (std::string_view(std::invoke(id_of, items[i])) == wanted) {
                positions.push_back(i);
                break;
            }
        }
    }
    return positions;
}

// The indices of `start`..`end` at which `changed(old_row, new_row)` holds.
template <class Old, class New, class Changed>
std::vector<std::size_t> collect_changed_rows(std::size_t start, std::size_t end, const Old& old_rows,
                                              const New& new_rows, Changed&& changed) {
    std::vector<std::size_t> indices;
    for (std::size_t i = start; i < end; ++i)
        if (std::invoke(changed, old_rows[i], new_rows[i])) indices.push_back(i);
    return indices;
}

// Every index of `start`..`end` but `except`, ascending.
inline std::vector<std::size_t> collect_indices_except(std::size_t start, std::size_t end, std::size_t except) {
    std::vector<std::size_t> indices;
    for (std::size_t i = start; i < end; ++i)
        if (i != except) indices.push_back(i);
    return indices;
}

// Moves the items out of `slots` in the order `indices` names them. Each index must
// name a filled slot once: an index out of range or used twice is a programming
// error.
template <std::ranges::input_range Indices, class T>
std::vector<T> take_in_order(const Indices& indices, std::vector<std::optional<T>>& slots) {
    std::vector<T> taken;
    for (const auto index : indices) {
        const auto at = static_cast<std::size_t>(index);
        if (at >= slots.size()) panic("take_in_order: index past the end");
        if (!slots[at]) panic("take_in_order: index taken twice");
        taken.push_back(std::move(*slots[at]));
        slots[at].reset();
    }
    return taken;
}

// ---- Mapping ---------------------------------------------------------------------------------

// Each text, or "" for none.
template <std::ranges::input_range Texts>
std::vector<std::string> collect_opt_strings(const Texts& texts) {
    std::vector<std::string> out;
    for (const std::optional<std::string>& text : texts) out.push_back(text.value_or(std::string()));
    return out;
}

// One result of `step` per record, in record order.
template <std::ranges::input_range Records, class Step>
auto collect_mapped_rows(const Records& records, Step&& step) {
    std::vector<std::decay_t<std::invoke_result_t<Step&, std::ranges::range_reference_t<const Records>>>> out;
    if constexpr (std::ranges::sized_range<Records>) out.reserve(std::ranges::size(records));
    for (const auto& record : records) out.push_back(std::invoke(step, record));
    return out;
}

// A picker's options from (value, message key) pairs: each label follows the
// current locale. With a catalogue the keys are looked up in that one only.
template <std::ranges::input_range Pairs>
auto collect_localized_options(const Pairs& pairs, const localization::Catalog* catalog = nullptr) {
    using Value = std::decay_t<decltype(std::get<0>(*std::ranges::begin(pairs)))>;
    std::vector<std::pair<Value, TextSource>> options;
    for (const auto& [value, key] : pairs) {
        std::string text_key(key);
        options.emplace_back(value, localized(catalog ? localization::LocalizedText::in_catalog(*catalog, text_key)
                                                      : localization::LocalizedText(text_key)));
    }
    return options;
}

// ---- Look-ups by key -------------------------------------------------------------------------

// The entries whose key (`key_of`) has the bytes of `key`, then the others; both in
// input order. Without a key every entry is among the others.
template <class Entry, class KeyOf>
std::pair<std::vector<Entry>, std::vector<Entry>> partition_by_key(std::vector<Entry> entries,
                                                                   const std::optional<std::string_view>& key,
                                                                   KeyOf&& key_of) {
    std::pair<std::vector<Entry>, std::vector<Entry>> split;
    for (Entry& entry : entries) {
        const bool matches = key && std::string_view(std::invoke(key_of, entry)) == *key;
        (matches ? split.first : split.second).push_back(std::move(entry));
    }
    return split;
}

// The first entry whose id (`id_of`) has the bytes of `key`; the entries after it
// are not looked at.
template <std::ranges::input_range Entries, class IdOf>
std::optional<std::ranges::range_value_t<Entries>> find_row_by_id(const Entries& entries, std::string_view key,
                                                                   IdOf&& id_of) {
    for (const auto& entry : entries)
        if (std::string_view(std::invoke(id_of, entry)) == key) return entry;
    return std::nullopt;
}

// True at the first id whose label (`label_of` answers an optional text; ids
// without one are skipped), mapped by `key`, has the bytes of `target`.
template <std::ranges::input_range Ids, class LabelOf, class Key>
bool any_label_matches(const Ids& ids, LabelOf&& label_of, Key&& key, std::string_view target) {
    for (const auto& id : ids) {
        std::optional<std::string> label = std::invoke(label_of, id);
        if (!label) continue;
        if (std::string_view(std::invoke(key, *label)) == target) return true;
    }
    return false;
}

// ---- Orders ------------------------------------------------------------------------------------

// Orders tree rows by depth, shallower first, stably: a child never comes before its
// parent. `parent_of(key)` answers the parent's key, or none for a top-level row or
// one the model does not hold; a parent the model does not hold still counts as a
// link. A walk stops after `row_count` links or on a key it met before, so a parent
// cycle that reached the model from a sync cannot hang the UI thread.
template <class Key, class ParentOf>
void sort_by_depth(std::vector<Key>& keys, ParentOf&& parent_of, std::size_t row_count) {
    auto depth = [&](const Key& key) {
        std::size_t d = 0;
        std::vector<Key> walked{key};
        std::optional<Key> at = parent_of(key);
        while (at && d < row_count) {
            if (std::find(walked.begin(), walked.end(), *at) != walked.end()) break;
            ++d;
            walked.push_back(*at);
            at = parent_of(*at);
        }
        return d;
    };
    // Each depth once per row, not once per comparison.
    std::vector<std::pair<std::size_t, Key>> ranked;
    ranked.reserve(keys.size());
    for (auto& key : keys) ranked.emplace_back(depth(key), std::move(key));
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = std::move(ranked[i].second);
}

// Settings groups in ascending `order` (signed), equal orders as the registry
// listed them.
template <std::ranges::random_access_range Groups>
void sort_settings_groups(Groups& groups) {
    std::ranges::stable_sort(groups, std::less<>{}, [](const auto& group) { return group.order; });
}

}  // namespace yat::pieces
