// Declared element ids: the names automation finds views by.
//
// Each library declares the element ids its views use in a static table of its
// own. The application hands the tables to `register_element_id_tables` once, in
// link order, before anything asks for the declarations; they are gathered into one
// process-wide list on first use and never change afterwards. (Tables, not static
// initialisers: a static library drops initialisers nothing refers to.)
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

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
// The static part of an id: the text before its first single colon ("::" never
// separates: "yat::search" is one name, "row_done:42" gives "row_done").
std::string_view element_id_name(std::string_view text) noexcept;

}  // namespace yat::core
