// The syntax tree of a Fluent resource (FTL text) and its parser.
//
// A resource holds messages and terms; comments are read and dropped. An entry that
// does not parse becomes junk: it is skipped up to the next line that can start an
// entry, and counted, so one broken message never costs the rest of the file.
// Patterns are stored after dedent, with adjacent text joined and line ends (LF or
// CRLF in the source) written as "\n"; string literals are stored unescaped.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yat::localization::fluent {

struct Expression;

struct PatternElement {
    std::string text;                   // when `expression` is null
    std::unique_ptr<Expression> expression;  // a placeable
};

struct Pattern {
    std::vector<PatternElement> elements;
};

struct NamedArgument {
    std::string name;
    std::unique_ptr<Expression> value;  // a string or number literal
};

struct CallArguments {
    std::vector<Expression> positional;
    std::vector<NamedArgument> named;
};

struct VariantKey {
    bool is_number = false;
    std::string name;   // an identifier, or the number literal as written
    double number = 0;  // when `is_number`
};

struct Variant {
    VariantKey key;
    Pattern value;
    bool is_default = false;
};

struct Expression {
    enum class Kind : unsigned char {
        string_literal,   // text: the unescaped value
        number_literal,   // text: as written; number: its value; fraction_digits
        variable,         // text: the name without '$'
        message,          // text: id; attribute
        term,             // text: id without '-'; attribute; arguments (optional)
        function,         // text: name; arguments
        placeable,        // inner: the nested expression
        select,           // inner: the selector; variants
    };
    Kind kind = Kind::string_literal;
    std::string text;
    std::string attribute;  // empty: none
    double number = 0;
    // The digits a number literal shows after its point (1.50 shows two), counted
    // once here rather than at every formatting.
    std::size_t fraction_digits = 0;
    std::unique_ptr<CallArguments> arguments;
    std::unique_ptr<Expression> inner;
    std::vector<Variant> variants;
};

struct Attribute {
    std::string id;
    Pattern value;
};

// A message or a term (a term's id is stored without its '-').
struct Entry {
    std::string id;
    std::optional<Pattern> value;  // always present for a term
    std::vector<Attribute> attributes;
    bool is_term = false;

    const Pattern* attribute(std::string_view name) const;
};

struct Resource {
    std::vector<Entry> entries;
    // Entries that did not parse: one per skipped block of junk.
    std::size_t junk_count = 0;
};

// Placeables nest at most this deep; deeper nesting makes the entry junk.
inline constexpr int max_nesting_depth = 100;

Resource parse_resource(std::string_view source);

}  // namespace yat::localization::fluent
