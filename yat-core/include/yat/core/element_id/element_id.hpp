// Declared element ids: the names automation finds views by.
//
// An element id is static (a plain name such as new_task) or keyed: a name, a
// single colon and a key that tells apart the instances of one kind of element
// (row_done:42). A pair of colons belongs to the name (yat::search).
//
// Each library declares the element ids its views use in a static table of its
// own. The application hands the tables to `register_element_id_tables` once, in
// link order, before anything asks for the declarations; they are gathered into one
// process-wide list on first use and never change afterwards. (Tables, not static
// initialisers: a static library drops initialisers nothing refers to.)
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yat::core {

struct ElementIdDecl {
    std::string_view id;       // the static name; for a keyed id the part before the key
    std::string_view library;  // declaring library
    std::string_view version;  // its version
    std::string_view file;     // empty when the declaration gives no location
    std::uint32_t line = 0;
    bool keyed = false;        // name, a single colon, key
};

using ElementIdTable = std::span<const ElementIdDecl>;

// Returns false (and keeps the earlier tables) once the declarations were gathered or
// tables were registered before.
bool register_element_id_tables(std::initializer_list<ElementIdTable> tables);

// Every declaration of the registered tables, in table order; gathered once.
std::span<const ElementIdDecl> element_id_declarations();

// ---- The catalogue -------------------------------------------------------------------

// One declared id, merged over all its declarations.
struct ElementIdEntry {
    std::string id;
    std::string library;
    std::string version;
    std::vector<std::string> locations;  // "file:line", sorted, without duplicates
    bool keyed = false;
    friend bool operator==(const ElementIdEntry&, const ElementIdEntry&) = default;
};

// The entries in ascending byte order of id, or the message naming the first two
// declarations of one id that disagree (shape, library or version).
std::expected<std::vector<ElementIdEntry>, std::string> build_element_id_catalog(
    std::span<const ElementIdDecl> declarations);

// The catalogue of every registered declaration, built once per process on first
// request (thread-safe); a conflict stays for the life of the process and every
// caller gets its own copy of the message.
std::expected<std::span<const ElementIdEntry>, std::string> element_id_catalog();

// A built element id: its text and the declaration it comes from.
struct ElementId {
    std::string text;  // the declared id; for a keyed id the id, ':' and the escaped key
    const ElementIdDecl* declaration = nullptr;
    friend bool operator==(const ElementId&, const ElementId&) = default;
};

// The static id of a declaration.
ElementId static_element_id(const ElementIdDecl& decl);
// The declared id, ':' and the key with every byte but ASCII letters, digits and
// "-._~" written as %XX (upper-case hex).
ElementId keyed_element_id(const ElementIdDecl& decl, std::string_view key);
ElementId keyed_element_id(const ElementIdDecl& decl, std::uint64_t key);
// An id split at its separator: the first colon not directly followed by another.
// A pair of colons belongs to the name and scanning goes on after it, so "a:::b"
// has the name "a::" and the key "b". Without a separator the id is static: the
// name is the whole id and the key empty. A keyed id's key may be empty ("row:").
struct ElementIdParts {
    std::string_view name;
    std::string_view key;
    bool keyed = false;
};
ElementIdParts split_element_id(std::string_view text) noexcept;
// The static part of an id: the text before its first single colon ("::" never
// separates: "yat::search" is one name, "row_done:42" gives "row_done").
std::string_view element_id_name(std::string_view text) noexcept;

}  // namespace yat::core
