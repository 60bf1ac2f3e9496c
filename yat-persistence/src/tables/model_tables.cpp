/*
 * Builds the SQL text and bound values that carry model records to and from their tables.
 * Identifiers are quoted before they enter a statement, while values travel as parameters whose
 * order must match the question marks. Record keys pass through one pair of conversions between
 * SqlValue and KeyId, which the single-key reload predicate uses. Updates that share a SET text,
 * table and values are gathered into one group of keys.
 */
#include "yat/persistence/model_tables.hpp"

#include <bit>
#include <cstring>

#include <fmt/format.h>

#include "yat/base/fnv.hpp"
#include "yat/model/keys.hpp"

namespace yat::persistence {

std::string quote_ident(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out.push_back('"');
    for (char c : name) {
        // An inner quote is doubled, so a"b becomes "a""b" and the name cannot end the identifier
        // early.
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Reads one quoted identifier from the start of the text and ignores what follows its closing
// quote, so "a"."b" yields a.
std::optional<std::string> unquote_ident(std::string_view text) {
    if (text.empty() || text.front() != '"') return std::nullopt;
    std::string name;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '"') {
            name.push_back(text[i]);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '"') {
            name.push_back('"');
            ++i;
            continue;
        }
        return name;
    }
    return std::nullopt;  // no closing quote
}

std::string table_reference(const std::optional<std::string>& schema, std::string_view table) {
    if (!schema) return quote_ident(table);
    return fmt::format("{}.{}", quote_ident(*schema), quote_ident(table));
}

std::string table_reference(const TableInfo& info) { return table_reference(info.schema, info.table); }

// For columns id and title with key id, two rows give VALUES (?, ?), (?, ?) ON CONFLICT("id") DO
// UPDATE SET "title" = excluded."title". The caller binds rows times columns values, row by row in
// column order; rows must be at least 1, or VALUES is left empty.
std::string upsert_statement(const TableInfo& info, std::size_t rows) {
    std::vector<std::string> columns, assignments;
    for (std::size_t i = 0; i < info.columns.size(); ++i) {
        const auto& column = info.columns[i];
        columns.push_back(quote_ident(column));
        if (std::find(info.key_columns.begin(), info.key_columns.end(), column) != info.key_columns.end()) continue;
        const auto quoted = quote_ident(column);
        // A lazy column is read back as NULL: a NULL never replaces its stored value.
        assignments.push_back(info.is_lazy(i) ? fmt::format("{0} = COALESCE(excluded.{0}, {0})", quoted)
                                              : fmt::format("{0} = excluded.{0}", quoted));
    }
    std::string group = "(";
    for (std::size_t i = 0; i < info.columns.size(); ++i) group += i ? ", ?" : "?";
    group += ")";
    std::string groups;
    for (std::size_t r = 0; r < rows; ++r) {
        if (r) groups += ", ";
        groups += group;
    }
    std::vector<std::string> keys;
    for (const auto& key : info.key_columns) keys.push_back(quote_ident(key));
    // A table made up of key columns alone has nothing to assign, and an empty SET list would not
    // parse.
    const std::string action =
        assignments.empty() ? std::string("DO NOTHING") : fmt::format("DO UPDATE SET {}", fmt::join(assignments, ", "));
    return fmt::format("INSERT INTO {} ({}) VALUES {} ON CONFLICT({}) {}", table_reference(info),
                       fmt::join(columns, ", "), groups, fmt::join(keys, ", "), action);
}

// Text and 16-byte blobs are interned, while a non-negative integer is its own KeyId. NULL, reals,
// negative integers and blobs of another size give no key.
std::optional<KeyId> value_to_key(const SqlValue& value) {
    if (auto* text = value.as_text()) return model::intern_key(model::text_key(*text));
    if (auto* number = value.as_int()) {
        if (*number >= 0) return static_cast<KeyId>(*number);
        return std::nullopt;
    }
    if (auto* bytes = value.as_blob(); bytes && bytes->size() == 16) {
        model::UidKey uid;
        // Big-endian: the first byte ends up on top of high, and key_to_value() must write the
        // same order for a key to survive the round trip.
        for (int i = 0; i < 8; ++i) uid.high = (uid.high << 8) | (*bytes)[static_cast<std::size_t>(i)];
        for (int i = 8; i < 16; ++i) uid.low = (uid.low << 8) | (*bytes)[static_cast<std::size_t>(i)];
        return model::intern_key(uid);
    }
    return std::nullopt;
}

SqlValue key_to_value(KeyId key) {
    auto resolved = model::resolve_key(key);
    // An unresolved key becomes NULL, as does a key of a kind that has no branch of its own below.
    if (!resolved) return SqlValue();
    return std::visit(
        [](const auto& k) -> SqlValue {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, model::IntKey>) return static_cast<std::int64_t>(k.value);
            else if constexpr (std::is_same_v<K, model::UidKey>) {
                Blob bytes(16);
                for (int i = 0; i < 8; ++i) {
                    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(k.high >> (56 - 8 * i));
                    bytes[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(k.low >> (56 - 8 * i));
                }
                return bytes;
            } else if constexpr (std::is_same_v<K, model::TextKey>) return *k.text;
            else return SqlValue();
        },
        *resolved);
}

Params keys_to_values(const std::vector<KeyId>& keys) {
    Params values;
    values.reserve(keys.size());
    for (KeyId key : keys) values.push_back(key_to_value(key));
    return values;
}

// The composite form keeps a reference to the registration, so the registration must outlive the
// returned function; the single-key form copies its column name.
ReloadPredicate reload_predicate(const TableRegistration& registration) {
    const auto& info = registration.info();
    if (info.single_key()) {
        return [column = quote_ident(info.key_columns.front())](const std::vector<KeyId>& keys) {
            std::string marks;
            for (std::size_t i = 0; i < keys.size(); ++i) marks += i ? ", ?" : "?";
            return KeyPredicate{fmt::format("{} IN ({})", column, marks), keys_to_values(keys)};
        };
    }
    return [&registration](const std::vector<KeyId>& keys) {
        KeyPredicate out;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            auto one = registration.key_predicate(keys[i]);
            if (i) out.condition += " OR ";
            out.condition += "(" + one.condition + ")";
            for (auto& value : one.params) out.params.push_back(std::move(value));
        }
        return out;
    };
}

std::vector<std::string> declared_fields(const TableInfo& info, const std::vector<std::string>& changed) {
    std::vector<std::string> out;
    for (const auto& name : changed)
        if (std::find(info.field_names.begin(), info.field_names.end(), name) != info.field_names.end())
            out.push_back(name);
    return out;
}

// The hash narrows the search and does not decide equality: UpdateGroups::add() compares the
// values too. Absent values hash to 0, and the tag byte keeps an Int apart from a Real with the
// same bits.
std::uint64_t hash_values(const std::optional<Params>& values) {
    if (!values) return 0;
    Fnv1a64 hash;
    for (const auto& value : *values) {
        hash.add_byte(static_cast<std::uint8_t>(value.tag()));
        switch (value.tag()) {
            case SqlTag::Null: break;
            case SqlTag::Int: hash.add_u64_le(static_cast<std::uint64_t>(*value.as_int())); break;
            case SqlTag::Real: hash.add_u64_le(std::bit_cast<std::uint64_t>(*value.as_real())); break;
            case SqlTag::Text: hash.add_bytes(*value.as_text()); break;
            case SqlTag::Blob:
                for (auto byte : *value.as_blob()) hash.add_byte(byte);
                break;
        }
    }
    return hash.value();
}

std::size_t UpdateGroups::IndexHash::operator()(const IndexKey& key) const noexcept {
    std::size_t h = std::hash<const void*>{}(key.registration) ^ (key.hash * 0x9E3779B97F4A7C15ull);
    if (key.set) h ^= std::hash<std::string>{}(*key.set) << 1;
    return h;
}

// Puts the key into the group with the same SET text, table and values, or opens a new one;
// answers the group's index and whether it is new.
std::pair<std::size_t, bool> UpdateGroups::add(std::optional<std::string> set, const TableRegistration& registration,
                                               std::optional<Params> values, KeyId key) {
    IndexKey index_key{set, &registration, hash_values(values)};
    if (auto found = index_.find(index_key); found != index_.end()) {
        auto& group = groups_[found->second];
        // Equal hashes are not enough. When the values differ, the index moves to the new group
        // below; the older one keeps its keys but takes no more.
        const bool same = (!group.values && !values) ||
                          (group.values && values && values_equal(*group.values, *values));
        if (same) {
            group.keys.push_back(key);
            return {found->second, false};
        }
    }
    // A new group, and the index points to it from now on.
    const std::size_t index = groups_.size();
    index_[index_key] = index;
    groups_.push_back(UpdateGroup{std::move(set), &registration, std::move(values), {key}});
    return {index, true};
}

}  // namespace yat::persistence
