// Automation requests: one JSON text per line, carrying the client's token and one
// step, as {"token": ..., "step": ...} or ["token", step]. A step is an object whose
// member "op" names the operation (anywhere among its members) or an array whose
// first element does.
//
// `decode_request` reads the line as the server leaves it (trimmed of White_Space)
// with the one JSON reader of yat-base; every failure carries the line and column
// the reader had reached. `decode_step` decodes a step already held as a JSON value
// (the conformance runner's test steps); its failures carry no position.
//
// Both are pure: no state, no logging, safe on any thread. Nothing of a failed
// request survives.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "yat/base/json_value.hpp"
#include "yat/script_protocol/step/step.hpp"

namespace yat::script_protocol {

struct Request {
    std::string token;  // compared by the server with the configured token
    Step step;
};

struct DecodeError {
    struct Position {
        std::size_t line = 1;  // from 1
        std::size_t column = 0;  // bytes of the line consumed, the one at fault included
        bool operator==(const Position&) const = default;
    };
    std::string message;
    std::optional<Position> position;

    // "{message} at line {line} column {column}", or the message alone.
    std::string text() const;
};

[[nodiscard]] std::expected<Request, DecodeError> decode_request(std::string_view line);
[[nodiscard]] std::expected<Step, DecodeError> decode_step(json::Value value);

}  // namespace yat::script_protocol
