#include "syntax_messages.hpp"

namespace yat::script_protocol {

namespace {

using json::ReadContext;
using json::ReadErrorKind;

std::string_view end_message(const json::ReadError& fault) noexcept {
    switch (fault.context) {
        case ReadContext::String:
        case ReadContext::HexEscape:
        case ReadContext::SurrogateEscape:
            return "EOF while parsing a string";
        case ReadContext::FirstElement:
            return "EOF while parsing a list";
        case ReadContext::FirstKey:
        case ReadContext::Colon:
            return "EOF while parsing an object";
        case ReadContext::CommaOrEnd:
            return fault.open == '[' ? "EOF while parsing a list" : "EOF while parsing an object";
        default:
            // A value was due: at the top, after a key or a comma, inside a literal
            // or a number.
            return "EOF while parsing a value";
    }
}

std::string_view character_message(const json::ReadError& fault, std::string_view input) noexcept {
    const char at = fault.offset < input.size() ? input[fault.offset] : '\0';
    switch (fault.context) {
        case ReadContext::NextElement: return at == ']' ? "trailing comma" : "expected value";
        case ReadContext::FirstKey: return "key must be a string";
        case ReadContext::NextKey: return at == '}' ? "trailing comma" : "key must be a string";
        case ReadContext::Colon: return "expected `:`";
        case ReadContext::CommaOrEnd: return fault.open == '[' ? "expected `,` or `]`" : "expected `,` or `}`";
        case ReadContext::Literal: return "expected ident";
        case ReadContext::AfterValue: return "trailing characters";
        default: return "expected value";
    }
}

}  // namespace

std::string_view syntax_message(const json::ReadError& fault, std::string_view input) noexcept {
    switch (fault.kind) {
        case ReadErrorKind::UnexpectedEnd: return end_message(fault);
        case ReadErrorKind::UnexpectedCharacter: return character_message(fault, input);
        case ReadErrorKind::InvalidEscape: return "invalid escape";
        case ReadErrorKind::UnpairedSurrogate:
            return fault.context == ReadContext::SurrogateEscape ? "unexpected end of hex escape"
                                                                 : "lone leading surrogate in hex escape";
        case ReadErrorKind::InvalidUtf8: return "invalid unicode code point";
        case ReadErrorKind::ControlCharacter: return "control character (\\u0000-\\u001F) found while parsing a string";
        case ReadErrorKind::InvalidNumber: return "invalid number";
        case ReadErrorKind::TrailingCharacters: return "trailing characters";
        case ReadErrorKind::TooDeep: return "recursion limit exceeded";
        case ReadErrorKind::NumberOutOfRange: return "number out of range";
    }
    return "invalid JSON";
}

}  // namespace yat::script_protocol
