/*
 * Decodes one request line into a token and a step, or a step from a JSON value that is already
 * parsed. For a line, `LineReader` hands out tokens, and the request may be an object or a
 * two-element array. A step's operation is resolved as soon as it is read, while its other fields
 * are held until the step closes, because the operation may come after them. Reported positions
 * depend on how far the reader has got, so the order of reads and checks is part of the result.
 * `decode_step` ends in the same field decoder but reports no positions.
 */
#include "yat/script_protocol/request/request.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "request/syntax_messages.hpp"
#include "step/field_decoders.hpp"
#include "step/held_value.hpp"

namespace yat::script_protocol {

namespace {

using json::Token;

// The request's own object counts as a level, and opening the 128th level fails:
// at most 127 arrays and objects may be open at once.
constexpr std::size_t max_open_levels = 127;

// An operation named and its field input read, not yet decoded.
struct PendingStep {
    // Set from the operation's name once the whole step has been read; until then the 0 means
    // nothing.
    std::size_t index = 0;
    StepInput input;
};

// The reader of one request line, with the position rules of its failures: a fault
// of the text names the byte at fault; any other failure the bytes read so far.
class LineReader {
public:
    // Only a view of the line is kept here for positions and messages, so the text must outlive
    // this object.
    explicit LineReader(std::string_view line) : line_(line), reader_(line, max_open_levels) {}

    // All faults of the text met through this call get their position here; callers only pass the
    // error on.
    std::expected<Token, DecodeError> next() {
        auto token = reader_.next();
        if (!token) return std::unexpected(at_fault(token.error()));
        return *token;
    }

    DecodeError at_fault(const json::ReadError& fault) const {
        return at_byte(std::string(syntax_message(fault, line_)), fault.offset);
    }
    // `offset` is the index of the byte at fault, and the position counts that byte too: offset 4
    // on the first line gives column 5. A fault at the end of the text is held to the last byte.
    DecodeError at_byte(std::string message, std::size_t offset) const {
        return {std::move(message), position_of(std::min(line_.size(), offset + 1))};
    }
    // For failures of meaning rather than syntax. It asks the reader for its offset at the moment
    // of the call, so reading one more token first would move the reported column.
    DecodeError here(std::string message) const { return {std::move(message), position_of(reader_.offset())}; }
    std::unexpected<DecodeError> fail_here(std::string message) const { return std::unexpected(here(std::move(message))); }

    // The whole value whose first token is `first`.
    std::expected<HeldValue, DecodeError> held(Token first);

    std::expected<PendingStep, DecodeError> step(Token first);

    // After a step's fields failed: the reader reads the request's closing bracket
    // when it follows, so a one-line request reports the column after it.
    void close(char bracket) {
        // The result of the read is dropped, because the failure to report is the one from the
        // fields. At the end of the text, or before another character, nothing is read.
        if (reader_.peek() == bracket) (void)reader_.next();
    }

    json::Reader& reader() noexcept { return reader_; }
    std::string_view line() const noexcept { return line_; }

private:
    std::expected<std::size_t, DecodeError> op(Token first);

    DecodeError::Position position_of(std::size_t consumed) const {
        const std::string_view before = line_.substr(0, consumed);
        const std::size_t last_break = before.rfind('\n');
        const std::size_t line_start = last_break == std::string_view::npos ? 0 : last_break + 1;
        return {static_cast<std::size_t>(1 + std::count(before.begin(), before.begin() + line_start, '\n')),
                consumed - line_start};
    }

    std::string_view line_;
    json::Reader reader_;
};

// Calls itself for nested values; the level bound given to the reader keeps the recursion shallow.
// On return the reader has consumed the value's last token.
std::expected<HeldValue, DecodeError> LineReader::held(Token first) {
    switch (first) {
        case Token::Null: return HeldValue{nullptr};
        case Token::True: return HeldValue{true};
        case Token::False: return HeldValue{false};
        case Token::String: return HeldValue{std::string(reader_.text())};
        case Token::Number: {
            // A number can be well-formed and still not convert, so this is reported at the bytes
            // read so far and not as a fault of the text.
            auto number = json::number_value(reader_.text());
            if (!number) return fail_here("number out of range");
            return to_held(std::move(*number));
        }
        case Token::BeginArray: {
            HeldArray elements;
            for (;;) {
                auto token = next();
                if (!token) return std::unexpected(std::move(token.error()));
                if (*token == Token::EndArray) break;
                auto element = held(*token);
                if (!element) return element;
                elements.push_back(std::move(*element));
            }
            return HeldValue{std::move(elements)};
        }
        case Token::BeginObject: {
            HeldMembers members;
            for (;;) {
                auto token = next();
                if (!token) return std::unexpected(std::move(token.error()));
                if (*token == Token::EndObject) break;
                // Copied because the reader moves on to the value before the key is stored. Keys
                // are not compared here, so a repeated one is appended again.
                std::string key(reader_.text());
                auto value_token = next();
                if (!value_token) return std::unexpected(std::move(value_token.error()));
                auto value = held(*value_token);
                if (!value) return value;
                members.emplace_back(std::move(key), std::move(*value));
            }
            return HeldValue{std::move(members)};
        }
        case Token::EndObject:
        case Token::EndArray:
        case Token::Key:
        case Token::End:
            break;
    }
    return fail_here("expected value");  // the reader hands out no such token where a value is due
}

// Resolves the operation's name to its step index. An unknown name fails at once, before later
// members are looked at.
std::expected<std::size_t, DecodeError> LineReader::op(Token first) {
    if (first == Token::String) {
        const std::string_view name = reader_.text();
        if (auto index = step_index(name)) return *index;
        return fail_here(unknown_step_message(name));
    }
    // A value of the wrong type is read whole first, so that the message can describe it and the
    // position lies after it. A syntax fault inside it is reported instead.
    auto value = held(first);
    if (!value) return std::unexpected(std::move(value.error()));
    return fail_here(fmt::format("invalid type: {}, expected variant identifier", describe(*value)));
}

std::expected<PendingStep, DecodeError> LineReader::step(Token first) {
    PendingStep pending;
    if (first == Token::BeginObject) {
        // Stays empty until "op" is met, which may be at any place among the members; it also
        // serves to detect a second one.
        std::optional<std::size_t> index;
        for (;;) {
            auto token = next();
            if (!token) return std::unexpected(std::move(token.error()));
            if (*token == Token::EndObject) break;
            std::string key(reader_.text());
            // Checked before the second value is read, so the failure is placed at the repeated
            // key.
            if (key == "op" && index) return fail_here("duplicate field `op`");
            auto value_token = next();
            if (!value_token) return std::unexpected(std::move(value_token.error()));
            if (key == "op") {
                auto named = op(*value_token);
                if (!named) return std::unexpected(std::move(named.error()));
                index = *named;
                continue;
            }
            auto value = held(*value_token);
            if (!value) return std::unexpected(std::move(value.error()));
            pending.input.members.emplace_back(std::move(key), std::move(*value));
        }
        if (!index) return fail_here("missing field `op`");
        pending.index = *index;
        return pending;
    }
    // In the array form the operation must come first, and the remaining elements are kept by
    // position instead of by name.
    if (first == Token::BeginArray) {
        auto token = next();
        if (!token) return std::unexpected(std::move(token.error()));
        if (*token == Token::EndArray) return fail_here("missing field `op`");
        auto index = op(*token);
        if (!index) return std::unexpected(std::move(index.error()));
        pending.index = *index;
        pending.input.array_form = true;
        for (;;) {
            auto element_token = next();
            if (!element_token) return std::unexpected(std::move(element_token.error()));
            if (*element_token == Token::EndArray) break;
            auto element = held(*element_token);
            if (!element) return std::unexpected(std::move(element.error()));
            pending.input.elements.push_back(std::move(*element));
        }
        return pending;
    }
    // Neither an object nor an array: the value is read to its end only to describe it in the
    // message.
    auto value = held(first);
    if (!value) return std::unexpected(std::move(value.error()));
    return fail_here(fmt::format("invalid type: {}, expected internally tagged enum Step", describe(*value)));
}

// Reads the step whose first token is `first` and decodes its operation; a failure
// of the fields closes the request first (see `LineReader::close`).
std::expected<Step, DecodeError> read_step(LineReader& reader, Token first, char closing) {
    auto pending = reader.step(first);
    if (!pending) return std::unexpected(std::move(pending.error()));
    auto step = decode_operation_fields(pending->index, std::move(pending->input));
    if (!step) {
        // Must come before `fail_here`, which takes the reader's offset. When the request ends
        // right after the step, the column then counts the closing bracket too; when another
        // member follows, nothing more is read.
        reader.close(closing);
        return reader.fail_here(std::move(step.error()));
    }
    return std::move(*step);
}

std::expected<std::string, DecodeError> read_token(LineReader& reader, Token first) {
    if (first == Token::String) return std::string(reader.reader().text());
    auto value = reader.held(first);
    if (!value) return std::unexpected(std::move(value.error()));
    return reader.fail_here(fmt::format("invalid type: {}, expected a string", describe(*value)));
}

// Token and step may come in either order. Because the step is decoded when it is met, its failure
// is reported before a missing token is noticed.
std::expected<Request, DecodeError> read_object_form(LineReader& reader) {
    std::optional<std::string> token;
    std::optional<Step> step;
    for (;;) {
        auto next = reader.next();
        if (!next) return std::unexpected(std::move(next.error()));
        if (*next == Token::EndObject) break;
        const std::string_view key = reader.reader().text();
        if (key == "token" || key == "step") {
            // Settled before the next token is read, since `key` is only a view of the reader's
            // current text.
            const bool is_token = key == "token";
            if (is_token ? token.has_value() : step.has_value())
                return reader.fail_here(fmt::format("duplicate field `{}`", is_token ? "token" : "step"));
            auto value_token = reader.next();
            if (!value_token) return std::unexpected(std::move(value_token.error()));
            if (is_token) {
                auto text = read_token(reader, *value_token);
                if (!text) return std::unexpected(std::move(text.error()));
                token = std::move(*text);
            } else {
                // The bracket is the one that closes the request, not the step, whose own end has
                // been read by the time it is used.
                auto read = read_step(reader, *value_token, '}');
                if (!read) return std::unexpected(std::move(read.error()));
                step = std::move(*read);
            }
            continue;
        }
        // Another member: well-formed JSON, dropped unread and without the nesting
        // bound, as nothing of it is kept.
        if (auto skipped = reader.reader().skip_value_unbounded(); !skipped)
            return std::unexpected(reader.at_fault(skipped.error()));
    }
    // Both checks wait until the object has closed, and a missing token is named first when both
    // are absent.
    if (!token) return reader.fail_here("missing field `token`");
    if (!step) return reader.fail_here("missing field `step`");
    return Request{std::move(*token), std::move(*step)};
}

// The token must be the first element and the step the second; a shorter array is refused with the
// number of elements it had.
std::expected<Request, DecodeError> read_array_form(LineReader& reader) {
    auto first = reader.next();
    if (!first) return std::unexpected(std::move(first.error()));
    if (*first == Token::EndArray) return reader.fail_here("invalid length 0, expected struct Request with 2 elements");
    auto token = read_token(reader, *first);
    if (!token) return std::unexpected(std::move(token.error()));
    auto second = reader.next();
    if (!second) return std::unexpected(std::move(second.error()));
    if (*second == Token::EndArray) return reader.fail_here("invalid length 1, expected struct Request with 2 elements");
    auto step = read_step(reader, *second, ']');
    if (!step) return std::unexpected(std::move(step.error()));

    // Two elements only: whatever follows the step but the closing bracket is
    // refused before it is read.
    json::Reader& json = reader.reader();
    // Looks at the next character without consuming it, so that the errors below can point at the
    // very byte that should not be there.
    const auto after = json.peek();
    if (!after) return std::unexpected(reader.at_byte("EOF while parsing a list", reader.line().size()));
    if (*after == ',') {
        // Scans past blanks by hand, without moving the reader. After the step, ",]" gives
        // "trailing comma" at the bracket, and ",1]" gives "trailing characters" at the 1. If the
        // text ends after the comma, the second message is placed at its last byte.
        std::size_t at = json.offset() + 1;
        while (at < reader.line().size() && std::string_view(" \t\n\r").find(reader.line()[at]) != std::string_view::npos)
            ++at;
        const bool closes = at < reader.line().size() && reader.line()[at] == ']';
        return std::unexpected(reader.at_byte(closes ? "trailing comma" : "trailing characters", at));
    }
    if (*after != ']') return std::unexpected(reader.at_byte("trailing characters", json.offset()));
    // Consumes the closing bracket, so that the last read in `decode_request` starts behind the
    // request, as it does for the object form.
    if (auto end = reader.next(); !end) return std::unexpected(std::move(end.error()));
    return Request{std::move(*token), std::move(*step)};
}

}  // namespace

// Errors from `decode_step` have no position, and their message is given alone.
std::string DecodeError::text() const {
    if (!position) return message;
    return fmt::format("{} at line {} column {}", message, position->line, position->column);
}

std::expected<Request, DecodeError> decode_request(std::string_view line) {
    LineReader reader(line);
    auto first = reader.next();
    if (!first) return std::unexpected(std::move(first.error()));
    std::expected<Request, DecodeError> request;
    if (*first == Token::BeginObject) {
        request = read_object_form(reader);
    } else if (*first == Token::BeginArray) {
        request = read_array_form(reader);
    } else {
        // Any other kind of value is read whole before it is refused, so a syntax fault inside it
        // takes precedence over the type message.
        auto value = reader.held(*first);
        if (!value) return std::unexpected(std::move(value.error()));
        return reader.fail_here(fmt::format("invalid type: {}, expected struct Request", describe(*value)));
    }
    if (!request) return request;
    // One more read behind the closing bracket, so that a fault the reader finds there fails the
    // request. The token itself is not needed.
    if (auto end = reader.next(); !end) return std::unexpected(std::move(end.error()));
    return request;
}

// Takes the value over and moves its parts into the field input. The tree has no text behind it,
// so each failure leaves without a position.
std::expected<Step, DecodeError> decode_step(json::Value value) {
    auto fail = [](std::string message) { return std::unexpected(DecodeError{std::move(message), std::nullopt}); };
    // Finds the operation's index with the same messages as `LineReader::op`. The name is moved
    // from only when it is not a string and has to be described.
    auto name_index = [&](json::Value&& name) -> std::expected<std::size_t, DecodeError> {
        if (auto* text = std::get_if<std::string>(&name.data)) {
            if (auto index = step_index(*text)) return *index;
            return fail(unknown_step_message(*text));
        }
        return fail(fmt::format("invalid type: {}, expected variant identifier", describe(to_held(std::move(name)))));
    };
    StepInput input;
    std::optional<std::size_t> index;
    if (auto* object = std::get_if<json::Object>(&value.data)) {
        // Members arrive in key order, each key once.
        for (auto& [key, member] : *object) {
            if (key == "op") {
                auto named = name_index(std::move(member));
                if (!named) return std::unexpected(std::move(named.error()));
                index = *named;
            } else {
                input.members.emplace_back(key, to_held(std::move(member)));
            }
        }
        // Checked after the loop, as "op" may come behind other members in key order.
        if (!index) return fail("missing field `op`");
    } else if (auto* array = std::get_if<json::Array>(&value.data)) {
        if (array->empty()) return fail("missing field `op`");
        auto named = name_index(std::move(array->front()));
        if (!named) return std::unexpected(std::move(named.error()));
        index = *named;
        input.array_form = true;
        // Starts at 1 because element 0 named the operation and has been handed to `name_index`.
        for (std::size_t i = 1; i < array->size(); ++i) input.elements.push_back(to_held(std::move((*array)[i])));
    } else {
        return fail(fmt::format("invalid type: {}, expected internally tagged enum Step",
                                describe(to_held(std::move(value)))));
    }
    // The same decoder serves `read_step`, so a change to the field rules reaches both ways in.
    auto step = decode_operation_fields(*index, std::move(input));
    if (!step) return fail(std::move(step.error()));
    return std::move(*step);
}

}  // namespace yat::script_protocol
