// Recursive-descent parser for Fluent Syntax 1.0.
//
// Errors unwind to the entry that is being read (a private exception), which then
// becomes junk: the parser skips to the next line that starts with a letter, '-' or
// '#' and carries on. Look-ahead works on plain indexes, so nothing but `i_` has to
// be restored when a guess fails.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "yat/localization/fluent/syntax.hpp"
#include "yat/base/utf8.hpp"

namespace yat::localization::fluent {

// The first attribute wins when a name is repeated; the parser does not refuse repeats.
const Pattern* Entry::attribute(std::string_view name) const {
    for (const Attribute& a : attributes)
        if (a.id == name) return &a.value;
    return nullptr;
}

namespace {

struct ParseError {};

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_id_char(char c) { return is_alpha(c) || is_digit(c) || c == '_' || c == '-'; }

// A pattern element before dedent: indents are kept apart so the common indent can
// be cut from them once the whole pattern is known.
struct RawElement {
    // `text` holds source text within one line, `indent` the line ends and leading spaces before a
    // line, `placeable` only an expression.
    enum class Kind : unsigned char { text, indent, placeable } kind;
    std::string text;
    std::unique_ptr<Expression> expression;
};

// Each parse_ method starts at i_ and leaves it just past what it read, or throws. The source is
// only viewed and must outlive the parser, while names and text are copied into the tree.
class Parser {
public:
    explicit Parser(std::string_view source) : s_(source) {}

    Resource parse() {
        Resource resource;
        // A UTF-8 byte order mark is three bytes and would otherwise make the first entry junk.
        if (s_.starts_with("\xEF\xBB\xBF")) i_ = 3;
        i_ = blank_block_end(i_, nullptr);
        while (!eof(i_)) {
            const std::size_t start = i_;
            try {
                std::optional<Entry> entry = parse_entry();
                // Text left on the line after a well-formed entry makes the whole entry junk, so
                // this check comes before the entry is stored.
                expect_line_end();
                if (entry) resource.entries.push_back(std::move(*entry));
            } catch (const ParseError&) {
                ++resource.junk_count;
                // A guard that throws in its constructor has already counted up and never runs its
                // destructor. Without the reset each entry nested too deep would leave the count
                // one too high for those after it.
                depth_ = 0;
                skip_to_next_entry_start(start);
            }
            i_ = blank_block_end(i_, nullptr);
        }
        return resource;
    }

private:
    std::string_view s_;
    std::size_t i_ = 0;
    int depth_ = 0;

    // Bounds the recursion, so deeply nested input ends as junk and does not exhaust the stack.
    // Placeables and call arguments share the one count.
    struct DepthGuard {
        explicit DepthGuard(int& depth) : depth_(depth) {
            if (++depth_ > max_nesting_depth) throw ParseError{};
        }
        ~DepthGuard() { --depth_; }
        int& depth_;
    };

    [[noreturn]] static void fail() { throw ParseError{}; }

    bool eof(std::size_t p) const { return p >= s_.size(); }
    // The byte at `p`, or NUL past the end: callers compare with specific bytes.
    char at(std::size_t p) const { return p < s_.size() ? s_[p] : '\0'; }
    // Unlike a comparison with at(), this tells a NUL byte in the source from the end of the text.
    bool at_is(std::size_t p, char c) const { return p < s_.size() && s_[p] == c; }
    // A lone '\r' is not a line end and stays in the text.
    std::size_t eol_len(std::size_t p) const {
        if (at_is(p, '\n')) return 1;
        if (at_is(p, '\r') && at_is(p + 1, '\n')) return 2;
        return 0;
    }
    bool is_eol(std::size_t p) const { return eol_len(p) != 0; }

    void expect(char c) {
        if (!at_is(i_, c)) fail();
        ++i_;
    }
    // The end of the text serves as a line end, so the last entry needs no newline.
    void expect_line_end() {
        if (eof(i_)) return;
        const std::size_t n = eol_len(i_);
        if (n == 0) fail();
        i_ += n;
    }

    std::size_t skip_inline_from(std::size_t p) const {
        while (at_is(p, ' ')) ++p;
        return p;
    }
    std::size_t skip_blank_from(std::size_t p) const {
        for (;;) {
            if (at_is(p, ' ')) {
                ++p;
            } else if (const std::size_t n = eol_len(p)) {
                p += n;
            } else {
                return p;
            }
        }
    }
    void skip_inline() { i_ = skip_inline_from(i_); }
    void skip_blank() { i_ = skip_blank_from(i_); }

    // From the start of a line (or a line end), past every line that holds only
    // spaces; answers column 1 of the first other line, or the end of the text.
    std::size_t blank_block_end(std::size_t p, std::size_t* line_ends) const {
        for (;;) {
            const std::size_t q = skip_inline_from(p);
            if (const std::size_t n = eol_len(q)) {
                // When `p` starts on a line end, that one is counted too: one blank line between
                // two lines of text gives 2.
                if (line_ends) ++*line_ends;
                p = q + n;
                continue;
            }
            if (eof(q)) return q;
            // Answers `p` and not `q`, so the line's leading spaces are still ahead and the caller
            // can measure its indent.
            return p;
        }
    }

    // Whether the line starting at `p` continues a pattern: indented text that does
    // not start a variant, an attribute or the end of a placeable, or a placeable.
    bool is_value_continuation(std::size_t p) const {
        const std::size_t q = skip_inline_from(p);
        // A placeable may continue a pattern even at column 1; other text has to be indented,
        // which the next check ensures by q == p.
        if (at_is(q, '{')) return true;
        if (q == p || eof(q) || is_eol(q)) return false;
        const char c = s_[q];
        return c != '}' && c != '.' && c != '[' && c != '*';
    }

    // Goes back to the last line end at or before the failure, since that line may itself start a
    // good entry. In "a = {" followed by "b = 1" the error arises at the second '=', the search
    // resumes at the newline before "b", and "b" is read as an entry.
    void skip_to_next_entry_start(std::size_t junk_start) {
        const std::size_t last_newline = s_.rfind('\n', i_);
        // Rewinding to a line end after the junk's start cannot resume inside the
        // same broken entry's first line.
        if (last_newline != std::string_view::npos && junk_start < last_newline) i_ = last_newline;
        while (!eof(i_)) {
            if (s_[i_] != '\n') {
                ++i_;
                continue;
            }
            ++i_;
            const char first = at(i_);
            if (!eof(i_) && (is_alpha(first) || first == '-' || first == '#')) break;
        }
        if (i_ <= junk_start) i_ = s_.size();  // never loop on the same entry
    }

    // Nothing is answered for a comment. The caller stands at column 1, so an indented line
    // matches no case here and becomes junk.
    std::optional<Entry> parse_entry() {
        const char c = at(i_);
        if (c == '#') {
            parse_comment();
            return std::nullopt;
        }
        if (c == '-') return parse_term();
        if (is_alpha(c)) return parse_message();
        fail();
    }

    // "#", "##" or "###", then a space and text or the end of the line. Comments are
    // not kept.
    void parse_comment() {
        int hashes = 0;
        // A fourth '#' is left unread and then fails the check for a space.
        while (at_is(i_, '#') && hashes < 3) {
            ++i_;
            ++hashes;
        }
        if (eof(i_) || is_eol(i_)) return;
        expect(' ');
        while (!eof(i_) && !is_eol(i_)) ++i_;
    }

    std::string parse_identifier() {
        if (!is_alpha(at(i_))) fail();
        const std::size_t start = i_++;
        while (!eof(i_) && is_id_char(s_[i_])) ++i_;
        return std::string(s_.substr(start, i_ - start));
    }

    // A message may lack a value if it has at least one attribute.
    Entry parse_message() {
        Entry entry;
        entry.id = parse_identifier();
        skip_inline();
        expect('=');
        entry.value = maybe_pattern();
        entry.attributes = parse_attributes();
        if (!entry.value && entry.attributes.empty()) fail();
        return entry;
    }

    Entry parse_term() {
        expect('-');
        Entry entry;
        entry.is_term = true;
        entry.id = parse_identifier();
        skip_inline();
        expect('=');
        entry.value = maybe_pattern();
        // Unlike a message, a term needs a value even when attributes follow.
        if (!entry.value) fail();
        entry.attributes = parse_attributes();
        return entry;
    }

    std::vector<Attribute> parse_attributes() {
        std::vector<Attribute> attributes;
        for (;;) {
            // Looks ahead without moving i_. When no attribute follows, i_ is still at the line
            // end that parse() expects after the entry.
            const std::size_t p = skip_blank_from(i_);
            if (!at_is(p, '.')) break;
            i_ = p + 1;
            Attribute attribute;
            attribute.id = parse_identifier();
            skip_inline();
            expect('=');
            std::optional<Pattern> value = maybe_pattern();
            if (!value) fail();
            attribute.value = std::move(*value);
            attributes.push_back(std::move(attribute));
        }
        return attributes;
    }

    // A pattern on the same line, or starting on an indented line below; nothing
    // when neither follows.
    std::optional<Pattern> maybe_pattern() {
        // i_ moves only once a pattern is known to follow, so a caller that gets nothing can still
        // read the line end.
        const std::size_t p = skip_inline_from(i_);
        if (!eof(p) && !is_eol(p)) {
            i_ = p;
            return parse_pattern(false);
        }
        const std::size_t q = blank_block_end(p, nullptr);
        if (!eof(q) && is_value_continuation(q)) {
            i_ = q;
            return parse_pattern(true);
        }
        return std::nullopt;
    }

    // Reads text and placeables until a line that does not continue the pattern, and leaves i_ at
    // the line end before it. With `block` the pattern begins at column 1 of an indented line,
    // whose indent then counts towards the common one. Text on the same line as the '=' has no
    // indent to count.
    Pattern parse_pattern(bool block) {
        std::vector<RawElement> raw;
        std::size_t common_indent = std::numeric_limits<std::size_t>::max();
        if (block) {
            const std::size_t start = i_;
            skip_inline();
            common_indent = i_ - start;
            raw.push_back({RawElement::Kind::indent, std::string(common_indent, ' '), nullptr});
        }
        while (!eof(i_)) {
            if (is_eol(i_)) {
                std::size_t line_ends = 0;
                const std::size_t q = blank_block_end(i_, &line_ends);
                if (eof(q) || !is_value_continuation(q)) break;
                i_ = q;
                skip_inline();
                const std::size_t indent = i_ - q;
                common_indent = std::min(common_indent, indent);
                // The line ends passed become that many '\n', so blank lines inside a pattern
                // survive and "\r\n" turns into '\n'.
                std::string text(line_ends, '\n');
                text.append(indent, ' ');
                raw.push_back({RawElement::Kind::indent, std::move(text), nullptr});
                continue;
            }
            const char c = s_[i_];
            if (c == '{') {
                raw.push_back({RawElement::Kind::placeable, {}, parse_placeable()});
                continue;
            }
            // A '}' in text is an error; only parse_placeable reads one as a closing brace.
            if (c == '}') fail();
            const std::size_t start = i_;
            while (!eof(i_) && s_[i_] != '{' && s_[i_] != '}' && !is_eol(i_)) ++i_;
            raw.push_back({RawElement::Kind::text, std::string(s_.substr(start, i_ - start)), nullptr});
        }
        return dedent(std::move(raw), common_indent);
    }

    // Cuts the common indent from each line and joins neighbouring text. For lines "one" and "two"
    // indented by 4 and 6 the common indent is 4: the first indent becomes empty, the second "\n"
    // plus 2 spaces, and the result is the single text "one\n  two".
    static Pattern dedent(std::vector<RawElement> raw, std::size_t common_indent) {
        Pattern pattern;
        auto& out = pattern.elements;
        for (RawElement& element : raw) {
            if (element.kind == RawElement::Kind::placeable) {
                out.push_back({{}, std::move(element.expression)});
                continue;
            }
            if (element.kind == RawElement::Kind::indent) {
                // The spaces stand after the newlines, so shortening from the end cuts only
                // indent. Each indent holds at least the common number of spaces.
                element.text.resize(element.text.size() - std::min(common_indent, element.text.size()));
                if (element.text.empty()) continue;
            }
            // Joined here, text never stands next to text in the finished pattern.
            if (!out.empty() && !out.back().expression) {
                out.back().text += element.text;
                continue;
            }
            out.push_back({std::move(element.text), nullptr});
        }
        // Only text at the very end loses its trailing blanks; spaces before a placeable stay.
        // After "{$x}   " the last text becomes empty and is dropped.
        if (!out.empty() && !out.back().expression) {
            std::string& text = out.back().text;
            const std::size_t keep = text.find_last_not_of(" \n\r");
            text.resize(keep == std::string::npos ? 0 : keep + 1);
            if (text.empty()) out.pop_back();
        }
        return pattern;
    }

    // '{' blank? expression blank? '}'; answers the expression inside.
    std::unique_ptr<Expression> parse_placeable() {
        DepthGuard guard(depth_);
        expect('{');
        skip_blank();
        std::unique_ptr<Expression> expression = parse_expression();
        // Blanks before the '}' are already passed: parse_expression skips them after a plain
        // expression, and parse_variants after the last variant.
        expect('}');
        return expression;
    }

    // The first expression is read before it is known whether it is the whole placeable or a
    // selector; the "->" decides.
    std::unique_ptr<Expression> parse_expression() {
        auto selector = std::make_unique<Expression>(parse_inline_expression());
        skip_blank();
        if (at_is(i_, '-') && at_is(i_ + 1, '>')) {
            using K = Expression::Kind;
            // Messages and term values are not selectors; term attributes are.
            if (selector->kind == K::message || selector->kind == K::placeable) fail();
            if (selector->kind == K::term && selector->attribute.empty()) fail();
            i_ += 2;
            skip_inline();
            // expect_line_end accepts the end of the text, which cannot follow "->" because
            // variants are required.
            if (eof(i_)) fail();
            expect_line_end();
            auto select = std::make_unique<Expression>();
            select->kind = K::select;
            select->inner = std::move(selector);
            select->variants = parse_variants();
            return select;
        }
        // A term's attribute can only be selected on: {-brand.gender} by itself is refused, but
        // may stand before "->".
        if (selector->kind == Expression::Kind::term && !selector->attribute.empty()) fail();
        return selector;
    }

    // Reads variants until something other than '[' or "*[" comes. Exactly one must be the
    // default, so an empty list fails as well.
    std::vector<Variant> parse_variants() {
        std::vector<Variant> variants;
        bool has_default = false;
        skip_blank();
        while (at_is(i_, '[') || (at_is(i_, '*') && at_is(i_ + 1, '['))) {
            Variant variant;
            if (at_is(i_, '*')) {
                if (has_default) fail();
                ++i_;
                variant.is_default = has_default = true;
            }
            expect('[');
            skip_blank();
            // A key such as [1] is kept as a number with its source text; [one] is kept as a name.
            if (is_number_start(i_)) {
                Expression literal = parse_number();
                variant.key = {true, std::move(literal.text), literal.number};
            } else {
                variant.key = {false, parse_identifier(), 0};
            }
            skip_blank();
            expect(']');
            std::optional<Pattern> value = maybe_pattern();
            if (!value) fail();
            variant.value = std::move(*value);
            variants.push_back(std::move(variant));
            // Each variant ends its line, so the select's closing '}' has to come on a later line.
            expect_line_end();
            skip_blank();
        }
        if (!has_default) fail();
        return variants;
    }

    // A '-' begins a number only before a digit; before a letter it begins a term.
    bool is_number_start(std::size_t p) const {
        return is_digit(at(p)) || (at_is(p, '-') && is_digit(at(p + 1)));
    }

    Expression parse_inline_expression() {
        using K = Expression::Kind;
        Expression e;
        if (eof(i_)) fail();
        const char c = s_[i_];
        if (c == '{') {
            e.kind = K::placeable;
            e.inner = parse_placeable();
            return e;
        }
        // Has to come before the test for '-', or "-5" would be read as a term and fail.
        if (is_number_start(i_)) return parse_number();
        if (c == '"') return parse_string();
        if (c == '$') {
            ++i_;
            e.kind = K::variable;
            e.text = parse_identifier();
            return e;
        }
        if (c == '-') {
            ++i_;
            e.kind = K::term;
            e.text = parse_identifier();
            if (at_is(i_, '.')) {
                ++i_;
                e.attribute = parse_identifier();
            }
            // Blanks before '(' are passed only if it is there; otherwise i_ stays right after the
            // name.
            const std::size_t p = skip_blank_from(i_);
            if (at_is(p, '(')) {
                i_ = p;
                e.arguments = parse_call_arguments();
            }
            return e;
        }
        if (is_alpha(c)) {
            e.text = parse_identifier();
            const std::size_t p = skip_blank_from(i_);
            if (at_is(p, '(')) {
                // Callees are upper-case names: NUMBER, DATETIME.
                if (!std::all_of(e.text.begin(), e.text.end(), [](char ch) {
                        return (ch >= 'A' && ch <= 'Z') || is_digit(ch) || ch == '_' || ch == '-';
                    }))
                    fail();
                i_ = p;
                e.kind = K::function;
                e.arguments = parse_call_arguments();
                return e;
            }
            e.kind = K::message;
            if (at_is(i_, '.')) {
                ++i_;
                e.attribute = parse_identifier();
            }
            return e;
        }
        fail();
    }

    std::unique_ptr<CallArguments> parse_call_arguments() {
        DepthGuard guard(depth_);
        auto arguments = std::make_unique<CallArguments>();
        std::unordered_set<std::string> names;
        expect('(');
        skip_blank();
        // At the end of the text parse_inline_expression fails, so an unclosed list cannot loop
        // forever.
        while (!at_is(i_, ')')) {
            Expression argument = parse_inline_expression();
            skip_blank();
            // A name is first read as a message reference, and the ':' turns it into an argument
            // name. Hence anything else before ':', or a name with an attribute, is refused.
            if (at_is(i_, ':')) {
                if (argument.kind != Expression::Kind::message || !argument.attribute.empty()) fail();
                ++i_;
                skip_blank();
                Expression value;
                if (at_is(i_, '"')) {
                    value = parse_string();
                } else if (is_number_start(i_)) {
                    value = parse_number();
                } else {
                    fail();
                }
                // Each name may be given once per call.
                if (!names.insert(argument.text).second) fail();
                arguments->named.push_back({std::move(argument.text), std::make_unique<Expression>(std::move(value))});
            } else {
                // Positional arguments come first.
                if (!arguments->named.empty()) fail();
                arguments->positional.push_back(std::move(argument));
            }
            skip_blank();
            // After a comma the loop tests for ')' again, so a trailing comma is accepted.
            if (!at_is(i_, ',')) break;
            ++i_;
            skip_blank();
        }
        expect(')');
        return arguments;
    }

    // Answers how many digits were read; at least one is required.
    std::size_t parse_digits() {
        const std::size_t start = i_;
        while (!eof(i_) && is_digit(s_[i_])) ++i_;
        if (i_ == start) fail();
        return i_ - start;
    }

    // Keeps the literal's text and count of fraction digits beside its value: "-3.140" gives the
    // text "-3.140", the number -3.14 and 3 fraction digits. The double alone would lose the
    // trailing zero.
    Expression parse_number() {
        const std::size_t start = i_;
        if (at_is(i_, '-')) ++i_;
        // Taken after the sign, so the range check below sees only the digits of the integer part.
        const std::size_t int_start = i_;
        parse_digits();
        const std::size_t int_end = i_;
        Expression e;
        if (at_is(i_, '.')) {
            ++i_;
            e.fraction_digits = parse_digits();
        }
        e.kind = Expression::Kind::number_literal;
        e.text = std::string(s_.substr(start, i_ - start));
        const auto [ptr, ec] = std::from_chars(e.text.data(), e.text.data() + e.text.size(), e.number);
        (void)ptr;
        // from_chars leaves the number unset in this case. A 1 with 400 zeros after it becomes
        // infinity, and "0." with 400 zeros and a 1 becomes zero; the sign is kept for both.
        if (ec == std::errc::result_out_of_range) {
            // Past the range of a double: an integer part of only zeros underflowed.
            const bool tiny = s_.substr(int_start, int_end - int_start).find_first_not_of('0') == std::string_view::npos;
            const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
            e.number = s_[start] == '-' ? -magnitude : magnitude;
        }
        return e;
    }

    static int hex_value(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads up to the closing quote and resolves the escapes. A string cannot span lines, so an
    // unclosed one fails at its line end.
    Expression parse_string() {
        expect('"');
        Expression e;
        e.kind = Expression::Kind::string_literal;
        for (;;) {
            if (eof(i_) || is_eol(i_)) fail();
            const char c = s_[i_];
            if (c == '"') {
                ++i_;
                return e;
            }
            if (c != '\\') {
                // Bytes are copied one by one, so UTF-8 sequences pass through unchanged.
                e.text += c;
                ++i_;
                continue;
            }
            const char kind = at(i_ + 1);
            if (kind == '\\' || kind == '"') {
                e.text += kind;
                i_ += 2;
                continue;
            }
            const std::size_t digits = kind == 'u' ? 4 : kind == 'U' ? 6 : 0;
            if (digits == 0) fail();
            i_ += 2;
            char32_t cp = 0;
            for (std::size_t k = 0; k < digits; ++k) {
                const int v = hex_value(at(i_));
                if (v < 0 || eof(i_)) fail();
                cp = cp * 16 + static_cast<char32_t>(v);
                ++i_;
            }
            // Surrogates and values past Unicode stand as the replacement character.
            if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
            append_utf8(e.text, cp);
        }
    }
};

}  // namespace

// Syntax errors do not reach the caller as exceptions; they show only in the resource's
// junk_count.
Resource parse_resource(std::string_view source) { return Parser(source).parse(); }

}  // namespace yat::localization::fluent
