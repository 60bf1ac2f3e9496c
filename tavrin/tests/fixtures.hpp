// Small builders for planner documents in tests.
#pragma once

#include <fmt/format.h>

#include <stdexcept>
#include <string>

#include "tavrin/model/document.hpp"

namespace tavrin::testing {

// Actor and document ids: 32 hex digits made of one repeated character.
inline std::string id_of(char c) { return std::string(32, c); }

// A distinct id per number, never one of the repeated-character ids above.
inline std::string fmt_id(int n) { return fmt::format("{:032x}", n); }

inline const std::string actor_a = id_of('a');
inline const std::string actor_b = id_of('b');
inline const std::string actor_c = id_of('c');

// A document with a title written by `actor`, then the given fields.
inline Document make_document(char id, Kind kind, std::initializer_list<std::pair<std::string, std::string>> fields = {},
                              const std::string& actor = actor_a) {
    Document d;
    d.id = id_of(id);
    d.kind = kind;
    if (d.set_field(actor, "title", "")) throw std::logic_error("title refused");
    for (const auto& [name, value] : fields)
        if (d.set_field(actor, name, value)) throw std::logic_error("field refused: " + name);
    return d;
}

}  // namespace tavrin::testing
