// A planner item as one `Document`: an id, a kind and named fields, each field a
// multi-value `Register` that keeps, per device (actor), the latest value nobody
// has superseded and the write counters each device's writes carried.
//
// A document is stored and exchanged as one compact JSON text; `encode_document`
// gives the same bytes for equal documents, so the text in the planner tables and
// the text on a sync server can be compared byte for byte.
//
// All functions are pure and work on values the caller owns; merging works on a
// copy. Texts are UTF-8, and every map orders its keys by their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/model/text_map.hpp"

namespace tavrin {

enum class Kind : std::uint8_t { Task = 0, Note = 1, List = 2, Group = 3, Step = 4 };

// "task", "note", "list", "group", "step".
std::string_view kind_name(Kind kind) noexcept;
std::optional<Kind> kind_from_name(std::string_view name) noexcept;

inline constexpr std::size_t max_document_bytes = 2097152;
inline constexpr std::size_t max_fields = 1024;
inline constexpr std::size_t max_seen = 1024;
// The highest write counter a stored document may hold (2^63 - 2).
inline constexpr std::uint64_t max_counter = 9223372036854775806u;
// The highest counter a document from a server may hold (2^62): far enough below
// `max_counter` that a server cannot push a field to where no device can write it.
inline constexpr std::uint64_t max_remote_counter = std::uint64_t{1} << 62;

// 32 bytes, each 0-9 or a-f: a document id or an actor id.
bool is_item_id(std::string_view text) noexcept;

struct Tip {
    std::string_view actor;
    std::string_view value;
};

struct Register {
    TextMap<std::uint64_t> seen;  // actor -> highest counter of its writes seen here
    TextMap<std::string> tips;    // actor -> value not superseded

    bool operator==(const Register&) const = default;

    // The current value's tip; the register must hold at least one. For "done" and
    // "trash" a "1" wins over any other value, then the higher counter, then the
    // byte-greater actor.
    Tip winner(std::string_view field) const;

    // The highest counter of seen, over all actors; 0 when seen is empty.
    std::uint64_t highest_counter() const noexcept;

    // One field's registers merged; none when they cannot be merged. When both
    // sides hold different values from one actor at one counter (a copied database
    // shares its actor), both values are kept: the byte-greater under the actor, the
    // other under a derived actor, so every replica computes the same register.
    //
    // `local_actor` is the merging device's own actor, when it has one. A remote
    // tip of that actor at a higher counter than the local tip, with another value,
    // means writes under this actor happened elsewhere (a restored or copied
    // database): the local tip is kept under its derived actor instead of dropped.
    static std::optional<Register> merge(const Register& local, const Register& remote,
                                         std::string_view local_actor = {});
};

// The actor that keeps the smaller of two values one actor wrote at one counter:
// the first 32 hex digits of SHA-256 over actor, 0x00, decimal counter, 0x00, value.
std::string derived_actor(std::string_view actor, std::uint64_t counter, std::string_view value);

struct Document {
    std::uint8_t version = 1;
    std::string id;
    Kind kind = Kind::Task;
    TextMap<Register> fields;

    // Equal documents have equal version, id, kind and fields.
    bool operator==(const Document&) const = default;

    // Whether the document is not well-formed under the expected id.
    bool is_malformed(std::string_view expected_id) const;

    // The field's current value, a view into this document; empty when absent.
    std::string_view value(std::string_view field) const;

    // The distinct values of the field's tips, in byte order.
    std::vector<std::string> versions(std::string_view field) const;
    // Whether the field's tips hold more than one distinct value, without copying
    // any: a note's versions are asked after at every key.
    bool has_versions(std::string_view field) const;

    // Writes a field as this device. Returns true when the write was refused (the
    // document is then unchanged), false when it was accepted.
    [[nodiscard]] bool set_field(std::string_view actor, std::string_view field, std::string_view value);
    // The same, taking `value` into the document when the write is accepted; a
    // refused write leaves it as it was.
    [[nodiscard]] bool take_field(std::string_view actor, std::string_view field, std::string&& value);

    // The names of the tags set on the document, in field-name order.
    std::vector<std::string> tags() const;

    // Whether the document belongs to the view `view` (a smart view, "tag:" and a
    // name, or a parent id); `documents` serves the "inbox" rule, `today` is
    // "YYYY-MM-DD".
    bool in_view(std::string_view view, const TextMap<Document>& documents, std::string_view today) const;
};

using Documents = TextMap<Document>;

// The document's JSON text; none when it is malformed or the text would pass 2 MiB.
std::optional<std::string> encode_document(const Document& document);

// The document a text holds; none when the text passes 2 MiB, is not a document
// text, or holds a document that is malformed under `expected_id`.
std::optional<Document> decode_document(std::string_view expected_id, std::string_view text);

// `decode_document` for a copy from a sync server, which also refuses any counter
// above `max_remote_counter`.
std::optional<Document> decode_remote_document(std::string_view expected_id, std::string_view text);

// The remote copy merged into the local one; none when identity, kind or version
// differ, a register merge fails or the result is malformed. `local_actor` as for
// `Register::merge`.
std::optional<Document> merge_documents(const Document& local, const Document& remote,
                                        std::string_view local_actor = {});

// The longest title and note the store keeps, in bytes of UTF-8.
inline constexpr std::size_t max_title_bytes = 4096;
inline constexpr std::size_t max_body_bytes = 262144;

// Whether `value` is accepted for `field` in this document (its kind and id).
bool field_value_valid(const Document& document, std::string_view field, std::string_view value);

// The canonical form of a tag name as typed: trimmed, leading "#" run removed,
// trimmed again, lower-cased. Empty means no tag.
std::string normalize_tag(std::string_view text);

}  // namespace tavrin
